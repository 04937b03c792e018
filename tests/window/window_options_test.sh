#!/bin/bash
# The window's own options and keys under a virtual X server: --scale and --aspect set the
# window's size, a resized window keeps the picture whole and centred, F12 saves the screen as
# the next free kalmiro-NNNN.png without the game seeing the key and says so in the title, F9
# turns the sound off and on and the title and stderr say so (--mute starts with it off, the
# title saying so), the speaker is open only while it sounds, --fullscreen starts, and with no
# display the program exits 1. Usage: window_options_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"

: >empty
"$kalmiro" --headless --script empty --screenshot title.png || fail "headless reference failed"

size_is() {  # size_is W H
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [[ $WIDTH == "$1" && $HEIGHT == "$2" ]] || fail "window is ${WIDTH}x${HEIGHT}, expected $1x$2"
}

# told_sound N STATE: stderr's last line says "kalmiro: sound STATE", its N-th such line.
told_sound() {
    [[ $(grep -c '^kalmiro: sound o' output.txt) == "$1" && $(tail -n 1 output.txt) == "kalmiro: sound $2" ]] ||
        fail "after F9 stderr should end with its line $1 \"kalmiro: sound $2\": $(cat output.txt)"
}

# Square pixels at scale 2, then the 4:3 picture: 320x240 a scale. --mute: the title says so
# from the start, and F9 turns the sound on and off again, the game never seeing the key.
start --scale 2 --mute
size_is 640 400
title_is "KALMIRO - sound off"
[[ ! -s output.txt ]] || fail "--mute told something on stderr: $(cat output.txt)"
xdotool key --window "$id" F9
title_is "KALMIRO"
told_sound 1 on
xdotool key --window "$id" F9
title_is "KALMIRO - sound off"
told_sound 2 off
shows title.png 0 0 640 400
stop
start --scale 3 --aspect
size_is 960 720
shows title.png 0 0 960 720
# A resized window keeps the largest whole picture that fits, centred.
xdotool windowsize "$id" 1000 900
sleep 0.5
shows title.png 20 90 960 720

# F12 is the window's: a picture of the screen, never over an existing one.
: >kalmiro-0001.png
xdotool key --window "$id" F12
xdotool key --window "$id" F12
sleep 0.5
[[ -s kalmiro-0001.png ]] && fail "F12 wrote over kalmiro-0001.png"
title=$(xdotool getwindowname "$id")
[[ $title == "KALMIRO - screenshot ./kalmiro-0003.png" ]] || fail "the title says \"$title\" after F12"
for n in 0002 0003; do
    [[ -f kalmiro-$n.png ]] || fail "F12 did not write kalmiro-$n.png"
    [[ $(compare -metric AE "kalmiro-$n.png" title.png null: 2>&1) == 0 ]] || fail "kalmiro-$n.png is not the screen"
done
# With the sound off a screenshot's note has the title for a moment, then "sound off" is back.
xdotool key --window "$id" F9
title_is "KALMIRO - sound off"
told_sound 3 off
xdotool key --window "$id" F12
title_is "KALMIRO - screenshot ./kalmiro-0004.png"
title_is "KALMIRO - sound off"
xdotool key --window "$id" F9
title_is "KALMIRO"
told_sound 4 on
stop

# The speaker is open only while there is sound: closed after its silence, opened again for a
# beep (a key the menu refuses), closed again.
speaker_open() { grep -q '^SDLAudio' /proc/"$pid"/task/*/comm 2>/dev/null; }
speaker_closes() {
    for _ in $(seq 100); do speaker_open || return 0; sleep 0.1; done
    fail "the speaker stays open in silence"
}
start
speaker_closes
xdotool key --window "$id" 9
for _ in $(seq 250); do speaker_open && break; sleep 0.02; done
speaker_open || fail "the beep did not open the speaker"
speaker_closes
stop

# Full screen needs a window manager to take effect, which a bare X server lacks: here the
# program must only start with it and play on.
start --fullscreen
stop
# With no display the game does not play on unseen: it says so and exits 1, an empty
# SDL_VIDEODRIVER asking for nothing.
for driver in unset empty; do
    if [[ $driver == unset ]]; then settings=(-u SDL_VIDEODRIVER); else settings=(SDL_VIDEODRIVER=); fi
    env -u DISPLAY -u WAYLAND_DISPLAY "${settings[@]}" timeout 10 "$kalmiro" 2>nodisplay.txt
    status=$?
    ((status == 1)) && grep -q "^kalmiro: no display to open the window on$" nodisplay.txt ||
        fail "with no display and SDL_VIDEODRIVER $driver: exit $status, $(cat nodisplay.txt)"
done
echo "window options: all checks hold"
