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

# The script's keys as xdotool names them. A keypad key goes by its name without Num Lock
# (KP_Up, not KP_8), as a keypad sends it: for KP_8 xdotool would first press Num Lock, which
# the game takes as a toggle of its own lock.
key_name() {
    local keypad=(KP_Insert KP_End KP_Down KP_Next KP_Left KP_Begin KP_Right KP_Home KP_Up KP_Prior)
    case $1 in
        SPACE) echo space ;; ESC) echo Escape ;; ENTER) echo Return ;; BACKSPACE) echo BackSpace ;;
        KP[0-9]) echo "${keypad[${1#KP}]}" ;; [A-Z]) echo "${1,,}" ;; *) echo "$1" ;;
    esac
}

start --scale "$scale"
eval "$(xdotool getwindowgeometry --shell "$id")"
((WIDTH == 320 * scale && HEIGHT == 200 * scale)) || fail "the window is ${WIDTH}x${HEIGHT}, not scale $scale"
shots=0
while read -r verb rest; do
    case $verb in
        keys)
            for token in $rest; do
                xdotool key --window "$id" "$(key_name "$token")"
                sleep 0.1
            done ;;
        line)
            rest=${rest#\"}
            type_text "${rest%\"}" 100
            xdotool key --window "$id" Return
            sleep 0.1 ;;
        wait) sleep "$rest" ;;
        shot)
            shows_play "$rest"
            shots=$((shots + 1)) ;;
    esac
done < <(sed -e 's/#.*//' "$script")
((shots > 0)) || fail "play.txt has no shot to compare"

quits_in_a_turn "play"
echo "play in the window: $shots pictures match the headless screen"
