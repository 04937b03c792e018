#!/bin/bash
# The real window under a virtual X server: the title screen SDL shows must match the headless
# screenshot pixel for pixel once scaled back down; the menu's "4", and being asked to quit,
# must each end the program with status 0. Usage: window_test.sh PATH_TO_KALMIRO
set -u

kalmiro=${1:?usage: window_test.sh PATH_TO_KALMIRO}
for tool in xvfb-run xdotool import compare convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

fail() {
    echo "FAIL: $*"
    exit 1
}

if [[ ${KALMIRO_WINDOW_TEST_INNER:-} != 1 ]]; then
    [[ -x $kalmiro ]] || fail "$kalmiro is not an executable program"
    kalmiro=$(realpath "$kalmiro")
    work=$(mktemp -d)
    : >"$work/empty"
    if ! (cd "$work" && "$kalmiro" --headless --script empty --screenshot title.png); then
        rm -rf "$work"
        fail "the headless run for the reference screenshot failed"
    fi
    KALMIRO_WINDOW_TEST_INNER=1 xvfb-run -a -s "-screen 0 1280x1024x24" \
        bash "$0" "$kalmiro" "$work"
    status=$?
    # Keep the pictures of a failure for a look.
    if ((status == 0)); then rm -rf "$work"; else echo "pictures and output kept in $work"; fi
    exit $status
fi

# ---- From here on inside the virtual X server. ----
work=$2
cd "$work" || exit 1
# In a sanitizer build: SDL's X11 and GL libraries leave a few small blocks behind in code
# they unload at exit, which no suppression can name; the headless tests check our leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
SDL_AUDIODRIVER=dummy "$kalmiro" >output.txt 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT

id=$(timeout 10 xdotool search --sync --name '^KALMIRO$' 2>/dev/null | head -n 1)
[[ -n $id ]] || fail "no window titled KALMIRO appeared within 10 s"
eval "$(xdotool getwindowgeometry --shell "$id")"
scale=$((WIDTH / 320))
((scale >= 3 && WIDTH == 320 * scale && HEIGHT == 200 * scale)) ||
    fail "window is ${WIDTH}x${HEIGHT}, not 320x200 times a whole factor of at least 3"

# The title is drawn a moment after the window maps: look again for a few seconds.
differing=unknown
for _ in $(seq 50); do
    if import -window "$id" window.png 2>/dev/null &&
        convert window.png -alpha off -filter point -resize 320x200\! shown.png; then
        differing=$(compare -metric AE shown.png title.png null: 2>&1) && break
    fi
    sleep 0.1
done
[[ $differing == 0 ]] ||
    fail "the window (scale $scale) differs from the headless title screen in $differing pixels"
echo "window ${WIDTH}x${HEIGHT} (scale $scale) matches the headless title screen"

timeout 5 xdotool windowfocus --sync "$id" || fail "could not give the window the keyboard focus"
xdotool key 4
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after the key 4"
wait "$pid"
status=$?
trap - EXIT
((status == 0)) || fail "exit status $status after the key 4; output: $(cat output.txt)"
echo "key 4 ended the program with status 0"

# Closing the window and a terminal's kill both reach the game as SDL's quit event, which
# must end it cleanly from the menu's key wait.
SDL_AUDIODRIVER=dummy "$kalmiro" >output.txt 2>&1 &
pid=$!
trap 'kill -KILL "$pid" 2>/dev/null' EXIT
timeout 10 xdotool search --sync --name '^KALMIRO$' >/dev/null 2>&1 || fail "no window the second time"
sleep 0.5
kill -TERM "$pid"
for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running 5 s after being asked to quit"
wait "$pid"
status=$?
trap - EXIT
((status == 0)) || fail "exit status $status after being asked to quit; output: $(cat output.txt)"
echo "asked to quit, the program ended with status 0"
