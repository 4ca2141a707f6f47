# The Debian package: `cpack -G DEB` in a build folder makes
# quilvarden_<version>_<arch>.deb with the window program and the console
# program, their manual pages, the menu entry, icon, metainfo and the manual
# in both languages.

install(FILES ${CMAKE_CURRENT_LIST_DIR}/../doc/manual.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../doc/ru/manual.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/ru)
install(DIRECTORY ${CMAKE_CURRENT_LIST_DIR}/../doc/images
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Debian keeps manual pages and a native package's changelog compressed,
# with no timestamp inside.
function(qv_install_gzipped source name destination)
  set(out ${CMAKE_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${out}
                     COMMAND gzip -n -9 -c ${source} > ${out}
                     DEPENDS ${source})
  add_custom_target(qv_gzip_${name} ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${destination})
endfunction()
qv_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/quilvarden.1 quilvarden.1.gz
                   ${CMAKE_INSTALL_MANDIR}/man1)
qv_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/quilvarden-kill.1
                   quilvarden-kill.1.gz ${CMAKE_INSTALL_MANDIR}/man1)
qv_install_gzipped(${CMAKE_CURRENT_LIST_DIR}/debian/changelog changelog.gz
                   ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quilvarden)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Tessmark)
set(CPACK_PACKAGE_CONTACT
    "Quilvarden maintainers <maintainers@users.noreply.c-seed-0e3a03c7.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "overwrite files so that their content cannot be recovered")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Drag files and folders onto the window: every file becomes a row of a list
 that shows its path, its size and its state. Pressing \"K I L L\"
 overwrites the whole content of each file the chosen number of times,
 renames it to an eight-digit hexadecimal name and, if asked, deletes it.
 Symbolic links are never followed and special files are never opened.
 The same engine runs from the command line as quilvarden-kill, for
 scripts and remote sessions.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, qt6-translations-l10n")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
