#!/bin/bash
# A whole game played in the real window: set-up, a capture, resignation, the record saved,
# loaded and replayed (under a name of digits: the game's Caps Lock turns typed letters round). The window's last picture must be the headless driver's for the same
# keys, and the two saved records must be the same bytes. Usage: window_game_test.sh KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
script=$(realpath "$(dirname "$0")/game.txt")
window_test_setup "$@"

mkdir -p headless window
(cd headless && "$kalmiro" --headless --script "$script" --screenshot end.png) || fail "the headless game failed"
[[ -f headless/17 ]] || fail "the headless game saved no record"

cd window
start --scale 3
play "$script"
shows ../headless/end.png 0 0 960 600
cmp -s 17 ../headless/17 || fail "the record saved in the window differs from the headless one"
xdotool key --window "$id" x
sleep 0.5
stop
echo "a whole game in the window: all checks hold"
