# What `cmake --install` and the Debian package (cpack -G DEB, see
# scripts/package.sh) bring: the programs in /usr/bin, help and chart
# templates in /usr/share/talvera, the menu entry, the AppStream file, the
# icon and the man page of talvi-cli.
include(GNUInstallDirs)
set(PACKAGE_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/package)
set(PACKAGE_BUILD_DIR ${CMAKE_BINARY_DIR}/package)

install(TARGETS talvi talvi-cli talvi-butil zivaout RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# talvi-cli's PDF output, started by talvi-cli alone (it looks in ../lib/talvera).
install(TARGETS talvi-cli-print RUNTIME DESTINATION lib/talvera)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/resources/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/talvera/help)
install(DIRECTORY ${CMAKE_BINARY_DIR}/vorlagen/ DESTINATION ${CMAKE_INSTALL_DATADIR}/talvera/vorlagen
        FILES_MATCHING PATTERN "*.bt?")
install(FILES ${PACKAGE_SOURCE_DIR}/de.talvera.Talvi.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGE_SOURCE_DIR}/icons/de.talvera.Talvi.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

configure_file(${PACKAGE_SOURCE_DIR}/de.talvera.Talvi.metainfo.xml
               ${PACKAGE_BUILD_DIR}/de.talvera.Talvi.metainfo.xml @ONLY)
install(FILES ${PACKAGE_BUILD_DIR}/de.talvera.Talvi.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Debian wants the changelog and the man page compressed without a time stamp.
configure_file(${PACKAGE_SOURCE_DIR}/changelog.in ${PACKAGE_BUILD_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${PACKAGE_BUILD_DIR}/changelog.gz
  COMMAND gzip -9nkf ${PACKAGE_BUILD_DIR}/changelog
  DEPENDS ${PACKAGE_BUILD_DIR}/changelog)
add_custom_command(
  OUTPUT ${PACKAGE_BUILD_DIR}/talvi-cli.1.gz
  COMMAND ${CMAKE_COMMAND} -DCLI=$<TARGET_FILE:talvi-cli> -DVERSION=${PROJECT_VERSION}
          -DOUT=${PACKAGE_BUILD_DIR}/talvi-cli.1 -P ${CMAKE_SOURCE_DIR}/cmake/cli_manpage.cmake
  COMMAND gzip -9nf ${PACKAGE_BUILD_DIR}/talvi-cli.1
  DEPENDS talvi-cli ${CMAKE_SOURCE_DIR}/cmake/cli_manpage.cmake
  COMMENT "Writing the man page of talvi-cli")
set(MAN_PAGES ${PACKAGE_BUILD_DIR}/talvi-cli.1.gz)
foreach(program talvi talvi-butil zivaout)
  add_custom_command(
    OUTPUT ${PACKAGE_BUILD_DIR}/${program}.1.gz
    COMMAND gzip -9nc ${PACKAGE_SOURCE_DIR}/${program}.1 > ${PACKAGE_BUILD_DIR}/${program}.1.gz
    DEPENDS ${PACKAGE_SOURCE_DIR}/${program}.1)
  list(APPEND MAN_PAGES ${PACKAGE_BUILD_DIR}/${program}.1.gz)
endforeach()
add_custom_target(package_files ALL DEPENDS ${PACKAGE_BUILD_DIR}/changelog.gz ${MAN_PAGES})
install(FILES ${MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PACKAGE_BUILD_DIR}/changelog.gz ${PACKAGE_SOURCE_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/talvera)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME talvera)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "TALVERA")
set(CPACK_PACKAGE_CONTACT "TALVERA-Entwicklung <talvera@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "double-entry bookkeeping for small companies")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "TALVERA keeps the books of small German and Austrian companies and of\n"
    "bookkeepers with several client companies: postings with VAT, open\n"
    "items and dunning, bank transfers, evaluations, the VAT advance return,\n"
    "year change, backup and DATEV export. The user interface is German.\n"
    "talvi-cli posts and evaluates from scripts.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries the programs link: Qt's screen plugins, the SVG icon
# engine, and the looks the program asks for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
# The libraries the programs load at their first use are no dependency of
# theirs that dpkg-shlibdeps could see: the packages holding them are named.
get_property(on_demand_files GLOBAL PROPERTY TALVERA_ON_DEMAND_FILES)
list(REMOVE_DUPLICATES on_demand_files)
foreach(file ${on_demand_files})
  execute_process(COMMAND dpkg-query -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE failed ERROR_QUIET)
  string(REGEX MATCH "^[^:]+" owner "${owner}")
  if(failed OR NOT owner)
    message(WARNING "Kein Debian-Paket hält ${file}: das Paket nennt es nicht")
  else()
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${owner}")
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, breeze-icon-theme, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://talvera.example.org")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
