#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; then the same tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/, without the window, whose
# libraries are not ours to check), and a minute of fuzzing the record reader where clang's
# libFuzzer is installed. KALMIRO_RANDOM_GAMES sets the random games of each of the four
# random-play shards (the sanitized run plays a tenth as many).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

games=${KALMIRO_RANDOM_GAMES:-500}
# -O1 and line tables only: half the build time of -O2 -g, the same reports.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DKALMIRO_SANITIZE=ON -DKALMIRO_WITH_SDL=OFF >/dev/null
cmake --build build-asan -j"$jobs"
KALMIRO_RANDOM_GAMES=$(((games + 9) / 10)) ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Two fuzzing processes at most, so the minute costs the same on a small machine as on a big one.
bash scripts/fuzz.sh "${KALMIRO_FUZZ_SECONDS:-60}" "$((jobs < 2 ? jobs : 2))"
bash scripts/fuzz.sh "${KALMIRO_SGF_FUZZ_SECONDS:-30}" "$((jobs < 2 ? jobs : 2))" sgf
