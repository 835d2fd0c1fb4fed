# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by install_test.sh and package_test.sh, which check the same files:
# what cmake --install puts under a prefix, and what the package puts under
# /usr (scripts/debian.sh sources it too, for lintian_problems). Uses the
# caller's $build, $source, $version, $work and fail().
#   check_installed_files PREFIX   PREFIX holds bin/ and share/
#   check_hardened PROGRAM [always]
#   lintian_problems FILE [ALLOWED]

# A setting of the build folder's CMake cache.
cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

# The package's Maintainer and the changelog's signature: the configured
# maintainer, "Name <address>", or "Name <>" without an address.
maintainer_signature() {
  local signature
  signature=$(cache_value X3COS_MAINTAINER)
  [[ "$signature" == *'<'*'>' ]] || signature="$signature <>"
  echo "$signature"
}

# The files, relative to the prefix, one a line, sorted.
expected_installed_files() {
  local size
  {
    printf '%s\n' bin/x3cos share/applications/x3cos.desktop share/metainfo/x3cos.metainfo.xml \
      share/icons/hicolor/scalable/apps/x3cos.svg share/man/man1/x3cos.1.gz \
      share/doc/x3cos/copyright share/doc/x3cos/changelog.gz
    for size in 16 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x${size}/apps/x3cos.png"
    done
    # Only a maintainer without an address needs lintian told.
    [[ $(cache_value X3COS_MAINTAINER) == *'<'*@*'>' ]] || echo share/lintian/overrides/x3cos
  } | sort
}

# The releases CHANGELOG.md names, newest first: "VERSION YYYY-MM-DD" a line.
changelog_releases() {
  sed -n 's/^## \([0-9.]*\) (\([0-9-]*\) [0-9:]* UTC)$/\1 \2/p' "$source/CHANGELOG.md"
}

# What appstreamcli validate warns of for want of a domain and a web page of
# x3cos's own: an id that is not a reverse domain name (and so no screenshot,
# whose image must be on the web), and from AppStream 1.0 on no homepage.
no_home_tags='cid-desktopapp-is-not-rdns|url-homepage-missing'

# Fails on every error or warning that appstreamcli validate FILE, or
# validate-tree ROOT (the metainfo with the desktop entry and icons it
# names), gives but those of no_home_tags. (Not --override, which fails on a
# tag the validator does not know: 0.16 does not know url-homepage-missing.)
#   appstream_problems validate|validate-tree FILE|ROOT
appstream_problems() {
  local report
  report=$(appstreamcli "$1" --no-net --pedantic "$2" 2>&1) || true
  grep -qE 'Validation (was successful|failed)' <<<"$report" || fail "appstreamcli validate: $report"
  if grep -E '^ *[EW]: ' <<<"$report" | grep -vE "^ *W: [^ ]+ ($no_home_tags)( |$)" >/dev/null; then
    fail "appstreamcli validate: $report"
  fi
}

