#!/usr/bin/env bash
# Installs what building and testing Kerbwick needs on Debian 12. Safe to run again:
# it only calls apt when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build
  g++-mingw-w64-i686-posix g++-mingw-w64-i686-win32 binutils-mingw-w64-i686
  g++-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-win32
  wine wine32:i386 wine64
  xvfb xauth xdotool x11-utils x11-apps imagemagick
  libgl1-mesa-dri:i386 libgl1:i386 libglx-mesa0:i386
  googletest g++ libbenchmark-dev
  python3 python3-pil sox openssl libsquish-dev
  pulseaudio pulseaudio-utils
  zip unzip p7zip-full zlib1g-dev libz-mingw-w64-dev
  fonts-dejavu-core fonts-liberation2 fonts-freefont-ttf python3-fonttools libfreetype-dev python3-freetype
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
