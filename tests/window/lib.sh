# Shared by the window tests: run inside a virtual X server, start and stop the program, and
# compare what the window shows with a headless screenshot. Source it, then call
# window_test_setup "$@" first.

window_lib=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# A tool the test needs is missing: skipped (77) in a developer's own loop, a failure where
# scripts/test.sh has installed every tool (KALMIRO_NO_SKIP=1).
missing_tool() {
    if [[ ${KALMIRO_NO_SKIP:-} == 1 ]]; then
        echo "FAIL: $1 is not installed (KALMIRO_NO_SKIP=1)"
        exit 1
    fi
    echo "SKIP: $1 is not installed"
    exit 77
}

fail() {
    echo "FAIL: $*"
    exit 1
}

# Skips without the tools; outside the X server, makes the work folder and re-runs the calling
# script inside xvfb-run, on a screen of WINDOW_TEST_SCREEN (default 1280x1024) and
# WINDOW_TEST_DEPTH bits (24), with a window manager when WINDOW_TEST_WM is 1 (fluxbox; without
# it the checks run on a bare server).
# Inside, sets kalmiro, work and args (the arguments after the program's path) and enters the
# work folder.
window_test_setup() {
    kalmiro=${1:?usage: $0 PATH_TO_KALMIRO}
    for tool in xvfb-run xdotool import compare convert; do
        command -v "$tool" >/dev/null || missing_tool "$tool"
    done
    if [[ ${KALMIRO_WINDOW_TEST_INNER:-} != 1 ]]; then
        kalmiro=$(realpath "$kalmiro")
        local folder status
        folder=$(mktemp -d)
        # -noreset: a server that resets as its last client leaves drops the layout setxkbmap
        # set, and refuses a client that connects meanwhile.
        KALMIRO_WINDOW_TEST_INNER=1 xvfb-run -a -s "-screen 0 ${WINDOW_TEST_SCREEN:-1280x1024}x${WINDOW_TEST_DEPTH:-24} -noreset" \
            bash "$0" "$kalmiro" "$folder" "${@:2}"
        status=$?
        if ((status == 0)); then rm -rf "$folder"; else echo "pictures and output kept in $folder"; fi
        exit $status
    fi
    work=$2
    args=("${@:3}")
    cd "$work" || exit 1
    # SDL's X11 libraries leave small blocks behind at exit that no suppression can name.
    export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
    export SDL_AUDIODRIVER=dummy
    # The game in progress the window keeps goes into the work folder, never the user's.
    export XDG_STATE_HOME=$work/state
    pid= wm=
    trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; [[ -n $wm ]] && kill "$wm" 2>/dev/null' EXIT
    if [[ ${WINDOW_TEST_WM:-} == 1 ]] && command -v fluxbox >/dev/null; then
        # Ready once it has claimed the screen and named itself, as SDL looks for it; a program
        # started before would take the screen for one without a window manager. On a loaded
        # machine it can miss the server's start: then it is started again.
        local check attempt
        for attempt in 1 2 3; do
            fluxbox >wm.txt 2>&1 &
            wm=$!
            for _ in $(seq 100); do
                check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p')
                [[ -n $check ]] && xprop -id "$check" _NET_WM_NAME 2>/dev/null | grep -q '"' && break 2
                kill -0 "$wm" 2>/dev/null || break
                sleep 0.1
            done
            kill "$wm" 2>/dev/null
            wait "$wm" 2>/dev/null
            wm=
        done
        [[ -n $wm ]] || fail "the window manager did not start: $(tr '\n' ' ' <wm.txt)"
        sleep 0.5
    fi
}

# start OPTIONS...: the program in a fresh window; sets pid and id. The window is the one of
# this process, so another program's window on the same server is never taken for it.
start() {
    "$kalmiro" "$@" >>output.txt 2>&1 &
    pid=$!
    id=$(timeout 10 xdotool search --sync --all --pid "$pid" --name '^KALMIRO( - sound off)?$' 2>/dev/null | head -n 1)
    [[ -n $id ]] || fail "no window for: $*"
    sleep 0.5
}

# stop [KEY]: the key (the menu's 4 by default) must end the program with status 0.
stop() {
    local key=${1:-4}
    xdotool key --window "$id" "$key" 2>/dev/null
    ended
    # On a busy machine the program can end between the key's press and its release, and the
    # release, refused for a window that is gone, is never sent: the key held down in the server
    # would reach the next window.
    xdotool keyup "$key"
}

# ended: the program must end by itself, with status 0, within five seconds.
ended() {
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end"
    wait "$pid" || fail "the program did not end with status 0"
    pid=
}

# has_layout NAME: sets the X server's keyboard layout for the programs started from now on
# (us, de, fr); fails where setxkbmap, the layout (Debian x11-xkb-utils, xkb-data) or the
# server's taking it is missing.
has_layout() {
    command -v setxkbmap >/dev/null && setxkbmap "$1" 2>/dev/null &&
        [[ $(setxkbmap -query | sed -n 's/^layout: *//p') == "$1" ]]
}

# press KEYSYM...: keys named by their label in the layout, one by one.
press() {
    local key
    for key; do
        xdotool key --window "$id" "$key"
        sleep 0.15
    done
}

