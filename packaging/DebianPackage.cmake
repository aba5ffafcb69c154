# The Debian package, made by `cpack -G DEB` in the build folder from the install rules above.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvel)
# All four parts: CPack would otherwise drop the fourth.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Quorvel developers")
set(CPACK_PACKAGE_CONTACT "Quorvel Maintainers <maintainers@quorvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "percent-hex text converter with a Japanese interface")
# Debian wants the long description in lines of under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
    "Quorvel turns any text into percent-hex form, writing every byte as a percent
sign and two upper-case hexadecimal digits (abc becomes %61%62%63), and turns
such a form back into the text. Every byte survives the round trip: Japanese
text, line breaks, zero bytes and bytes that are not valid UTF-8.
It is one small window with a Japanese interface.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# dpkg-shlibdeps (dpkg-dev) works out the libraries' packages from the executable: Qt 6's among
# them, and ICU's (libicuNN), whose charset detector 自動判定 uses. The fonts are only named, so
# they are listed by hand.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-ipafont-gothic)
# Qt's Wayland platform, so that the window opens on a Wayland desktop too; an X11-only system
# does without it. The colour emoji face, so that emoji and flags in the boxes show as pictures
# rather than as empty boxes or the monochrome outlines of a text face.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, fonts-noto-color-emoji")

include(CPack)
