#!/bin/bash
# The window started or ended from outside, with an engine playing a side. Started with one of
# standard input, output or error closed (a desktop launcher's `2>&-`), the window still takes
# its keys after a message has been written (F9's "sound off") and ends at the menu's 4; so
# does a headless game of two engines. Each signal that asks a program to end (INT, HUP, QUIT,
# TERM) and an X server that goes away end it at once, while its engine thinks, and nothing
# the engine started is left. Usage: window_engine_test.sh KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"
fake=$(cd "$window_lib/../engine" && pwd)/fake_gtp.py

# no_engine_left: every program the fake engines started (their "start PID" lines) has ended.
no_engine_left() {
    local started
    for started in $(sed -n 's/^start //p' engine.log); do
        for _ in $(seq 50); do kill -0 "$started" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$started" 2>/dev/null && fail "$1: the engine's program $started is left running"
    done
    return 0
}

# engine_thinks: the window's engine has been asked for its move (it never answers).
engine_thinks() {
    for _ in $(seq 100); do grep -q '^genmove' engine.log 2>/dev/null && return 0; sleep 0.1; done
    fail "the engine was never asked for its move: $(cat output.txt)"
}

# A game with Black's engine thinking for ever: the menu's 1, White's name, the time limit.
start_thinking() {
    rm -f engine.log
    start --scale 2 --engine-time-out 60 --black "$fake silent 0 engine.log" "$@"
    press 1
    sleep 0.5  # Black's engine types its name
    typeline Lee
    typeline 00:30:00
    engine_thinks
}

# Closed standard streams: the window, then a headless game of two engines.
for stream in 0 1 2; do
    # A redirection cannot be a variable's: the closing is written out by eval.
    eval '"$kalmiro" --scale 2 >>output.txt 2>&1 '"$stream"'>&- &'
    pid=$!
    id=$(timeout 10 xdotool search --sync --name '^KALMIRO( - sound off)?$' 2>/dev/null | head -n 1)
    [[ -n $id ]] || fail "no window with descriptor $stream closed"
    sleep 0.5
    press F9
    title_is "KALMIRO - sound off"
    press F9
    title_is "KALMIRO"
    stop 4
    rm -f game.gib
    eval '"$kalmiro" --headless --engine-time-out 5 --black "$fake plays" --white "$fake die 3" --save game.gib \
        >/dev/null 2>&1 '"$stream"'>&-' || fail "the headless game of engines failed with descriptor $stream closed"
    head -c 4 game.gib | grep -q . || fail "no game saved with descriptor $stream closed"
done
echo "closed standard streams: the window and a game of engines play on"

for signal in INT HUP QUIT TERM; do
    start_thinking
    kill -"$signal" "$pid"
    ended
    no_engine_left "SIG$signal"
done
echo "SIGINT, SIGHUP, SIGQUIT and SIGTERM end the window and its engine at once"

# The X server goes: a server of its own, so that the test's own stays.
Xvfb -displayfd 3 -screen 0 800x600x24 3>display.txt 2>xvfb.txt &
server=$!
for _ in $(seq 100); do [[ -s display.txt ]] && break; sleep 0.1; done
[[ -s display.txt ]] || fail "the second X server did not start: $(cat xvfb.txt)"
own_display=$DISPLAY
export DISPLAY=:$(head -n 1 display.txt)
start_thinking
kill -TERM "$server"
wait "$server" 2>/dev/null
# Ended, whatever its status: a lost display is no clean end.
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "still running after its X server went"
pid=
no_engine_left "the X server gone"
export DISPLAY=$own_display
echo "an X server that goes ends the window and its engine"
echo "the window ended from outside with an engine: all checks hold"
