# Runtime additions of the plant model: the crossing function with adaptive
# event epsilon and the domain-error reporter (also linked by the generator
# validation model), and the delay store and evaluate pair.
add_library(simcrossing STATIC ${CMAKE_CURRENT_LIST_DIR}/crossing.cpp)
target_include_directories(simcrossing PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simcrossing PUBLIC simbuiltins simruntime)

add_library(simdelaypair STATIC ${CMAKE_CURRENT_LIST_DIR}/delaypair.cpp)
target_include_directories(simdelaypair PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(simdelaypair PUBLIC simruntime)
