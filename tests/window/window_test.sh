#!/bin/bash
# The real window under a virtual X server: the title screen SDL shows must match the headless
# screenshot pixel for pixel once scaled back down; the menu's "4", and being asked to quit
# (as closing the window or a terminal's kill do), must each end the program with status 0.
# Usage: window_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"

: >empty
"$kalmiro" --headless --script empty --screenshot title.png || fail "the headless run for the reference failed"

start
eval "$(xdotool getwindowgeometry --shell "$id")"
scale=$((WIDTH / 320))
((scale >= 3 && WIDTH == 320 * scale && HEIGHT == 200 * scale)) ||
    fail "window is ${WIDTH}x${HEIGHT}, not 320x200 times a whole factor of at least 3"
shows title.png 0 0 "$WIDTH" "$HEIGHT"
echo "window ${WIDTH}x${HEIGHT} (scale $scale) matches the headless title screen"
stop 4
echo "key 4 ended the program with status 0"

start
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after being asked to quit"
wait "$pid" || fail "exit status $? after being asked to quit; output: $(cat output.txt)"
pid=
echo "asked to quit, the program ended with status 0"
