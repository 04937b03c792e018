# shellcheck shell=bash disable=SC2154
# The game of tests/net/game.txt played by two real kalmiro processes, for the tests of two
# machines; sourced. Needs $kalmiro (the program), $work (a folder of this run) and fail(), all
# the sourcing test's (which shellcheck does not see here).
# A process runs in a folder of its own under $work, through a runner: "" on this machine, or
# `hosts.sh run NAME a` in a test host.

game_txt=$(dirname "${BASH_SOURCE[0]}")/game.txt
setup_lines=()
turn_sides=()
turn_keys=()
while IFS= read -r line; do
    case $line in
        '' | '#'*) ;;
        'setup '*) setup_lines+=("${line#setup }") ;;
        'B '* | 'W '*) turn_sides+=("${line:0:1}") && turn_keys+=("${line:2}") ;;
        ' '*) turn_keys[-1]+=$'\n'"${line#"${line%%[! ]*}"}" ;;
        *) fail "$game_txt: a line of no kind: $line" ;;
    esac
done <"$game_txt"
((${#setup_lines[@]} && ${#turn_sides[@]})) || fail "$game_txt: no game"
turns=${#turn_sides[@]}

# game_script ONLY SAVE [FROM [TO]]: the keys of one machine's person (ONLY B or W) or of both
# at one keyboard (ONLY -), turns FROM to TO (indexes, TO not included), with the save (shot,
# state and record named SAVE) after the last turn. Black hosts: the set-up is Black's.
game_script() {
    local only=$1 save=$2 from=${3:-0} to=${4:-$turns} i
    if ((from == 0)) && [[ $only != W ]]; then printf '%s\n' "${setup_lines[@]}"; fi
    for ((i = from; i < to; i++)); do
        [[ $only == - || $only == "${turn_sides[i]}" ]] && printf '%s\n' "${turn_keys[i]}"
    done
    ((to < turns)) && return
    printf 'shot %s.ppm\nstate %s.json\nkeys Y\nline "%s.gib"\nkeys X\n' "$save" "$save" "$save"
    [[ $only != W ]] && echo "keys 4"
    return 0
}

# await TENTHS WHAT CMD...: waits up to TENTHS tenths of a second for CMD to succeed.
await() {
    local tenths=$1 what=$2 i
    shift 2
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what: not within $((tenths / 10)) s"
}
said() { grep -q -- "$2" "$1" 2>/dev/null; }

# start NAME RUNNER... -- ARGS...: kalmiro --headless ARGS in $work/NAME, in the background,
# its standard error in $work/NAME/err; sets pid[NAME], the process that waits for it and ends
# as it ends (a process killed by a signal is no job of this shell, which would say so).
declare -A pid
start() {
    local name=$1 runner=()
    shift
    while [[ $1 != -- ]]; do runner+=("$1") && shift; done
    shift
    mkdir -p "$work/$name"
    (cd "$work/$name" && { "${runner[@]}" "$kalmiro" --headless "$@" 2>err & echo $! >pid && wait $!; }) 2>/dev/null &
    pid[$name]=$!
}
# kalmiro_of NAME: the kalmiro process itself (the runner ends in it).
kalmiro_of() {
    await 50 "$1 started" test -s "$work/$1/pid"
    cat "$work/$1/pid"
}
# finish NAME [STATUS [TENTHS]]: waits (at most TENTHS tenths of a second, two minutes) for
# NAME to end with STATUS (0).
finish() {
    local name=$1 want=${2:-0} tenths=${3:-1200} i status
    for ((i = 0; i < tenths; i++)); do
        kill -0 "${pid[$name]}" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "${pid[$name]}" 2>/dev/null && { kill -KILL "$(kalmiro_of "$name")"; fail "$name did not end within $((tenths / 10)) s: $(tail -5 "$work/$name/err")"; }
    wait "${pid[$name]}"
    status=$?
    ((status == want)) || fail "$name ended with $status, not $want: $(cat "$work/$name/err")"
}

# idle NAME...: each NAME, standing still (a game held for the other machine), uses at most a
# fifth of a core over two seconds: it waits for the other machine, it does not go round and
# round asking.
idle() {
    local name before=() i=0 hz
    hz=$(getconf CLK_TCK)
    ticks() { awk '{ print $14 + $15 }' "/proc/$(kalmiro_of "$1")/stat"; }
    for name; do before+=("$(ticks "$name")"); done
    sleep 2
    for name; do
        local used=$(($(ticks "$name") - before[i++]))
        ((used * 5 <= 2 * hz)) || fail "$name used $((used * 100 / hz)) % of a core's time over 2 s, held"
    done
}

# host NAME ADDRESS RUNNER...: NAME hosts Black's side of the game on ADDRESS, a free port;
# its script in $work/NAME.txt. Sets port.
host() {
    local name=$1 address=$2
    shift 2
    start "$name" "$@" -- --script "$work/$name.txt" --host "$address:0" --secret 4711
    await 50 "$name said where it waits" said "$work/$name/err" "waiting for White on"
    port=$(sed -nE 's/.*waiting for White on [^ ]*:([0-9]+) .*/\1/p' "$work/$name/err")
    [[ $port =~ ^[0-9]+$ ]] || fail "$name said no port: $(cat "$work/$name/err")"
}
# join NAME ADDRESS [CODE] RUNNER...: NAME joins the game at ADDRESS:$port with White's
# script $work/NAME.txt.
join() {
    local name=$1 address=$2 code=$3
    shift 3
    start "$name" "$@" -- --script "$work/$name.txt" --join "$address:$port" --secret "$code"
}

# The game at one keyboard, once: its record, its last screen and the screen of its record
# replayed through menu 3.
one_keyboard() {
    [[ -e $work/one/one.gib ]] && return
    game_script - one >"$work/one.txt"
    start one -- --script "$work/one.txt"
    finish one
    replay one one
}
# replay FOLDER SAVE: SAVE.gib of FOLDER replayed through menu 3 at this machine, to its end;
# its screen in FOLDER/SAVE-replayed.ppm.
replay() {
    local folder=$work/$1 save=$2
    printf 'keys 3\nline "%s.gib"\nkeys A\nwait 120\nshot %s-replayed.ppm\n' "$save" "$save" >"$folder/replay.txt"
    (cd "$folder" && "$kalmiro" --headless --script replay.txt) || fail "the replay of $1/$save.gib failed"
}
# as_at_one_keyboard FOLDER SAVE: what FOLDER's machine saved and showed last is the game at
# one keyboard's, and so is its record replayed.
as_at_one_keyboard() {
    local folder=$work/$1 save=$2
    one_keyboard
    cmp -s "$folder/$save.gib" "$work/one/one.gib" || fail "$1's record $save.gib is not the one-keyboard game's"
    cmp -s "$folder/$save.ppm" "$work/one/one.ppm" || fail "$1's last screen is not the one-keyboard game's"
    replay "$1" "$save"
    cmp -s "$folder/$save-replayed.ppm" "$work/one/one-replayed.ppm" ||
        fail "$1's record replayed does not end on the one-keyboard record's screen"
}
