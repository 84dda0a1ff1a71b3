# The download: currency list extraction and quote URL building (portable
# core), HTTP fetch, quote download, update and start-up check (Win32 edge).
kelvix_library(ratedata_download_core
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/currency_options.cpp ${CMAKE_CURRENT_LIST_DIR}/quote_urls.cpp)

kelvix_library(ratedata_download_win32 WIN32_ONLY
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/http_fetch_win32.cpp
          ${CMAKE_CURRENT_LIST_DIR}/wininet_win32.cpp
          ${CMAKE_CURRENT_LIST_DIR}/quote_download_win32.cpp
          ${CMAKE_CURRENT_LIST_DIR}/rate_update_win32.cpp
  LIBS ratedata_win32 ratedata_download_core)
