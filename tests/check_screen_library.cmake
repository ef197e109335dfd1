# Draws the screen library with its generator and compares it byte for byte
# with the stored one.
execute_process(COMMAND ${PYTHON3} ${SOURCE_DIR}/tools/draw_screens.py ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/draw_screens.py failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${SOURCE_DIR}/share/quillory/QLRY.screens
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "share/quillory/QLRY.screens differs from what tools/draw_screens.py draws; "
                      "run tools/draw_screens.py and commit the result")
endif()
