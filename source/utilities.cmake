# Utility functions of Modelica library externals (directories, text
# lines, environment variables, scanners, String-variable slots), offered
# to generated code with the runtime.
add_library(simutilities STATIC
  ${CMAKE_CURRENT_LIST_DIR}/utilitiesscan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utilitiesfiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utilitiesdirectory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utilitiesstrings.cpp
)
target_include_directories(simutilities PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simutilities PUBLIC simarrays simbuiltins simruntime)
