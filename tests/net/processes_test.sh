#!/usr/bin/env bash
# The game of tests/net/game.txt played by two real `kalmiro --headless` processes, each with its
# own script of its person's keys, over TCP. Every game ends on both machines with the record
# and the screen of the same game at one keyboard, and each record replayed through menu 3 ends
# on the one-keyboard record's screen.
#
#   processes_test.sh KALMIRO loopback   on 127.0.0.1: the game; a stranger with a wrong code,
#                                        closed, then the real joiner; a second joiner while the
#                                        game has its player, closed; the joiner killed in
#                                        White's turn and started again; SIGTERM ending each
#                                        machine as it waits
#   processes_test.sh KALMIRO hosts      on two test hosts (hosts.sh, root): the game over a slow,
#                                        lossy link; the joiner killed and started again over it;
#                                        the link cut mid-game and mended. Skipped (77) where the
#                                        hosts cannot be made, a failure with KALMIRO_NO_SKIP=1.
set -u
kalmiro=$(realpath "$1")
where=${2:-loopback}
here=$(cd "$(dirname "$0")" && pwd)
hosts=$here/hosts.sh
fail() { echo "FAIL: $*"; exit 1; }

if [[ $where == hosts ]] && ! why=$("$hosts" can); then
    [[ ${KALMIRO_NO_SKIP:-} == 1 ]] && fail "$why (KALMIRO_NO_SKIP=1)"
    echo "SKIP: $why"
    exit 77
fi

