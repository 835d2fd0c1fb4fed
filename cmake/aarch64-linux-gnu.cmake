# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux (arm64) from Debian's multiarch packages:
# g++-aarch64-linux-gnu, the :arm64 libraries (qt6-base-dev:arm64 and the
# test libraries) and the build machine's own Qt tools (moc, rcc, uic).
# CTest runs the test programs under qemu-user (scripts/arm64.sh).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
set(QT_HOST_PATH /usr)
# pkg-config reads the arm64 packages' .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
