# Array operations for generated code, and the dense linear equation solver
# on reference LAPACK and BLAS.

add_library(simarrays STATIC ${CMAKE_CURRENT_LIST_DIR}/arrayops.cpp)
target_include_directories(simarrays PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simarrays PUBLIC simruntime)

# LAPACK and BLAS are linked from their static archives: a deliverable then
# carries its own copy, keeps their symbols to itself, and the solver's norm
# and argument-error handler replace the archives' dnrm2 and xerbla inside
# the deliverable only.
find_library(SIM_LAPACK_ARCHIVE NAMES liblapack.a REQUIRED)
find_library(SIM_BLAS_ARCHIVE NAMES libblas.a REQUIRED)
# The Fortran runtime by its versioned name: the i386 tree has no compiler
# link for it, only the runtime package.
find_library(SIM_GFORTRAN_LIBRARY NAMES gfortran libgfortran.so.5 REQUIRED)
add_library(simlapack INTERFACE)
target_link_libraries(simlapack INTERFACE ${SIM_LAPACK_ARCHIVE} ${SIM_BLAS_ARCHIVE}
  ${SIM_GFORTRAN_LIBRARY} m)

add_library(simlinear STATIC ${CMAKE_CURRENT_LIST_DIR}/linearsolver.cpp)
target_include_directories(simlinear PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simlinear PUBLIC simarrays simruntime simlapack)

# Linker option for a shared library that links simlinear: LAPACK's and
# BLAS's symbols stay local to it.
set(SIM_HIDE_LAPACK_OPTION "LINKER:--exclude-libs,liblapack.a:libblas.a" CACHE INTERNAL "")

# sim_hide_lapack(<target>): apply that option to a shared library target.
function(sim_hide_lapack target)
  target_link_options(${target} PRIVATE ${SIM_HIDE_LAPACK_OPTION})
endfunction()