check_installed_files() {
  local prefix=$1 files size report section name
  files=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | sort)
  [[ "$files" == "$(expected_installed_files)" ]] ||
    fail "$prefix holds:"$'\n'"$files"$'\n'"instead of:"$'\n'"$(expected_installed_files)"

  # The icons: the SVG itself, and a square PNG with transparency per size.
  cmp -s "$prefix/share/icons/hicolor/scalable/apps/x3cos.svg" "$source/resources/x3cos.svg" ||
    fail "the installed SVG icon is not resources/x3cos.svg"
  for size in 16 24 32 48 64 128 256; do
    report=$(file -b "$prefix/share/icons/hicolor/${size}x${size}/apps/x3cos.png")
    [[ "$report" == "PNG image data, $size x $size, 8-bit/color RGBA"* ]] ||
      fail "the ${size}x${size} icon is: $report"
  done

  # AppStream: valid but for what x3cos cannot give without a home on the
  # web (no_home_tags), and naming what is installed beside it, with the
  # releases of CHANGELOG.md.
  local metainfo=$prefix/share/metainfo/x3cos.metainfo.xml
  cmp -s "$metainfo" "$source/resources/x3cos.metainfo.xml" || fail "the metainfo is not resources/x3cos.metainfo.xml"
  appstream_problems validate "$metainfo"
  local desktop binary
  desktop=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$metainfo")
  [[ -f "$prefix/share/applications/$desktop" ]] || fail "the metainfo launches '$desktop', which is not installed"
  binary=$(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")
  [[ -x "$prefix/bin/$binary" ]] || fail "the metainfo provides '$binary', which is not installed"
  [[ $(sed -n 's|.*<release version="\([^"]*\)" date="\([^"]*\)".*|\1 \2|p' "$metainfo") == "$(changelog_releases)" ]] ||
    fail "the metainfo's releases are not those of CHANGELOG.md: $(grep '<release ' "$metainfo")"
  [[ $(changelog_releases | head -n 1) == "$version "* ]] || fail "CHANGELOG.md's newest release is not $version"

  # The manual page: gzipped, for this version, and groff has nothing to say
  # about it; man finds it under the prefix and shows its sections.
  local page=$prefix/share/man/man1/x3cos.1.gz
  gzip -t "$page" || fail "the manual page is not gzipped"
  [[ $(zcat "$page" | sed -n 's/^\.TH X3COS 1 [0-9-]* "x3cos \([^"]*\)".*/\1/p') == "$version" ]] ||
    fail "the manual page is not that of x3cos $version: $(zcat "$page" | grep '^\.TH')"
  report=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed: $report"
  [[ -z "$report" ]] || fail "groff says of the manual page: $report"
  report=$(MANWIDTH=80 MANPAGER=cat PAGER=cat man -M "$prefix/share/man" x3cos 2>&1) || fail "man x3cos: $report"
  for section in NAME SYNOPSIS DESCRIPTION KEYS NUMBERS DIAGNOSTICS ENVIRONMENT 'EXIT STATUS' FILES; do
    grep -qx "$section" <<<"$report" || fail "man x3cos shows no $section section: $report"
  done
  for name in LC_NUMERIC LANG QT_QPA_PLATFORM QT_SCALE_FACTOR; do
    grep -q "$name" <<<"$report" || fail "the manual page does not name $name"
  done

  # The copyright file: machine-readable (copyright-format 1.0), the licence
  # word for word.
  local copyright=$prefix/share/doc/x3cos/copyright
  [[ $(head -n 1 "$copyright") == 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ]] ||
    fail "the copyright file is not machine-readable: $(head -n 1 "$copyright")"
  grep -qx 'Files: \*' "$copyright" || fail "the copyright file has no Files: * paragraph"
  [[ $(sed -n 's/^Copyright: //p' "$copyright") == "$(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" ]] ||
    fail "the copyright file names other holders than LICENSE"
  local licence
  # The stand-alone License paragraph, after a blank line.
  licence=$(awk 'on { sub(/^ /, ""); sub(/^\.$/, ""); print } prev == "" && $0 == "License: Expat" { on = 1 } { prev = $0 }' "$copyright")
  [[ "$licence" == "$(sed '1,/^Copyright (c)/d' "$source/LICENSE" | sed '/./,$!d')" ]] ||
    fail "the licence text in the copyright file is not that of LICENSE"

  # The changelog: Debian's form, read by dpkg without a complaint; the
  # releases of CHANGELOG.md, each signed by the configured maintainer.
  local changelog=$work/changelog signature
  gzip -t "$prefix/share/doc/x3cos/changelog.gz" || fail "changelog.gz is not gzipped"
  zcat "$prefix/share/doc/x3cos/changelog.gz" >"$changelog"
  report=$(dpkg-parsechangelog -l "$changelog" --format rfc822 --all 2>&1 >/dev/null) ||
    fail "dpkg-parsechangelog: $report"
  [[ -z "$report" ]] || fail "dpkg-parsechangelog says: $report"
  [[ $(dpkg-parsechangelog -l "$changelog" --format rfc822 --all | sed -n 's/^Version: //p') == \
     "$(changelog_releases | cut -d ' ' -f 1)" ]] || fail "the changelog's versions are not those of CHANGELOG.md"
  signature=$(maintainer_signature)
  [[ $(grep -c "^ -- $signature  " "$changelog") == $(changelog_releases | wc -l) ]] ||
    fail "not every release is signed by '$signature': $(grep '^ -- ' "$changelog")"
}

# Lintian on FILE (a .deb, or a .changes with the .dsc and .debs it names),
# with every tag it has: no error and no warning, but one: in Debian 13's
# lintian, appstream-metadata-validation-failed, as appstreamcli fails on the
# want of a home (appstream_problems checks that this is all it fails on).
# The tags it may still give (information, pedantry) are shown; those of
# what the build sees to (hardening, the .comment section, the package's own
# overrides) fail. (Exit code 2: tags at or above --fail-on; 1: lintian broke.)
# ALLOWED, an extended regular expression, lets more lines pass.
#   lintian_problems FILE [ALLOWED]
lintian_problems() {
  local status=0 report allowed='^W: x3cos: appstream-metadata-validation-failed '
  [[ -f "$1" ]] || fail "lintian: no $1"
  [[ -z "${2:-}" ]] || allowed="$allowed|$2"
  report=$(lintian --allow-root -EvIL +pedantic --fail-on error,warning "$1" 2>&1) || status=$?
  ((status == 0 || status == 2)) || fail "lintian failed ($status): $report"
  if grep -E '^[EW]: |hardening-|binary-has-unneeded-section|unused-override|mismatched-override' <<<"$report" |
    grep -vE "$allowed" >/dev/null; then
    fail "lintian reports:"$'\n'"$report"
  fi
  [[ -z "$report" ]] || echo "lintian still says:"$'\n'"$report"
}

# The program is hardened in an optimised build (or ARG is always): position-independent, its
# relocations read-only and bound at start, with stack canaries; and it
# carries no .comment section. (FORTIFY is lintian's to check.)
check_hardened() {
  local program=$1 dynamic
  case ${2:-}:$(cache_value CMAKE_BUILD_TYPE) in
    always:* | *:Release | *:RelWithDebInfo | *:MinSizeRel) ;;
    *) return 0 ;;
  esac
  dynamic=$(readelf -d "$program")
  grep -q 'BIND_NOW' <<<"$dynamic" || fail "$program is not bound at start (no BIND_NOW)"
  grep -qE 'FLAGS_1.*PIE' <<<"$dynamic" || fail "$program is not position-independent"
  grep -q 'GNU_RELRO' <<<"$(readelf -lW "$program")" || fail "$program has no read-only relocations"
  grep -q '__stack_chk_fail' <<<"$(readelf --dyn-syms -W "$program")" || fail "$program has no stack protection"
  if grep -q '\.comment' <<<"$(readelf -SW "$program")"; then fail "$program keeps its .comment section"; fi
}
