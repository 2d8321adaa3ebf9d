# What the FMI 2.0 and FMI 1.0 interfaces share.
add_library(simfmicommon STATIC ${CMAKE_CURRENT_LIST_DIR}/fmiCommon.cpp)
target_include_directories(simfmicommon PUBLIC ${CMAKE_CURRENT_LIST_DIR})
