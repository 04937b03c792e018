#!/bin/bash
# The window's own options and keys under a virtual X server: --scale and --aspect set the
# window's size in whole pixels, a resized window keeps the picture whole and centred, F12 saves
# the screen as the next free kalmiro-NNNN.png without the game seeing the key, and --mute and
# --fullscreen start. Usage: window_options_test.sh PATH_TO_KALMIRO
set -u

kalmiro=${1:?usage: window_options_test.sh PATH_TO_KALMIRO}
for tool in xvfb-run xdotool import compare convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
fail() {
    echo "FAIL: $*"
    exit 1
}

if [[ ${KALMIRO_WINDOW_TEST_INNER:-} != 1 ]]; then
    kalmiro=$(realpath "$kalmiro")
    work=$(mktemp -d)
    : >"$work/empty"
    (cd "$work" && "$kalmiro" --headless --script empty --screenshot title.png) || fail "headless reference failed"
    KALMIRO_WINDOW_TEST_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$kalmiro" "$work"
    status=$?
    if ((status == 0)); then rm -rf "$work"; else echo "pictures and output kept in $work"; fi
    exit $status
fi

work=$2
cd "$work" || exit 1
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
export SDL_AUDIODRIVER=dummy
pid=
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null' EXIT

start() {  # start OPTIONS...: the program with a fresh window; sets pid and id
    "$kalmiro" "$@" >>output.txt 2>&1 &
    pid=$!
    id=$(timeout 10 xdotool search --sync --name '^KALMIRO$' 2>/dev/null | head -n 1)
    [[ -n $id ]] || fail "no window for $*"
    sleep 0.5
}
stop() {  # the menu's 4 ends the program with status 0
    xdotool key --window "$id" 4
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    wait "$pid" || fail "the program did not end with status 0"
    pid=
}
size_is() {  # size_is W H
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [[ $WIDTH == "$1" && $HEIGHT == "$2" ]] || fail "window is ${WIDTH}x${HEIGHT}, expected $1x$2"
}
shows_title() {  # shows_title X Y W H: the picture at that place in the window is the title screen
    for _ in $(seq 30); do
        import -window "$id" window.png 2>/dev/null &&
            convert window.png -alpha off -crop "$3x$4+$1+$2" +repage -filter point -resize 320x200\! shown.png &&
            [[ $(compare -metric AE shown.png title.png null: 2>&1) == 0 ]] && return 0
        sleep 0.1
    done
    fail "the window does not show the title at $3x$4+$1+$2"
}

# Square pixels at scale 2, then the 4:3 picture: rows a fifth taller, in whole pixels.
start --scale 2 --mute
size_is 640 400
shows_title 0 0 640 400
stop
start --scale 3 --aspect
size_is 960 800
shows_title 0 0 960 800
# A resized window keeps the largest whole picture that fits, centred.
xdotool windowsize "$id" 1000 900
sleep 0.5
shows_title 20 50 960 800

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
