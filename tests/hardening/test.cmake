# The built module as a host loads it, with the quote API stand-in beside it, in a folder
# of its own (its log, ini and XML files stay there).
set(hardening_dir ${VS_BIN_DIR}/hardening)
set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${hardening_dir})
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo/host_module.cpp ${CMAKE_SOURCE_DIR}/demo/quote_view.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo ${CMAKE_SOURCE_DIR}/sim/include)
add_dependencies(${target} veloshell veloapi)
add_custom_command(TARGET ${target} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:veloshell> $<TARGET_FILE:veloapi> ${hardening_dir}/)
