#!/usr/bin/env bash
# Usage: target-libs.sh ARCH (armhf or arm64)
# FreeType and the libraries it links, Debian's packages for ARCH unpacked
# into build/target-libs/ARCH, where the cross toolchain files look for them.
# Unpacked, not installed: installed, the target's libc would enter the
# host's loader cache, and programs under qemu-user would load it beside the
# cross toolchain's own loader, a mismatch that crashes them.
set -euo pipefail
arch=$1
case "$arch" in armhf|arm64) ;; *) echo "usage: $0 armhf|arm64" >&2; exit 2 ;; esac
cd "$(dirname "$0")/.."
if ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
  dpkg --add-architecture "$arch"
  apt-get update
fi
dir=build/target-libs/$arch
rm -rf "$dir"
mkdir -p "$dir/debs"
packages=(libfreetype6 libfreetype-dev libpng16-16 libpng-dev zlib1g zlib1g-dev libbrotli1 libbrotli-dev)
(cd "$dir/debs" && apt-get download "${packages[@]/%/:$arch}")
for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$dir"; done
