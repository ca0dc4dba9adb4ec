# The stand-in is loaded at run time from the bin folder, never linked.
add_dependencies(${target} veloapi)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/sim/include)
