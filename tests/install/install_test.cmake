# Installs the build into a fresh prefix, builds examples/minimal_host.c against it with
# find_package(veloshell) and runs it: the package is all a host developer needs.
# cmake -DBUILD_DIR=... -DSOURCE_DIR=... -DWORK_DIR=... [-DTOOLCHAIN=... -DRUNNER=... -DEXE_SUFFIX=.exe]
#       -P install_test.cmake   (the toolchain and runner for the Windows build under Wine)
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/veloshell/host_abi.h include/veloshell/records.h include/veloshell/vs_list.h
             include/veloshell/function_numbers.h include/veloshell/host_markets.h include/veloshell/version.h
             lib/cmake/veloshell/veloshellConfig.cmake share/doc/veloshell/host-guide.md)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/include/veloshell/quote_api.h)
  message(FATAL_ERROR "the quote API's own contract header is not the host's")
endif()

set(configure_args -DCMAKE_PREFIX_PATH=${prefix})
if(TOOLCHAIN)
  list(APPEND configure_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples -B ${WORK_DIR}/build -G Ninja ${configure_args})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${RUNNER} ${WORK_DIR}/build/minimal_host${EXE_SUFFIX})
if(NOT last_output MATCHES "quote 1 600000 last [1-9]")
  message(FATAL_ERROR "minimal_host printed no quote:\n${last_output}")
endif()
message(STATUS "installed, built against the package and ran:\n${last_output}")
