# Co-simulation core: the communication step and the CVODE integrator glue,
# shared by the FMI 2.0 and FMI 1.0 interfaces; and the link rule of every
# deliverable library.

# CVODE comes from SUNDIALS's static archives (built PIC by Debian), so a
# deliverable carries its own copy and needs no SUNDIALS on the target
# machine. SIM_SUNDIALS_ROOT names an unpacked SUNDIALS package (usr/include,
# usr/lib/<arch>) to use instead of the system's; the 32-bit tree defaults it
# to an i386 package unpacked into the build folder, since Debian's i386
# -dev package cannot be installed beside the amd64 one.
set(SIM_SUNDIALS_ROOT "" CACHE PATH "Unpacked SUNDIALS package to link CVODE from")
# Ahead of Debian's i386 package (x87 arithmetic): the SSE2 build that
# source/linear.cmake provides, also in a tree configured before it existed.
if(CMAKE_SIZEOF_VOID_P EQUAL 4 AND SIM_I386_SUNDIALS_ROOT AND (NOT SIM_SUNDIALS_ROOT OR
   SIM_SUNDIALS_ROOT STREQUAL "${CMAKE_BINARY_DIR}/sundials-i386"))
  set(SIM_SUNDIALS_ROOT ${SIM_I386_SUNDIALS_ROOT} CACHE PATH "Unpacked SUNDIALS package to link CVODE from" FORCE)
  foreach(part cvode nvecserial sunmatrixdense sunlinsoldense sunnonlinsolnewton generic)
    unset(SIM_SUNDIALS_${part}_ARCHIVE CACHE)
  endforeach()
endif()
if(NOT SIM_SUNDIALS_ROOT AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SIM_SUNDIALS_ROOT ${CMAKE_BINARY_DIR}/sundials-i386 CACHE PATH
      "Unpacked SUNDIALS package to link CVODE from" FORCE)
  if(NOT EXISTS ${SIM_SUNDIALS_ROOT}/usr/include/sundials/sundials_config.h)
    file(MAKE_DIRECTORY ${SIM_SUNDIALS_ROOT}/deb)
    execute_process(COMMAND apt-get download libsundials-dev:i386
                    WORKING_DIRECTORY ${SIM_SUNDIALS_ROOT}/deb
                    RESULT_VARIABLE download_status)
    file(GLOB sundials_debs ${SIM_SUNDIALS_ROOT}/deb/libsundials-dev_*_i386.deb)
    if(NOT download_status EQUAL 0 OR NOT sundials_debs)
      message(FATAL_ERROR "cannot download libsundials-dev:i386 (is the i386 architecture added to apt?)")
    endif()
    list(GET sundials_debs 0 sundials_deb)
    execute_process(COMMAND dpkg-deb -x ${sundials_deb} ${SIM_SUNDIALS_ROOT}
                    RESULT_VARIABLE unpack_status)
    if(NOT unpack_status EQUAL 0)
      message(FATAL_ERROR "cannot unpack ${sundials_deb}")
    endif()
  endif()
endif()

if(SIM_SUNDIALS_ROOT)
  set(sundials_search HINTS ${SIM_SUNDIALS_ROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}
      ${SIM_SUNDIALS_ROOT}/usr/lib/i386-linux-gnu ${SIM_SUNDIALS_ROOT}/usr/lib NO_DEFAULT_PATH)
else()
  set(sundials_search)
endif()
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
add_library(simcvode INTERFACE)
target_link_libraries(simcvode INTERFACE ${sundials_archives} m)
if(SIM_SUNDIALS_ROOT)
  # Ahead of /usr/include: the configuration header differs per architecture.
  target_include_directories(simcvode BEFORE INTERFACE ${SIM_SUNDIALS_ROOT}/usr/include)
  # The host's CVODE (tools/) then comes from the same package: the system
  # has no SUNDIALS of this architecture, and its headers are amd64's.
  set(FMUHOST_CVODE_INCLUDE ${SIM_SUNDIALS_ROOT}/usr/include CACHE PATH "" FORCE)
  set(FMUHOST_CVODE_LIBRARY ${SIM_SUNDIALS_cvode_ARCHIVE} CACHE FILEPATH "" FORCE)
  foreach(part NVECSERIAL:nvecserial MATRIXDENSE:sunmatrixdense LINSOLDENSE:sunlinsoldense)
    string(REPLACE ":" ";" part ${part})
    list(GET part 0 host_name)
    list(GET part 1 archive_name)
    set(FMUHOST_${host_name}_LIBRARY ${SIM_SUNDIALS_${archive_name}_ARCHIVE} CACHE FILEPATH "" FORCE)
  endforeach()
endif()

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
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(SIM_GLIBC_WRAPPED pow logf fstat64 fcntl64 CACHE INTERNAL "")
else()
  set(SIM_GLIBC_WRAPPED pow logf fstat CACHE INTERNAL "")
endif()
set(SIM_GLIBC_BASELINE_SOURCE ${CMAKE_CURRENT_LIST_DIR}/glibcbaseline.c CACHE INTERNAL "")
function(sim_deliverable_link target)
  add_dependencies(sim_deliverable_libraries ${target})
  target_link_libraries(${target} PRIVATE simcvode)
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
