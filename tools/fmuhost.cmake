# The FMU host program and the library its tests link.
find_package(pugixml REQUIRED)
find_package(ZLIB REQUIRED)
# libdeflate inflates an archive's entries that fit in memory, zlib streams
# the larger ones.
find_path(FMUHOST_DEFLATE_INCLUDE libdeflate.h REQUIRED)
find_library(FMUHOST_DEFLATE_LIBRARY deflate REQUIRED)
# The host's own CVODE: the tree's static archives, which cosim/cosim.cmake
# names (the build of tools/build-numerics.sh, optimized, as the FMUs link);
# failing that, the system's libraries, found by path so that no target of
# the FMU builds is taken by mistake.
find_path(FMUHOST_CVODE_INCLUDE cvode/cvode.h REQUIRED)
find_library(FMUHOST_CVODE_LIBRARY sundials_cvode REQUIRED)
find_library(FMUHOST_NVECSERIAL_LIBRARY sundials_nvecserial REQUIRED)
find_library(FMUHOST_MATRIXDENSE_LIBRARY sundials_sunmatrixdense REQUIRED)
find_library(FMUHOST_LINSOLDENSE_LIBRARY sundials_sunlinsoldense REQUIRED)

set(FMUHOST_DIR ${CMAKE_CURRENT_LIST_DIR}/fmuhost)

add_library(fmuhost_core STATIC
  ${FMUHOST_DIR}/options.cpp
  ${FMUHOST_DIR}/shown_text.cpp
  ${FMUHOST_DIR}/csv.cpp
  ${FMUHOST_DIR}/model_description.cpp
  ${FMUHOST_DIR}/zip_unpack.cpp
  ${FMUHOST_DIR}/fmu_folder.cpp
  ${FMUHOST_DIR}/fmu_library.cpp
  ${FMUHOST_DIR}/variable_access.cpp
  ${FMUHOST_DIR}/instance_access.cpp
  ${FMUHOST_DIR}/fmi2_instance.cpp
  ${FMUHOST_DIR}/simulation.cpp
  ${FMUHOST_DIR}/euler_stepper.cpp
  ${FMUHOST_DIR}/cvode_stepper.cpp
  ${FMUHOST_DIR}/integration_loop.cpp
  ${FMUHOST_DIR}/me_driver.cpp
  ${FMUHOST_DIR}/cs_driver.cpp
  ${FMUHOST_DIR}/fmi1_instance.cpp
  ${FMUHOST_DIR}/fmi1_drivers.cpp
  ${FMUHOST_DIR}/host.cpp)
target_include_directories(fmuhost_core PUBLIC ${FMUHOST_DIR} ${CMAKE_CURRENT_LIST_DIR}/..)
target_include_directories(fmuhost_core PRIVATE ${FMUHOST_CVODE_INCLUDE} ${FMUHOST_DEFLATE_INCLUDE})
# CVODE's elementary functions (pow, in its step size choice) and the
# host's own are simmath's, the deliverables' (mathlib/), not libm's: model
# exchange in our host then takes the same steps on every machine. The
# program links the objects ahead of everything; programs of the tests that
# link the core get the archive, after CVODE's.
target_link_libraries(fmuhost_core PUBLIC pugixml::pugixml ZLIB::ZLIB ${FMUHOST_DEFLATE_LIBRARY}
  ${CMAKE_DL_LIBS}
  ${FMUHOST_CVODE_LIBRARY} ${FMUHOST_NVECSERIAL_LIBRARY} ${FMUHOST_MATRIXDENSE_LIBRARY}
  ${FMUHOST_LINSOLDENSE_LIBRARY} simmath)

add_executable(fmuhost ${FMUHOST_DIR}/main.cpp)
target_link_libraries(fmuhost PRIVATE fmuhost_core)
sim_link_math(fmuhost)
