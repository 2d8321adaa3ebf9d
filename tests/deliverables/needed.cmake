# cmake -DLIBRARY=<shared library> -DREADELF=<readelf> -DALLOWED=<regex> -P needed.cmake
#
# Fails unless every NEEDED entry of the library's dynamic section matches
# ALLOWED (whole name before ".so"): a deliverable must load on a machine
# that has only the C runtime.
execute_process(COMMAND ${READELF} -d ${LIBRARY}
                OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "readelf failed on ${LIBRARY}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" entries "${dynamic}")
set(count 0)
set(foreign)
foreach(entry IN LISTS entries)
  string(REGEX REPLACE ".*\\[([^]]*)\\]" "\\1" name "${entry}")
  message(STATUS "NEEDED ${name}")
  math(EXPR count "${count} + 1")
  if(NOT name MATCHES "^(${ALLOWED})\\.so")
    list(APPEND foreign ${name})
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "no NEEDED entries read from ${LIBRARY}")
endif()
if(foreign)
  message(FATAL_ERROR "${LIBRARY} needs libraries beyond the C runtime: ${foreign}")
endif()
