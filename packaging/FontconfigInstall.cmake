# The font aliases go where Debian keeps the fontconfig files a system may switch on. An install
# into /usr (the Debian package's, or one by hand) also switches them on with a link in
# /etc/fonts/conf.d, as Debian's font packages do; any other prefix leaves the system's fonts alone.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/fonts/quorvel-fonts.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fontconfig/conf.avail
        RENAME ${QUORVEL_FONTCONFIG_NAME})
configure_file(FontconfigLink.cmake.in FontconfigLink.cmake @ONLY)
install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/FontconfigLink.cmake)
