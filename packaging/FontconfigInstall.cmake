# The font aliases go where Debian keeps the fontconfig files a system may switch on, and stay off:
# the program resolves its Japanese face itself, so installing it must not change which font every
# other program gets for these names. Whoever wants them links the file into /etc/fonts/conf.d.
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/fonts/quorvel-fonts.conf
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fontconfig/conf.avail
        RENAME ${QUORVEL_FONTCONFIG_NAME})
