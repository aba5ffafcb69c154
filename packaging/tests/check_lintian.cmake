# Test: lintian finds no error and no warning in the package, at its default level and with
# --pedantic (whose informational notes are allowed).
#   cmake -DOUT=<folder of the package> -P check_lintian.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB debs ${OUT}/quorvel_*.deb)
foreach(level default pedantic)
    set(options --fail-on error,warning)
    if(level STREQUAL "pedantic")
        list(APPEND options --pedantic --display-info)
    endif()
    execute_process(COMMAND lintian ${options} ${debs}
                    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE errors)
    if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
        message(FATAL_ERROR "lintian (${level}) failed (${status}):\n${report}${errors}")
    endif()
    message(STATUS "lintian (${level}): clean\n${report}")
endforeach()
