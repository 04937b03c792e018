#!/bin/bash
# The window's own options and keys under a virtual X server: --scale and --aspect set the
# window's size in whole pixels, a resized window keeps the picture whole and centred, F12 saves
# the screen as the next free kalmiro-NNNN.png without the game seeing the key, and --mute and
# --fullscreen start. Usage: window_options_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"

: >empty
"$kalmiro" --headless --script empty --screenshot title.png || fail "headless reference failed"

size_is() {  # size_is W H
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [[ $WIDTH == "$1" && $HEIGHT == "$2" ]] || fail "window is ${WIDTH}x${HEIGHT}, expected $1x$2"
}

# Square pixels at scale 2, then the 4:3 picture: rows a fifth taller, in whole pixels.
start --scale 2 --mute
size_is 640 400
shows title.png 0 0 640 400
stop
start --scale 3 --aspect
size_is 960 800
shows title.png 0 0 960 800
# A resized window keeps the largest whole picture that fits, centred.
xdotool windowsize "$id" 1000 900
sleep 0.5
shows title.png 20 50 960 800

# F12 is the window's: a picture of the screen, never over an existing one.
: >kalmiro-0001.png
xdotool key --window "$id" F12
xdotool key --window "$id" F12
sleep 0.5
[[ -s kalmiro-0001.png ]] && fail "F12 wrote over kalmiro-0001.png"
for n in 0002 0003; do
    [[ -f kalmiro-$n.png ]] || fail "F12 did not write kalmiro-$n.png"
    [[ $(compare -metric AE "kalmiro-$n.png" title.png null: 2>&1) == 0 ]] || fail "kalmiro-$n.png is not the screen"
done
xdotool key --window "$id" F11 F11
stop

# Full screen needs a window manager to take effect, which a bare X server lacks: here the
# program must only start with it and play on.
start --fullscreen
stop
echo "window options: all checks hold"
