#!/bin/bash
# Typed lines and keyboards of today in the real window, each against the headless driver
# pressing the same keys by their places in the same layout. A typed line is taken as typed
# after play has forced Caps Lock on: a lower-case file name in a folder is saved under that
# name, and one of 255 bytes scrolls in its field, is saved and loaded back. Where the X server
# takes the layouts: German, the steering keys keep their places (the key labelled Y steers
# down) while the questions take the key labelled Y for yes, a typed line takes the layout's
# ":" and writes the font's missing "ü" as its base letter; French (AZERTY), Shift+3 and Shift+1 reach the menu
# and the key labelled A starts the automatic replay. Usage: window_keyboard_test.sh KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"

long=$(printf 'k%.0s' $(seq 251)).gib
mkdir -p headless/games window/games
cat >us.txt <<SCRIPT
press Digit1
write "Kim"
press Enter
write "Lee"
press Enter
write "00:30:00"
press Enter
press Space
press Numpad6 Space
press Escape
press KeyY
press KeyY
write "games/kim-lee.gib"
press Enter
shot saved.png
press Space
shot menu.png
press Digit1
press Enter Enter
write "00:30:00"
press Enter
press Escape
press KeyN KeyY
press KeyY
write "$long"
shot long.png
press Enter
press Space
press Digit3
write "$long"
press Enter
shot loaded.png
SCRIPT
(cd headless && "$kalmiro" --headless --script ../us.txt) || fail "the headless run failed"
[[ -f headless/games/kim-lee.gib && -f headless/$long ]] || fail "the headless run saved no records"

cd window
start --scale 2
press 1
typeline Kim
typeline Lee
typeline 00:30:00
sleep 0.5
press space; sleep 0.5
press KP_Right space; sleep 0.5
press Escape; sleep 0.5
press y
sleep 9  # the winner banner lasts nearly 7 s, and keys typed before the question are dropped
press y
typeline "games/kim-lee.gib"
shows ../headless/saved.png 0 0 640 400
[[ -f games/kim-lee.gib ]] || fail "the record was not saved as games/kim-lee.gib: $(ls -R)"
cmp -s games/kim-lee.gib ../headless/games/kim-lee.gib || fail "the record differs from the headless one"
press space
shows ../headless/menu.png 0 0 640 400  # the menu drops keys typed before it
press 1 Return Return
typeline 00:30:00
sleep 0.5
press Escape; sleep 0.5
press n; sleep 0.5
press y
sleep 9
press y
type_text "$long" 10
shows ../headless/long.png 0 0 640 400
press Return
sleep 0.5
[[ -f $long ]] || fail "the record of a 255-byte name was not saved"
cmp -s "$long" "../headless/$long" || fail "the record of a 255-byte name differs from the headless one"
press space
shows ../headless/menu.png 0 0 640 400
press 3
type_text "$long" 10
press Return
sleep 1
shows ../headless/loaded.png 0 0 640 400
press Escape
stop
cd ..

if ! has_layout de || ! has_layout fr; then
    setxkbmap us 2>/dev/null
    echo "typed lines in the window: all checks hold (the X server takes no de or fr layout: those left out)"
    exit 0
fi
cat >german.txt <<'SCRIPT'
layout de
press Digit1
write "Müller"
press Enter
write "Lee"
press Enter
write "00:30:00"
shot limit.png
press Enter
press Space
press Numpad6 Space
press KeyZ Space
press Escape
press KeyZ
press KeyZ
write "games/mül-lee.gib"
press Enter
shot saved.png
SCRIPT
cat >french.txt <<'SCRIPT'
layout fr
press Shift+Digit3
write "games/kim-lee.gib"
press Enter
press KeyQ
wait 12
shot replayed.png
press Space
press Shift+Digit1
shot started.png
SCRIPT
(cd headless && "$kalmiro" --headless --script ../german.txt --dump-state german.json &&
    "$kalmiro" --headless --script ../french.txt) || fail "the headless runs failed"
grep -q '"BlackName": "Mulle"' headless/german.json || fail "the headless name did not write ü as u"
grep -q '"TimeLimit": "00:30:00"' headless/german.json || fail "the headless time limit is not as typed"

cd window
has_layout de
start --scale 2
press 1
typeline "Müller"
typeline "Lee"
type_text "00:30:00"
shows ../headless/limit.png 0 0 640 400
press Return
sleep 0.5
# The key labelled Y on a German keyboard is in the place of US Z: it steers Black down.
press space; sleep 0.5
press KP_Right space; sleep 0.5  # the keypad's 6: the game's own Num Lock makes it a digit
press y space; sleep 0.5
press Escape; sleep 0.5
press y
sleep 9
press y
typeline "games/mül-lee.gib"
shows ../headless/saved.png 0 0 640 400
cmp -s games/mül-lee.gib ../headless/games/mül-lee.gib || fail "the German record differs from the headless one"
press space
stop

has_layout fr
start --scale 2
press 3
typeline "games/kim-lee.gib"
sleep 0.5
press a  # the key labelled A, in the place of US Q: the rest of the game and its result
sleep 8
shows ../headless/replayed.png 0 0 640 400
press space
shows ../headless/menu.png 0 0 640 400
press 1
shows ../headless/started.png 0 0 640 400
kill -TERM "$pid"
ended
setxkbmap us
echo "typed lines and keyboards of today in the window: all checks hold"
