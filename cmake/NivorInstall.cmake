# Install layout and the Debian package.
#
#   bin/nivor                                   the desktop program
#   libexec/nivor/astrolog.exe                  the bundled engine (nivor looks
#                                               in ../libexec/nivor/ beside its folder)
#   share/applications/ID.desktop               desktop entry
#   share/icons/hicolor/scalable/apps/ID.svg    icon
#   share/metainfo/ID.metainfo.xml              AppStream metadata
#   share/man/man1/nivor.1.gz                   manual page (compressed, as Debian has them)
#   share/doc/nivor/                            README, licence, copyright, changelog.gz,
#                                               example file
#
# ID is the one application id (also QGuiApplication::desktopFileName).
include(GNUInstallDirs)

set(NIVOR_APP_ID org.nivor.Nivor)
set(NIVOR_RELEASE_DATE "2026-12-16" CACHE STRING "Release date of this version (YYYY-MM-DD)")
set(NIVOR_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/nivor)

set(data ${PROJECT_SOURCE_DIR}/data)
set(generated ${CMAKE_BINARY_DIR}/generated)
configure_file(${data}/${NIVOR_APP_ID}.metainfo.xml.in ${generated}/${NIVOR_APP_ID}.metainfo.xml @ONLY)
# The manual names the example where the package installs it.
set(NIVOR_PACKAGE_DATADIR /usr/${CMAKE_INSTALL_DATADIR})
configure_file(${data}/nivor.1.in ${generated}/nivor.1 @ONLY)
configure_file(${data}/changelog ${generated}/changelog @ONLY)
# Compressed with the same bytes at every build (no name, no time stamp).
add_custom_command(OUTPUT ${generated}/nivor.1.gz ${generated}/changelog.gz
                   COMMAND gzip -9nc ${generated}/nivor.1 > ${generated}/nivor.1.gz
                   COMMAND gzip -9nc ${generated}/changelog > ${generated}/changelog.gz
                   DEPENDS ${generated}/nivor.1 ${generated}/changelog VERBATIM)
add_custom_target(nivor_compressed_docs ALL DEPENDS ${generated}/nivor.1.gz ${generated}/changelog.gz)
# The copyright file's Source field only when the project has an address.
set(NIVOR_COPYRIGHT_SOURCE "")
if(NIVOR_HOMEPAGE)
  set(NIVOR_COPYRIGHT_SOURCE "\nSource: ${NIVOR_HOMEPAGE}")
endif()
configure_file(${data}/copyright ${generated}/copyright @ONLY)

if(TARGET nivor)
  install(TARGETS nivor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(NIVOR_INSTALLED_ENGINE)
  install(TARGETS ${NIVOR_INSTALLED_ENGINE} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/nivor)
endif()
install(FILES ${data}/${NIVOR_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${data}/${NIVOR_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${generated}/${NIVOR_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${generated}/nivor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${generated}/copyright
              ${generated}/changelog.gz
        DESTINATION ${NIVOR_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/examples/moments.csv DESTINATION ${NIVOR_DOC_DIR}/examples)

# cpack -G DEB (scripts/package.sh): nivor_VERSION_ARCH.deb for /usr, with the
# libraries' packages found by dpkg-shlibdeps and the Swiss Ephemeris files.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nivor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Nivor developers")
set(CPACK_PACKAGE_CONTACT "Nivor developers <maintainers@users.noreply.c-seed-9eb7cb62.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "State civil moments as Thelemic dates")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
if(NIVOR_HOMEPAGE)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${NIVOR_HOMEPAGE})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins (xcb, wayland) come as a package of their own, only
# recommended by the Qt libraries: without it no window can be shown.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "swe-basic-data, qt6-qpa-plugins")
set(CPACK_PACKAGE_DESCRIPTION
    "Nivor states a civil moment as a Thelemic date (the year in 22-year cycles
from 20 March 1904, the signs of the Sun and the Moon, the Latin weekday),
shows the planetary hours of a day, converts CSV files of moments in batch
(also without a display), and shows the astrology listings and the wheel
chart behind each result. Its engine, built on the Swiss Ephemeris, ships
with it. Licence: AGPL-3.0-or-later.")
include(CPack)

# The installed program as a user meets it: install into a prefix and a
# DESTDIR, the desktop files validated, the package made and unpacked, and
# the installed and unpacked nivor run from an empty folder.
if(NIVOR_BUILD_TESTS AND TARGET nivor AND TARGET astrolog_engine)
  add_test(NAME install_test
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/install_test.sh ${CMAKE_BINARY_DIR})
  # cpack installs the whole tree; two at once would race on it.
  set_tests_properties(install_test PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE)
endif()
