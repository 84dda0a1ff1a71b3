# Kelvix's release version, KELVIX_VERSION (X.Y.Z): checked here and written
# to generated/kelvix_version.h for the version resource and to the
# application manifest generated/kelvix.manifest; the release files take their
# names from the same setting. Each part fits 16 bits and has no
# leading zero (the resource compiler would read 010 as octal).
set(version_part "(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?)")
if(NOT KELVIX_VERSION MATCHES "^${version_part}\\.${version_part}\\.${version_part}$"
   OR CMAKE_MATCH_1 GREATER 65535 OR CMAKE_MATCH_2 GREATER 65535 OR CMAKE_MATCH_3 GREATER 65535)
  message(FATAL_ERROR "KELVIX_VERSION must be X.Y.Z with numbers up to 65535, not '${KELVIX_VERSION}'")
endif()
set(KELVIX_VERSION_COMMAS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3}")
# The About box's "Version: X.Y.Z" label: 47 dialog units hold "0.1.0" and
# each further character gets 5 more (a digit is a little wider than the
# average character, which is 4 units), up to the 101 units the box has.
string(LENGTH "${KELVIX_VERSION}" version_length)
math(EXPR KELVIX_ABOUT_VERSION_WIDTH "47 + 5 * (${version_length} - 5)")
if(KELVIX_ABOUT_VERSION_WIDTH LESS 47)
  set(KELVIX_ABOUT_VERSION_WIDTH 47)
elseif(KELVIX_ABOUT_VERSION_WIDTH GREATER 101)
  set(KELVIX_ABOUT_VERSION_WIDTH 101)
endif()
set(KELVIX_VERSION_HEADER ${CMAKE_BINARY_DIR}/generated/kelvix_version.h)
configure_file(${CMAKE_SOURCE_DIR}/resources/kelvix_version.h.in ${KELVIX_VERSION_HEADER} @ONLY)
include_directories(${CMAKE_BINARY_DIR}/generated)
set(KELVIX_MANIFEST ${CMAKE_BINARY_DIR}/generated/kelvix.manifest)
configure_file(${CMAKE_SOURCE_DIR}/resources/kelvix.manifest.in ${KELVIX_MANIFEST} @ONLY)
# What kelvix.rc reads: windres writes no depfile, so the targets that compile
# it name these as its dependencies.
set(KELVIX_RESOURCE_INPUTS ${CMAKE_SOURCE_DIR}/resources/resource.h ${CMAKE_SOURCE_DIR}/resources/kelvix.ico
    ${KELVIX_VERSION_HEADER} ${KELVIX_MANIFEST})
