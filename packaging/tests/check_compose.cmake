# Test: composes the software-centre catalogue from the installed tree, as a distribution's
# AppStream generator would, and checks that Quorvel is in it with its icon (a software centre
# drops a desktop application that has no icon of at least 64x64).
#   cmake -DSTAGE=<installed tree> -DOUT=<folder> -DAPP_ID=<id> -P check_compose.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND appstreamcli compose --no-net --result-root=${OUT} --origin=quorvel
                        ${STAGE}
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "appstreamcli compose failed (${status}):\n${log}")
endif()
set(catalogue ${OUT}/usr/share/swcatalog/xml/quorvel.xml.gz)
if(NOT EXISTS ${catalogue})
    message(FATAL_ERROR "compose made no catalogue:\n${log}")
endif()
execute_process(COMMAND gzip -dc ${catalogue} OUTPUT_VARIABLE xml RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT xml MATCHES "<id>${APP_ID}</id>")
    message(FATAL_ERROR "the catalogue has no component ${APP_ID}:\n${xml}\n${log}")
endif()
if(xml MATCHES "<issue")
    message(FATAL_ERROR "compose reported issues:\n${xml}")
endif()
foreach(size 64 128)
    if(NOT xml MATCHES "<icon type=\"cached\" width=\"${size}\" height=\"${size}\">${APP_ID}.png</icon>")
        message(FATAL_ERROR "the catalogue entry has no ${size}x${size} icon:\n${xml}")
    endif()
    if(NOT EXISTS ${OUT}/usr/share/swcatalog/icons/quorvel/${size}x${size}/${APP_ID}.png)
        message(FATAL_ERROR "compose cached no ${size}x${size} icon")
    endif()
endforeach()
