#!/bin/bash
# Ending the program from outside the game in the real window. The close button during a game
# asks "Quit and lose this game? (Y/N)" on the message line as the headless driver's "close"
# does; "N" puts the screen back pixel for pixel and play goes on, "Y" ends with status 0. At
# the menu it ends at once. SIGTERM ends at once even mid-game; a window destroyed from
# outside ends with status 0 and one line of explanation, while the X server refusing a
# request about another window (a drag's source that has gone) ends nothing. A key held on an
# occupied point beeps only as fast as the game takes it: a handful of beeps after it is let
# go, not a queue of them. The clocks stand still while the close button's question is asked:
# after seconds at it, "N" gives back the clock row the click left. Usage:
# window_close_test.sh KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"

cat >close.txt <<'SCRIPT'
keys 1
line "Kim"
line "Lee"
line "00:30:00"
keys SPACE
close
shot asking.png
keys N
shot played-on.png
SCRIPT
"$kalmiro" --headless --script close.txt || fail "the headless run failed"

# row1_shows PICTURE: the window's message line (scale 2) is PICTURE's.
row1_shows() {
    local differing=unknown
    convert "$1" -crop 320x8+0+0 +repage row1.png
    for _ in $(seq 30); do
        if import -window "$id" window.png 2>/dev/null &&
            convert window.png -alpha off -crop 640x16+0+0 +repage -filter point -resize 320x8\! shown.png; then
            differing=$(compare -metric AE shown.png row1.png null: 2>&1) && [[ $differing == 0 ]] && return 0
        fi
        sleep 0.1
    done
    fail "the window's message line is not $1's ($differing pixels differ)"
}

new_game() {
    press 1
    typeline Kim
    typeline Lee
    typeline 00:30:00
    sleep 0.5
}

# At the menu the close button ends at once.
start --scale 2
close_button
ended

# In a turn: asked, and "N" plays on; in the end-of-game dialogue "N" leaves every pixel.
start --scale 2
new_game
press space
sleep 0.5
close_button
row1_shows asking.png
press n
row1_shows played-on.png
press Escape
sleep 1
import -window "$id" before.png
close_button
row1_shows asking.png
press n
sleep 0.3
import -window "$id" after.png
[[ $(compare -metric AE before.png after.png null: 2>&1) == 0 ]] || fail "\"N\" did not put the screen back as it was"
close_button
stop y

# The clock row (text row 20) as the headless driver draws it, a second apart from half a second
# into Black's first turn: seconds.png's row K reads K seconds.
{
    printf 'keys 1\nline "Kim"\nline "Lee"\nline "00:30:00"\nwait 0.5\n'
    for k in $(seq 0 40); do printf 'shot clock-%d.png\nwait 1\n' "$k"; done
} >clock.txt
"$kalmiro" --headless --script clock.txt || fail "the headless run for the clocks failed"
for k in $(seq 0 40); do convert "clock-$k.png" -crop 320x8+0+160 +repage "clock-$k.png"; done
# clock: sets seconds to the reading of the window's clock row (scale 2).
clock() {
    local k
    for _ in $(seq 30); do
        if import -window "$id" window.png 2>/dev/null &&
            convert window.png -alpha off -crop 640x16+0+320 +repage -filter point -resize 320x8\! clock.png; then
            for k in $(seq 0 40); do
                [[ $(compare -metric AE clock.png "clock-$k.png" null: 2>&1) == 0 ]] && { seconds=$k; return 0; }
            done
        fi
        sleep 0.1
    done
    fail "the window's clock row reads none of the first 40 seconds"
}
start --scale 2
new_game
sleep 1
close_button
row1_shows asking.png
clock
asked=$seconds
sleep 3
clock
((seconds == asked)) || fail "the clock ran on from $asked to $seconds s while the question was asked"
press n
clock
echo "clock at the click: $asked s; after three seconds at the question and N: $seconds s"
# The clock goes on from where it stood: at most its next second has come since "N".
((seconds == asked || seconds == asked + 1)) || fail "after N the clock reads $seconds s, not the $asked s of the click"
close_button
stop y

# SIGTERM mid-game ends at once, without asking.
start --scale 2
new_game
kill -TERM "$pid"
ended

# A window destroyed from outside: status 0 and one line, no X error. (The game SIGTERM ended
# is kept, and a start would offer it: it goes first.)
rm -rf "$XDG_STATE_HOME"
: >output.txt
start --scale 2
xdotool windowclose "$id"
ended
[[ $(wc -l <output.txt) == 1 ]] && grep -q "closed from outside" output.txt ||
    fail "a destroyed window should end with one line, not: $(cat output.txt)"

# A drag entering from a window that has gone: asked about it, the X server refuses. That
# window is not the game's: play goes on, and the menu's 4 ends as ever.
: >output.txt
start --scale 2
python3 "$window_lib/window_message.py" drag "$id" || fail "could not start the drag"
sleep 1
kill -0 "$pid" 2>/dev/null || fail "a refusal about another window ended the game: $(cat output.txt)"
stop
[[ ! -s output.txt ]] || fail "a refusal about another window was told: $(cat output.txt)"

# Space held on a stone for two seconds, the sound written to a file by SDL's disk driver.
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$PWD/sound.raw
start --scale 2
new_game
press space
sleep 1
xdotool windowfocus --sync "$id"
xdotool keydown space
sleep 2
xdotool keyup space
released=$(stat -c %s sound.raw)
sleep 8  # a queue of beeps would sound all this while
stop_by_term() { kill -TERM "$pid"; ended; }
stop_by_term
python3 - "$released" <<'PY' || fail "too many beeps after the key was let go"
import array, sys
samples = array.array("h", open("sound.raw", "rb").read())  # 16-bit mono, 44.1 kHz
after = samples[int(sys.argv[1]) // 2:]
beeps = sum(1 for s in after if s != 0) / 44100 / 0.25
print("beeps after the key was let go: %.1f" % beeps)
sys.exit(0 if beeps <= 5 else 1)
PY
echo "ending from outside the game: all checks hold"
