# The data folder, currency.dat and rate.dat, and the rate table loader.
kelvix_library(ratedata_core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/currency_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_pair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_table.cpp
  LIBS numtext)

kelvix_library(ratedata_win32 WIN32_ONLY SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/data_directory_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/currency_file_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_pair_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_files_win32.cpp
  LIBS ratedata_core numtext shell32)
