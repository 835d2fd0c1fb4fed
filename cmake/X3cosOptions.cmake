# SPDX-License-Identifier: MIT
# Every build option of x3cos, in one place (cmake -DNAME=VALUE):
#   what is built
option(X3COS_BUILD_GUI "Build the Qt window and the program" ON)
option(X3COS_BUILD_TESTS "Build the tests" ON)
option(X3COS_BUILD_BENCH "Build the benchmarks (Google Benchmark, GSL)" OFF)
#   checks: warnings as errors (X3cosWarnings); AddressSanitizer and
#   UndefinedBehaviorSanitizer, any report stopping the program; the libFuzzer
#   targets of tests/fuzz (clang only), the code they reach built with
#   coverage, ASan and UBSan (X3cosChecks)
option(X3COS_WERROR "Treat warnings in our code as errors" OFF)
option(X3COS_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(X3COS_FUZZ "Build the libFuzzer targets (clang)" OFF)
#   the number format: the extended format in integer arithmetic even where
#   the x87 unit has it (elsewhere it always is)
option(X3COS_PORTABLE_EXTENDED "Use the software extended format on x86 too" OFF)
#   and its 128-bit integers in a type of x3cos's own (numeric/extendedformat.h)
#   in place of the compiler's unsigned __int128, for compilers without it
#   (MSVC); the same results
option(X3COS_NO_INT128 "Use x3cos's own 128-bit integer type instead of unsigned __int128" OFF)
#   the window: on X11 it asks the window manager for its frame through
#   libxcb (ui/x11frameextents.cpp); without it the window fits its frame
#   from what Qt reports, as on Wayland. On by default where pkg-config finds
#   libxcb (and the window is built); off, neither pkg-config nor libxcb is
#   needed.
set(x3cos_xcb_default OFF)
if(X3COS_BUILD_GUI AND NOT DEFINED X3COS_XCB)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(X3COS_XCB_PROBE QUIET xcb)
    set(x3cos_xcb_default ${X3COS_XCB_PROBE_FOUND})
  endif()
  if(NOT x3cos_xcb_default)
    message(WARNING "libxcb not found (Debian: pkgconf and libxcb1-dev): X3COS_XCB is OFF, so on X11 the "
                    "window's frame is fitted only once Qt reports it, and the window-manager tests are left out")
  endif()
endif()
option(X3COS_XCB "Ask an X11 window manager for the window's frame (libxcb)" ${x3cos_xcb_default})
#   the package: who made it, its Maintainer field and the signature of each
#   changelog entry. The x3cos authors have no mail address; someone who
#   builds the package for others gives theirs here ("Name <address>").
set(X3COS_MAINTAINER "The x3cos authors" CACHE STRING
    "The maintainer of the Debian package, as 'Name <address>'")
