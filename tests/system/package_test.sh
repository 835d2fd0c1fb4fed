#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The binary package x3cos_<version>_<arch>.deb that dpkg-buildpackage made
# from debian/ in the build folder BUILD_DIR (scripts/debian.sh): its control
# fields, the run-time dependencies (each one a package this machine has, in
# a version that satisfies it), exactly the files cmake --install installs,
# under /usr and each valid, and a hardened, stripped program. (lintian is
# scripts/debian.sh's to run, on the whole upload.)
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION DEB
set -euo pipefail
build=$(cd "$1" && pwd)
source=$(cd "$2" && pwd)
version=$3
given_deb=$4
. "$(dirname "$0")/installed_files.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/out"
cp "$given_deb" "$work/out/"
# The package carries the architecture of the program it holds, whatever
# machine built it: dpkg's name for the ELF machine of the built binary.
case $(readelf -h "$build/app/x3cos" | sed -n 's/^ *Machine: *//p') in
  'Advanced Micro Devices X86-64') arch=amd64 ;;
  AArch64) arch=arm64 ;;
  ARM) arch=armhf ;;
  'Intel 80386') arch=i386 ;;
  'RISC-V') arch=riscv64 ;;
  'IBM S/390') arch=s390x ;;
  PowerPC64) arch=ppc64el ;;
  *) fail "no dpkg architecture known for: $(readelf -h "$build/app/x3cos" | grep Machine)" ;;
esac
debs=("$work"/out/x3cos_*.deb)
deb=$work/out/x3cos_${version}_${arch}.deb
[[ -f "$deb" ]] || fail "the package is not $deb but ${debs[*]}"

field() { dpkg-deb --field "$deb" "$1"; }
expect() {
  local got
  got=$(field "$1")
  [[ "$got" == "$2" ]] || fail "$1 is '$got', expected '$2'"
}
expect Package x3cos
expect Version "$version"
expect Architecture "$arch"
expect Section math
expect Recommends qt6-wayland
# The one the build was configured with: the x3cos authors unless told.
expect Maintainer "$(maintainer_signature)"
[[ $(field Description) == 'graph and bisection root of x^3 - cos x'$'\n'* ]] ||
  fail "Description: '$(field Description)'"
# Long description lines fit a terminal.
if field Description | awk 'length > 79 { bad = 1 } END { exit !bad }'; then
  fail "a Description line is longer than 79 columns"
fi

# Depends: "a, b (>= 1), ...". The libraries the binary links come from
# dpkg-shlibdeps (their package names differ between releases); the SVG
# plugins and the font are named by hand.
depends=$(field Depends)
declare -A wanted=()
while IFS= read -r item; do
  item=$(sed 's/^ *//; s/ *$//' <<<"$item")
  [[ -n "$item" ]] || continue
  [[ "$item" != *'|'* ]] || fail "unexpected alternative in Depends: $item"
  name=${item%% *}
  wanted[$name]=1
  installed=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "Depends on $name, which this machine lacks"
  if [[ "$item" =~ \((\>=|\<=|\>\>|\<\<|=)\ *([^\)]+)\) ]]; then
    dpkg --compare-versions "$installed" "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" ||
      fail "$name $installed does not satisfy $item"
  fi
done < <(tr ',' '\n' <<<"$depends")
shlibs=$work/shlibs
mkdir -p "$shlibs/debian"
touch "$shlibs/debian/control"
shlibdeps=$(cd "$shlibs" && dpkg-shlibdeps -O "$build/app/x3cos" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[[ -n "$shlibdeps" ]] || fail "dpkg-shlibdeps names no library package for the program"
needed=(libqt6svg6 fonts-dejavu-core)
while IFS= read -r item; do
  item=$(sed 's/^ *//; s/ *(.*$//' <<<"$item")
  [[ -n "$item" ]] && needed+=("$item")
done < <(tr ',' '\n' <<<"$shlibdeps")
for name in "${needed[@]}"; do
  [[ -n "${wanted[$name]:-}" ]] || fail "Depends lacks $name: $depends"
done

# Owned by root, everything under /usr (which files: below).
if dpkg-deb --contents "$deb" | awk '$2 != "root/root" || ($6 !~ /^\.\/usr\// && $6 != "./") { bad = 1 } END { exit !bad }'; then
  fail "entries not owned by root or outside /usr: $(dpkg-deb --contents "$deb")"
fi
dpkg-deb --contents "$deb" | grep '^-rwxr-xr-x .* \./usr/bin/x3cos$' >/dev/null || fail "the program is not mode 755"

root=$work/root
dpkg-deb -x "$deb" "$root"
check_installed_files "$root/usr"
appstream_problems validate-tree "$root"
# Whatever the build type: debian/rules hardens with Debian's flags.
check_hardened "$root/usr/bin/x3cos" always
cmp -s "$root/usr/share/applications/x3cos.desktop" "$source/resources/x3cos.desktop" ||
  fail "the packed desktop entry is not resources/x3cos.desktop"
program=$root/usr/bin/x3cos
# (Whole outputs into grep: grep -q in a pipe would stop the writer early.)
if grep -qE '\((RPATH|RUNPATH)\)' <<<"$(readelf -d "$program")"; then fail "the packed program keeps a search path"; fi
# Stripped: the debugging sections stay in the build.
if grep -qE '\.debug_|\.symtab' <<<"$(readelf -S "$program")"; then fail "the packed program is not stripped"; fi

echo "package_test: passed"
