# The FMI 2.0 interface in its two forms, and the function that builds an
# FMU deliverable from a model and one of them.
set(FMI2_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/fmi2Logging.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2Instantiate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2ModelCall.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2Lifecycle.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2ModelExchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2Access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2StateCopies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2RuntimeCopy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2Derivatives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2Cosim.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2ResultWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi2MatrixFile.cpp
)

# Second release-candidate form (Trevanet, Quintarel, Brelmoor).
add_library(simfmi2 STATIC ${FMI2_SOURCES})
target_include_directories(simfmi2 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simfmi2 PUBLIC simfmicommon simruntime simcosim)
# The interfaces raise no exceptions. Compiled without them, the scope guards
# of their calls (fmiCallRules.h) need no unwinder, which would otherwise
# bring the C++ runtime's unwinding code into every library.
target_compile_options(simfmi2 PRIVATE -fno-exceptions)

# First release-candidate form (Oskaril).
add_library(simfmi2rc1 STATIC ${FMI2_SOURCES})
target_include_directories(simfmi2rc1 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_compile_definitions(simfmi2rc1 PUBLIC SIM_FMI2_RC1)
target_link_libraries(simfmi2rc1 PUBLIC simfmicommon simruntime simcosim)
target_compile_options(simfmi2rc1 PRIVATE -fno-exceptions)

# add_fmu_deliverable(<name> MODEL <model library> INTERFACE <simfmi2|simfmi2rc1>
#                     DESCRIPTION <modelDescription.xml> [PLATFORM <folder>]
#                     [EXTRA_BINARIES <folder> <library file> ...])
#
# Builds the shared library <name>.so (target deliverable_<name>) and packs
# <name>.fmu in the current binary folder: modelDescription.xml at the top,
# the library in binaries/<platform>/ (default linux64, linux32 in a 32-bit
# tree); EXTRA_BINARIES adds builds of the same library for further
# platforms (sim_linux32_binary in cosim/ gives the 32-bit one). Target <name>_fmu
# builds the archive; both are part of "all". Call it from
# deliverables/<name>/CMakeLists.txt.
#
# The packed libraries carry no debug information and no table of local
# symbols (the build tree's <name>.so keeps both): two thirds of a
# library's bytes are debug sections and a tenth of the rest the symbol
# table, which every host would inflate on every run and none reads (the
# loader reads the dynamic symbols only).
#
# Only the interface's fmi* functions and setTimerCounterCB are exported:
# everything is compiled hidden, the objects that carry the exports are
# linked directly, not from an archive, and sim_deliverable_link (cosim/)
# keeps CVODE, LAPACK and the rest to the library.
function(add_fmu_deliverable name)
  cmake_parse_arguments(FMU "" "MODEL;INTERFACE;DESCRIPTION;PLATFORM" "EXTRA_BINARIES" ${ARGN})
  if(NOT FMU_PLATFORM)
    set(FMU_PLATFORM ${SIM_FMU_PLATFORM})
  endif()
  set(extra_commands "")
  set(extra_depends "")
  while(FMU_EXTRA_BINARIES)
    list(POP_FRONT FMU_EXTRA_BINARIES extra_platform extra_file)
    list(APPEND extra_depends ${extra_file})
    list(APPEND extra_commands
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/${name}_fmu/binaries/${extra_platform}
      COMMAND ${CMAKE_OBJCOPY} --strip-all ${extra_file}
              ${CMAKE_CURRENT_BINARY_DIR}/${name}_fmu/binaries/${extra_platform}/${name}.so)
  endwhile()
  set(library deliverable_${name})
  add_library(${library} SHARED
    $<TARGET_OBJECTS:${FMU_INTERFACE}>
    $<TARGET_OBJECTS:simfmicommon>
    $<TARGET_OBJECTS:simbuiltins>)
  set_target_properties(${library} PROPERTIES OUTPUT_NAME ${name} PREFIX "")
  target_link_libraries(${library} PRIVATE ${FMU_MODEL} ${FMU_INTERFACE} simbuiltins)
  sim_deliverable_link(${library})

  set(stage ${CMAKE_CURRENT_BINARY_DIR}/${name}_fmu)
  set(archive ${CMAKE_CURRENT_BINARY_DIR}/${name}.fmu)
  set_property(GLOBAL APPEND PROPERTY SIM_PACKED_DESCRIPTIONS "${name}|${stage}/modelDescription.xml|2.0")
  add_custom_command(OUTPUT ${archive}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/binaries/${FMU_PLATFORM}
    COMMAND ${CMAKE_COMMAND} -E copy ${FMU_DESCRIPTION} ${stage}/modelDescription.xml
    COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${library}>
            ${stage}/binaries/${FMU_PLATFORM}/${name}.so
    ${extra_commands}
    COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
            ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip modelDescription.xml binaries
    DEPENDS ${library} ${FMU_DESCRIPTION} ${extra_depends}
    COMMENT "Packing ${name}.fmu")
  add_custom_target(${name}_fmu ALL DEPENDS ${archive})
  sim_fmus_add(${name}_fmu)
endfunction()
