#!/bin/sh
# Installs, from Debian, what building and testing Zumbelo needs and is not yet on the machine.
set -eu

packages="
    build-essential cmake ninja-build ccache pkg-config lld
    juce-modules-source lv2-dev lilv-utils
    dpf-source
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    googletest libgtest-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev
    xvfb xdotool
"

missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi
