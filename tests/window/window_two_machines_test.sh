#!/bin/bash
# A game between two machines in two real windows under one virtual X server: one hosts on a
# loopback port, the other joins it with the game's code. two_windows.txt's keys go to each
# player's window in turn (Black's to the host's, White's to the joining one's), White's
# partly by W A S Z, the laptop's keys, which must steer White's cursor at the joining
# machine. At each "shot" both windows must show what the headless driver shows for the same
# game at one keyboard (White's keys there the keypad's), but for the clocks; at the end each
# machine saves, and both records are the bytes of the game at one keyboard. The host's menu
# "4" then ends both programs. Usage: window_two_machines_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
script=$(realpath "$(dirname "$0")/two_windows.txt")
window_test_setup "$@"

# The game at one keyboard: every line to the one machine, White's W A S Z read as the keypad
# keys at the same places (8 4 6 2), and one save at the end.
mkdir -p one host join
sed -e 's/#.*//' "$script" | while read -r who verb rest; do
    [[ -z $who ]] && continue
    if [[ $who == join && $verb == keys ]]; then
        rest=$(for token in $rest; do
            case $token in W) echo KP8 ;; A) echo KP4 ;; S) echo KP6 ;; Z) echo KP2 ;; *) echo "$token" ;; esac
        done | paste -sd ' ')
    fi
    echo "$verb $rest"
done >one/script.txt
printf 'keys Y\nline "21"\nkeys X\nkeys 4\n' >>one/script.txt
(cd one && "$kalmiro" --headless --script script.txt) || fail "the headless game at one keyboard failed"
[[ -f one/21 ]] || fail "the headless game at one keyboard saved no record"

host_pid= join_pid=
trap '[[ -n $host_pid ]] && kill -KILL "$host_pid" 2>/dev/null; [[ -n $join_pid ]] && kill -KILL "$join_pid" 2>/dev/null' EXIT

# The host on a free loopback port, which it says on its standard error.
cd "$work/host"
start --scale 2 --host 127.0.0.1:0 --secret 4711
host_pid=$pid host_id=$id
port=
for _ in $(seq 50); do
    port=$(sed -n 's/.*waiting for White on 127\.0\.0\.1:\([0-9]*\).*/\1/p' output.txt | head -n 1)
    [[ -n $port ]] && break
    sleep 0.1
done
[[ -n $port ]] || fail "the host did not say its port: $(cat output.txt)"
cd "$work/join"
start --scale 2 --join "127.0.0.1:$port" --secret 4711
join_pid=$pid join_id=$id
[[ $host_id != "$join_id" ]] || fail "the two programs share one window"
# Apart: both start in the middle of the screen, and a picture is read from the screen, where
# a window under another has none.
xdotool windowmove "$host_id" 0 0
xdotool windowmove "$join_id" 640 500
sleep 0.5
cd "$work"

# on WHO: the following keys and pictures are that player's window's.
on() {
    if [[ $1 == host ]]; then pid=$host_pid id=$host_id; else pid=$join_pid id=$join_id; fi
}

shots=0
while read -r who verb rest; do
    [[ -z $who ]] && continue
    on "$who"
    play_line "$verb" "$rest" && continue
    if [[ $verb == shot ]]; then
        cp "one/$rest" "$rest"
        for each in host join; do
            on "$each"
            case="the $each's window" shows_play "$rest"
        done
        shots=$((shots + 1))
    fi
done < <(sed -e 's/#.*//' "$script")
((shots > 0)) || fail "two_windows.txt has no shot to compare"

# Each machine's save question is its own person's.
for each in host join; do
    on "$each"
    press y
    typeline 21
    for _ in $(seq 50); do [[ -s $each/21 ]] && break; sleep 0.1; done
    cmp -s "$each/21" one/21 || fail "the record the $each saved is not the game's at one keyboard"
    press x
done

# The menu is the host's on both screens: its 4 ends both programs.
on host
pid=$host_pid
stop 4
host_pid=
on join
ended
join_pid=
# The winner banner plays for seconds of real tones with no poll on either machine: that is no
# silence of the link.
for each in host join; do
    ! grep -q "nothing heard" "$work/$each/output.txt" || fail "the $each heard nothing for a while: $(cat "$work/$each/output.txt")"
done
echo "a game on two windows: $shots pictures of each match the game at one keyboard, both records too"
