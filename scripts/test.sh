#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything and runs every test, then the checking builds, in order:
#   1. the build with the default compiler (GCC) and -Werror, the benchmarks
#      too, and every test in it (CTest), the 100,000-round long run and the
#      install check included (the Debian package's are stage 10's)
#   2. the clang build with -Werror, AddressSanitizer and UndefinedBehavior-
#      Sanitizer, and every test in it but the long run and the install
#      check (labels long and packaging), which it would only repeat
#   3. the build with the extended format in software (X3COS_PORTABLE_EXTENDED),
#      as on processors without the x87 unit, and with x3cos's own 128-bit
#      integer type in place of unsigned __int128 (X3COS_NO_INT128), as with
#      compilers without it (MSVC): both at once, as such a compiler gets
#      them; every test in it but the labels long and packaging
#   4. the window without libxcb (X3COS_XCB=OFF, and no pkg-config), as on
#      Windows and macOS: only the window tests are built, and they run but
#      the long run (the window-manager tests need libxcb and are not built)
#   5. the Qt-free libraries and their tests cross-built for Windows with
#      MinGW-w64 in both extended modes, run under wine (scripts/windows.sh)
#   6. the arm64 cross build in a Debian chroot of its own, every test in it
#      but the labels long, packaging and hostkernel (the kernel's own
#      mappings, which qemu-user does not show) under qemu-user, and its
#      Debian package cross-built from debian/ (scripts/arm64.sh)
#   7. the window tests under valgrind memcheck (scripts/valgrind.sh), on the
#      build of stage 1
#   8. clang-tidy and cppcheck (scripts/lint.sh)
#   9. each fuzzer for 20 seconds (scripts/fuzz.sh 20)
#  10. the Debian source and binary packages from debian/, built twice in a
#      new chroot from their Build-Depends alone, the same bytes both times;
#      lintian on them, and their autopkgtest on the installed program
#      (scripts/debian.sh)
# Each stage prints a line or two; its whole output is in build-logs/ and
# its end is shown when it fails. The first failure stops the run.
#   scripts/test.sh            all stages
#   X3COS_QUICK=1 scripts/test.sh   stage 1 only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build test
build=${X3COS_BUILD_DIR:-build}
jobs=$(nproc)
logs=build-logs
mkdir -p "$logs"
began=$SECONDS

stage() {
  local name=$1 start=$SECONDS
  shift
  if "$@" >"$logs/$name.log" 2>&1; then
    echo "== $name: ok ($((SECONDS - start)) s)"
  else
    echo "== $name: FAILED ($((SECONDS - start)) s); the end of $logs/$name.log:"
    tail -n 80 "$logs/$name.log"
    exit 1
  fi
  # CTest's closing line, and each script's own summary lines
  grep -E '^[0-9]+% tests passed|^(valgrind|clang-tidy|cppcheck|fuzz|debian)[: ]' "$logs/$name.log" || true
}

# (Run under `if`, where set -e does not apply: each step is chained.)
configure_and_build() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX3COS_BUILD_TESTS=ON "$@" &&
    cmake --build "$dir" -j"$jobs"
}

# build_and_test DIR "CTEST OPTIONS" CMAKE OPTIONS...
build_and_test() {
  local dir=$1 ctest_options=$2
  shift 2
  # shellcheck disable=SC2086 # the options are words
  configure_and_build "$dir" "$@" && ctest --test-dir "$dir" --output-on-failure -j"$jobs" $ctest_options
}

stage werror build_and_test "$build" "" -DX3COS_WERROR=ON -DX3COS_BUILD_BENCH=ON
[[ ${X3COS_QUICK:-} == 1 ]] && exit 0
stage clang-werror-sanitize build_and_test build-sanitize "-LE long|packaging" -DCMAKE_CXX_COMPILER=clang++ \
  -DX3COS_WERROR=ON -DX3COS_SANITIZE=ON
stage portable-extended build_and_test build-portable "-LE long|packaging" -DX3COS_WERROR=ON -DX3COS_PORTABLE_EXTENDED=ON \
  -DX3COS_NO_INT128=ON
# (The x3cos_ui library then names no xcb function.)
no_xcb() {
  local dir=build-no-xcb
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DX3COS_BUILD_TESTS=ON -DX3COS_WERROR=ON -DX3COS_XCB=OFF \
    -DPKG_CONFIG_EXECUTABLE=/nonexistent/pkg-config &&
    cmake --build "$dir" -j"$jobs" --target x3cos_window_tests &&
    if nm -u "$dir/ui/libx3cos_ui.a" | grep -w -E 'xcb_[a-z_]+'; then
      echo "the build without libxcb still calls libxcb"
      false
    fi &&
    ctest --test-dir "$dir" --output-on-failure -j"$jobs" -L window -LE long
}
stage no-xcb no_xcb
stage windows scripts/windows.sh
stage arm64 scripts/arm64.sh
stage valgrind env X3COS_BUILD_DIR="$build" scripts/valgrind.sh
stage lint scripts/lint.sh
stage fuzz scripts/fuzz.sh 20
stage debian scripts/debian.sh
echo "== all stages passed in $((SECONDS - began)) s"
