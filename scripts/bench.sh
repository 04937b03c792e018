#!/usr/bin/env bash
# The game's figures of speed, measured: the rules' worst boards per call and the readers of
# SGF and GIBO files on the largest files they take (Google Benchmark), the headless start, a
# 300-move game saved, loaded and replayed, a game between two machines over the loopback (a
# stone's time from one screen to the other, the bytes each way), and, under a virtual X
# server, the window's start, and its CPU, wake-ups and frames while it waits, beside a bare
# SDL2 loop.
# KALMIRO_BENCH_SECONDS sets the seconds measured in each state (12). Builds in build-bench/.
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
if [[ -x $root/build-bench/bench/readers_bench ]]; then
    echo "== The readers on their largest files (each at 2 and 4 MiB), per file"
    "$root/build-bench/bench/readers_bench" --benchmark_min_time=0.5 2>/dev/null | sed -n '/^Sgf\|^Gibo\|^ReadGibo/p'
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

echo "== Two machines, headless, over TCP on the loopback (bench/link_bench.cpp)"
python3 "$root/bench/long_game.py" --moves 200 --side black >long-black.txt
python3 "$root/bench/long_game.py" --moves 200 --side white >long-white.txt
"$root/build-bench/bench/link_bench" long-black.txt long-white.txt 10
"$root/build-bench/bench/link_bench" --test-game 20

echo "== The window (SDL, under Xvfb 1920x1080 with a window manager, SDL_AUDIODRIVER=dummy)"
probe=$root/build-bench/bench/sdl_probe.so
bare=$root/build-bench/bench/bare_sdl
if ! command -v xvfb-run >/dev/null || ! command -v xdotool >/dev/null || [[ ! -f $probe ]]; then
    echo "(needs xvfb-run, xdotool and the SDL build)"
    exit 0
fi
cat >window.sh <<'EOF'
set -euo pipefail
kalmiro=$1 probe=$2 bare=$3 seconds=$4
export SDL_AUDIODRIVER=dummy
if command -v fluxbox >/dev/null; then
    fluxbox >/dev/null 2>&1 &
    sleep 2
fi
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Context switches of every thread: the wake-ups.
switches() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ {n += $2} END {print n + 0}'; }
launch() {  # launch LOG PROGRAM...: with the probe; sets pid
    : >"$1"
    local log=$1
    shift
    LD_PRELOAD=$probe KALMIRO_PROBE_LOG=$log "$@" >/dev/null 2>&1 &
    pid=$!
}
quit() { kill -TERM "$pid"; wait "$pid" || true; }
# measure: "CPU% WAKEUPS/s" over $seconds of waiting.
measure() {
    local before_cpu before_switches start
    before_cpu=$(cpu "$pid") before_switches=$(switches "$pid") start=$(date +%s.%N)
    sleep "$seconds"
    awk -v used="$(($(cpu "$pid") - before_cpu))" -v woken="$(($(switches "$pid") - before_switches))" \
        -v ticks="$ticks" -v start="$start" -v end="$(date +%s.%N)" \
        'BEGIN {printf "%.2f %.1f\n", 100 * used / ticks / (end - start), woken / (end - start)}'
}
after() { awk -v t="$2" '$1 > t {print $1; exit}' "$1"; }  # after LOG T: the first present after T

for i in $(seq 5); do
    start=$(date +%s.%N)
    launch start.log "$kalmiro"
    until grep -q ' 0$' start.log; do sleep 0.005; done
    shown=$(awk '$2 == 0 {print $1; exit}' start.log)
    awk -v a="$start" -v b="$shown" 'BEGIN {print b - a}'
    quit
done | sort -n | awk '{v[NR] = $1} END {printf "start to the menu shown: %.0f ms (median of 5)\n", v[3] * 1000}'

launch bare.log "$bare"
sleep 2
read -r bare_cpu bare_wakes < <(measure)
quit

echo "| renderer | every wait but a turn | a turn (the clock shows every second) | presented |"
echo "|---|---|---|---|"
# The default draws into the window's pixels; SDL_RENDER_DRIVER=software must do the same, and
# so must opengl where its GL draws on the CPU (under Xvfb Mesa's llvmpipe).
for renderer in default software opengl; do
    if [[ $renderer == default ]]; then unset SDL_RENDER_DRIVER; else export SDL_RENDER_DRIVER=$renderer; fi
    launch game.log "$kalmiro"
    id=$(timeout 10 xdotool search --sync --name '^KALMIRO$' | head -n 1)
    sleep 4  # the speaker closes after its silence
    read -r menu_cpu menu_wakes < <(measure)
    xdotool key --window "$id" 1
    for name in KIM LEE 01:00:00; do
        xdotool type --window "$id" --delay 50 "$name"
        xdotool key --window "$id" Return
    done
    sleep 0.5
    turn_start=$(awk 'END {print $1}' game.log)
    sleep 3.5
    read -r turn_cpu turn_wakes < <(measure)
    # How late each new second is shown: after the turn's first frame, whole seconds on.
    # The median and the latest over the seconds measured.
    second_late=$(awk -v t0="$turn_start" -v t1="$(date +%s.%N)" '$1 > t0 + 0.5 && $1 < t1 {d = ($1 - t0) - int($1 - t0); if (d > 0.5) d -= 1; print d * 1000}' game.log |
        sort -n | awk '{v[NR] = $1} END {printf "%.1f ms (median), ≤ %.1f ms", v[int((NR + 1) / 2)], v[NR]}')
    # How late a key's effect is shown: the cursor moves; the median of five, timed from
    # before xdotool starts, so it includes xdotool's own start.
    key_late=$(for key in w a s z w; do
        sleep 0.3
        sent=$(date +%s.%N)
        xdotool key --window "$id" "$key"
        sleep 0.2
        awk -v a="$sent" -v b="$(after game.log "$sent")" 'BEGIN {print (b - a) * 1000}'
    done | sort -n | awk '{v[NR] = $1} END {printf "%.1f", v[3]}')
    quit
    printf '| KALMIRO, %s | %s %% of a core, %s wake-ups/s | %s %%, %s wake-ups/s | key to frame %s ms (median); new second to frame %s |\n' \
        "$renderer" "$menu_cpu" "$menu_wakes" "$turn_cpu" "$turn_wakes" "$key_late" "$second_late"
done
printf '| bare SDL2, SDL_WaitEventTimeout(…, 1000) | %s %% of a core, %s wake-ups/s | | |\n' "$bare_cpu" "$bare_wakes"
EOF
xvfb-run -a -s "-screen 0 1920x1080x24" bash window.sh "$kalmiro" "$probe" "$bare" "${KALMIRO_BENCH_SECONDS:-12}"
