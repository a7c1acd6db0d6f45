# The program as a Debian package, built with `cpack` in the build folder (or the `package` target).
# It is also the installer the update channel hands to the system's package manager.

set(CPACK_PACKAGE_NAME sorvek-desktop)

if(TARGET sorvek)
  install(TARGETS sorvek RUNTIME DESTINATION bin)
  # The menu entry and its icon in the sizes the icons folder has, under the program's name.
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/sorvek.desktop DESTINATION share/applications)
  foreach(icon 32x32:32x32 128x128:128x128 128x128@2x:256x256)
    string(REPLACE ":" ";" icon ${icon})
    list(GET icon 0 file)
    list(GET icon 1 size)
    install(FILES ${CMAKE_SOURCE_DIR}/icons/${file}.png DESTINATION share/icons/hicolor/${size}/apps
            RENAME sorvek.png)
  endforeach()
  # What Debian asks of every package: the copyright file, the changelog and the manual page, the
  # last two compressed as Debian's own (gzip -9, no name or time stamp inside).
  set(doc_dir share/doc/${CPACK_PACKAGE_NAME})
  set(packed ${CMAKE_CURRENT_BINARY_DIR}/packaging)
  add_custom_command(OUTPUT ${packed}/changelog.gz ${packed}/sorvek.1.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${packed}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\" && gzip -9n -c \"$3\" > \"$4\"" sh
            ${CMAKE_SOURCE_DIR}/packaging/changelog ${packed}/changelog.gz
            ${CMAKE_SOURCE_DIR}/packaging/sorvek.1 ${packed}/sorvek.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog ${CMAKE_SOURCE_DIR}/packaging/sorvek.1
    COMMENT "Compressing the changelog and the manual page"
    VERBATIM)
  add_custom_target(sorvek_package_docs DEPENDS ${packed}/changelog.gz ${packed}/sorvek.1.gz)
  # The package is made after building the program alone (tests/package/run).
  add_dependencies(sorvek sorvek_package_docs)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${packed}/changelog.gz DESTINATION ${doc_dir})
  install(FILES ${packed}/sorvek.1.gz DESTINATION share/man/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR sorvek)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sorvek — Sistem Manajemen Masjid")
# The extended description; cpack puts the summary above it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "With this desktop program the staff of a mosque run its affairs: zakat payers
and recipients, zakat receipts and distributions, the cash book and charity
boxes, inventory, agenda, staff users, mosque settings, a monthly report and a
dashboard. Its user interface is Indonesian.
.
The data lives on the Sorvek REST server; the program keeps a copy in a local
database so that lists keep working offline.")
set(CPACK_PACKAGE_CONTACT "Sorvek developers <dev@sorvek.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
# Debian's packages hold no symbol tables or debugging sections.
set(CPACK_STRIP_FILES ON)
# Folders 0755 and files 0644 (the program 0755) whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies are read from the program itself (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dashboard's greeting ends in an emoji; without a colour emoji font the web view draws a
# stand-in glyph from whatever font it falls back to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-color-emoji)
include(CPack)
