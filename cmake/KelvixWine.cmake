# The Wine fixture of the cross build: one throwaway prefix, one persistent
# wineserver, one Xvfb display and one keeper process for the whole ctest run.
add_executable(wine_keeper WIN32 ${CMAKE_SOURCE_DIR}/tools/wine_keeper.c)

add_test(NAME wine_prefix_setup
         COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-fixture setup ${CMAKE_BINARY_DIR} $<TARGET_FILE:wine_keeper>)
add_test(NAME wine_prefix_cleanup
         COMMAND ${CMAKE_SOURCE_DIR}/tools/wine-fixture cleanup ${CMAKE_BINARY_DIR})
set_tests_properties(wine_prefix_setup PROPERTIES FIXTURES_SETUP wine TIMEOUT 180)
set_tests_properties(wine_prefix_cleanup PROPERTIES FIXTURES_CLEANUP wine TIMEOUT 60)
