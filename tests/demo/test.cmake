# The demo host's bad-setup paths, run as a host developer would run it (Linux builds
# with the demo only: the sanitizer lanes build no demo, the win32 lane runs no shell).
if(TARGET velohost AND NOT WIN32)
  add_dependencies(${target} velohost veloshell veloapi)
  target_compile_definitions(${target} PRIVATE VS_HAVE_DEMO=1)
endif()
# The demo's text conversion and ini writer, in every lane (the win32 lane checks them under Wine).
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo/quote_view.cpp ${CMAKE_SOURCE_DIR}/demo/ini_setting.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo)
# The Windows build of the demo under Wine (the win32 lane).
if(TARGET velohost AND CMAKE_CROSSCOMPILING)
  add_test(NAME demo_under_wine
           COMMAND ${CMAKE_COMMAND} -DBIN_DIR=${VS_BIN_DIR} -DWORK_DIR=${VS_BIN_DIR}/demo-wine
                   -DRUNNER=${CMAKE_CROSSCOMPILING_EMULATOR} -P ${CMAKE_CURRENT_SOURCE_DIR}/demo/wine_board_test.cmake)
endif()
