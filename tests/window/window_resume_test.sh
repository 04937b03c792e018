#!/bin/bash
# A game cut off in the window is kept and resumed: killed (SIGKILL) in the middle of a game
# with a capture and a ko ban standing, `kalmiro --resume` shows the screen the headless driver
# shows at that point (the clocks, which ran on real time, left out); ended by SIGTERM, the game
# is kept too, and the next start says so on one line. A game played to its end leaves nothing
# to resume: --resume then says so and exits 2. Usage: window_resume_test.sh KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"
kept=$XDG_STATE_HOME/kalmiro/game-in-progress.json

# play.txt's game up to its capture with the ko ban standing, White to play.
# White's keypad keys as the digits they give in a turn.
sed -n '1,/^shot capture.png/p' "$window_lib/play.txt" | sed 's/KP\([0-9]\)/\1/g' >cut.txt
"$kalmiro" --headless --script cut.txt || fail "the headless run failed"

[[ ! -e $kept ]] || fail "a game is kept before any was played"
start --scale 2
play cut.txt
shows_play capture.png
[[ -s $kept ]] || fail "the game in progress is not kept in $kept"
kill -KILL "$pid"
wait "$pid" 2>/dev/null
pid=

: >output.txt
start --scale 2 --resume
shows_play capture.png
[[ ! -s output.txt ]] || fail "a resumed game said: $(cat output.txt)"
quits_in_a_turn "resumed"

# Ended by a signal, the game stays; a start without --resume offers it and plays nothing of it.
: >output.txt
start --scale 2
stop
[[ $(cat output.txt) == "kalmiro: an unfinished game, KIM - LEE, 9 moves: run kalmiro --resume" ]] ||
    fail "the start does not offer the unfinished game: $(cat output.txt)"
start --scale 2 --resume
shows_play capture.png

# Played on to its end (Black resigns, the record not saved), nothing is left to resume.
press Escape
sleep 0.5
press y
sleep 7
press n
sleep 0.5
press space
stop
: >output.txt
"$kalmiro" --resume >>output.txt 2>&1
status=$?
((status == 2)) || fail "--resume after the game's end exited $status, not 2"
[[ $(cat output.txt) == "kalmiro: no unfinished game to resume (no game in progress)" ]] ||
    fail "--resume after the game's end said: $(cat output.txt)"
echo "a game cut off in the window, resumed: all checks hold"
