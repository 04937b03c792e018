#!/bin/bash
# Play in the real window under a virtual X server, the keys sent by xdotool (White's on the
# numeric keypad): at each "shot" of play.txt the window, scaled back down, must show what the
# headless driver shows for the same keys, but for the clocks, which run on real time in the
# window. Being asked to quit in the middle of a turn then ends the program with status 0.
# Usage: window_play_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
script=$(realpath "$(dirname "$0")/play.txt")
window_test_setup "$@"

scale=3
(cd "$work" && "$kalmiro" --headless --script "$script") || fail "the headless run for the reference pictures failed"

start --scale "$scale"
eval "$(xdotool getwindowgeometry --shell "$id")"
((WIDTH == 320 * scale && HEIGHT == 200 * scale)) || fail "the window is ${WIDTH}x${HEIGHT}, not scale $scale"
shots=0
while read -r verb rest; do
    play_line "$verb" "$rest" && continue
    if [[ $verb == shot ]]; then
        shows_play "$rest"
        shots=$((shots + 1))
    fi
done < <(sed -e 's/#.*//' "$script")
((shots > 0)) || fail "play.txt has no shot to compare"

quits_in_a_turn "play"
echo "play in the window: $shots pictures match the headless screen"
