# The Debian package (`make package`, or `cpack` in a build folder): both
# programs, the samples, the desktop entry and icons, the AppStream
# metainfo, the man pages, the completion scripts and the translations,
# everything under the install prefix. Configure with
# -DCMAKE_INSTALL_PREFIX=/usr for a package: the data folder's place is
# built into the programs.

# Fonts the cards are drawn with: found at run time, so dpkg-shlibdeps
# cannot see them.
set(QUORLIN_FONT_PACKAGES fonts-liberation2 fonts-wine fonts-dejavu-core fonts-dejavu-extra)
# Photos in WebP, TIFF and other formats: Qt's image format plugins, loaded
# at run time.
# Thunderbird's address books: Qt's SQLite driver, a plugin loaded at run
# time.
set(QUORLIN_PLUGIN_PACKAGES qt6-image-formats-plugins libqt6sql6-sqlite)
# The system keyring, where the desktop program keeps address book
# passwords (dpkg-shlibdeps finds it too; named for the record).
set(QUORLIN_KEYRING_PACKAGES libqt6keychain1)
# SVG pictures in designs (dpkg-shlibdeps finds Qt SVG too; named for the
# record) and Ghostscript, run as a program for PDF/X output.
set(QUORLIN_PICTURE_PACKAGES libqt6svg6 ghostscript)
# Other scripts, Qt's own translations of its dialogs' buttons, and the
# label designer's template database, read at run time for the stocks beyond
# the three built in (without it, --stock knows only those three).
set(QUORLIN_RECOMMENDED_PACKAGES fonts-noto-core fonts-noto-cjk fonts-noto-color-emoji qt6-translations-l10n
    glabels-data)
# PDF/X for print shops (--pdfx) runs Ghostscript as a program, with the
# CMYK profile its common files install as the default output intent.
list(APPEND QUORLIN_RECOMMENDED_PACKAGES ghostscript libgs-common)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorlin)
set(CPACK_PACKAGE_VENDOR "Brantmoor")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUORLIN_SUPPORT_ADDRESS}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Turn vCard files into printable sheets of business cards")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Quorlin <${QUORLIN_SUPPORT_ADDRESS}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Turn vCard files into printable sheets of business cards\n"
    "Quorlin lays the name, organisation, address, phone number, e-mail\n"
    "address, web address and photo of every contact in vCard files onto a\n"
    "printable sheet of business cards. It comes as a desktop program\n"
    "(quorlin) and a command-line tool (quorlin-cli) for scripts and batches.")
# The libraries the binaries link come from dpkg-shlibdeps (dpkg-dev).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
list(JOIN QUORLIN_FONT_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
list(JOIN QUORLIN_PLUGIN_PACKAGES ", " quorlin_plugin_depends)
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${quorlin_plugin_depends}")
list(JOIN QUORLIN_KEYRING_PACKAGES ", " quorlin_keyring_depends)
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${quorlin_keyring_depends}")
list(JOIN QUORLIN_PICTURE_PACKAGES ", " quorlin_picture_depends)
string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${quorlin_picture_depends}")
list(JOIN QUORLIN_RECOMMENDED_PACKAGES ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
include(CPack)
