#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# debian/ says what the rest of the source says: debian/changelog is
# CHANGELOG.md in Debian's form, signed by debian/control's Maintainer;
# debian/copyright is LICENSE in the machine-readable form (the same scripts
# the build makes the installed files with); the source package's lintian
# overrides are the binary package's; and the autopkgtest installs what
# scripts/deps.sh run names for driving the program.
#   debian_files_test.sh SOURCE_DIR VERSION
set -euo pipefail
source=$(cd "$1" && pwd)
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

maintainer=$(sed -n 's/^Maintainer: //p' "$source/debian/control")
[[ -n "$maintainer" ]] || fail "debian/control has no Maintainer"
# "Name <address>", or "Name <>" for a maintainer without one.
[[ "$maintainer" == *' <'*'>' ]] || fail "debian/control's Maintainer is not 'Name <address>' or 'Name <>': $maintainer"
signature=$maintainer
cmake -DINPUT="$source/CHANGELOG.md" -DOUTPUT="$work/changelog" -DVERSION="$version" "-DMAINTAINER=$signature" \
  -P "$source/cmake/X3cosDebianChangelog.cmake"
diff -u "$work/changelog" "$source/debian/changelog" >"$work/diff" ||
  fail "debian/changelog is not CHANGELOG.md (regenerate it: cmake -DINPUT=CHANGELOG.md -DOUTPUT=debian/changelog" \
    "-DVERSION=$version '-DMAINTAINER=$signature' -P cmake/X3cosDebianChangelog.cmake):"$'\n'"$(cat "$work/diff")"
cmake -DINPUT="$source/LICENSE" -DOUTPUT="$work/copyright" -P "$source/cmake/X3cosDebianCopyright.cmake"
diff -u "$work/copyright" "$source/debian/copyright" >"$work/diff" ||
  fail "debian/copyright is not LICENSE (regenerate it: cmake -DINPUT=LICENSE -DOUTPUT=debian/copyright" \
    "-P cmake/X3cosDebianCopyright.cmake):"$'\n'"$(cat "$work/diff")"

# The tags, without the comments.
tags() { grep -v -e '^#' -e '^$' "$1" || true; }
# (lintian gives the source package no bogus-mail-host-in-debian-changelog.)
[[ $(tags "$source/debian/source/lintian-overrides") == \
   "$(tags "$source/resources/lintian-overrides" | grep -v '^bogus-mail-host-in-debian-changelog ')" ]] ||
  fail "debian/source/lintian-overrides does not override resources/lintian-overrides' tags"

# "a, b, @," against deps.sh's run=(a b ...), each sorted.
wanted=$(sed -n 's/^run=(\(.*\))$/\1/p' "$source/scripts/deps.sh" | tr ' ' '\n' | sort)
[[ -n "$wanted" ]] || fail "scripts/deps.sh has no run=(...) line"
given=$(awk '/^Depends:/ { on = 1; sub(/^Depends:/, "") } on && /^[^ ]/ && !/^Depends:/ { on = 0 } on' \
  "$source/debian/tests/control" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v -e '^$' -e '^@$' | sort)
[[ "$given" == "$wanted" ]] ||
  fail "debian/tests/control depends on:"$'\n'"$given"$'\n'"but scripts/deps.sh run names:"$'\n'"$wanted"
echo "debian_files_test: passed"
