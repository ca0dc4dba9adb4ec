# The demo host as the Windows build runs under Wine, its output going to a pipe: the
# board's names arrive as UTF-8 (not as GBK bytes in the ANSI code page) and the run
# ends with its summary and status 0.
# cmake -DBIN_DIR=... -DWORK_DIR=... -DRUNNER=... -P wine_board_test.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
file(COPY ${BIN_DIR}/velohost.exe ${BIN_DIR}/veloshell.dll ${BIN_DIR}/veloapi.dll DESTINATION ${WORK_DIR})
execute_process(COMMAND ${RUNNER} ${WORK_DIR}/velohost.exe --seconds 2 --plain --watch "1,600000|2,000001|"
                WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "velohost.exe exited with ${rc}:\n${out}\n${err}")
endif()
# 浦发银行 and 平安银行, the stand-in's names of 600000 and 000001, in UTF-8.
foreach(name "浦发银行" "平安银行" "summary after")
  string(FIND "${out}" "${name}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the board lacks \"${name}\":\n${out}")
  endif()
endforeach()
