# SPDX-License-Identifier: MIT
# Installing the program and packing it as a Debian package.
#
#   cmake --install BUILD [--prefix DIR]   bin/x3cos, its desktop entry and icon
#   cpack --config BUILD/CPackConfig.cmake x3cos_<version>_<arch>.deb in BUILD
#
# Everything here is in the install component "x3cos", and the package holds
# that component only, so install rules other folders may add (benchmarks,
# test helpers) never end up in it.

include(GNUInstallDirs)

set(X3COS_INSTALL_COMPONENT x3cos)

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
install(FILES ${PROJECT_SOURCE_DIR}/resources/x3cos.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        COMPONENT ${X3COS_INSTALL_COMPONENT})

# --- Debian package --------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME x3cos)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "x3cos developers")
set(X3COS_PACKAGE_MAINTAINER "x3cos maintainers <maintainers@users.noreply.c-seed-1b14a554.example>"
    CACHE STRING "The Maintainer line of the Debian package")
set(CPACK_PACKAGE_CONTACT "${X3COS_PACKAGE_MAINTAINER}")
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
# time: the SVG icon engine and image plugin (the window icon), and a font
# for the labels and the graph's numbers.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6, fonts-dejavu-core")
# X11 works with the xcb plugin that libqt6gui6 ships; native Wayland needs
# Qt's Wayland plugin.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

include(CPack)
