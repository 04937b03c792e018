#!/usr/bin/env bash
# How often the game's counting names the same winner as GNU Go's own score (final_score) in
# games GNU Go plays against itself: seeded games, headless, to the end by counting (neither
# side resigns). Prints one line a game and the tally. Not part of the tests: it takes about a
# minute a game, several games at once.
# Usage: scripts/engine-agreement.sh [GAMES] [PARALLEL] [LEVEL]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
games=${1:-12}
parallel=${2:-6}
level=${3:-0}
gnugo=$(command -v gnugo || echo /usr/games/gnugo)
[[ -x $gnugo ]] || { echo "GNU Go is not installed (scripts/install-deps.sh --tests)" >&2; exit 1; }
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j"$parallel" --target kalmiro >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

play() {
    local seed=$1 engine="$gnugo --mode gtp --level $level --never-resign"
    cd "$work"
    "$root/build-bench/kalmiro" --headless --black "$engine --seed $seed" --white "$engine --seed $((seed + 1000))" \
        --save "game$seed.gib" 2>"log$seed" >/dev/null || true
    # The record's header: mode, names, totals, houses, result code, message.
    local result engine_score
    result=$(head -1 "game$seed.gib" 2>/dev/null | cut -d, -f8 | tr -d ' \r')
    engine_score=$(sed -n 's/.*BLACK engine scores the game \(.*\)/\1/p' "log$seed" | tr -d '\r')
    local totals
    totals=$(head -1 "game$seed.gib" 2>/dev/null | cut -d, -f4,5 | tr -d ' \r')
    echo "$seed ${result:-none} ${totals:-,} ${engine_score:-none}"
}
export -f play
export root work gnugo level
seq 1 "$games" | xargs -P "$parallel" -I{} bash -c 'play {}' | sort -n | awk '
    { ours = substr($2, 1, 1); theirs = substr($4, 1, 1)
      split($3, t, ","); margin = t[2] - t[1]
      agree = (ours == theirs) ? "agree" : "DIFFER"
      printf "seed %3d  ours %-2s (B %s, W %s: %+.1f for White)  GNU Go %-8s %s\n", $1, $2, t[1], t[2], margin, $4, agree
      n++; if (ours == theirs) same++ }
    END { printf "%d of %d games name the same winner\n", same, n }'
