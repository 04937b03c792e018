#!/bin/bash
# The window speaks with --speak through the desktop's speech service: a private
# speech-dispatcher with espeak-ng, whose log shows each text it was given. Said: speech turned
# on, the menu, a question, each typed character, a cursor step (at the text priority, 3, that
# a newer step cancels; the rest as messages, 2), a stone, a refused move, F1's turn and clocks,
# and F8 turning it off, after which F1 says nothing. With no service, --speak says so on stderr and the game plays on.
# Usage: window_speech_test.sh PATH_TO_KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
for tool in speech-dispatcher espeak-ng; do command -v "$tool" >/dev/null || missing_tool "$tool"; done
[[ -x /usr/lib/speech-dispatcher-modules/sd_espeak-ng ]] || missing_tool speech-dispatcher-espeak-ng
compgen -G '/usr/lib/*/speech-dispatcher/spd_libao.so' >/dev/null || missing_tool speech-dispatcher-audio-plugins
window_test_setup "$@"

mkdir -p conf logs
cp -r /etc/speech-dispatcher/* conf/
# No sound card here: a service that cannot open its audio stops answering after the first
# text, and the window's next text waits on it. libao's null driver takes the sound instead.
sed -i -e 's/^LogLevel .*/LogLevel 5/' -e '/^#\? *LogDir /d' -e '/^ *AudioOutputMethod/d' conf/speechd.conf
printf 'LogDir "%s/logs"\nAudioOutputMethod "libao"\n' "$work" >>conf/speechd.conf
echo default_driver=null >.libao
export HOME=$work
export SPEECHD_ADDRESS=unix_socket:$work/sock
speech-dispatcher -s -t 60 -C "$work/conf" -S "$work/sock" -c unix_socket -P "$work/spd.pid" >spd.txt 2>&1 &
spd=$!
# The service ends with the test, by the pid it wrote (or the one started), killed outright if
# it has not ended a moment after being asked; its synthesizer modules end with it.
stop_service() {
    local p
    p=$(cat spd.pid 2>/dev/null) || p=$spd
    kill "$p" "$spd" 2>/dev/null
    for _ in $(seq 20); do kill -0 "$p" 2>/dev/null || kill -0 "$spd" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$p" "$spd" 2>/dev/null
    wait "$spd" 2>/dev/null
}
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; stop_service' EXIT
for _ in $(seq 50); do [[ -S sock ]] && break; sleep 0.1; done
[[ -S sock ]] || missing_tool "a speech-dispatcher that starts ($(tr '\n' ' ' <spd.txt))"

# said TEXT PRIORITY [prefix]: the service was given TEXT (or a text that begins with it) at
# PRIORITY.
said() {
    local end="| with priority $2"
    [[ ${3:-} == prefix ]] && end=
    for _ in $(seq 30); do
        grep -F "Queueing message |$1$end" logs/speech-dispatcher.log 2>/dev/null | grep -q " with priority $2\$" && return
        sleep 0.1
    done
    fail "not said at priority $2: \"$1\"; said: $(grep -o 'Queueing message |.*' logs/speech-dispatcher.log)"
}

start --speak
said "Speech on" 2
said "Menu: 1 a game, 2 a handicap game, 3 load a record, 4 exit" 2
xdotool key --window "$id" 1
said "Black's name?" 2
type_text Kim
said "K" 2
xdotool key --window "$id" Return
typeline Lee
said "Time limit, hours:minutes:seconds?" 2
typeline 00:30:00
said "Black to play" 2
sleep 1  # keys before the board is up are dropped, as the game wants
xdotool key --window "$id" w
said "K11, empty" 3
xdotool key --window "$id" space
said "Black K11" 2
said "White to play" 2
sleep 0.5  # keys while a stone is put down are dropped
xdotool key --window "$id" space
said "K11: a stone is there" 2
xdotool key --window "$id" F1
said "White to play. Black 00:00:" 2 prefix
xdotool key --window "$id" F8
said "Speech off" 2
grep -q '^kalmiro: speech off$' output.txt || fail "F8 not told on stderr: $(cat output.txt)"
xdotool key --window "$id" F1
sleep 0.5
[[ $(grep -c 'Queueing message |White to play. Black' logs/speech-dispatcher.log) == 1 ]] || fail "F1 spoke with speech off"
kill "$pid"; wait "$pid" 2>/dev/null; pid=

# No service: said on stderr, and the game plays on.
export SPEECHD_ADDRESS=unix_socket:$work/none
start --speak
grep -q '^kalmiro: no speech service' output.txt || fail "no service not told: $(cat output.txt)"
stop
echo PASS
