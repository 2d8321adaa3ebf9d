# cmake -DPROGRAM=<mathlib_check> [-DOTHER=<the 32-bit tree's>] -DTABLE=<table>
#       -P compare_digests.cmake
# The digests (per function, a hash of its results) of PROGRAM, of PROGRAM
# with glibc's AVX2 and FMA forms switched off, and of OTHER must be equal.
function(digest out)
  execute_process(COMMAND ${ARGN} digest ${TABLE} RESULT_VARIABLE status
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "${ARGN} digest failed (${status}): ${errors}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()
digest(plain ${PROGRAM})
digest(nofma ${CMAKE_COMMAND} -E env GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA ${PROGRAM})
if(NOT plain STREQUAL nofma)
  message(FATAL_ERROR "other bits without AVX2 and FMA:\n${plain}\nagainst\n${nofma}")
endif()
if(OTHER)
  digest(other ${OTHER})
  if(NOT plain STREQUAL other)
    message(FATAL_ERROR "the 32-bit tree's functions give other bits:\n${plain}\nagainst\n${other}")
  endif()
else()
  message(STATUS "no 32-bit tree (SIM_LINUX32_TREE): the 64-bit program alone")
endif()
