# SPDX-License-Identifier: MIT
# Installing the program and packing it as a Debian package.
#
#   cmake --install BUILD [--prefix DIR]   what the package holds, under DIR
#   cpack --config BUILD/CPackConfig.cmake x3cos_<version>_<arch>.deb in BUILD
#
# Both install the same files: the program, its desktop entry, AppStream
# metadata and icons (SVG, and PNG at the sizes below), the manual page, and
# the copyright file and changelog in the Debian forms.
#
# Everything here is in the install component "x3cos", and the package holds
# that component only, so install rules other folders may add (benchmarks,
# test helpers) never end up in it.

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

# --- Debian package --------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME x3cos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The x3cos authors")
set(CPACK_PACKAGE_CONTACT "${X3COS_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${X3COS_INSTALL_COMPONENT};/")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "graph and bisection root of x^3 - cos x")
# Debian's long description: lines under 80 columns, each shown as it is.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "x3cos is a small desktop program for studying the equation\n"
    "x^3 - cos x = 0. Its one window draws the graph of f(x) = x^3 - cos x\n"
    "and finds the root between two numbers you type by bisection, to a\n"
    "tolerance you type. It is meant for students and teachers of numerical\n"
    "methods: every result is defined to the last digit, bad input is\n"
    "explained in plain words, and everything works from the keyboard.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # x3cos_<version>_<arch>.deb
# The architecture is dpkg's name for the machine the program is built for,
# read from the compiler's target (aarch64-linux-gnu gives arm64), so that a
# cross build is not labelled with the build machine's architecture.
find_program(X3COS_DPKG_ARCHITECTURE dpkg-architecture)
if(X3COS_DPKG_ARCHITECTURE AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND ${X3COS_DPKG_ARCHITECTURE} -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE X3COS_DEB_ARCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                  RESULT_VARIABLE X3COS_DEB_ARCH_RESULT)
  if(X3COS_DEB_ARCH_RESULT EQUAL 0 AND X3COS_DEB_ARCH)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${X3COS_DEB_ARCH})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The shared libraries the binary links (Qt Widgets, Gui, Core, the C++
# run-time) come from dpkg-shlibdeps. What it cannot see is loaded at run
# time: the SVG image plugin (icons of the desktop's icon theme, such as the
# error box's, which may be SVG; the window icon is built in), and a font
# for the labels and the graph's numbers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-dejavu-core")
# X11 works with the xcb plugin that libqt6gui6 ships; native Wayland needs
# Qt's Wayland plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
