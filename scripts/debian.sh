#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds x3cos the way Debian builds a package, from debian/, and checks what
# comes out. As root (it makes chroots); the builds themselves run as users
# who are not root, with no network:
#   1. a new minimal chroot of this machine's release (debootstrap), holding
#      nothing but what apt-get build-dep ./ installs from debian/control;
#      there dpkg-buildpackage builds the source and binary packages, and
#      runs the Qt-free and offscreen tests (dh_auto_test)
#   2. a second build of the same source in that chroot, by another user, at
#      another path, a year later, in another time zone, locale, umask and
#      host name, without the tests (nocheck): every .deb the same bytes as
#      the first's (if not, diffoscope shows where they differ)
#   3. lintian --pedantic on the .changes, and so on the .dsc and the .debs:
#      no error and no warning but those of the AppStream metadata without a
#      home on the web (tests/system/installed_files.sh says which)
#   4. the binary package's fields, files and program
#      (tests/system/package_test.sh)
#   5. autopkgtest (debian/tests/control) with its null runner inside another
#      new chroot, where the .deb is installed with what it depends on and
#      nothing else: the installed /usr/bin/x3cos on Xvfb
#   scripts/debian.sh [DIR]   DIR defaults to build-debian
# The packages are left in DIR/out, each step's output in DIR/*.log. The
# release's debootstrap is kept in DIR/base-RELEASE.tar for the next run
# (X3COS_DEBIAN_BASE=FILE names another one). The last line says whether all
# passed.
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "debian.sh: run as root (it makes chroots)" >&2; exit 1; }
scripts/deps.sh build debian
dir=${1:-build-debian}
[[ $dir == /* ]] || dir=$PWD/$dir
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
version=$(dpkg-parsechangelog -l debian/changelog -S Version)
jobs=$(nproc)
began=$SECONDS
step=setup
trap 'echo "debian: FAILED in $step after $((SECONDS - began)) s (its output: $dir/$step.log)"' ERR
mkdir -p "$dir"
rm -rf "$dir/out" "$dir"/*.log
mkdir -p "$dir/out"

# run STEP COMMAND...: the command's output to DIR/STEP.log, its end shown if
# it fails.
run() {
  local start=$SECONDS
  step=$1
  shift
  if "$@" >"$dir/$step.log" 2>&1; then
    echo "debian: $step ok ($((SECONDS - start)) s)"
  else
    tail -n 60 "$dir/$step.log"
    return 1
  fi
}

# in_chroot ROOT [UNSHARE-OPTION...] -- ARG...: runs the script on standard
# input in ROOT with ARG... as its arguments, in a mount namespace of its
# own (its mounts go with it). --net gives it a network namespace of its own:
# no network, and no other X server's sockets.
# Inside a chroot (as CI runs the test command) / is no mount point, and
# cannot be made private: there the mounts must already be private (as in a
# chroot entered from a private mount namespace), or they would be seen
# outside.
in_chroot() {
  local root=$1 options=() propagation=private
  shift
  while [[ $1 != -- ]]; do options+=("$1"); shift; done
  shift
  if ! unshare --mount --propagation private true 2>/dev/null; then
    if grep -q ' shared:' /proc/self/mountinfo; then
      echo "debian.sh: / is no mount point here and other mounts are shared: run it in a private mount namespace"
      return 1
    fi
    propagation=unchanged
  fi
  unshare --mount --propagation "$propagation" "${options[@]}" /bin/bash -euo pipefail -c '
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive /bin/bash -euo pipefail -s "$@"
  ' in_chroot "$root" "$@"
}

base() {
  local mirror tmp
  # From the archive this machine's apt already uses.
  mirror=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list.d/*.list 2>/dev/null | grep -o -E 'https?://[^ ]+' | grep -v security | head -n 1 || true)
  [[ -n $mirror ]] || { echo "no Debian archive found in this machine's apt sources"; return 1; }
  tmp=$(mktemp -d "$dir/debootstrap.XXXXXX")
  debootstrap --variant=minbase "$release" "$tmp" "$mirror"
  tar -C "$tmp" -cf "$base_tar.new" .
  rm -rf "$tmp"
  mv "$base_tar.new" "$base_tar"
}

# new_root NAME: a new chroot DIR/NAME from the release's debootstrap, with
# this machine's name server.
new_root() {
  local root=$dir/$1
  rm -rf --one-file-system "$root"
  mkdir -p "$root"
  tar -C "$root" -xf "$base_tar"
  cp /etc/resolv.conf "$root/etc/"
}

# The source package's tree: the working tree as it stands (uncommitted
# changes too), less what git ignores (the build folders among it).
source_tar() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files -z -c -o --exclude-standard | while IFS= read -r -d '' f; do
      [[ -e $f ]] && printf '%s\0' "$f"
    done | tar --null -T - -cf "$dir/source.tar"
  else
    tar -c --exclude='./build*' --exclude=./.git --exclude="./${dir#"$PWD"/}" -f "$dir/source.tar" .
  fi
}

base_tar=${X3COS_DEBIAN_BASE:-$dir/base-$release.tar}
[[ -s $base_tar ]] || run debootstrap base
run source source_tar
build=$dir/build-root
new_root build-root
top=x3cos-$version
# The first build's tree: the source package's files, which the checks below
# read (not the working tree, which may change while they run).
source=$build/build/first/$top
for path in first a-second-build-path-somewhat-longer; do
  mkdir -p "$build/build/$path/$top"
  tar -C "$build/build/$path/$top" -xf "$dir/source.tar"
done

# 1. The Build-Depends, from debian/control alone, then the first build.
run build-dep in_chroot "$build" -- "$top" <<'EOS'
apt-get update -qq
cd /build/first/$1
apt-get build-dep -y -qq ./ >/dev/null
useradd --create-home --uid 1101 debbuild
useradd --create-home --uid 2202 --shell /bin/sh another-builder
chown -R debbuild: /build/first
chown -R another-builder: /build/a-second-build-path-somewhat-longer
# The second build's other locale and clock.
apt-get install -y -qq --no-install-recommends faketime >/dev/null
localedef -i fr_FR -f UTF-8 fr_FR.UTF-8
EOS
run build in_chroot "$build" --net -- "$top" "$jobs" <<'EOS'
cd /build/first/$1
runuser -u debbuild -- env HOME=/home/debbuild USER=debbuild LOGNAME=debbuild TZ=UTC LANG=C.UTF-8 \
  DEB_BUILD_OPTIONS="parallel=$2" /bin/sh -c 'umask 022 && dpkg-buildpackage -us -uc'
EOS

# 2. The second build.
run rebuild in_chroot "$build" --net --uts -- "$top" "$jobs" <<'EOS'
echo another-host >/proc/sys/kernel/hostname
cd /build/a-second-build-path-somewhat-longer/$1
runuser -u another-builder -- env HOME=/home/another-builder USER=another-builder LOGNAME=another-builder \
  TZ=KIR-14 LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 DEB_BUILD_OPTIONS="nocheck parallel=$2" \
  faketime -f +398d /bin/sh -c 'umask 002 && dpkg-buildpackage -us -uc'
EOS
cp "$build"/build/first/x3cos_"$version"* "$build"/build/first/x3cos-dbgsym_"$version"* "$dir/out/"

same_bytes() {
  local deb other status=0
  for deb in "$build"/build/first/*.deb; do
    other=$build/build/a-second-build-path-somewhat-longer/${deb##*/}
    if cmp "$deb" "$other"; then
      echo "the same bytes: ${deb##*/} ($(sha256sum <"$deb" | cut -d ' ' -f 1))"
    else
      status=1
      if command -v diffoscope >/dev/null; then diffoscope "$deb" "$other" || true; fi
    fi
  done
  return "$status"
}
run reproducible same_bytes
grep '^the same bytes' "$dir/reproducible.log"

