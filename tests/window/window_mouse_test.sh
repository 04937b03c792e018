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

# The clock row (row 21) blacked out in both pictures.
without_clocks() {  # without_clocks IN OUT
    convert "$1" -alpha off -fill black -draw "rectangle 0,160 319,167" "$2"
}

# The picture's place in the window: left, top, width, height.
left=0 top=0 width=0 height=0
shows_play() {  # shows_play REFERENCE
    without_clocks "$1" "want-$1"
    local differing=unknown
    for _ in $(seq 30); do
        if import -window "$id" window.png 2>/dev/null &&
            convert window.png -alpha off -crop "${width}x${height}+${left}+${top}" +repage -filter point \
                -resize 320x200\! shown.png && without_clocks shown.png "shown-$1"; then
            differing=$(compare -metric AE "shown-$1" "want-$1" null: 2>&1) && [[ $differing == 0 ]] && return 0
        fi
        sleep 0.1
    done
    fail "$case: at $1 the window differs from the headless screen in $differing pixels (clocks left out)"
}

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
                shows_play "$rest"
                shots=$((shots + 1)) ;;
        esac
    done < <(sed -e 's/#.*//' "$script")
    ((shots > 0)) || fail "mouse.txt has no shot to compare"
    kill -TERM "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$case: still running 5 s after being asked to quit"
    wait "$pid" || fail "$case: asked to quit, the program did not end with status 0: $(cat output.txt)"
    pid=
    echo "$case: $shots pictures match the headless screen"
}

run_case "scale 2" 640 400 -- --scale 2
run_case "scale 2 at 4:3" 640 480 -- --scale 2 --aspect
run_case "a larger window" 640 400 900 700 -- --scale 2
