# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, made by CPack from the install rules (`make deb`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvoran)
set(CPACK_PACKAGE_VENDOR "The Kelvoran developers")
set(CPACK_PACKAGE_CONTACT "The Kelvoran developers <kelvoran@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "ten-question multiple-choice quiz")
set(CPACK_PACKAGE_DESCRIPTION
    "Kelvoran asks ten questions drawn at random from a question bank, each with four answers,\n"
    "says at once whether an answer is right, and ends with a score card. It comes with a bank\n"
    "of a hundred general-knowledge questions, opens SQLite and Access banks, and has a tool\n"
    "that makes banks from plain text, CSV, Aiken, GIFT or Moodle XML and checks them.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/kelvoran/kelvoran")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The debugging information stays out of the package, as dh_strip leaves it.
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
# The libraries the programs link come from dpkg-shlibdeps; what is loaded at run time it cannot
# see: Qt's window system plugins, PulseAudio's client library (opened once the window is up), and
# the fonts the windows are designed in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libpulse0, fonts-liberation2, fonts-comic-neue, fonts-ocr-b, fonts-quicksand, fonts-cabin, fonts-wine, fonts-dejavu-core")
# Without a sound server the quiz plays on in silence.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pulseaudio | pipewire-pulse")
include(CPack)
