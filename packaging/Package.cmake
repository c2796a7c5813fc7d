# The Debian package: `cmake --build build --target package` makes qir-paperwell-manager_VERSION_ARCH.deb of what
# the install rules put in place, under /usr.
set(QPW_PACKAGE_MAINTAINER "Qir Paperwell Manager maintainers <maintainers@qir-paperwell.invalid>"
    CACHE STRING "The Debian package's maintainer: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qir-paperwell-manager)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qir Software")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Administrator's console for Qir Paperwell document databases")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "The administrator's console of Qir Paperwell for Network, a networked document-keeping product. It fills an\n"
    "empty database with the product's tables, upgrades databases of older releases step by step, and manages\n"
    "groups, users and their server logins, the folder tree with each user's permission levels, and the database's\n"
    "variables, on Microsoft SQL Server (through FreeTDS), MySQL/MariaDB and SQLite files.\n"
    "paperwell-admin does the same on the command line.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QPW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries that the programs link come from dpkg-shlibdeps where it is installed (dpkg-dev), else they are
# named here. What the programs load at run time no tool can see: the database drivers (SQLite, MySQL/MariaDB, ODBC
# with FreeTDS for SQL Server) and the SVG support of the windows' pictures.
set(QPW_RUNTIME_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-mysql, libqt6sql6-odbc, tdsodbc, unixodbc, libqt6svg6")
find_program(QPW_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QPW_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS ${QPW_RUNTIME_DEPENDS})
else()
    string(CONCAT CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6, libstdc++6, libgcc-s1, zlib1g, libqt6core6, libqt6gui6, libqt6widgets6, libqt6sql6, "
        "libqt6printsupport6, libqt6dbus6, libqt6keychain1, ${QPW_RUNTIME_DEPENDS}")
endif()
# The Chinese language needs a font with its characters, and Qt's translations for Qt's own texts (the buttons of
# message boxes, the file dialog). Saved passwords go to a desktop keyring where one runs (else they stay enciphered
# in the settings file).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "gnome-keyring | kwalletmanager")

include(CPack)
