# The Wine fixtures of the cross build: the run's own throwaway prefix (one
# persistent wineserver, one Xvfb display, one keeper process for the whole
# ctest run) and the prefixes beside it on the same display that some tests
# also run in (kelvix_test's ALSO_IN): a 64-bit Windows (wow64), displays of
# 120, 144 and 192 DPI, and a screen of 1920 x 1080 at 96 and 144 DPI (copies
# of the run's prefix).
add_executable(wine_keeper WIN32 ${CMAKE_SOURCE_DIR}/tools/wine_keeper.c)

set(KELVIX_WINE_VARIANTS wow64 dpi120 dpi144 dpi192 screen1920x1080 screen1920x1080_dpi144)
add_test(NAME wine_prefix_setup
         COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-fixture setup ${CMAKE_BINARY_DIR} $<TARGET_FILE:wine_keeper>)
add_test(NAME wine_prefix_cleanup
         COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-fixture cleanup ${CMAKE_BINARY_DIR})
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
foreach(variant ${KELVIX_WINE_VARIANTS})
  add_test(NAME wine_prefix_setup_${variant}
           COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-fixture setup ${CMAKE_BINARY_DIR} $<TARGET_FILE:wine_keeper>
                   ${variant})
  add_test(NAME wine_prefix_cleanup_${variant}
           COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-fixture cleanup ${CMAKE_BINARY_DIR} ${variant})
  # Both need the run's prefix: its display, and the template a copy is made of.
  set_tests_properties(wine_prefix_setup_${variant} PROPERTIES
                       FIXTURES_SETUP wine_${variant} FIXTURES_REQUIRED wine TIMEOUT 180)
  set_tests_properties(wine_prefix_cleanup_${variant} PROPERTIES
                       FIXTURES_CLEANUP wine_${variant} FIXTURES_REQUIRED wine TIMEOUT 60)
endforeach()
