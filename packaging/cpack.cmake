# The Debian package (cpack -G DEB in the build folder, or ./scripts/package.sh).
# Library dependencies come from the binary (dpkg-shlibdeps); the QML modules the
# scenes import, the web engine's helper process and data are loaded at run time,
# so they are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TODO_COMMAND})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Plintock)
set(CPACK_PACKAGE_CONTACT "Plintock <support@plintock.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "to-do list on a small card on the desktop")
# The summary above is the synopsis; CPack indents this, the extended part.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A to-do list that lives on the desktop as a small floating card: type a task
and press Enter, tick it off, mark priorities, split it into steps, set a
reminder for later today and plan tasks for the days ahead. A main window
holds the lists, a review of past work with reports, and the settings.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.plintock.com/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qtquick, qml6-module-qtqml-workerscript, qml6-module-qtwebengine, qml6-module-qtwebchannel, libqt6webenginecore6-bin, libqt6webengine6-data")
# pkexec asks for the administrator's password when an update installs itself;
# without a CJK font the Chinese interface shows empty boxes.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pkexec, fonts-noto-cjk | fonts-wqy-microhei | fonts-wqy-zenhei")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring")
# Installed files are root's, whoever builds the package.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
