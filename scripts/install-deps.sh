#!/usr/bin/env bash
# Installs the Debian packages the game and its tests need, when they are missing.
# Runs apt-get as root directly, or through sudo for a user.
set -euo pipefail
packages=(cmake g++ make pkg-config libsdl2-dev libspeechd-dev libpng-dev nlohmann-json3-dev libcli11-dev
          libgtest-dev libbenchmark-dev libssl-dev xvfb xauth xdotool x11-utils imagemagick python3
          x11-xkb-utils xkb-data dpkg-dev file libuchardet-dev)
# The web page needs emscripten.
[ "${1:-}" = "--web" ] && packages=(cmake make python3 emscripten)
# --tests adds what only the tests use: the fuzzer's clang, GNU Go, a window manager to frame
# the window, emscripten and a browser for the page, lintian and man to judge the package, a
# speech service with its synthesizer and sox to hear the window speak, and the test hosts' link:
# namespaces and bridges, the hub and filter that delay it (without the kernel's netem), nftables
# to cut it.
[ "${1:-}" = "--tests" ] && packages+=(clang libclang-rt-14-dev gnugo fluxbox emscripten chromium lintian man-db
  speech-dispatcher speech-dispatcher-espeak-ng espeak-ng sox iproute2 vde-switch vde-wirefilter nftables procps)
# A Node.js from elsewhere brings its own npm (and conflicts with Debian's): only the command counts.
[ "${1:-}" = "--tests" ] && ! command -v npm >/dev/null && packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
  { "${as_root[@]}" apt-get update && "${as_root[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
