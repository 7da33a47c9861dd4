#!/usr/bin/env bash
# Installs the Debian 12 packages that building, playing and testing need, when missing.
# Usage: scripts/deps.sh [extra package...]
set -euo pipefail

packages=(
    cmake g++ make pkg-config python3 python3-numpy
    clang clang-format libclang-rt-14-dev lld
    zlib1g-dev
    libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libsdl-ttf2.0-dev
    libtheora-dev libvorbis-dev libogg-dev libx11-dev
    libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
    fonts-dejavu-core xdg-utils
    xvfb
    tzdata
    libjpeg-turbo-progs
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null; then
            echo "deps.sh: missing packages and neither root nor sudo to install them; as root run:" >&2
            echo "    apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
            exit 1
        fi
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
