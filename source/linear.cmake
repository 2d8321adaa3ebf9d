# Array operations for generated code, and the dense linear equation solver
# on reference LAPACK and BLAS.

add_library(simarrays STATIC ${CMAKE_CURRENT_LIST_DIR}/arrayops.cpp)
target_include_directories(simarrays PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simarrays PUBLIC simruntime)

# LAPACK and BLAS are linked from their static archives: a deliverable then
# carries its own copy, keeps their symbols to itself, and the solver's norm
# and argument-error handler replace the archives' dnrm2 and xerbla inside
# the deliverable only.
# The 32-bit tree links the SSE2 builds of tools/build-i386-numerics.sh
# (run here when they are missing): Debian's i386 archives compute in x87
# extended precision and then solve exactly singular systems otherwise than
# the 64-bit tree. The script's CVODE goes to cosim/cosim.cmake through
# SIM_I386_SUNDIALS_ROOT.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  if(DEFINED ENV{SIM_I386_NUMERICS_DIR})
    set(sim_i386_numerics_default "$ENV{SIM_I386_NUMERICS_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME})
    set(sim_i386_numerics_default "$ENV{XDG_CACHE_HOME}/sim-i386-numerics")
  else()
    set(sim_i386_numerics_default "$ENV{HOME}/.cache/sim-i386-numerics")
  endif()
  set(SIM_I386_NUMERICS_DIR "${sim_i386_numerics_default}" CACHE PATH
      "Folder of the SSE2 builds of LAPACK, BLAS and CVODE for the 32-bit tree")
  set(sim_i386_lapack ${SIM_I386_NUMERICS_DIR}/lapack-3.11.0-2)
  set(sim_i386_sundials ${SIM_I386_NUMERICS_DIR}/sundials-6.4.1)
  if(NOT EXISTS "${sim_i386_lapack}/liblapack.a" OR NOT EXISTS "${sim_i386_lapack}/libblas.a"
     OR NOT EXISTS "${sim_i386_sundials}/usr/include/sundials/sundials_config.h")
    message(STATUS "Building LAPACK, BLAS and CVODE with SSE2 arithmetic into ${SIM_I386_NUMERICS_DIR}")
    execute_process(COMMAND env SIM_I386_NUMERICS_DIR=${SIM_I386_NUMERICS_DIR}
                    bash ${CMAKE_CURRENT_LIST_DIR}/../tools/build-i386-numerics.sh
                    RESULT_VARIABLE sim_i386_numerics_result)
    if(NOT sim_i386_numerics_result EQUAL 0)
      message(FATAL_ERROR "tools/build-i386-numerics.sh failed: the 32-bit tree needs LAPACK, BLAS and CVODE with SSE2 arithmetic")
    endif()
  endif()
  set(SIM_I386_SUNDIALS_ROOT ${sim_i386_sundials} CACHE INTERNAL "")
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
add_library(simlapack INTERFACE)
target_link_libraries(simlapack INTERFACE ${SIM_LAPACK_ARCHIVE} ${SIM_BLAS_ARCHIVE}
  ${SIM_GFORTRAN_LIBRARY} m)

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
