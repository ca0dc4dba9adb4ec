# The built module as a host loads it, with the quote API stand-in beside it, in a folder
# of its own (its log, ini and XML files stay there).
set(hardening_dir ${VS_BIN_DIR}/hardening)
set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${hardening_dir})
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo/host_module.cpp ${CMAKE_SOURCE_DIR}/demo/quote_view.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo ${CMAKE_SOURCE_DIR}/sim/include)
add_dependencies(${target} veloshell veloapi)
add_custom_command(TARGET ${target} POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:veloshell> $<TARGET_FILE:veloapi> ${hardening_dir}/)
# The soak's short form: thirty seconds in the native lane (scripts/soak.sh runs ten minutes),
# from a copy in a folder of its own so its files never meet the other tests' files.
if(NOT CMAKE_CROSSCOMPILING AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  set(soak_dir ${VS_BIN_DIR}/hardening-soak)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${soak_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> $<TARGET_FILE:veloshell> $<TARGET_FILE:veloapi> ${soak_dir}/)
  add_test(NAME hardening_soak COMMAND ${soak_dir}/$<TARGET_FILE_NAME:${target}> --gtest_brief=1 --gtest_filter=SoakTest.*
           WORKING_DIRECTORY ${soak_dir})
  set_tests_properties(hardening_soak PROPERTIES ENVIRONMENT VS_SOAK_SECONDS=30 TIMEOUT 120)
endif()
