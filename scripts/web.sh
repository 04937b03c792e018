#!/usr/bin/env bash
# The game on a web page: installs what is missing (Debian's emscripten), builds the page into
# build-web/ (index.html, kalmiro.js, kalmiro.wasm, the service worker sw.js, the manifest and its
# icons) and serves it at http://127.0.0.1:8000/.
#   bash scripts/web.sh            build and serve (Ctrl+C stops the server)
#   bash scripts/web.sh --build    only build
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --web
# Debian's emscripten tools run on the system's Node.js and look for its modules here.
export NODE_PATH=/usr/share/nodejs
# Two compile jobs a core at most, and no more than six: the link (Asyncify) is the long part.
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DKALMIRO_WERROR="${KALMIRO_WERROR:-OFF}" >/dev/null
cmake --build build-web -j"$jobs"
[ "${1:-}" = "--build" ] && exit 0
echo "KALMIRO at http://127.0.0.1:8000/ (Ctrl+C stops it)"
cd build-web
exec python3 -m http.server 8000 --bind 127.0.0.1
