# Installation and the Debian package (cpack -G DEB).
#
# The programs and every file they expect beside them go into one program
# folder, /usr/lib/volmira, together with the install marker that tells the
# program to keep the files it writes per user; /usr/bin holds links to the
# commands. Expects VOLMIRA_PROGRAMS (every runtime executable of the build
# folder) and VOLMIRA_COMMANDS (those started by name).
include(GNUInstallDirs)

set(VOLMIRA_APP_ID org.example.volmira)
# The program names its windows after the menu entry.
target_compile_definitions(volmira PRIVATE VOLMIRA_APP_ID="${VOLMIRA_APP_ID}")
set(VOLMIRA_HOMEPAGE "https://volmira.example.org/")
set(VOLMIRA_MAINTAINER "Volmira maintainers <volmira@example.org>")
# Not GNUInstallDirs' LIBDIR: a multiarch folder would move the program.
set(VOLMIRA_PROGRAM_DIR lib/volmira)
set(VOLMIRA_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/volmira)
set(packaging_source ${CMAKE_CURRENT_LIST_DIR})
set(packaging_build ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS ${VOLMIRA_PROGRAMS} RUNTIME DESTINATION ${VOLMIRA_PROGRAM_DIR})
install(FILES ${VOLMIRA_RUNTIME_OUTPUTS} ${packaging_source}/installed DESTINATION ${VOLMIRA_PROGRAM_DIR})

# Relative links, so that the tree works wherever it is unpacked.
file(MAKE_DIRECTORY ${packaging_build}/bin)
foreach(command IN LISTS VOLMIRA_COMMANDS)
  file(CREATE_LINK ../${VOLMIRA_PROGRAM_DIR}/${command} ${packaging_build}/bin/${command} SYMBOLIC)
  install(FILES ${packaging_build}/bin/${command} DESTINATION ${CMAKE_INSTALL_BINDIR})
endforeach()

# Desktop menu entry, icons, AppStream metadata.
install(FILES ${packaging_source}/volmira.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${VOLMIRA_APP_ID}.desktop)
file(GLOB icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/art/icons/volmira-*.png)
foreach(icon IN LISTS icons)
  string(REGEX MATCH "volmira-([0-9]+)\\.png$" _ "${icon}")
  set(size ${CMAKE_MATCH_1})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME volmira.png)
endforeach()
configure_file(${packaging_source}/volmira.metainfo.xml.in ${packaging_build}/${VOLMIRA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_build}/${VOLMIRA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The copyright file carries the third-party notices in its header comment,
# one blank-led line each, "." for an empty line.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.md)
file(STRINGS ${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.md notice_lines)
set(VOLMIRA_NOTICES "")
foreach(line IN LISTS notice_lines)
  if(line STREQUAL "")
    set(line ".")
  endif()
  string(APPEND VOLMIRA_NOTICES " ${line}\n")
endforeach()
string(REGEX REPLACE "\n$" "" VOLMIRA_NOTICES "${VOLMIRA_NOTICES}")
configure_file(${packaging_source}/copyright.in ${packaging_build}/copyright @ONLY)
install(FILES ${packaging_build}/copyright DESTINATION ${VOLMIRA_DOC_DIR})

# Compressed documents: the changelog and the manual pages.
configure_file(${packaging_source}/changelog.in ${packaging_build}/changelog @ONLY)
set(VERSION ${PROJECT_VERSION})
configure_file(${packaging_source}/volmira.1 ${packaging_build}/volmira.1 @ONLY)
configure_file(${packaging_source}/volmira-calc.1 ${packaging_build}/volmira-calc.1 @ONLY)
set(compressed "")
foreach(document changelog volmira.1 volmira-calc.1)
  add_custom_command(
    OUTPUT ${packaging_build}/${document}.gz
    COMMAND ${CMAKE_COMMAND} -DINPUT=${packaging_build}/${document} -DOUTPUT=${packaging_build}/${document}.gz
            -P ${packaging_source}/gzip.cmake
    DEPENDS ${packaging_build}/${document} ${packaging_source}/gzip.cmake
    VERBATIM)
  list(APPEND compressed ${packaging_build}/${document}.gz)
endforeach()
add_custom_target(volmira_package_documents ALL DEPENDS ${compressed})
install(FILES ${packaging_build}/changelog.gz DESTINATION ${VOLMIRA_DOC_DIR})
install(FILES ${packaging_build}/volmira.1.gz ${packaging_build}/volmira-calc.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME volmira)
set(CPACK_PACKAGE_VENDOR Qorvanta)
set(CPACK_PACKAGE_CONTACT "${VOLMIRA_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "transformer calculator for small linear mains power supplies")
set(CPACK_PACKAGE_DESCRIPTION [=[Volmira sizes the rectifier transformer of a small linear mains power
supply. For one of nine rectifier circuits (half-wave, bridge or
centre-tapped, with resistive load, capacitor filter or LC filter) it
computes the transformer's secondary voltage, current and rating in VA, and
the ripple or the filter inductance. For one of five capacitor-filtered
circuits feeding a linear regulator it sizes the transformer so that the
regulator still works at the lowest mains voltage, with the ripple at the
capacitor's tolerances.

The interface is Chinese. The package also holds volmira-calc, the same
calculations on the command line with table, JSON or CSV output.]=])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VOLMIRA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${VOLMIRA_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: without the fonts the Chinese texts show
# as boxes, without the translations the message box buttons are English.
# DejaVu Sans stands in for the Latin faces the windows and the report name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
