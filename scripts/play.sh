#!/usr/bin/env bash
# Installs what is missing, builds in the clone, and starts the game in a window in the folder
# the script was run from: saved games and F12 pictures land there, not among the sources.
set -euo pipefail
here=$(pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what playing needs: the tests, fuzzers and benchmarks wait for scripts/test.sh.
cmake --build build -j"$(nproc)" --target kalmiro
cd "$here"
exec "$root/build/kalmiro" "$@"
