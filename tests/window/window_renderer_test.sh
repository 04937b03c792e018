#!/bin/bash
# The window with each renderer SDL_RENDER_DRIVER may name (none, software, opengl), on a screen
# of WINDOW_TEST_DEPTH bits (24 or 16): the whole picture is shown, and the clock's ticks in a
# turn never wake a GL that draws on the CPU (Mesa's llvmpipe, the only GL of a virtual X
# server), whose threads woke a few times each for every tick. Such a GL is left for the
# window's own pixels, with a note when it was asked for.
# Usage: window_renderer_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"

: >empty
"$kalmiro" --headless --script empty --screenshot title.png || fail "the headless run for the reference failed"

# The context switches of the program's llvmpipe threads, if it has any.
gl_switches() {
    local task n=0
    for task in /proc/"$pid"/task/*; do
        [[ $(cat "$task/comm" 2>/dev/null) == llvmpipe-* ]] || continue
        n=$((n + $(awk '/ctxt_switches/ {s += $2} END {print s + 0}' "$task/status")))
    done
    echo "$n"
}

for renderer in none software opengl; do
    : >output.txt
    # The game the last renderer's run left to a signal is kept, and a start would offer it.
    rm -rf "$XDG_STATE_HOME"
    if [[ $renderer == none ]]; then unset SDL_RENDER_DRIVER; else export SDL_RENDER_DRIVER=$renderer; fi
    start --scale 2
    shows title.png 0 0 640 400
    press 1
    for entry in KIM LEE 01:00:00; do typeline "$entry"; done
    sleep 1
    before=$(gl_switches)
    sleep 3  # three ticks of the clock
    after=$(gl_switches)
    ((after == before)) || fail "renderer $renderer: the GL's threads woke $((after - before)) times in three ticks"
    if [[ $renderer == opengl ]]; then
        grep -q '^kalmiro: the opengl renderer draws on the CPU here (.*); drawing into the window.s pixels$' output.txt ||
            fail "renderer opengl: no note that the window's pixels were taken: $(cat output.txt)"
    else
        [[ ! -s output.txt ]] || fail "renderer $renderer told something on stderr: $(cat output.txt)"
    fi
    kill -TERM "$pid"
    ended
    echo "renderer $renderer at ${WINDOW_TEST_DEPTH:-24} bits: the whole picture, no GL woken by the clock"
done
