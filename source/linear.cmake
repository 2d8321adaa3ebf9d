# Array operations for generated code, and the dense linear equation solver
# on reference LAPACK and BLAS.

add_library(simarrays STATIC ${CMAKE_CURRENT_LIST_DIR}/arrayops.cpp)
target_include_directories(simarrays PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simarrays PUBLIC simruntime)

# LAPACK and BLAS are linked from their static archives: a deliverable then
# carries its own copy, keeps their symbols to itself, and the solver's norm
# and argument-error handler replace the archives' dnrm2 and xerbla inside
# the deliverable only.
# Both trees take CVODE (cosim/cosim.cmake, through SIM_NUMERICS_SUNDIALS_ROOT)
# and musl's elementary functions (mathlib/) from tools/build-numerics.sh,
# run here when its folder lacks them: the same sources with the same
# flags in both word sizes. The 32-bit tree also links its SSE2 builds of
# LAPACK and BLAS: Debian's i386 archives compute in x87 extended precision
# and then solve exactly singular systems otherwise than the 64-bit tree,
# which links Debian's amd64 archives (SSE2 already).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(sim_numerics_arch i386)
  set(sim_numerics_variable SIM_I386_NUMERICS_DIR)
else()
  set(sim_numerics_arch amd64)
  set(sim_numerics_variable SIM_AMD64_NUMERICS_DIR)
endif()
if(DEFINED ENV{${sim_numerics_variable}})
  set(sim_numerics_default "$ENV{${sim_numerics_variable}}")
elseif(DEFINED ENV{XDG_CACHE_HOME})
  set(sim_numerics_default "$ENV{XDG_CACHE_HOME}/sim-${sim_numerics_arch}-numerics")
else()
  set(sim_numerics_default "$ENV{HOME}/.cache/sim-${sim_numerics_arch}-numerics")
endif()
set(${sim_numerics_variable} "${sim_numerics_default}" CACHE PATH
    "Folder of this word size's builds of CVODE (and, for i386, LAPACK and BLAS) and musl's sources")
set(sim_numerics_dir ${${sim_numerics_variable}})
set(sim_i386_lapack ${sim_numerics_dir}/lapack-3.11.0-2)
set(sim_numerics_sundials ${sim_numerics_dir}/sundials-6.4.1-r2)
set(sim_numerics_musl ${sim_numerics_dir}/musl-1.2.3-1)
if(NOT EXISTS "${sim_numerics_sundials}/usr/include/sundials/sundials_config.h"
   OR NOT EXISTS "${sim_numerics_musl}/src/internal/libm.h"
   OR (sim_numerics_arch STREQUAL "i386" AND (NOT EXISTS "${sim_i386_lapack}/liblapack.a"
                                              OR NOT EXISTS "${sim_i386_lapack}/libblas.a")))
  message(STATUS "Building the ${sim_numerics_arch} numerics into ${sim_numerics_dir}")
  execute_process(COMMAND env ${sim_numerics_variable}=${sim_numerics_dir}
                  bash ${CMAKE_CURRENT_LIST_DIR}/../tools/build-numerics.sh ${sim_numerics_arch}
                  RESULT_VARIABLE sim_numerics_result)
  if(NOT sim_numerics_result EQUAL 0)
    message(FATAL_ERROR "tools/build-numerics.sh ${sim_numerics_arch} failed: the tree needs its CVODE and musl's sources")
  endif()
endif()
set(SIM_NUMERICS_SUNDIALS_ROOT ${sim_numerics_sundials} CACHE INTERNAL "")
set(SIM_MUSL_SOURCE_DIR ${sim_numerics_musl} CACHE INTERNAL "")
include(${CMAKE_CURRENT_LIST_DIR}/../mathlib/mathlib.cmake)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # A tree configured before (Debian's archives, or another folder) searches again.
  foreach(archive SIM_LAPACK_ARCHIVE SIM_BLAS_ARCHIVE)
    get_filename_component(sim_found_dir "${${archive}}" DIRECTORY)
    if(NOT sim_found_dir STREQUAL sim_i386_lapack)
      unset(${archive} CACHE)
    endif()
  endforeach()
  find_library(SIM_LAPACK_ARCHIVE NAMES liblapack.a PATHS ${sim_i386_lapack}
               NO_DEFAULT_PATH REQUIRED)
  find_library(SIM_BLAS_ARCHIVE NAMES libblas.a PATHS ${sim_i386_lapack}
               NO_DEFAULT_PATH REQUIRED)
else()
  find_library(SIM_LAPACK_ARCHIVE NAMES liblapack.a REQUIRED)
  find_library(SIM_BLAS_ARCHIVE NAMES libblas.a REQUIRED)
endif()
# The Fortran runtime by its versioned name: the i386 tree has no compiler
# link for it, only the runtime package.
find_library(SIM_GFORTRAN_LIBRARY NAMES gfortran libgfortran.so.5 REQUIRED)
# LAPACK's elementary functions are simmath's (mathlib/), as the model's are.
add_library(simlapack INTERFACE)
target_link_libraries(simlapack INTERFACE ${SIM_LAPACK_ARCHIVE} ${SIM_BLAS_ARCHIVE}
  ${SIM_GFORTRAN_LIBRARY} simmath)

# The solver's kernels: the reference routines' arithmetic for its cases.
set(sim_dense_kernels conditionstep equilibrationapply equilibrationscales matrixvector
    pivotedqr qtransposeapply reflectorapply reflectorgenerate trapezoidapply trapezoidreduce
    uppertriangularsolve)
list(TRANSFORM sim_dense_kernels PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
list(TRANSFORM sim_dense_kernels APPEND .cpp)
add_library(simlinear STATIC ${CMAKE_CURRENT_LIST_DIR}/linearsolver.cpp ${sim_dense_kernels})
target_include_directories(simlinear PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simlinear PUBLIC simarrays simruntime simlapack)

# Linker option for a shared library that links simlinear: LAPACK's and
# BLAS's symbols stay local to it.
set(SIM_HIDE_LAPACK_OPTION "LINKER:--exclude-libs,liblapack.a:libblas.a" CACHE INTERNAL "")

# sim_hide_lapack(<target>): apply that option to a shared library target.
function(sim_hide_lapack target)
  target_link_options(${target} PRIVATE ${SIM_HIDE_LAPACK_OPTION})
endfunction()
