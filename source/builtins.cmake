# Built-in functions of generated code and the runtime, linked by every
# deliverable.
add_library(simbuiltins STATIC
  ${CMAKE_CURRENT_LIST_DIR}/builtinsmodel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtinsresource.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtinstimer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/builtinslocale.cpp
)
target_include_directories(simbuiltins PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simbuiltins PUBLIC simruntime ${CMAKE_DL_LIBS})
# setTimerCounterCB is an export of every deliverable even when nothing in
# the library calls it, so its object is always pulled from the archive.
target_link_options(simbuiltins INTERFACE "LINKER:--undefined=setTimerCounterCB")
