#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The Qt-free libraries (errors, numeric, number text, plot) and their tests
# cross-built for 64-bit Windows with Debian's MinGW-w64, in both extended
# modes (the x87 unit's, and X3COS_PORTABLE_EXTENDED), and run under wine.
#   scripts/windows.sh
# Everything it builds is in build-windows/ (X3COS_WINDOWS_DIR):
#   deps/      GoogleTest from Debian's googletest sources, and GMP and MPFR
#              (for the MPFR oracle tests) from Debian's own source packages,
#              built once and used by both modes
#   wine/      the WINEPREFIX the tests run in
#   x87/, portable/   the two builds
# The source packages come from the archive this machine installs from: its
# apt sources as deb-src lines in a private apt configuration under deps/apt
# (the machine's own apt state is left as it is).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
scripts/deps.sh build windows
top=$(mkdir -p "${X3COS_WINDOWS_DIR:-build-windows}" && cd "${X3COS_WINDOWS_DIR:-build-windows}" && pwd)
jobs=$(nproc)
host=x86_64-w64-mingw32
deps=$top/deps
prefix=$deps/prefix
export WINEPREFIX=$top/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# deb-src lines for every deb line of the machine's apt sources, in either
# style: one-line (sources.list, *.list) and deb822 (*.sources).
apt_sources() {
  local apt=$deps/apt file
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/cache/archives/partial"
  : >"$apt/sources.list"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $file ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$file" >>"$apt/sources.list"
  done
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$apt/sources.list.d/$(basename "$file")"
  done
  apt_options=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
               -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  apt-get "${apt_options[@]}" update -qq
}

build_googletest() {
  cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/$host.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF -DCMAKE_INSTALL_PREFIX="$prefix" &&
    cmake --build "$deps/googletest" -j"$jobs" && cmake --install "$deps/googletest"
}

# The source package NAME unpacked in SRC, with Debian's changes. Where the
# mirror lacks Debian's part of it (the one this was written on keeps MPFR
# 4.2.2's upstream tarball for Debian 13 but not its debian.tar.xz), the
# upstream tarball alone, which apt has fetched and checked against the
# archive's signed index by then: the same version without Debian's patches
# (for MPFR 4.2.0, Debian 12's, the list of them is empty). The tests use
# GMP and MPFR only as the exact reference.
fetch_source() {
  local name=$1 src=$2 tarball
  (cd "$src" && apt-get "${apt_options[@]}" source -qq --only-source "$name") && return 0
  tarball=$(find "$src" -maxdepth 1 -name "${name}_*.orig.tar.*" | head -n 1)
  [[ -n $tarball ]] || return 1
  echo "windows.sh: $name without Debian's part, from its upstream tarball $(basename "$tarball")"
  tar -xf "$tarball" -C "$src"
}

# GMP, then MPFR over it, as static libraries.
build_gmp_mpfr() {
  local src=$deps/src dir
  rm -rf "$src" && mkdir -p "$src"
  fetch_source gmp "$src" && fetch_source mpfr4 "$src" || return 1
  dir=$(find "$src" -maxdepth 1 -type d -name 'gmp-*' | head -n 1)
  # Debian's GMP source has no doc/ (its manual is not free): nothing to
  # build there.
  sed -i 's| doc/Makefile||' "$dir/configure"
  sed -i 's|^\(SUBDIRS = .*\) doc\b|\1|' "$dir/Makefile.in"
  (cd "$dir" && ./configure -q --host=$host --build="$(./config.guess)" --disable-shared --enable-static \
     --prefix="$prefix" && make -s -j"$jobs" && make -s install) || return 1
  dir=$(find "$src" -maxdepth 1 -type d -name 'mpfr*-*' | head -n 1)
  (cd "$dir" && ./configure -q --host=$host --build="$(./config.guess)" --disable-shared --enable-static \
     --prefix="$prefix" --with-gmp="$prefix" && make -s -j"$jobs" && make -s install) || return 1
}

run_tests() {
  ctest --test-dir "$1" --output-on-failure -j"$jobs" | tee "$1/ctest.log"
}

step() {
  local name=$1 start=$SECONDS
  shift
  echo "-- $name"
  "$@"
  echo "-- $name: $((SECONDS - start)) s"
}

if [[ ! -f $deps/done ]]; then
  rm -rf "$deps"
  step "deb-src lines" apt_sources
  step GoogleTest build_googletest
  step "GMP and MPFR" build_gmp_mpfr
  touch "$deps/done"
fi
step "wine prefix" wineboot -i

for mode in x87 portable; do
  options=()
  [[ $mode == portable ]] && options=(-DX3COS_PORTABLE_EXTENDED=ON)
  step "$mode: configure" cmake -S . -B "$top/$mode" -DCMAKE_TOOLCHAIN_FILE="$source/cmake/$host.cmake" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX3COS_BUILD_GUI=OFF \
    -DX3COS_BUILD_TESTS=ON -DX3COS_WERROR=ON "${options[@]}"
  step "$mode: build" cmake --build "$top/$mode" -j"$jobs"
  step "$mode: tests" run_tests "$top/$mode"
done
wineserver -k || true
# CTest's closing lines, one per mode
for mode in x87 portable; do
  echo "== $mode"
  grep -E '^[0-9]+% tests passed' "$top/$mode/ctest.log"
done
