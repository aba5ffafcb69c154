# Test: installs the build into a fresh staging folder and checks what landed there.
#   cmake -DBUILD_DIR=<build> -DSTAGE=<folder> -DLAYOUT=SYSTEM|PREFIX -P check_install.cmake
# SYSTEM installs into /usr under DESTDIR=<folder>, as the Debian package does; PREFIX installs with
# <folder> as the prefix. Either way the folder must hold exactly the expected files, the theme
# icons must be PNG pictures of their folder's size, and nothing may land in /etc.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ExpectedFiles.cmake)

file(REMOVE_RECURSE ${STAGE})
if(LAYOUT STREQUAL "SYSTEM")
    set(install ${CMAKE_COMMAND} -E env DESTDIR=${STAGE} ${CMAKE_COMMAND} --install ${BUILD_DIR}
                --prefix /usr)
else()
    set(install ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${STAGE})
endif()
set(root ${STAGE})
execute_process(COMMAND ${install} RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${status}):\n${log}")
endif()

quorvel_expected_files(expected ${CMAKE_CURRENT_LIST_DIR}/expected-files.txt ${LAYOUT})
file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${root} ${root}/*)
list(SORT found)
quorvel_compare_lists("The staged install" expected found)

# A PNG starts with its 8-byte signature, then the IHDR chunk: length, type, width, height.
foreach(entry IN LISTS found)
    if(NOT entry MATCHES "icons/hicolor/([0-9]+)x([0-9]+)/apps/[^/]+\\.png$")
        continue()
    endif()
    set(folder_size "${CMAKE_MATCH_1}x${CMAKE_MATCH_2}")
    file(READ ${root}/${entry} header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 0 32 signature)
    if(NOT signature STREQUAL "89504e470d0a1a0a0000000d49484452")
        message(FATAL_ERROR "${entry} is not a PNG picture (header ${header})")
    endif()
    string(SUBSTRING "${header}" 32 8 width)
    string(SUBSTRING "${header}" 40 8 height)
    math(EXPR width "0x${width}")
    math(EXPR height "0x${height}")
    if(NOT "${width}x${height}" STREQUAL folder_size)
        message(FATAL_ERROR "${entry} is a ${width}x${height} picture in the ${folder_size} folder")
    endif()
endforeach()

# The font aliases are there for whoever wants them, and switched on for nobody.
if(EXISTS ${root}/etc)
    message(FATAL_ERROR "the install wrote into /etc; the font aliases must stay in conf.avail")
endif()
