#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds x3cos for 64-bit ARM (arm64) and runs its tests under qemu-user, in
# a Debian chroot of its own, so that the packages of this machine stay as
# they are: the chroot (the release this machine runs, made by debootstrap)
# gets the cross compiler, the arm64 libraries and qemu-user-static; the
# source is copied in afresh each time. As root. The chroot is kept for the
# next run in DIR/chroot.
#   scripts/arm64.sh [DIR]        DIR defaults to build-arm64
# The test programs run through qemu: CTest starts them with the emulator,
# and for the test scripts that start them themselves qemu-aarch64 is
# registered with binfmt_misc for the run (and unregistered after it, as is
# binfmt_misc itself if this script mounted it).
set -euo pipefail
cd "$(dirname "$0")/.."
[[ $(id -u) -eq 0 ]] || { echo "arm64.sh: run as root (it makes a chroot)" >&2; exit 1; }
dir=${1:-build-arm64}
[[ $dir == /* ]] || dir=$PWD/$dir
root=$dir/chroot
# shellcheck source=/dev/null
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
jobs=$(nproc)

if [[ ! -x $root/usr/bin/qemu-aarch64-static ]]; then
  if ! command -v debootstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
  fi
  rm -rf "$root"
  # From the archive this machine's apt already uses.
  mirror=$(grep -h -E '^(URIs:|deb )' /etc/apt/sources.list /etc/apt/sources.list.d/*.sources \
    /etc/apt/sources.list.d/*.list 2>/dev/null | grep -o -E 'https?://[^ ]+' | grep -v security | head -n 1 || true)
  [[ -n $mirror ]] || { echo "arm64.sh: no Debian archive found in this machine's apt sources" >&2; exit 1; }
  debootstrap --variant=minbase "$release" "$root" "$mirror"
fi

mounted=()
binfmt_mounted=0
registered=0
cleanup() {
  if ((registered)); then echo -1 >/proc/sys/fs/binfmt_misc/x3cos-aarch64 || true; fi
  if ((binfmt_mounted)); then umount /proc/sys/fs/binfmt_misc || true; fi
  local m
  for ((m = ${#mounted[@]} - 1; m >= 0; m--)); do umount -l "${mounted[m]}" || true; done
}
trap cleanup EXIT
for fs in proc dev; do
  if ! mountpoint -q "$root/$fs"; then
    if [[ $fs == proc ]]; then mount -t proc proc "$root/proc"; else mount --rbind /dev "$root/dev"; fi
    mounted+=("$root/$fs")
  fi
done
cp /etc/resolv.conf "$root/etc/"

# Everything the tests need, for arm64 where it is linked into a test
# program and for this machine where a test script runs it.
chroot "$root" /bin/bash -euo pipefail -s <<'EOS'
export DEBIAN_FRONTEND=noninteractive
dpkg --add-architecture arm64
wanted=(build-essential cmake pkg-config file dpkg-dev debhelper g++-aarch64-linux-gnu qemu-user-static
        qt6-base-dev-tools librsvg2-bin locales xvfb xauth xdotool x11-apps x11-utils netpbm python3
        desktop-file-utils weston openbox xfwm4 metacity dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0 python3-xcffib
        gnome-themes-extra
        libc6-dev:arm64 libgtest-dev:arm64 libmpfr-dev:arm64 libgmp-dev:arm64 qt6-base-dev:arm64
        libxcb1-dev:arm64 libqt6svg6:arm64 qt6-wayland:arm64 qt6-gtk-platformtheme:arm64 adwaita-qt6:arm64
        fonts-dejavu-core)
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
locale -a | grep -qi '^de_DE\.utf-\?8$' || localedef -i de_DE -f UTF-8 de_DE.UTF-8
EOS

# The source as it stands here (the working tree, not only what is committed).
rm -rf "$root/x3cos"
mkdir -p "$root/x3cos"
tar -c --exclude='./build*' --exclude=./.git --exclude="./${dir#"$PWD"/}" . | tar -x -C "$root/x3cos"

if [[ ! -e /proc/sys/fs/binfmt_misc/register ]]; then
  mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
  binfmt_mounted=1
fi
if [[ ! -e /proc/sys/fs/binfmt_misc/qemu-aarch64 && ! -e /proc/sys/fs/binfmt_misc/x3cos-aarch64 ]]; then
  # F: the interpreter is opened now, so it serves inside the chroot too.
  printf '%s' ':x3cos-aarch64:M::\x7fELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00:\xff\xff\xff\xff\xff\xff\xff\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:'"$root"'/usr/bin/qemu-aarch64-static:F' \
    >/proc/sys/fs/binfmt_misc/register
  registered=1
fi

chroot "$root" /bin/bash -euo pipefail -s "$jobs" <<'EOS'
jobs=$1
export DEBIAN_FRONTEND=noninteractive
cd /x3cos
cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DX3COS_BUILD_TESTS=ON -DX3COS_WERROR=ON
cmake --build build -j"$jobs"
# tform1_wm_test drives the window with xdotool through QProcess, which
# cannot start a process under qemu-user (QProcess::execute gives -2).
ctest --test-dir build --output-on-failure -j"$jobs" -LE 'long|packaging|hostkernel' -E '^tform1_wm_test_'
# The Debian package, cross-built from debian/ as Debian builds for another
# architecture, with what its Build-Depends name for that (the tests ran
# above: nocheck). dpkg-buildpackage leaves it beside the source, in /.
apt-get build-dep -y -qq -aarm64 -Pcross,nocheck ./ >/dev/null
rm -f /x3cos_* /x3cos-dbgsym_*
DEB_BUILD_OPTIONS="nocheck parallel=$jobs" dpkg-buildpackage -aarm64 -Pcross,nocheck -B -us -uc >/dev/null
deb=$(ls /x3cos_*_arm64.deb)
arch=$(dpkg-deb -f "$deb" Architecture)
echo "arm64: package $(basename "$deb"), Architecture: $arch"
[[ $arch == arm64 ]]
[[ $(dpkg-deb -c "$deb" | grep -c ' \./usr/bin/x3cos$') == 1 ]]
rm -rf /tmp/x3cos-deb && dpkg-deb -x "$deb" /tmp/x3cos-deb
file -b /tmp/x3cos-deb/usr/bin/x3cos | grep 'ARM aarch64'
EOS
