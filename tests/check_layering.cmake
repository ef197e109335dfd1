# Fails when a file of the core, of a program's profile or of the list of
# programs includes a face (POSIX, terminal or test face) rather than the
# platform interfaces. The programs are those of programs.list; the mains
# (*_main.*), which put a program on the terminal, are the faces' own.
# Likewise the terminal face stands beside the POSIX face, not on it: only
# its host (program_host.*), which puts a program together with every face,
# includes both.
cmake_minimum_required(VERSION 3.20)
include(${SOURCE_DIR}/programs/program_list.cmake)
quillory_read_programs(${SOURCE_DIR}/programs.list)
set(globs ${SOURCE_DIR}/core/* ${SOURCE_DIR}/programs/*)
foreach(prog ${QUILLORY_PROGRAMS})
  list(APPEND globs ${SOURCE_DIR}/${prog}/*_program.*)
endforeach()
file(GLOB_RECURSE sources ${globs})
list(FILTER sources EXCLUDE REGEX "_main\\.[^/]*$")
set(found "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "#include \"platform/(posix|terminal|testing)/")
  if(lines)
    list(APPEND found "${f}: ${lines}")
  endif()
endforeach()
file(GLOB terminal_face ${SOURCE_DIR}/platform/terminal/*)
list(FILTER terminal_face EXCLUDE REGEX "/program_host\\.[^/]*$")
foreach(f ${terminal_face})
  file(STRINGS ${f} lines REGEX "#include \"platform/posix/")
  if(lines)
    list(APPEND found "${f}: ${lines}")
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "a face included from the core, or the POSIX face from the terminal face:\n${found}")
endif()