work=$(mktemp -d)
export KALMIRO_HOSTS_DIR=$work/runs
name=kproc$$
# shellcheck source=game.sh
source "$here/game.sh"
cleanup() {
    local each
    for each in "${!pid[@]}"; do
        [[ -s $work/$each/pid ]] && kill -KILL "$(cat "$work/$each/pid")" 2>/dev/null
    done
    [[ $where == hosts ]] && "$hosts" down "$name" >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT

# Where the host listens and the joiner joins, and how each machine's process is started.
if [[ $where == hosts ]]; then
    on_a=("$hosts" run "$name" a)
    on_b=("$hosts" run "$name" b)
else
    host_at=127.0.0.1
    on_a=()
    on_b=()
fi
# up OPTIONS...: the test hosts, their link as OPTIONS ask.
up() {
    "$hosts" down "$name" >/dev/null 2>&1
    local addrs
    addrs=$("$hosts" up "$name" "$@") || fail "hosts.sh up $name $* failed"
    read -r host_at _ <<<"$addrs"
}
ms_since() { echo $((($(date +%s%N) - $1) / 1000000)); }

# The whole game, as TAG-host and TAG-join.
whole_game() {
    local tag=$1 started
    game_script B host >"$work/$tag-host.txt"
    game_script W join >"$work/$tag-join.txt"
    started=$(date +%s%N)
    host "$tag-host" "$host_at" "${on_a[@]}"
    join "$tag-join" "$host_at" 4711 "${on_b[@]}"
    finish "$tag-join"
    finish "$tag-host"
    echo "  $tag: the game on two machines in $(ms_since "$started") ms"
    as_at_one_keyboard "$tag-host" host
    as_at_one_keyboard "$tag-join" join
}

# The joining machine stops dead (SIGKILL) in White's turn after Black's take-back and is
# started again with the rest of White's keys: it is played through the game to where it stood
# and White plays on from there. Its first script ends in a screenshot into a pipe nobody
# reads, so the process stands at that point of the game until it is killed.
killed_and_started_again() {
    local tag=$1 cut=15 started
    [[ ${turn_sides[cut]} == W ]] || fail "turn $cut of $game_txt is not White's"
    game_script B host >"$work/$tag-host.txt"
    { game_script W lost 0 "$cut" && printf 'state lost.json\nshot stall.ppm\n'; } >"$work/$tag-lost.txt"
    game_script W join "$cut" >"$work/$tag-join.txt"
    mkdir -p "$work/$tag-lost" && mkfifo "$work/$tag-lost/stall.ppm"
    started=$(date +%s%N)
    host "$tag-host" "$host_at" "${on_a[@]}"
    join "$tag-lost" "$host_at" 4711 "${on_b[@]}"
    await 600 "$tag-lost reached White's turn $cut" test -e "$work/$tag-lost/lost.json"
    grep -q '"Scene": "WhiteTurn"' "$work/$tag-lost/lost.json" || fail "$tag-lost stood elsewhere: $(head -c 300 "$work/$tag-lost/lost.json")"
    kill -KILL "$(kalmiro_of "$tag-lost")"
    finish "$tag-lost" 137
    await 300 "$tag-host saw White's machine gone" said "$work/$tag-host/err" "the link to White is broken"
    idle "$tag-host"
    join "$tag-join" "$host_at" 4711 "${on_b[@]}"
    finish "$tag-join"
    finish "$tag-host"
    echo "  $tag: killed in White's turn $cut, started again, the game ended in $(ms_since "$started") ms"
    as_at_one_keyboard "$tag-host" host
    as_at_one_keyboard "$tag-join" join
}

if [[ $where == loopback ]]; then
    whole_game lo

    # A stranger with a wrong code is closed at once; the real joiner then plays the game. A
    # second joiner comes while the game has its player: the host stands still a moment in
    # Black's turn (a state dump into a pipe) until the newcomer's connection is made.
    game_script W join >"$work/lo2-stranger.txt"
    { game_script B host 0 6 && printf 'state held.json\nstate hold.pipe\n' && game_script B host 6; } >"$work/lo2-host.txt"
    game_script W join >"$work/lo2-join.txt"
    game_script W second >"$work/lo2-second.txt"
    mkdir -p "$work/lo2-host" && mkfifo "$work/lo2-host/hold.pipe"
    host lo2-host "$host_at"
    join lo2-stranger "$host_at" 1234
    finish lo2-stranger 2
    said "$work/lo2-stranger/err" "the host refused: wrong code" || fail "the stranger was told: $(cat "$work/lo2-stranger/err")"
    said "$work/lo2-host/err" "without the game's code was closed" || fail "the host said: $(cat "$work/lo2-host/err")"
    join lo2-join "$host_at" 4711
    await 300 "the host reached Black's turn 6" test -e "$work/lo2-host/held.json"
    join lo2-second "$host_at" 4711
    # Connections to the port that stand (state 01 of /proc/net/tcp), the host's end of each.
    connections() {
        (($(awk -v port="$(printf ':%04X' "$port")" '$2 ~ port "$" && $4 == "01"' /proc/net/tcp | wc -l) >= 2))
    }
    await 50 "the second joiner connected" connections
    timeout 10 cat "$work/lo2-host/hold.pipe" >/dev/null || fail "the host did not go on"
    finish lo2-second 2
    said "$work/lo2-second/err" "the host refused: the game has its player" ||
        fail "the second joiner was told: $(cat "$work/lo2-second/err")"
    said "$work/lo2-host/err" "was closed: the game has its player" || fail "the host said: $(cat "$work/lo2-host/err")"
    finish lo2-join
    finish lo2-host
    said "$work/lo2-host/err" "is broken" && fail "the link broke: $(cat "$work/lo2-host/err")"
    echo "  lo2: a stranger with a wrong code and a second joiner closed; the game played"
    as_at_one_keyboard lo2-host host
    as_at_one_keyboard lo2-join join

    killed_and_started_again lo3

    # SIGTERM ends a machine at once with status 0, as it ends a game with an engine: the joining
    # machine while it waits for Black's move (the host stands still in Black's turn, a state
    # dump into a pipe), then the host while it waits for White's machine to come back.
    { game_script B host 0 2 && printf 'state held.json\nstate hold.pipe\n' && game_script B host 2; } >"$work/lo4-host.txt"
    game_script W join >"$work/lo4-join.txt"
    mkdir -p "$work/lo4-host" && mkfifo "$work/lo4-host/hold.pipe"
    host lo4-host "$host_at"
    join lo4-join "$host_at" 4711
    await 300 "the host reached Black's second turn" test -e "$work/lo4-host/held.json"
    kill -TERM "$(kalmiro_of lo4-join)"
    finish lo4-join 0 30
    timeout 10 cat "$work/lo4-host/hold.pipe" >/dev/null || fail "the host did not go on"
    await 50 "the host saw White's machine gone" said "$work/lo4-host/err" "the link to White is broken"
    kill -TERM "$(kalmiro_of lo4-host)"
    finish lo4-host 0 30
    echo "  lo4: SIGTERM ended the joiner waiting for a move and the host waiting for the joiner"
    echo "two processes on the loopback: all checks passed"
    exit 0
fi

# The link cut mid-game, once White's retake has been refused (the ko's ban: a state dump of the
# joining machine there), and held cut past the silence that breaks it: both machines say the
# link is broken, and stand. Mended, the joining machine joins again by itself and the game ends
# as at one keyboard.
cut_and_mended() {
    local tag=$1 started cut
    game_script B host >"$work/$tag-host.txt"
    game_script W join | awk '{ print } !done && $0 == "keys KP4 SPACE" { print "state ko.json"; done = 1 }' \
        >"$work/$tag-join.txt"
    grep -q "^state ko.json" "$work/$tag-join.txt" || fail "no refused retake in White's keys"
    started=$(date +%s%N)
    host "$tag-host" "$host_at" "${on_a[@]}"
    join "$tag-join" "$host_at" 4711 "${on_b[@]}"
    await 600 "$tag-join reached the refused retake" test -e "$work/$tag-join/ko.json"
    grep -q '"KoPoint": [1-9]' "$work/$tag-join/ko.json" || fail "no ko at the retake: $(grep KoPoint "$work/$tag-join/ko.json")"
    "$hosts" cut "$name" || fail "cut failed"
    cut=$(date +%s%N)
    await 200 "$tag-host saw the link broken" said "$work/$tag-host/err" "the link to White is broken: nothing heard for 5 s"
    await 200 "$tag-join saw the link broken" said "$work/$tag-join/err" "the link to Black is broken: nothing heard for 5 s"
    echo "  $tag: both machines saw the link broken $(ms_since "$cut") ms after the cut"
    idle "$tag-host" "$tag-join"
    # Held cut ~8 s: the joining machine's dials through the cut find nobody.
    sleep "$(awk -v ms="$(ms_since "$cut")" 'BEGIN { s = (8000 - ms) / 1000; printf "%.1f\n", (s > 0 ? s : 0) }')"
    { kill -0 "${pid[$tag-host]}" && kill -0 "${pid[$tag-join]}"; } || fail "a machine did not wait through the cut"
    "$hosts" mend "$name" || fail "mend failed"
    local mended
    mended=$(date +%s%N)
    joined_again() { (($(grep -c "White joined from" "$work/$tag-host/err") >= 2)); }
    await 300 "$tag-join joined again after the mend" joined_again
    echo "  $tag: cut $(((mended - cut) / 1000000)) ms, joined again $(ms_since "$mended") ms after the mend"
    finish "$tag-join"
    finish "$tag-host"
    echo "  $tag: the game, cut and mended, in $(ms_since "$started") ms"
    as_at_one_keyboard "$tag-host" host
    as_at_one_keyboard "$tag-join" join
}

# A slow and lossy link, as across the world on a bad day.
up --delay 300 --jitter 50 --loss 5
whole_game slow
killed_and_started_again slowkill
cut_and_mended slowcut
echo "two processes over --delay 300 --jitter 50 --loss 5: all checks passed"
