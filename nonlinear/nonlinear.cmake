# The nonlinear equation solver, its diagnostics, the domain-tested power
# and the Real array operations of generated nonlinear systems.
add_library(simnonlinear STATIC
  ${CMAKE_CURRENT_LIST_DIR}/solvenonlinear.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hybridsolve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/solverrecovery.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scalednorm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/givensapply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rankoneupdate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reflectcolumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reflectcolumnswide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/columnnormswide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kernelchoice.cpp
  ${CMAKE_CURRENT_LIST_DIR}/doglegstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qrpivotdiagnose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/jacobiancheck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/solverreports.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vectorprinters.cpp
  ${CMAKE_CURRENT_LIST_DIR}/checkedpower.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nonlineararrays.cpp
  ${CMAKE_CURRENT_LIST_DIR}/nonlinearloop.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulatorerrors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulatorinterrupt.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulatorstatus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/simulatorstatistics.cpp
)
# The dense kernels of the solver at -O3: vectorized across independent
# rows and columns only (the project's -ffp-contract=off and no fast-math
# still hold), so every sum rounds in its written order.
set_source_files_properties(
  ${CMAKE_CURRENT_LIST_DIR}/reflectcolumns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/reflectcolumnswide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hybridsolve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/columnnormswide.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qrpivotdiagnose.cpp
  ${CMAKE_CURRENT_LIST_DIR}/formq.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scalednorm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/givensapply.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rankoneupdate.cpp
  PROPERTIES COMPILE_OPTIONS "-O3")
target_include_directories(simnonlinear PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simnonlinear PUBLIC simruntime simarrays simbuiltins)
