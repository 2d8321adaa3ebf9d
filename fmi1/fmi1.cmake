# The FMI 1.0 interface (model exchange and co-simulation on one instance
# record) and the function that builds FMI 1.0 deliverables with it.
add_library(simfmi1 STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fmi1Logging.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi1Instantiate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi1ModelExchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi1Access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi1Slave.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fmi1Cosim.cpp
)
target_include_directories(simfmi1 PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simfmi1 PUBLIC simfmicommon simruntime simcosim)
# The interface raises no exceptions. Compiled without them, the scope guards
# of its calls (fmiCallRules.h) need no unwinder, which would otherwise
# bring the C++ runtime's unwinding code into the library.
target_compile_options(simfmi1 PRIVATE -fno-exceptions)

set(SIM_FMI1_EXPORTS_SOURCE ${CMAKE_CURRENT_LIST_DIR}/fmi1Exports.cpp CACHE INTERNAL "")

# add_fmi1_deliverable(<name> IDENTIFIER <model identifier> MODEL <model library>
#                      ME_DESCRIPTION <modelDescription.xml> CS_DESCRIPTION <modelDescription.xml>
#                      [PLATFORM <folder>] [EXTRA_BINARIES <folder> <library file> ...])
#
# Builds the shared library <identifier>.so (target deliverable_<name>), whose
# exports are the 39 functions <identifier>_fmi... and setTimerCounterCB, and
# packs two FMUs in the current binary folder: <name>_me.fmu (model exchange)
# and <name>_cs.fmu (co-simulation; its description carries the
# Implementation element). Each holds its modelDescription.xml at the top and
# the library in binaries/<platform>/<identifier>.so (default linux64, linux32 in a 32-bit tree);
# EXTRA_BINARIES adds builds of the same library for further platforms.
# The packed libraries carry no debug information and no table of local
# symbols, as add_fmu_deliverable's.
# Targets <name>_me_fmu and <name>_cs_fmu build the archives; all are part
# of "all". Each packed description is registered in the global property
# SIM_PACKED_DESCRIPTIONS as "<name>_<kind>|<staged description>|1.0".
function(add_fmi1_deliverable name)
  cmake_parse_arguments(FMU "" "IDENTIFIER;MODEL;ME_DESCRIPTION;CS_DESCRIPTION;PLATFORM"
    "EXTRA_BINARIES" ${ARGN})
  if(NOT FMU_PLATFORM)
    set(FMU_PLATFORM ${SIM_FMU_PLATFORM})
  endif()
  set(library deliverable_${name})
  add_library(${library} SHARED ${SIM_FMI1_EXPORTS_SOURCE}
    $<TARGET_OBJECTS:simfmi1>
    $<TARGET_OBJECTS:simbuiltins>)
  target_compile_definitions(${library} PRIVATE FMI1_MODEL_IDENTIFIER=${FMU_IDENTIFIER})
  set_target_properties(${library} PROPERTIES OUTPUT_NAME ${FMU_IDENTIFIER} PREFIX "")
  target_link_libraries(${library} PRIVATE ${FMU_MODEL} simfmi1 simbuiltins)
  # The link rule of every deliverable (cosim/): CVODE and the rest linked
  # in and kept to the library, only the exports visible.
  sim_deliverable_link(${library})

  set(extra_commands "")
  set(extra_depends "")
  list(LENGTH FMU_EXTRA_BINARIES extra_count)
  set(index 0)
  while(index LESS extra_count)
    list(GET FMU_EXTRA_BINARIES ${index} extra_platform)
    math(EXPR next "${index} + 1")
    list(GET FMU_EXTRA_BINARIES ${next} extra_file)
    list(APPEND extra_depends ${extra_file})
    list(APPEND extra_commands
      COMMAND ${CMAKE_COMMAND} -E make_directory STAGE/binaries/${extra_platform}
      COMMAND ${CMAKE_OBJCOPY} --strip-all ${extra_file}
              STAGE/binaries/${extra_platform}/${FMU_IDENTIFIER}.so)
    math(EXPR index "${index} + 2")
  endwhile()

  foreach(kind me cs)
    string(TOUPPER ${kind} upper)
    set(description ${FMU_${upper}_DESCRIPTION})
    set(stage ${CMAKE_CURRENT_BINARY_DIR}/${name}_${kind}_fmu)
    set(archive ${CMAKE_CURRENT_BINARY_DIR}/${name}_${kind}.fmu)
    string(REPLACE "STAGE" "${stage}" kind_commands "${extra_commands}")
    add_custom_command(OUTPUT ${archive}
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/binaries/${FMU_PLATFORM}
      COMMAND ${CMAKE_COMMAND} -E copy ${description} ${stage}/modelDescription.xml
      COMMAND ${CMAKE_OBJCOPY} --strip-all $<TARGET_FILE:${library}>
              ${stage}/binaries/${FMU_PLATFORM}/${FMU_IDENTIFIER}.so
      ${kind_commands}
      COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
              ${CMAKE_COMMAND} -E tar cf ${archive} --format=zip modelDescription.xml binaries
      DEPENDS ${library} ${description} ${extra_depends}
      COMMENT "Packing ${name}_${kind}.fmu")
    add_custom_target(${name}_${kind}_fmu ALL DEPENDS ${archive})
    sim_fmus_add(${name}_${kind}_fmu)
    set_property(GLOBAL APPEND PROPERTY SIM_PACKED_DESCRIPTIONS
      "${name}_${kind}|${stage}/modelDescription.xml|1.0")
  endforeach()
endfunction()
