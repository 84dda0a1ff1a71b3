# Helpers that every subsystem uses to declare its libraries, tests, fuzzers
# and benchmarks, so that the native and the cross build treat them alike.

# Flags for code that ships in Kelvix.exe: small, no exceptions, no RTTI.
set(KELVIX_PRODUCT_FLAGS -fno-exceptions -fno-rtti -ffunction-sections -fdata-sections)
# Nothing in the product unwinds (no exceptions), so Windows code carries no
# unwind tables either.
if(WIN32)
  list(APPEND KELVIX_PRODUCT_FLAGS -fno-asynchronous-unwind-tables)
endif()

# kelvix_library(name [WIN32_ONLY] SOURCES ... [LIBS ...])
function(kelvix_library name)
  cmake_parse_arguments(A "WIN32_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(A_WIN32_ONLY AND NOT WIN32)
    return()
  endif()
  add_library(${name} STATIC ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${KELVIX_PRODUCT_FLAGS})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# kelvix_test(name [WIN32_ONLY] [GUI] SOURCES ... [LIBS ...] [TIMEOUT s] [ALSO_IN variant...])
# One ctest test per executable. Under the cross build it runs in Wine, in the
# throwaway prefix of the "wine" fixture; GUI tests hold the desktop alone.
# ALSO_IN runs it again in each named prefix of the run (KelvixWine.cmake), as
# the test name_variant. ${name}_TESTS (in the caller's scope) lists them all.
function(kelvix_test name)
  cmake_parse_arguments(A "WIN32_ONLY;GUI" "TIMEOUT" "SOURCES;LIBS;ALSO_IN" ${ARGN})
  if(KELVIX_FUZZ OR (A_WIN32_ONLY AND NOT WIN32))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set(tests ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${A_TIMEOUT})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine)
    foreach(variant ${A_ALSO_IN})
      add_test(NAME ${name}_${variant} COMMAND ${name})
      set_tests_properties(${name}_${variant} PROPERTIES TIMEOUT ${A_TIMEOUT}
                           ENVIRONMENT KELVIX_WINE_PREFIX=${variant} FIXTURES_REQUIRED "wine;wine_${variant}")
      list(APPEND tests ${name}_${variant})
    endforeach()
    if(A_GUI)
      set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK desktop)
    endif()
  endif()
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# kelvix_fuzzer(name SOURCES ... [LIBS ...] [SECONDS s])
# Built only with KELVIX_FUZZ (clang). Its ctest test replays the corpus in
# fuzz/corpus/<name> and then fuzzes for a bounded time.
function(kelvix_fuzzer name)
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT KELVIX_FUZZ)
    return()
  endif()
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/tools/run-fuzzer $<TARGET_FILE:${name}>
                   ${CMAKE_SOURCE_DIR}/fuzz/corpus/${name} ${A_SECONDS})
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS fuzz)
endfunction()

# kelvix_benchmark(name SOURCES ... [LIBS ...])
# Native only. Its ctest test runs it briefly so the figures show in the log;
# the figures are read, never asserted.
function(kelvix_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT KELVIX_BENCH OR WIN32 OR KELVIX_FUZZ)
    return()
  endif()
  find_package(benchmark REQUIRED)
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark)
  add_test(NAME ${name} COMMAND ${name} --benchmark_min_time=0.05)
  set_tests_properties(${name} PROPERTIES TIMEOUT 600 LABELS bench)
endfunction()
