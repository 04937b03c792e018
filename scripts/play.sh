#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only what playing needs: the tests, fuzzers and benchmarks wait for scripts/test.sh.
cmake --build build -j"$(nproc)" --target kalmiro
exec ./build/kalmiro "$@"
