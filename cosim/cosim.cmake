# Co-simulation core: the communication step and the CVODE integrator glue,
# shared by the FMI 2.0 and FMI 1.0 interfaces; and the link rule of every
# deliverable library.

# CVODE comes from static archives, so a deliverable carries its own copy
# and needs no SUNDIALS on the target machine: by default those that
# tools/build-numerics.sh compiled for this word size from Debian's source
# package, with the same optimized flags in both (source/linear.cmake
# provides them). Debian's own archives are no choice: the amd64 ones are
# compiled without optimization, the i386 ones compute in x87 extended
# precision. SIM_SUNDIALS_ROOT names another unpacked SUNDIALS package
# (usr/include, usr/lib/<arch>) to link instead.
set(SIM_SUNDIALS_ROOT "" CACHE PATH "Unpacked SUNDIALS package to link CVODE from (empty: the tree's own build)")
# Folders an older configuration set by itself (Debian's i386 package,
# the first SSE2 build) count as unset.
if(SIM_SUNDIALS_ROOT MATCHES "/sundials-i386$|/sim-i386-numerics/sundials-6.4.1$")
  set(SIM_SUNDIALS_ROOT "" CACHE PATH "Unpacked SUNDIALS package to link CVODE from (empty: the tree's own build)" FORCE)
endif()
set(sim_sundials_root ${SIM_SUNDIALS_ROOT})
if(NOT sim_sundials_root)
  set(sim_sundials_root ${SIM_NUMERICS_SUNDIALS_ROOT})
endif()
# Archives found under another folder are searched again.
if(NOT "${SIM_SUNDIALS_ROOT_FOUND}" STREQUAL "${sim_sundials_root}")
  foreach(part cvode nvecserial sunmatrixdense sunlinsoldense sunnonlinsolnewton generic)
    unset(SIM_SUNDIALS_${part}_ARCHIVE CACHE)
  endforeach()
  set(SIM_SUNDIALS_ROOT_FOUND ${sim_sundials_root} CACHE INTERNAL "")
endif()

set(sundials_search HINTS ${sim_sundials_root}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
    ${sim_sundials_root}/usr/lib NO_DEFAULT_PATH)
find_library(SIM_SUNDIALS_cvode_ARCHIVE NAMES libsundials_cvode.a ${sundials_search} REQUIRED)
set(sundials_archives ${SIM_SUNDIALS_cvode_ARCHIVE})
# The CVODE archive also carries SUNDIALS's generic parts and the serial
# vector, dense matrix and solver modules; their own archives follow in case
# a build splits them out.
foreach(part nvecserial sunmatrixdense sunlinsoldense sunnonlinsolnewton generic)
  find_library(SIM_SUNDIALS_${part}_ARCHIVE NAMES libsundials_${part}.a ${sundials_search})
  if(SIM_SUNDIALS_${part}_ARCHIVE)
    list(APPEND sundials_archives ${SIM_SUNDIALS_${part}_ARCHIVE})
  endif()
endforeach()
# CVODE's elementary functions (pow in its step size choice) are simmath's.
add_library(simcvode INTERFACE)
target_link_libraries(simcvode INTERFACE ${sundials_archives} simmath)
# Ahead of /usr/include: the configuration header differs per architecture.
target_include_directories(simcvode BEFORE INTERFACE ${sim_sundials_root}/usr/include)
# Our host's CVODE (tools/fmuhost.cmake) is the same build, not the system's
# shared libraries (Debian's amd64 ones are unoptimized; there are no i386
# ones beside them).
set(FMUHOST_CVODE_INCLUDE ${sim_sundials_root}/usr/include CACHE PATH "" FORCE)
set(FMUHOST_CVODE_LIBRARY ${SIM_SUNDIALS_cvode_ARCHIVE} CACHE FILEPATH "" FORCE)
foreach(part NVECSERIAL:nvecserial MATRIXDENSE:sunmatrixdense LINSOLDENSE:sunlinsoldense)
  string(REPLACE ":" ";" part ${part})
  list(GET part 0 host_name)
  list(GET part 1 archive_name)
  set(FMUHOST_${host_name}_LIBRARY ${SIM_SUNDIALS_${archive_name}_ARCHIVE} CACHE FILEPATH "" FORCE)
endforeach()

add_library(simcosim STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cosimstep.cpp
  ${CMAKE_CURRENT_LIST_DIR}/integrator.cpp
)
target_include_directories(simcosim PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simcosim PUBLIC simruntime simcvode)

