#!/bin/bash
# Play in the real window by mouse under a virtual X server, xdotool clicking where mouse.txt
# clicks the screen: at square pixels (--scale 2), at 4:3 (--aspect, 320x240 a scale) and in a
# window made larger, its picture centred between black bars. At each "shot" the window, scaled
# back down, must show what the headless driver shows for the same clicks, but for the clocks.
# Usage: window_mouse_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
script=$(realpath "$(dirname "$0")/mouse.txt")
window_test_setup "$@"

(cd "$work" && "$kalmiro" --headless --script "$script") || fail "the headless run for the reference pictures failed"

# The picture's place in the window: left, top, width, height.
left=0 top=0 width=0 height=0

# The window's pixel at the middle of screen pixel (X, Y).
click() {  # click X Y
    local x=$((left + (2 * $1 + 1) * width / 640)) y=$((top + (2 * $2 + 1) * height / 400))
    xdotool mousemove --window "$id" "$x" "$y" click 1
    sleep 0.15
}

run_case() {  # run_case NAME PICTURE_W PICTURE_H [WINDOW_W WINDOW_H] -- OPTIONS...
    case=$1 width=$2 height=$3
    shift 3
    local resize=()
    [[ $1 != -- ]] && resize=("$1" "$2") && shift 2
    shift
    start "$@"
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if ((${#resize[@]})); then
        xdotool windowsize "$id" "${resize[@]}"
        sleep 0.5
        eval "$(xdotool getwindowgeometry --shell "$id")"
    fi
    left=$(((WIDTH - width) / 2)) top=$(((HEIGHT - height) / 2))
    local shots=0 verb rest
    while read -r verb rest; do
        case $verb in
            click) click $rest ;;
            line)
                rest=${rest#\"}
                type_text "${rest%\"}" 100
                xdotool key --window "$id" Return
                sleep 0.1 ;;
            wait) sleep "$rest" ;;
            shot)
                shows_play "$rest" "${width}x${height}+${left}+${top}"
                shots=$((shots + 1)) ;;
        esac
    done < <(sed -e 's/#.*//' "$script")
    ((shots > 0)) || fail "mouse.txt has no shot to compare"
    quits_in_a_turn "$case"
    echo "$case: $shots pictures match the headless screen"
}

run_case "scale 2" 640 400 -- --scale 2
run_case "scale 2 at 4:3" 640 480 -- --scale 2 --aspect
run_case "a larger window" 640 400 900 700 -- --scale 2
