# The reader of programs.list: the suite's list with a fourth program
# appended gives that program everywhere the build and the code take the
# programs from (the folders, its fields, the C++ tables), and a list at
# fault stops the build at the line at fault.
#
#   cmake -DSOURCE_DIR=... -DWORK=... -P check_program_list.cmake
# (with -DREAD=LIST it only reads LIST, for the cases that must fail).
cmake_minimum_required(VERSION 3.20)
include(${SOURCE_DIR}/programs/program_list.cmake)

if(READ)
  quillory_read_programs(${READ})
  return()
endif()

# A tree with the folders and manual pages that the entries name.
function(make_tree dir list_text)
  file(REMOVE_RECURSE ${dir})
  foreach(prog stripa stripb stripc stript)
    file(WRITE ${dir}/${prog}/${prog}_program.h "")
    file(WRITE ${dir}/man/${prog}.1 "")
  endforeach()
  file(WRITE ${dir}/programs.list "${list_text}")
endfunction()

function(expect what got wanted)
  if(NOT got STREQUAL wanted)
    message(SEND_ERROR "${what}: \"${got}\", not \"${wanted}\"")
  endif()
endfunction()

function(expect_in what text part)
  string(FIND "${text}" "${part}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${what} lacks: ${part}")
  endif()
endfunction()

# The fourth program: one entry, with characters a CMake list or a C++
# string would take apart.
file(READ ${SOURCE_DIR}/programs.list suite)
set(fourth [=[
program STRIPT
  folder stript
  file-type .LBT
  menu LABELS "FOR" THE TESTS
  man stript.1
  summary Lay out labels; [bracketed] and back\slashed,
  summary on two lines.
]=])
make_tree(${WORK}/four "${suite}${fourth}")
quillory_read_programs(${WORK}/four/programs.list)
expect("programs" "${QUILLORY_PROGRAMS}" "stripa;stripb;stripc;stript")
expect("name" "${QUILLORY_PROGRAM_stript_NAME}" "STRIPT")
expect("file type" "${QUILLORY_PROGRAM_stript_FILE_TYPE}" ".LBT")
expect("menu" "${QUILLORY_PROGRAM_stript_MENU}" [[LABELS "FOR" THE TESTS]])
expect("summary" "${QUILLORY_PROGRAM_stript_SUMMARY}" [[
Lay out labels; [bracketed] and back\slashed,
on two lines.
]])
expect("STRIPA's file type" "${QUILLORY_PROGRAM_stripa_FILE_TYPE}" ".LB1")
quillory_write_program_tables(${WORK}/four/generated)
file(READ ${WORK}/four/generated/programs/program_table.h table)
expect_in("program_table.h" "${table}" [[inline constexpr ProgramEntry stript{]])
expect_in("program_table.h" "${table}" [[.menuText = "LABELS \"FOR\" THE TESTS",]])
expect_in("program_table.h" "${table}"
          [[.summary = "Lay out labels; [bracketed] and back\\slashed,\non two lines.\n",]])
expect_in("program_table.h" "${table}"
          "std::array<const ProgramEntry*, 4> all{&stripa, &stripb, &stripc, &stript};")
file(READ ${WORK}/four/generated/programs/program_profiles.h profiles)
expect_in("program_profiles.h" "${profiles}" [[#include "stript/stript_program.h"]])
expect_in("program_profiles.h" "${profiles}" "&stripcProfile, &striptProfile}")

# Lists at fault: the text of the list, and what the build says.
set(entry "program STRIPX\n  folder stript\n  file-type .LBX\n  menu M\n  man stript.1\n  summary S\n")
set(cases
    "program STRIPX\n  folder stript\n  menu M\n  man stript.1\n  summary S\n"
    "programs.list:1: program STRIPX has no file-type"
    "${entry}program STRIPY\n  folder stripa\n  file-type .LBX\n"
    "programs.list:9: file type .LBX is listed twice"
    "${entry}  colour blue\n"
    "programs.list:7: unknown keyword colour"
    "program STRIPX\n  folder stripx\n  file-type .LBX\n  menu M\n  man stripx.1\n  summary S\n"
    "programs.list:1: program STRIPX: no stripx/stripx_program.h"
    "program STRIPX\n  folder stript\n  file-type .LBX\n  menu M\n  man stripx.1\n  summary S\n"
    "programs.list:1: program STRIPX: no man/stripx.1"
    "program STRIPX\n  folder stript\n  file-type LBX\n"
    "programs.list:3: a file type is a dot, capital letters and digits: LBX"
    "  menu M\n${entry}"
    "programs.list:1: menu before the first program"
    "${entry}program STRIPX\n"
    "programs.list:7: program STRIPX is listed twice"
    "# nothing\n"
    "programs.list: no program listed")
list(LENGTH cases n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET cases ${i} text)
  list(GET cases ${j} wanted)
  make_tree(${WORK}/fault "${text}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR}
                          -DREAD=${WORK}/fault/programs.list -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status ERROR_VARIABLE said)
  # The message as one line: CMake folds long ones.
  string(REGEX REPLACE "[ \n]+" " " said "${said}")
  if(status EQUAL 0)
    message(SEND_ERROR "read without complaint:\n${text}")
  endif()
  expect_in("the error for\n${text}\n" "${said}" "${wanted}")
endforeach()
