#!/bin/bash
# A speech service that stops answering (its sound output failed) never holds up the game: the
# window with --speak, its service silent from the first text on, still takes its keys (F9's
# sound off and on) and ends at the menu's 4. Usage: window_speech_silent_test.sh KALMIRO
set -u
source "$(dirname "$0")/lib.sh"
window_test_setup "$@"
command -v python3 >/dev/null || missing_tool python3

python3 "$window_lib/silent_speech_service.py" "$work/speech.sock" service.log &
service=$!
trap '[[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null; kill -KILL "$service" 2>/dev/null' EXIT
for _ in $(seq 50); do [[ -S $work/speech.sock ]] && break; sleep 0.1; done
[[ -S $work/speech.sock ]] || fail "the silent speech service did not start"

SPEECHD_ADDRESS="unix_socket:$work/speech.sock" start --scale 2 --speak
# The service has been asked to say the menu, and answers no more.
for _ in $(seq 50); do grep -qi '^speak' service.log && break; sleep 0.1; done
grep -qi '^speak' service.log || fail "the window never spoke to the service: $(cat output.txt)"
press F9
title_is "KALMIRO - sound off"
press F9
title_is "KALMIRO"
stop 4
echo "a silent speech service: the window plays on and ends"
