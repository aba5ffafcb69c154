# Debian's hardening for every target: the compiler and linker flags dpkg-buildflags gives with all
# hardening features on (stack protector, fortified functions, read-only relocations bound at
# start-up). Included by the top-level CMakeLists.txt before any target, as flags belong to the
# folder a target is declared in. Off where dpkg-buildflags is missing, in sanitizer and fuzzing
# builds (whose run-time libraries replace the fortified functions) and in unoptimised builds,
# where fortifying does nothing but warn.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS AND NOT QUORVEL_SANITIZE AND NOT QUORVEL_FUZZ
   AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${DPKG_BUILDFLAGS} --get ${kind}
                        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
        # -g and -O2 are the build type's business.
        string(REGEX REPLACE "(^| )-(g|O[0-9s])( |$)" " " flags "${flags}")
        separate_arguments(flags UNIX_COMMAND "${flags}")
        if(kind STREQUAL "LDFLAGS")
            add_link_options(${flags})
        else()
            add_compile_options(${flags})
        endif()
    endforeach()
endif()
