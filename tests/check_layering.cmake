# Fails when a file of the core or of a program's profile includes a face
# (POSIX, terminal or test face) rather than the platform interfaces.
file(GLOB_RECURSE sources ${SOURCE_DIR}/core/* ${SOURCE_DIR}/stripa/*_program.*
     ${SOURCE_DIR}/stripb/*_program.* ${SOURCE_DIR}/stripc/*_program.* ${SOURCE_DIR}/programs/*)
set(found "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "#include \"platform/(posix|terminal|testing)/")
  if(lines)
    list(APPEND found "${f}: ${lines}")
  endif()
endforeach()
if(found)
  string(REPLACE ";" "\n" found "${found}")
  message(FATAL_ERROR "a face included from the core:\n${found}")
endif()
