#!/usr/bin/env bash
# Fuzzes the GIBO reader and the replay for SECONDS (default 60) with libFuzzer, ASan and UBSan,
# in build-fuzz/, starting from the seed corpus; JOBS processes at once (default 1).
# Skips (exit 0) where clang or its libFuzzer runtime is missing, unless KALMIRO_FUZZ_REQUIRED=1
# (scripts/test.sh, which installs them): then that fails. KALMIRO_WERROR=ON makes the fuzz
# build's warnings errors. An input that fails is kept in
# fuzz/found/: the test suite replays that folder, so it becomes a regression test once fixed.
# Another target NAME (fuzz/NAME_fuzz.cpp) runs from fuzz/NAME_corpus/ with fuzz/NAME.dict and
# keeps its failures in fuzz/NAME_found/.
# Usage: scripts/fuzz.sh [SECONDS] [JOBS] [NAME]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}
name=${3:-gibo}
if [[ $name == gibo ]]; then
    corpus=fuzz/corpus found=fuzz/found
else
    corpus=fuzz/${name}_corpus found=fuzz/${name}_found
fi

clangxx=$(command -v clang++ || command -v clang++-14 || true)
if [[ -z $clangxx ]] || ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, long) { return 0; }' |
    "$clangxx" -x c++ -fsanitize=fuzzer -o /dev/null - 2>/dev/null; then
    if [[ ${KALMIRO_FUZZ_REQUIRED:-0} == 1 ]]; then
        echo "fuzz: FAILED: no clang with libFuzzer here (Debian: clang, libclang-rt-14-dev)"
        exit 1
    fi
    echo "fuzz: no clang with libFuzzer here (Debian: clang, libclang-rt-14-dev); not fuzzing"
    exit 0
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER="$clangxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKALMIRO_FUZZ=ON \
    -DKALMIRO_WERROR="${KALMIRO_WERROR:-OFF}" -DKALMIRO_WITH_SDL=OFF -DBUILD_TESTING=OFF >/dev/null
if ! built=$(cmake --build build-fuzz -j"$(nproc)" --target "${name}_fuzz" 2>&1); then
    echo "$built" | grep -E -A5 "error|warning" | head -60
    echo "fuzz: FAILED: the fuzz build"
    exit 1
fi

# The corpus grows in a folder of its own; the committed seeds stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/out"
cp "$corpus"/* "$work/corpus/"
fuzzer=$(realpath "build-fuzz/fuzz/${name}_fuzz")
dict=$(realpath "fuzz/$name.dict")
parallel=()
((jobs > 1)) && parallel=(-jobs="$jobs" -workers="$jobs")
status=0
(cd "$work/out" && "$fuzzer" -artifact_prefix="$work/out/" -max_total_time="$seconds" -max_len=65536 -len_control=0 -timeout=20 \
    -rss_limit_mb=4096 -dict="$dict" -print_final_stats=1 "${parallel[@]}" ../corpus >fuzz.log 2>&1) ||
    status=$?
shopt -s nullglob
logs=("$work"/out/fuzz.log "$work"/out/fuzz-*.log)
runs=$(cat "${logs[@]}" 2>/dev/null | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{s += $1} END {print s + 0}')
echo "fuzz: $name: $runs inputs tried in $seconds s ($jobs at a time), the corpus grown to $(ls "$work/corpus" | wc -l) files"
failures=$(find "$work/out" -maxdepth 1 \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' \))
if [[ -n $failures || $status -ne 0 ]]; then
    mkdir -p "$found"
    for f in $failures; do cp "$f" "$found/"; echo "fuzz: kept $found/$(basename "$f")"; done
    grep -h -B2 -A30 -m1 "ERROR\|${name}_fuzz:" "${logs[@]}" 2>/dev/null | head -60 || true
    echo "fuzz: FAILED (status $status)"
    exit 1
fi
