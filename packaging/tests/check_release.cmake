# Test: the metainfo's newest release is the project's version, so that software centres never
# offer a package under the previous release's name and date.
#   cmake -DMETAINFO=<file> -DVERSION=<project version> -P check_release.cmake
cmake_minimum_required(VERSION 3.25)
file(READ ${METAINFO} text)
if(NOT text MATCHES "<release version=\"([^\"]+)\" date=\"([0-9]+-[0-9]+-[0-9]+)\"")
    message(FATAL_ERROR "${METAINFO} has no <release version=... date=...> entry")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL VERSION)
    message(FATAL_ERROR "the newest release in ${METAINFO} is ${CMAKE_MATCH_1}, the project is "
                        "${VERSION}: add a <release> entry for ${VERSION} at the top")
endif()
