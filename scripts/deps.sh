#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes sure the Debian packages a step needs are installed.
#   scripts/deps.sh build|run|test|bench|windows|debian
# As root it installs what is missing (apt-get); otherwise it prints the one
# apt-get line to run and fails. With everything present it does nothing and
# needs no network.
set -euo pipefail

build=(cmake g++ make pkg-config qt6-base-dev libxcb1-dev libqt6svg6 fonts-dejavu-core librsvg2-bin python3)
# librsvg2-bin: rsvg-convert, which makes the PNG icons from the SVG one;
# python3: cmake/pngtoargb.py, which makes the window icon's pixels from them.
# libxcb1-dev: the window asks an X11 window manager for its frame.
run=(xvfb xauth xdotool x11-apps netpbm python3)
test=(googletest libgtest-dev libmpfr-dev libgmp-dev locales desktop-file-utils dpkg-dev file
      qt6-wayland weston qt6-gtk-platformtheme gnome-themes-extra adwaita-qt6
      dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-xcffib
      openbox xfwm4 metacity x11-utils
      clang libclang-rt-dev llvm clang-tidy cppcheck valgrind libbenchmark-dev libgsl-dev
      lintian appstream man-db groff-base debootstrap
      "${run[@]}")
# What scripts/debian.sh needs outside its chroots: debootstrap makes them;
# lintian checks what the builds made, and tests/system/package_test.sh the
# binary package (with appstreamcli, man and groff, file, dpkg-shlibdeps from
# dpkg-dev, and the build step's Qt, SVG plugin and font, which the package
# depends on); diffoscope-minimal shows where two builds differ; git lists
# the files of the source package.
debian=(debootstrap lintian appstream man-db groff-base dpkg-dev file diffoscope-minimal git)
# The run step's packages too: tests/system/app_test.sh drives the program as
# scripts/run.sh does.
# lintian, appstream (appstreamcli), man-db and groff-base: the install and
# package tests check the package, its AppStream metadata and manual page.
# debootstrap: scripts/arm64.sh makes its own chroot for the arm64 cross build
# (everything else that stage needs is installed inside that chroot); the
# debian step's packages are in the test step's too.
# dbus-daemon (dbus-run-session), at-spi2-core, python3-gi and gir1.2-atspi-2.0:
# tests/system/accessibility_test.py, a screen reader's view over AT-SPI, and
# the window read the same way by app_test.sh and wayland_test.sh.
# openbox, xfwm4, metacity (xfwm4 and metacity want a D-Bus session, from
# dbus-daemon) and x11-utils (xprop): the window's frame under real window
# managers.
# clang (libFuzzer in libclang-rt; llvm-symbolizer from llvm names the
# functions in sanitizer reports, which the suppressions match), clang-tidy, cppcheck and valgrind: the
# -Werror, sanitizer, lint, fuzz and memcheck runs of scripts/test.sh,
# scripts/lint.sh, scripts/fuzz.sh and scripts/valgrind.sh. Qt's GTK platform
# theme, GTK's dark Adwaita and the Adwaita-Dark Qt style: the window under
# dark themes (darktheme_test). Google Benchmark and GSL: the benchmarks,
# which the first stage builds.
bench=(libbenchmark-dev libgsl-dev hyperfine time valgrind python3-xcffib dbus-daemon at-spi2-core galculator kmplot)
# python3-xcffib: bench/firstframe.py, the start-up seen from another X
# client (also tests/system/firstframe_test.py). galculator and kmplot: the programs
# a user would otherwise open, measured the same way; all of them in one
# D-Bus session (dbus-daemon) with the accessibility bus (at-spi2-core) a
# desktop has.
# The Windows cross build (scripts/windows.sh): MinGW-w64 with the posix
# thread model (its C++ library has std::thread), wine to run the tests,
# GoogleTest's sources, and for GMP and MPFR from their source packages
# dpkg-dev (dpkg-source unpacks them) and m4 (GMP's build).
windows=(g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 wine googletest dpkg-dev m4 make)

wanted=("${build[@]}")
for step in "$@"; do
  case "$step" in
    build) ;;
    run) wanted+=("${run[@]}") ;;
    test) wanted+=("${test[@]}" "${debian[@]}") ;;
    bench) wanted+=("${bench[@]}" "${run[@]}") ;;
    windows) wanted+=("${windows[@]}") ;;
    debian) wanted+=("${debian[@]}") ;;
    *) echo "deps.sh: unknown step '$step'" >&2; exit 2 ;;
  esac
done

missing=()
for pkg in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$pkg")
done
# Remove duplicates, keep order.
if ((${#missing[@]})); then
  mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk '!seen[$0]++')
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run, as root:" >&2
    echo "  apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi

# The tests read numbers under a comma-decimal locale.
if [[ " $* " == *" test "* ]] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  if [[ $(id -u) -eq 0 ]]; then
    localedef -i de_DE -f UTF-8 de_DE.UTF-8
  else
    echo "The tests need the de_DE.UTF-8 locale. Run, as root:" >&2
    echo "  localedef -i de_DE -f UTF-8 de_DE.UTF-8" >&2
    exit 1
  fi
fi