# sim_deliverable_link(<shared library target>)
#
# The link rule of every deliverable, whatever interface it presents: the
# library needs only the C runtime and keeps everything it links to itself.
#  - every archive linked in (CVODE, LAPACK, BLAS, the runtime) is excluded
#    from export, so a host with its own CVODE or BLAS binds to neither copy
#    of the other;
#  - -Bsymbolic binds the library's calls to its own definitions;
#  - --no-undefined: a missing model function fails the link, not the load;
#  - the C++ and GCC support libraries are linked statically, so the library
#    loads without our toolchain's runtime libraries (not in sanitizer
#    builds, whose runtimes bring the shared ones); the library code uses
#    neither C++ containers nor exceptions, so nothing of the C++ runtime
#    is pulled in;
#  - the elementary functions (sin, pow, ...) are simmath's (mathlib/),
#    linked as objects ahead of every archive and of libm, and hidden: the same bits in both word sizes and
#    on every processor, whatever libm the machine has; the library imports
#    none (tests/mathlib checks every binary of every FMU);
#  - the C library calls of SIM_GLIBC_WRAPPED, whose default symbol versions
#    are newer than the oldest glibc the FMUs load on, go through
#    glibcbaseline.c, which binds them to their first versions.
# Each library gets a test that its NEEDED entries are the C runtime alone.
add_custom_target(sim_deliverable_libraries)
# The FMUs of deliverables/ (the packers of fmi2/ and fmi1/ add theirs, test
# fixtures stay out): what the main job builds beside the host.
add_custom_target(sim_fmus)
function(sim_fmus_add fmu_target)
  string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${PROJECT_SOURCE_DIR}/deliverables/" at)
  if(at EQUAL 0)
    add_dependencies(sim_fmus ${fmu_target})
  endif()
endfunction()
# The wrapped names are those the objects reference: with 64-bit file
# offsets the 32-bit headers name fstat64 and fcntl64.
# (pow and logf were among them until the deliverables carried their own
# elementary functions.)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SIM_GLIBC_WRAPPED fstat64 fcntl64 CACHE INTERNAL "")
else()
  set(SIM_GLIBC_WRAPPED fstat CACHE INTERNAL "")
endif()
set(SIM_GLIBC_BASELINE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/glibcbaseline.c CACHE INTERNAL "")
function(sim_deliverable_link target)
  add_dependencies(sim_deliverable_libraries ${target})
  target_link_libraries(${target} PRIVATE simcvode)
  sim_link_math(${target})
  target_link_options(${target} PRIVATE
    "LINKER:-Bsymbolic" "LINKER:--exclude-libs,ALL" "LINKER:--no-undefined")
  target_sources(${target} PRIVATE ${SIM_GLIBC_BASELINE_SOURCE})
  foreach(name IN LISTS SIM_GLIBC_WRAPPED)
    target_link_options(${target} PRIVATE "LINKER:--wrap=${name}")
  endforeach()
  if(NOT SIM_SANITIZE)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  if(BUILD_TESTING)
    if(SIM_SANITIZE)
      # Sanitizer builds are never packed for a host: their runtimes, and the
      # Fortran runtime that the instrumented link keeps for LAPACK, may stay.
      set(allowed "libc|libm|libdl|libpthread|librt|ld-linux.*|libasan|libubsan|libstdc\\+\\+|libgcc_s|libgfortran")
    else()
      set(allowed "libc|libm|libdl|libpthread|librt|ld-linux.*")
    endif()
    add_test(NAME ${target}_needs_only_the_c_runtime
      COMMAND ${CMAKE_COMMAND} -DLIBRARY=$<TARGET_FILE:${target}> -DREADELF=${CMAKE_READELF}
              "-DALLOWED=${allowed}" -P ${PROJECT_SOURCE_DIR}/tests/deliverables/needed.cmake)
  endif()
endfunction()

# Binaries folder of this tree's libraries in an FMU: linux32 in a 32-bit
# tree, linux64 otherwise. The packers default their PLATFORM to it.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SIM_FMU_PLATFORM linux32 CACHE INTERNAL "")
else()
  set(SIM_FMU_PLATFORM linux64 CACHE INTERNAL "")
endif()

# An FMU of a 32-bit deliverable carries binaries/linux32/ from the 32-bit
# tree and binaries/linux64/ from the 64-bit one. The 32-bit tree is built
# first (tools/run-tests.sh does); the 64-bit tree is configured with
#   -DSIM_LINUX32_TREE=<32-bit build folder>
# and packs the 32-bit library found at the same place in that tree.
# A deliverable's CMakeLists.txt asks for it with
#   sim_linux32_binary(extra <library file name>)
#   add_fmu_deliverable(... EXTRA_BINARIES ${extra})   (or add_fmi1_deliverable)
# extra is "linux32;<path>" in a 64-bit tree with SIM_LINUX32_TREE set, and
# empty otherwise (a 32-bit tree packs its own library as linux32).
set(SIM_LINUX32_TREE "" CACHE PATH "Built 32-bit tree whose libraries 64-bit FMUs also carry")
function(sim_linux32_binary out library_file)
  set(result "")
  if(SIM_LINUX32_TREE AND NOT SIM_FMU_PLATFORM STREQUAL "linux32")
    file(RELATIVE_PATH folder ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set(result linux32 ${SIM_LINUX32_TREE}/${folder}/${library_file})
  elseif(NOT SIM_FMU_PLATFORM STREQUAL "linux32")
    message(STATUS "${library_file}: FMU without binaries/linux32 (SIM_LINUX32_TREE not set)")
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
