# cmake --install: the module, the public headers, the package config for
# find_package(veloshell), the quote API stand-in (in a folder of its own, never beside
# the module: a host ships the vendor's veloapi.dll), the host guide and the example.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VS_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/veloshell)
set(VS_INSTALL_STANDINDIR ${CMAKE_INSTALL_LIBDIR}/veloshell/standin)

install(TARGETS veloshell veloshell_headers EXPORT veloshellTargets
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
# The POSIX message queue is the Linux build's stand-in for window messages.
if(WIN32)
  set(VS_INSTALL_EXCLUDE PATTERN posix_messages.h EXCLUDE)
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/include/veloshell ${CMAKE_BINARY_DIR}/include/veloshell
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} ${VS_INSTALL_EXCLUDE})
install(EXPORT veloshellTargets NAMESPACE veloshell:: DESTINATION ${VS_INSTALL_CMAKEDIR})

if(TARGET veloapi)
  install(TARGETS veloapi COMPONENT standin
          RUNTIME DESTINATION ${VS_INSTALL_STANDINDIR}
          LIBRARY DESTINATION ${VS_INSTALL_STANDINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/CHANGELOG.md ${CMAKE_SOURCE_DIR}/docs/host-guide.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/examples/minimal_host.c ${CMAKE_SOURCE_DIR}/examples/data_svr.ini
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

configure_package_config_file(${CMAKE_SOURCE_DIR}/cmake/veloshellConfig.cmake.in
                              ${CMAKE_BINARY_DIR}/veloshellConfig.cmake
                              INSTALL_DESTINATION ${VS_INSTALL_CMAKEDIR}
                              PATH_VARS VS_INSTALL_STANDINDIR)
# Before 1.0 a minor version may change the contract.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/veloshellConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${CMAKE_BINARY_DIR}/veloshellConfig.cmake ${CMAKE_BINARY_DIR}/veloshellConfigVersion.cmake
        DESTINATION ${VS_INSTALL_CMAKEDIR})
