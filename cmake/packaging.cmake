# The program as a Debian package, built with `cpack` in the build folder (or the `package` target).
# It is also the installer the update channel hands to the system's package manager.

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
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sorvek-desktop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR sorvek)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Sorvek — Sistem Manajemen Masjid")
set(CPACK_PACKAGE_CONTACT "sorvek")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "sorvek")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The library dependencies are read from the program itself (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dashboard's greeting ends in an emoji; without a colour emoji font the web view draws a
# stand-in glyph from whatever font it falls back to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-noto-color-emoji)
include(CPack)
