# cmake -DPYTHON=<python3> -DGENERATOR=<make_reference_table.py>
#       -DTABLE=<reference_table.txt> -DOUT=<file> -P check_table.cmake
# The committed table is what its generator writes.
execute_process(COMMAND ${PYTHON} ${GENERATOR} OUTPUT_FILE ${OUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed (${status})")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${TABLE} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${TABLE} is not what ${GENERATOR} writes (${OUT}): regenerate it")
endif()
