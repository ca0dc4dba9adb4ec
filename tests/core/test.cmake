# Variants of a scriptable quote API library, each in a folder of its own under bin/fakeapi.
# no_<function> lacks that one of the thirteen functions.
set(fake_variants full)
foreach(fn InitApi GetSupportMarketInfo GetStockInfo SubStock UnInitApi SubStockEx CreatRealTimeEX GetRealTimeEx
           SetApiParam GetTotalSendbytes ClearTotalSendbytes GetTotalRecebytes ClearTotalRecebytes)
  string(TOLOWER ${fn} lower)
  list(APPEND fake_variants no_${lower})
endforeach()
foreach(variant ${fake_variants})
  set(lib fakeapi_${variant})
  add_library(${lib} SHARED ${CMAKE_CURRENT_SOURCE_DIR}/fakes/fake_quote_library.cpp)
  target_include_directories(${lib} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}/fakes)
  if(variant MATCHES "^no_(.*)$")
    string(TOUPPER ${CMAKE_MATCH_1} omitted)
    target_compile_definitions(${lib} PRIVATE FAKE_OMIT_${omitted})
  endif()
  set_target_properties(${lib} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${VS_BIN_DIR}/fakeapi/${variant}
                        ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fakeapi-lib/${variant}
                        RUNTIME_OUTPUT_DIRECTORY ${VS_BIN_DIR}/fakeapi/${variant})
  if(WIN32)
    set_target_properties(${lib} PROPERTIES OUTPUT_NAME veloapi)
    target_link_options(${lib} PRIVATE -Wl,--kill-at)
  else()
    set_target_properties(${lib} PROPERTIES OUTPUT_NAME libveloapi)
  endif()
  add_dependencies(${target} ${lib})
endforeach()
target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fakes)
if(WIN32)
  target_link_libraries(${target} PRIVATE version) # GetFileVersionInfo
endif()
