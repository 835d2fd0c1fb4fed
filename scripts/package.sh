#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the program (Release) and packs it as a Debian package. The
# package's path is all it writes on standard output (progress goes to
# standard error), so  deb=$(scripts/package.sh)  works.
#   scripts/package.sh
# Install it with:  apt-get install ./build-install/x3cos_<version>_amd64.deb
# The build folder is build-install/ (X3COS_BUILD_DIR sets another one).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build package >&2
build=${X3COS_BUILD_DIR:-build-install}
# A first configure leaves the tests out (they need more packages); a build
# folder the test command has set up keeps them.
if [[ -f "$build/CMakeCache.txt" ]]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
else
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DX3COS_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" >&2
# CPack writes the package's file name on its last line:
#   CPack: - package: /path/x3cos_0.2.0_amd64.deb generated.
log=$(cd "$build" && cpack 2>&1)
package=$(sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' <<<"$log" | tail -n 1)
if [[ -z "$package" || ! -f "$package" ]]; then
  printf '%s\n' "$log" >&2
  echo "package.sh: cpack made no package" >&2
  exit 1
fi
echo "$package"