# type_text TEXT [DELAY_MS]: TEXT typed as the layout types it, a key every DELAY_MS (30).
# xdotool reads TEXT in the locale's encoding, and a stock system may have no locale set: in
# the C locale it takes "ü" for an invalid sequence and types nothing. So it is told UTF-8,
# which the scripts are written in; the program itself runs in whatever locale it was given.
type_text() {
    LC_ALL=C.UTF-8 xdotool type --window "$id" --delay "${2:-30}" "$1"
}

# typeline TEXT: TEXT typed as the layout types it, then Enter.
typeline() {
    type_text "$1"
    xdotool key --window "$id" Return
    sleep 0.3
}

# title_is TEXT: the window's title becomes TEXT within five seconds.
title_is() {
    local title
    for _ in $(seq 50); do
        title=$(xdotool getwindowname "$id" 2>/dev/null) && [[ $title == "$1" ]] && return 0
        sleep 0.1
    done
    fail "the title says \"$title\", not \"$1\""
}

# close_button: the window's close button, as a window manager presses it.
close_button() {
    python3 "$window_lib/window_message.py" close "$id" || fail "could not press the close button"
    sleep 0.3
}

# shows PICTURE X Y W H: the window shows PICTURE (320x200) scaled into that rectangle. Pixels
# of 16 bits hold the palette's colours only to a few levels (and the server reads black back
# as 8,0,8).
shows() {
    local differing=unknown fuzz=()
    [[ ${WINDOW_TEST_DEPTH:-24} == 16 ]] && fuzz=(-fuzz 5%)
    for _ in $(seq 100); do
        if import -window "$id" window.png 2>/dev/null &&
            convert window.png -alpha off -crop "$4x$5+$2+$3" +repage -filter point -resize 320x200\! shown.png; then
            differing=$(compare -metric AE "${fuzz[@]}" shown.png "$1" null: 2>&1) && [[ $differing == 0 ]] && return 0
        fi
        sleep 0.1
    done
    fail "the window does not show $1 at $4x$5+$2+$3 ($differing pixels differ)"
}

# without_clocks IN OUT: the picture with the clock row (row 21) blacked out.
without_clocks() {
    convert "$1" -alpha off -fill black -draw "rectangle 0,160 319,167" "$2"
}

# shows_play REFERENCE [CROP]: the window, its picture (CROP WxH+X+Y of the window, the whole
# window when none) scaled back down, shows the headless REFERENCE but for the clocks, which run
# on real time in the window.
shows_play() {
    without_clocks "$1" "want-$1"
    local crop=() differing=unknown
    [[ -n ${2:-} ]] && crop=(-crop "$2" +repage)
    for _ in $(seq 30); do
        if import -window "$id" window.png 2>/dev/null &&
            convert window.png -alpha off "${crop[@]}" -filter point -resize 320x200\! shown.png &&
            without_clocks shown.png "shown-$1"; then
            differing=$(compare -metric AE "shown-$1" "want-$1" null: 2>&1) && [[ $differing == 0 ]] && return 0
        fi
        sleep 0.1
    done
    fail "${case:+$case: }at $1 the window differs from the headless screen in $differing pixels (clocks left out)"
}

# quits_in_a_turn WHAT: asked to quit (SIGTERM) in the middle of a turn, the program ends within
# five seconds with status 0.
quits_in_a_turn() {
    kill -TERM "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "$1: still running 5 s after being asked to quit in a turn"
    wait "$pid" || fail "$1: asked to quit in a turn, the program did not end with status 0: $(cat output.txt)"
    pid=
}

# key_name TOKEN: a driver script's key as xdotool names it. A keypad key goes by its name
# without Num Lock (KP_Up, not KP_8), as a keypad sends it: for KP_8 xdotool would first press
# Num Lock, which the game takes as a toggle of its own lock.
key_name() {
    local keypad=(KP_Insert KP_End KP_Down KP_Next KP_Left KP_Begin KP_Right KP_Home KP_Up KP_Prior)
    case $1 in
        SPACE) echo space ;; ESC) echo Escape ;; ENTER) echo Return ;; BACKSPACE) echo BackSpace ;;
        KP[0-9]) echo "${keypad[${1#KP}]}" ;; [A-Z]) echo "${1,,}" ;; *) echo "$1" ;;
    esac
}

# play_line VERB REST: one line of a headless driver script sent to the window with xdotool;
# "wait S" sleeps. Fails (status 1) for a verb it does not play ("shot", "state"), which the
# caller may take.
play_line() {
    local verb=$1 rest=$2 token
    case $verb in
        keys)
            for token in $rest; do
                xdotool key --window "$id" "$(key_name "$token")"
                sleep 0.1
            done ;;
        line|type)
            rest=${rest#\"}
            rest=${rest%\"}
            type_text "$rest" 100
            [[ $verb == line ]] && xdotool key --window "$id" Return
            sleep 0.1 ;;
        wait) sleep "$rest" ;;
        *) return 1 ;;
    esac
}

# play SCRIPT: sends a headless driver script's keys to the window; "shot" and "state" lines
# are skipped.
play() {
    local verb rest
    while read -r verb rest; do
        play_line "$verb" "$rest" || true
    done < <(sed -e 's/#.*//' "$1")
}
