# The demo host's bad-setup paths, run as a host developer would run it (Linux builds
# with the demo only: the sanitizer lanes build no demo, the win32 lane runs no shell).
if(TARGET velohost AND NOT WIN32)
  add_dependencies(${target} velohost veloshell veloapi)
  target_compile_definitions(${target} PRIVATE VS_HAVE_DEMO=1)
endif()
# The demo's text conversion, in every lane (the win32 lane checks it under Wine).
target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo/quote_view.cpp)
target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/demo)
