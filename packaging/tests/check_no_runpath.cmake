# Test: an installed program carries no run path (RUNPATH or RPATH) in its dynamic section: it
# finds its libraries where the system keeps them, as Debian wants of a packaged program.
#   cmake -DPROGRAM=<installed executable> -P check_no_runpath.cmake
#   cmake -DOUT=<folder of the package> -P check_no_runpath.cmake   (its usr/bin/quorvel)
cmake_minimum_required(VERSION 3.25)
if(OUT)
    file(GLOB debs ${OUT}/quorvel_*.deb)
    set(unpacked ${OUT}/unpacked)
    file(REMOVE_RECURSE ${unpacked})
    execute_process(COMMAND dpkg-deb -x ${debs} ${unpacked} RESULT_VARIABLE status
                    ERROR_VARIABLE error)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "dpkg-deb -x ${debs} failed (${status}): ${error}")
    endif()
    set(PROGRAM ${unpacked}/usr/bin/quorvel)
endif()
if(NOT EXISTS ${PROGRAM})
    message(FATAL_ERROR "${PROGRAM} is not there")
endif()
execute_process(COMMAND readelf -d ${PROGRAM} RESULT_VARIABLE status OUTPUT_VARIABLE dynamic
                ERROR_VARIABLE error)
if(NOT status EQUAL 0 OR NOT dynamic MATCHES "\\(NEEDED\\)")
    message(FATAL_ERROR "readelf -d ${PROGRAM} failed (${status}): ${error}${dynamic}")
endif()
string(REGEX MATCHALL "[^\n]*\\((RUNPATH|RPATH)\\)[^\n]*" paths "${dynamic}")
if(paths)
    message(FATAL_ERROR "${PROGRAM} carries a run path:\n${paths}")
endif()
