# SPDX-License-Identifier: MIT
# Installing the program.
#
#   cmake --install BUILD [--prefix DIR]   what the Debian package holds, under DIR
#
# The program, its desktop entry, AppStream metadata and icons (SVG, and PNG
# at the sizes below), the manual page, and the copyright file and changelog
# in the Debian forms. The Debian package (debian/, dpkg-buildpackage)
# installs exactly these, with cmake --install.
#
# Everything here is in the install component "x3cos".

include(GNUInstallDirs)

set(X3COS_INSTALL_COMPONENT x3cos)
# Who made the package (X3COS_MAINTAINER, X3cosOptions): its Maintainer
# field and the signature of each changelog entry.
if(X3COS_MAINTAINER MATCHES "<[^<>@ ]+@[^<>@ ]+>$")
  set(X3COS_MAINTAINER_HAS_ADDRESS ON)
  set(X3COS_CHANGELOG_SIGNATURE "${X3COS_MAINTAINER}")
else()
  set(X3COS_MAINTAINER_HAS_ADDRESS OFF)
  # The changelog's form wants the address in <>: it stays empty.
  set(X3COS_CHANGELOG_SIGNATURE "${X3COS_MAINTAINER} <>")
endif()

# --- Made by the build -----------------------------------------------------
# The icon as PNG for the sizes of the hicolor theme that menus and docks ask
# for (X3cosIcons); the Debian copyright file from
# LICENSE; the Debian changelog from CHANGELOG.md and the manual page, both
# compressed as Debian wants them (gzip -9n: no name or time in the header).
find_program(X3COS_GZIP gzip REQUIRED)
set(X3COS_ICON_SIZES 16 24 32 48 64 128 256)
set(X3COS_INSTALL_FILES_DIR ${PROJECT_BINARY_DIR}/install-files)
x3cos_draw_icon(generated OUTPUT ${X3COS_INSTALL_FILES_DIR}/icons/@SIZE@x@SIZE@/x3cos.png SIZES ${X3COS_ICON_SIZES}
                WHAT "icon of the icon theme")

add_custom_command(OUTPUT ${X3COS_INSTALL_FILES_DIR}/copyright
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${X3COS_INSTALL_FILES_DIR}/copyright
          -P ${PROJECT_SOURCE_DIR}/cmake/X3cosDebianCopyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/X3cosDebianCopyright.cmake
  COMMENT "Writing the Debian copyright file"
  VERBATIM)
# The version and the signature are given on the command line, which make
# does not compare: a change of either rewrites this file, on which the
# changelog depends.
file(CONFIGURE OUTPUT ${X3COS_INSTALL_FILES_DIR}/changelog.settings
     CONTENT "${PROJECT_VERSION}\n${X3COS_CHANGELOG_SIGNATURE}\n")
add_custom_command(OUTPUT ${X3COS_INSTALL_FILES_DIR}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${X3COS_INSTALL_FILES_DIR}/changelog
          -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${X3COS_CHANGELOG_SIGNATURE}
          -P ${PROJECT_SOURCE_DIR}/cmake/X3cosDebianChangelog.cmake
  COMMAND ${X3COS_GZIP} -9nf ${X3COS_INSTALL_FILES_DIR}/changelog
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/X3cosDebianChangelog.cmake
          ${X3COS_INSTALL_FILES_DIR}/changelog.settings
  COMMENT "Writing the Debian changelog"
  VERBATIM)
add_custom_command(OUTPUT ${X3COS_INSTALL_FILES_DIR}/x3cos.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/docs/x3cos.1 ${X3COS_INSTALL_FILES_DIR}/x3cos.1
  COMMAND ${X3COS_GZIP} -9nf ${X3COS_INSTALL_FILES_DIR}/x3cos.1
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/x3cos.1
  COMMENT "Compressing the manual page"
  VERBATIM)
list(APPEND generated ${X3COS_INSTALL_FILES_DIR}/copyright ${X3COS_INSTALL_FILES_DIR}/changelog.gz
     ${X3COS_INSTALL_FILES_DIR}/x3cos.1.gz)
add_custom_target(x3cos_install_files ALL DEPENDS ${generated})

# --- Installed -------------------------------------------------------------

# Qt and every other library the program uses are the system's: the installed
# binary gets no run-time search path (qt_standard_project_setup() would give
# it $ORIGIN/../lib).
set_target_properties(x3cos PROPERTIES INSTALL_RPATH "")
install(TARGETS x3cos
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        COMPONENT ${X3COS_INSTALL_COMPONENT})
# The XDG desktop entry, and the icon it names (Icon=x3cos) in the hicolor
# theme every desktop falls back to.
install(FILES ${PROJECT_SOURCE_DIR}/resources/x3cos.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT ${X3COS_INSTALL_COMPONENT})
install(FILES ${X3COS_ICON_SVG}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT ${X3COS_INSTALL_COMPONENT})
foreach(size IN LISTS X3COS_ICON_SIZES)
  install(FILES ${X3COS_INSTALL_FILES_DIR}/icons/${size}x${size}/x3cos.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          COMPONENT ${X3COS_INSTALL_COMPONENT})
endforeach()
# What software centres read (AppStream).
install(FILES ${PROJECT_SOURCE_DIR}/resources/x3cos.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT ${X3COS_INSTALL_COMPONENT})
install(FILES ${X3COS_INSTALL_FILES_DIR}/x3cos.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT ${X3COS_INSTALL_COMPONENT})
# share/doc/x3cos
install(FILES ${X3COS_INSTALL_FILES_DIR}/copyright ${X3COS_INSTALL_FILES_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT ${X3COS_INSTALL_COMPONENT})
# Without an address in the Maintainer field and the changelog's signatures,
# lintian reports malformed-contact and bogus-mail-host-in-debian-changelog;
# the package says that it knows, and why.
if(NOT X3COS_MAINTAINER_HAS_ADDRESS)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME x3cos
          COMPONENT ${X3COS_INSTALL_COMPONENT})
endif()
