#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#
#   scripts/test.sh           every test (CI): the unit tests, four shards of random play, the
#                             window under a virtual X server, the web page (built into
#                             build-web/ with emscripten) in headless chromium, the games
#                             against GNU Go, the two test hosts and their link (net: root
#                             only); the Debian package, its contents and its Depends;
#                             then the same tests but the window and the page again under
#                             AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/);
#                             a minute of fuzzing the record reader, half a minute the SGF
#                             reader and a quarter of a minute each the engines' answers, the
#                             driver's scripts, the keyboard, the tunes and what the other
#                             machine says to a host, with clang's libFuzzer
#   scripts/test.sh --quick   the loop between two changes: the unit tests, a few dozen
#                             random games and the recorded games of the corpus; no window,
#                             no sanitizers, no fuzzing
#
# Compiler warnings are errors in both. KALMIRO_RANDOM_GAMES sets the random games of each of
# the four random-play shards (500, or 10 with --quick; the sanitized run plays a tenth).
set -euo pipefail
cd "$(dirname "$0")/.."
quick=0
case "${1:-}" in
    --quick) quick=1 ;;
    "") ;;
    *) echo "usage: scripts/test.sh [--quick]" >&2; exit 2 ;;
esac
bash scripts/install-deps.sh --tests
jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMIRO_WERROR=ON >/dev/null
cmake --build build -j"$jobs"

if ((quick)); then
    KALMIRO_RANDOM_GAMES=${KALMIRO_RANDOM_GAMES:-10} ctest --test-dir build --output-on-failure -j"$jobs" -L 'unit|random|corpus'
    exit 0
fi

# Every tool a test needs was installed above: a test that finds one missing fails.
export KALMIRO_NO_SKIP=1
ctest --test-dir build --output-on-failure -j"$jobs"
# The Debian package, its contents and its Depends.
bash tests/package/package_test.sh build

games=${KALMIRO_RANDOM_GAMES:-500}
# -O1 and line tables only: half the build time of -O2 -g, the same reports.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
    -DKALMIRO_SANITIZE=ON -DKALMIRO_WITH_SDL=OFF -DKALMIRO_WERROR=ON >/dev/null
cmake --build build-asan -j"$jobs"
KALMIRO_RANDOM_GAMES=$(((games + 9) / 10)) ctest --test-dir build-asan --output-on-failure -j"$jobs"

# Two fuzzing processes at most, so the minute costs the same on a small machine as on a big one.
# Here the fuzzers must run: clang was installed above.
export KALMIRO_FUZZ_REQUIRED=1 KALMIRO_WERROR=ON
bash scripts/fuzz.sh "${KALMIRO_FUZZ_SECONDS:-60}" "$((jobs < 2 ? jobs : 2))"
bash scripts/fuzz.sh "${KALMIRO_SGF_FUZZ_SECONDS:-30}" "$((jobs < 2 ? jobs : 2))" sgf
# Every other input from outside: Tygem's records, the engines' answers, the driver's scripts,
# the keyboard with its typed lines, the tunes, what the other machine says to a host, a kept
# game in progress.
for target in tygem engine script keys notes peer progress; do
    bash scripts/fuzz.sh "${KALMIRO_OTHER_FUZZ_SECONDS:-15}" "$((jobs < 2 ? jobs : 2))" "$target"
done
