# The demo host's bad-setup paths, run as a host developer would run it (Linux builds
# with the demo only: the sanitizer lanes build no demo, the win32 lane runs no shell).
if(TARGET velohost AND NOT WIN32)
  add_dependencies(${target} velohost veloshell veloapi)
  target_compile_definitions(${target} PRIVATE VS_HAVE_DEMO=1)
endif()
