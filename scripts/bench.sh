#!/usr/bin/env bash
# The game's figures of speed, measured: the rules' worst boards per call (Google Benchmark),
# the headless start, a 300-move game saved, loaded and replayed, and, under a virtual X server,
# the window's start, and its CPU and frames while it waits. Builds in build-bench/.
# Usage: scripts/bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" >/dev/null
kalmiro=$root/build-bench/kalmiro
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
now() { date +%s.%N; }

echo "== The rules on their worst boards, per call"
if [[ -x $root/build-bench/bench/rules_bench ]]; then
    "$root/build-bench/bench/rules_bench" --benchmark_min_time=0.5 2>/dev/null | sed -n '/^Captures\|^HouseFill/p'
else
    echo "(Google Benchmark is not installed: Debian libbenchmark-dev)"
fi

echo "== Headless"
: >empty
for _ in $(seq 21); do
    start=$(now)
    "$kalmiro" --headless --script empty
    awk -v a="$start" -v b="$(now)" 'BEGIN {print b - a}'
done | median | awk '{printf "start to the menu shown: %.1f ms (median of 21)\n", $1 * 1000}'
python3 "$root/bench/long_game.py" long.gib >long.txt
/usr/bin/time -f "%e %M" -o time.txt "$kalmiro" --headless --script long.txt
read -r seconds kilobytes <time.txt
removals=$(tr -d '\r' <long.gib | awk 'NR > 1 && $1 == 99.9 {exit} NR > 1 && $1 == int($1) {n++} END {print n + 0}')
echo "300-move game with $removals stones taken, saved, loaded and replayed: ${seconds} s, peak memory" \
    "$((kilobytes / 1024)) MB"

echo "== The window (SDL, under Xvfb)"
probe=$root/build-bench/bench/sdl_probe.so
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || [[ ! -f $probe ]]; then
    echo "(needs xvfb-run, xdotool and the SDL build)"
    exit 0
fi
cat >window.sh <<'EOF'
set -euo pipefail
kalmiro=$1 probe=$2
export SDL_AUDIODRIVER=dummy
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
launch() {  # launch LOG: the game with the probe; sets pid
    : >"$1"
    LD_PRELOAD=$probe KALMIRO_PROBE_LOG=$1 "$kalmiro" --scale 3 >/dev/null 2>&1 &
    pid=$!
}
quit() { kill -TERM "$pid"; wait "$pid" || true; }
# Frames presented and CPU used over 10 s of waiting.
idle() {  # idle WHAT LOG
    local before_frames before_cpu start
    before_frames=$(wc -l <"$2") before_cpu=$(cpu "$pid") start=$(date +%s.%N)
    sleep 10
    local frames=$(($(wc -l <"$2") - before_frames)) used=$(($(cpu "$pid") - before_cpu))
    awk -v what="$1" -v used="$used" -v ticks="$ticks" -v start="$start" -v end="$(date +%s.%N)" -v frames="$frames" \
        'BEGIN {printf "%s: %.1f%% of a core, %d frames presented in %.1f s\n", what,
                100 * used / ticks / (end - start), frames, end - start}'
}

for i in $(seq 5); do
    start=$(date +%s.%N)
    launch start.log
    until grep -q ' 0$' start.log; do sleep 0.005; done
    shown=$(awk '$2 == 0 {print $1; exit}' start.log)
    awk -v a="$start" -v b="$shown" 'BEGIN {print b - a}'
    quit
done | sort -n | awk '{v[NR] = $1} END {printf "start to the menu shown: %.0f ms (median of 5)\n", v[3] * 1000}'

launch idle.log
id=$(timeout 10 xdotool search --sync --name '^KALMIRO$' | head -n 1)
sleep 2
idle "waiting at the menu" idle.log
xdotool key --window "$id" 1
for name in KIM LEE 01:00:00; do
    xdotool type --window "$id" --delay 50 "$name"
    xdotool key --window "$id" Return
done
sleep 2
idle "waiting in a turn (the clock shows every second)" idle.log
quit
EOF
xvfb-run -a -s "-screen 0 1280x1024x24" bash window.sh "$kalmiro" "$probe"
