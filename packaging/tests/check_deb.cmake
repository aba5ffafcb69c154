# Test: reads the built Debian package back with dpkg-deb and checks its control fields, its
# dependencies and its files.
#   cmake -DOUT=<folder of the package> -DVERSION=<project version> -P check_deb.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/ExpectedFiles.cmake)

file(GLOB debs ${OUT}/quorvel_*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one quorvel_*.deb in ${OUT}, found: ${debs}")
endif()

function(run out)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE text
                    ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${ARGN} failed (${status}): ${error}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The whole report first, so a failure shows what the package says about itself.
run(info dpkg-deb -I ${debs})
message(STATUS "${info}")

set(fields
    "Package=quorvel"
    "Version=${VERSION}-1"
    "Section=utils"
    "Priority=optional"
    "Maintainer=Quorvel Maintainers <maintainers@quorvel.example>")
foreach(field IN LISTS fields)
    string(REGEX MATCH "^([^=]+)=(.*)" _ "${field}")
    run(value dpkg-deb -f ${debs} ${CMAKE_MATCH_1})
    string(STRIP "${value}" value)
    if(NOT value STREQUAL CMAKE_MATCH_2)
        message(FATAL_ERROR "${CMAKE_MATCH_1} is '${value}', expected '${CMAKE_MATCH_2}'")
    endif()
endforeach()

# What the program cannot start without. Others (the C and C++ run-time libraries, a sanitizer's
# library in such a build) may come on top.
run(depends dpkg-deb -f ${debs} Depends)
string(REGEX REPLACE " *\\([^)]*\\)" "" depends "${depends}")
string(REGEX REPLACE "[ \n]" "" depends "${depends}")
string(REPLACE "," ";" depends "${depends}")
foreach(package fonts-ipafont-gothic libqt6widgets6 libqt6gui6 libqt6core6)
    if(NOT package IN_LIST depends)
        message(FATAL_ERROR "Depends lacks ${package}: ${depends}")
    endif()
endforeach()
# ICU, whose charset detector 自動判定 uses: its package is named after its version (libicu72).
list(FILTER depends INCLUDE REGEX "^libicu[0-9]+$")
if(NOT depends)
    message(FATAL_ERROR "Depends lacks ICU (libicuNN)")
endif()
# Qt's Wayland platform and the colour emoji face come along wherever recommended packages are
# installed, as by default.
run(recommends dpkg-deb -f ${debs} Recommends)
string(STRIP "${recommends}" recommends)
foreach(package qt6-wayland fonts-noto-color-emoji)
    if(NOT recommends MATCHES "(^|[ ,])${package}([ ,(]|$)")
        message(FATAL_ERROR "Recommends lacks ${package}: ${recommends}")
    endif()
endforeach()

# dpkg-deb -c lists like tar -tv: mode owner/group size date time ./path [-> target].
run(listing dpkg-deb -c ${debs})
string(REGEX REPLACE "\n$" "" listing "${listing}")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" listing "${listing}")
set(found)
foreach(line IN LISTS listing)
    if(NOT line MATCHES "^([-dl][-rwxs]+) ([^ ]+) +[0-9]+ [^ ]+ [^ ]+ \\./([^ ]*)( -> (.*))?$")
        message(FATAL_ERROR "unexpected dpkg-deb -c line: ${line}")
    endif()
    set(mode ${CMAKE_MATCH_1})
    set(owner ${CMAKE_MATCH_2})
    set(path ${CMAKE_MATCH_3})
    set(target "${CMAKE_MATCH_5}")
    if(NOT owner STREQUAL "root/root")
        message(FATAL_ERROR "${path} belongs to ${owner}, not root/root")
    endif()
    if(mode MATCHES "^d")
        continue()
    endif()
    list(APPEND found ${path})
    if(path STREQUAL "usr/bin/quorvel" AND NOT mode STREQUAL "-rwxr-xr-x")
        message(FATAL_ERROR "usr/bin/quorvel has mode ${mode}")
    elseif(path MATCHES "^usr/share/" AND NOT mode STREQUAL "-rw-r--r--")
        message(FATAL_ERROR "${path} has mode ${mode}")
    endif()
    if(path MATCHES "^etc/")
        message(FATAL_ERROR "the package changes the system's configuration: ${line}")
    endif()
endforeach()
list(SORT found)
quorvel_expected_files(expected ${CMAKE_CURRENT_LIST_DIR}/expected-files.txt SYSTEM)
quorvel_compare_lists("The package's file list" expected found)
