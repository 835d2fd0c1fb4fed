#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# cmake --install into a fresh prefix puts the program, its desktop entry,
# AppStream metadata and icons where desktops look for them, and its manual
# page, copyright file and changelog where man and dpkg do: exactly the files
# the package holds, each valid. The entry names the program and the icon;
# the installed program is hardened, needs nothing from the build folder, and
# finds the root and draws the graph (app_test.sh).
#   install_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
version=$3
. "$(dirname "$0")/installed_files.sh"

work=$(mktemp -d)
cleanup() {
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

program=$prefix/bin/x3cos
entry=$prefix/share/applications/x3cos.desktop
icon=$prefix/share/icons/hicolor/scalable/apps/x3cos.svg
[[ -f "$program" && -x "$program" ]] || fail "no program at $program"
[[ -f "$entry" ]] || fail "no desktop entry at $entry"
[[ -f "$icon" ]] || fail "no icon at $icon"
check_installed_files "$prefix"
check_hardened "$program"

# Valid, with not even a hint to give.
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[[ -z "$report" ]] || fail "desktop-file-validate says: $report"

# The entry has one group; a key's value, and each key once.
value() {
  local key=$1 lines
  lines=$(grep -c "^$key=" "$entry" || true)
  [[ "$lines" == 1 ]] || fail "$key appears $lines times in the entry"
  sed -n "s/^$key=//p" "$entry"
}
expect() {
  local got
  got=$(value "$1")
  [[ "$got" == "$2" ]] || fail "$1 is '$got', expected '$2'"
}
[[ $(grep -c '^\[' "$entry") == 1 && $(grep -v -m 1 '^#' "$entry") == '[Desktop Entry]' ]] ||
  fail "the entry is not one [Desktop Entry] group"
expect Type Application
expect Name x3cos
expect Exec x3cos
expect Icon x3cos
expect Terminal false
expect Categories 'Education;Math;'
[[ -n $(value Comment) ]] || fail "the Comment is empty"
[[ $(value Keywords) == *bisection* ]] || fail "the Keywords do not name bisection"
# What Exec and Icon name is what was installed beside the entry.
[[ -x "$prefix/bin/$(value Exec)" ]] || fail "Exec names no installed program"
[[ -f "$prefix/share/icons/hicolor/scalable/apps/$(value Icon).svg" ]] || fail "Icon names no installed icon"

# Every library is found, and none from the build folder: no run-time search
# path is left in the installed binary.
libraries=$(ldd "$program")
if grep -q 'not found' <<<"$libraries"; then fail "missing libraries: $libraries"; fi
if grep -qF "$build" <<<"$libraries"; then fail "libraries from the build folder: $libraries"; fi
# (Whole outputs into grep: grep -q in a pipe would stop the writer early.)
dynamic=$(readelf -d "$program")
if grep -qE '\((RPATH|RUNPATH)\)' <<<"$dynamic"; then
  fail "the installed binary keeps a search path: $(grep -E 'RPATH|RUNPATH' <<<"$dynamic")"
fi

# Driven as a user would, it finds the root and draws the graph, silently
# (run from a folder of its own, which has nothing of the build).
tests=$(cd "$(dirname "$0")" && pwd)
(cd "$work" && bash "$tests/app_test.sh" "$program" "$work/app_test") >"$work/app_test.txt" ||
  fail "the installed program: $(cat "$work/app_test.txt")"

echo "install_test: passed"
