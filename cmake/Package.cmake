# The client as a Debian package (scripts/package.sh runs CPack's DEB generator over a build folder): the program,
# the workstation's configuration file, the menu entry with its icon, manual pages, and the database administrator's
# tool with the files it reads. Nothing of the build (libraries, headers, tests, build paths) is installed.
#
#   /usr/bin/kez-erp                        the program (stripped)
#   /usr/bin/kez-erp-db                     scripts/kez-erp-db; it finds its files at ../share/kez-erp/db
#   /usr/share/kez-erp/db/                  migrations/, schema.sql, start-account.sh
#   /etc/kez-erp/kez-erp.ini                a conffile: the commented example of the workstation's configuration
#   /usr/share/applications/kez-erp.desktop, /usr/share/icons/hicolor/32x32/apps/kez-erp.png
#   /usr/share/man/man1/kez-erp.1.gz, /usr/share/man/man8/kez-erp-db.8.gz
#   /usr/share/doc/kez-erp/copyright, changelog.gz (written at packaging time, cmake/PackageVersion.cmake)
#
# The version is the packed program's build stamp (scripts/build-stamp.sh), YYYY.MM.DD.HHMMSS in UTC: every build of
# one commit has the version of its stamp, a build of a later commit a higher one, so apt takes a new build as an
# upgrade. Everything the program reads at run time besides its libraries (found by dpkg-shlibdeps) comes from the
# packages of CPACK_DEBIAN_PACKAGE_DEPENDS; its layouts, language constants, cursors and icons are compiled in.
set(KEZ_PACKAGING_DIR ${CMAKE_SOURCE_DIR}/packaging)
set(KEZ_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${KEZ_PACKAGING_OUT})

# The menu's icon: the program's own icon as PNG, and the manual pages compressed as Debian keeps them.
set(KEZ_PACKAGE_ICON ${KEZ_PACKAGING_OUT}/kez-erp.png)
add_custom_command(OUTPUT ${KEZ_PACKAGE_ICON}
  COMMAND kez-icon-png ${CMAKE_SOURCE_DIR}/resources/icons/Icon_1.ico ${KEZ_PACKAGE_ICON}
  DEPENDS kez-icon-png ${CMAKE_SOURCE_DIR}/resources/icons/Icon_1.ico
  VERBATIM)
set(KEZ_PACKAGE_MAN_PAGES)
foreach(page kez-erp.1 kez-erp-db.8)
  add_custom_command(OUTPUT ${KEZ_PACKAGING_OUT}/${page}.gz
    COMMAND sh -c "gzip -9n < \"$0\" > \"$1\"" ${KEZ_PACKAGING_DIR}/${page} ${KEZ_PACKAGING_OUT}/${page}.gz
    DEPENDS ${KEZ_PACKAGING_DIR}/${page}
    VERBATIM)
  list(APPEND KEZ_PACKAGE_MAN_PAGES ${KEZ_PACKAGING_OUT}/${page}.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${KEZ_PACKAGE_ICON} ${KEZ_PACKAGE_MAN_PAGES})

install(TARGETS kez-erp RUNTIME DESTINATION bin)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/kez-erp-db DESTINATION bin)
install(FILES ${CMAKE_SOURCE_DIR}/resources/db/schema.sql DESTINATION share/kez-erp/db)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/scripts/start-account.sh DESTINATION share/kez-erp/db)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/db/migrations DESTINATION share/kez-erp/db
        FILES_MATCHING PATTERN "*.sql")
install(FILES ${KEZ_PACKAGING_DIR}/kez-erp.ini DESTINATION /etc/kez-erp)
install(FILES ${KEZ_PACKAGING_DIR}/kez-erp.desktop DESTINATION share/applications)
install(FILES ${KEZ_PACKAGE_ICON} DESTINATION share/icons/hicolor/32x32/apps)
install(FILES ${KEZ_PACKAGING_OUT}/kez-erp.1.gz DESTINATION share/man/man1)
install(FILES ${KEZ_PACKAGING_OUT}/kez-erp-db.8.gz DESTINATION share/man/man8)
install(FILES ${KEZ_PACKAGING_DIR}/copyright DESTINATION share/doc/kez-erp)
# Written by cpack (cmake/PackageVersion.cmake) before it installs; a plain `cmake --install` goes without it.
install(FILES ${KEZ_PACKAGING_OUT}/changelog.gz DESTINATION share/doc/kez-erp OPTIONAL)

# The conffile list: dpkg keeps an administrator's changes of these at an upgrade and asks before replacing them.
file(WRITE ${KEZ_PACKAGING_OUT}/conffiles "/etc/kez-erp/kez-erp.ini\n")

set(KEZ_PACKAGE_MAINTAINER "KEZ.ERP maintainers <kez-erp@kez.example>" CACHE STRING
    "The package's maintainer, as Debian writes it: Name <address>")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kez-erp)
set(CPACK_PACKAGE_VENDOR "KEZ.ERP")
set(CPACK_PACKAGE_CONTACT "${KEZ_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the shop's ERP system")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "KEZ.ERP keeps a small manufacturing shop's reference data, shift output per
worker, monthly time sheets, warehouse receipts and stock, production requests
with material reserve and issue, and reports with preview and workbook export,
in a PostgreSQL database. Its user interface is in Russian.
.
The package holds the client (kez-erp, with its menu entry and the
workstation's configuration file /etc/kez-erp/kez-erp.ini) and the database
administrator's tool kez-erp-db, which makes the shop's database once and
upgrades it after each new build.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries it links (libpq among them, or on a build for the ODBC driver unixODBC's): the print server's
# library, which the program loads when it prints (framework/printers), Qt's own Russian texts (qtbase_ru), the fonts
# the Windows font names map to, and psql for kez-erp-db; on a build for the ODBC driver also the driver its
# connection string names ({PostgreSQL UNICODE}, registered by its package). Qt's plugin for X comes with its Gui
# library.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libcups2, qt6-translations-l10n, fonts-liberation2, fonts-dejavu-core, postgresql-client")
if(KEZ_DB_DRIVER STREQUAL "odbc")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", odbc-postgresql")
endif()
# Workbooks are handed to the desktop's opener when there is one.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${KEZ_PACKAGING_OUT}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# At packaging time: the version from the stamp, the changelog.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/PackageVersion.cmake)
set(CPACK_KEZ_STAMP_SOURCE ${CMAKE_BINARY_DIR}/app/generated/BuildStamp.cpp)  # app/CMakeLists.txt
set(CPACK_KEZ_PACKAGING_OUT ${KEZ_PACKAGING_OUT})
include(CPack)