# 3. lintian. A maintainer without a mail address ("Name <>") is a
#    malformed-contact where no override can say so: in the .changes (its
#    Maintainer and Changed-By) and in the debugging symbols' package, which
#    holds nothing but them. (The source and binary packages override it.)
# (A subshell, so that fail() ends it alone.)
lintian_check() (
  allowed=
  . "$source/tests/system/installed_files.sh"
  fail() {
    echo "$*"
    exit 1
  }
  if [[ $(sed -n 's/^Maintainer: //p' "$source/debian/control") == *' <>' ]]; then
    allowed='^E: x3cos changes: malformed-contact (Maintainer|Changed-By) [^<>]+ <>$|^E: x3cos-dbgsym: malformed-contact Maintainer [^<>]+ <>$'
  fi
  lintian_problems "$dir/out/x3cos_${version}_$(dpkg --print-architecture).changes" "$allowed"
)
run lintian lintian_check
grep -E '^[EWIPX]: ' "$dir/lintian.log" || true

# 4. The binary package's fields and files.
run package bash "$source/tests/system/package_test.sh" "$source/obj-$(dpkg-architecture -qDEB_HOST_GNU_TYPE)" \
  "$source" "$version" "$dir/out/x3cos_${version}_$(dpkg --print-architecture).deb"

# 5. autopkgtest, on a new chroot that gets the package and what the test
#    depends on, and then no network.
testbed=$dir/testbed-root
new_root testbed-root
mkdir -p "$testbed/out"
cp "$dir"/out/x3cos_"$version"{.dsc,.tar.xz,_"$(dpkg --print-architecture)".deb} "$testbed/out/"
# What debian/tests/control's Depends names, but "@" (the package itself).
mapfile -t wanted < <(awk '/^Depends:/ { on = 1; sub(/^Depends:/, "") } on && /^[^ ]/ && !/^Depends:/ { on = 0 } on' \
  "$source/debian/tests/control" | tr ',' '\n' | sed 's/^ *//; s/ *$//' | grep -v -e '^$' -e '^@$')
# dpkg-dev: autopkgtest unpacks the source package with dpkg-source.
run testbed in_chroot "$testbed" -- autopkgtest dpkg-dev "${wanted[@]}" <<'EOS'
apt-get update -qq
apt-get install -y -qq --no-install-recommends "$@" /out/x3cos_*.deb >/dev/null
EOS
run autopkgtest in_chroot "$testbed" --net -- <<'EOS'
autopkgtest --output-dir /autopkgtest /out/x3cos_*.deb /out/x3cos_*.dsc -- null
EOS
grep -E '^app +PASS' "$dir/autopkgtest.log"
echo "debian: passed in $((SECONDS - began)) s (packages in $dir/out)"
