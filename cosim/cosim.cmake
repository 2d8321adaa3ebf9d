# Co-simulation core: the communication step and the CVODE integrator glue,
# shared by the FMI 2.0 and FMI 1.0 interfaces.
add_library(simcosim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cosimstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/integrator.cpp
)
target_include_directories(simcosim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simcosim PUBLIC
  simruntime
  sundials_cvode
  sundials_nvecserial
  sundials_sunmatrixdense
  sundials_sunlinsoldense
)
