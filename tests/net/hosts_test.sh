#!/usr/bin/env bash
# The test hosts of tests/net/hosts.sh: their link is as slow as asked (a round trip of at
# least twice --delay), carries TCP whole and drops datagrams under --loss, carries nothing
# while cut and carries the same connection on after the mend; down leaves no namespace, process
# or folder, and neither does an up that failed half-way. Skipped (77) where the hosts cannot be
# made, a failure with KALMIRO_NO_SKIP=1.
# Usage: hosts_test.sh
set -u
here=$(cd "$(dirname "$0")" && pwd)
hosts=$here/hosts.sh
echo_py=$here/echo.py
fail() { echo "FAIL: $*"; exit 1; }

if ! why=$("$hosts" can); then
    [[ ${KALMIRO_NO_SKIP:-} == 1 ]] && fail "$why (KALMIRO_NO_SKIP=1)"
    echo "SKIP: $why"
    exit 77
fi

work=$(mktemp -d)
export KALMIRO_HOSTS_DIR=$work/runs
prefix=knet$$
names=()
cleanup() {
    local name
    for name in "${names[@]}"; do "$hosts" down "$name" >/dev/null 2>&1; done
    rm -rf "$work"
}
trap cleanup EXIT
port=7707

# up NAME OPTIONS...: the hosts, with an echo in b for two minutes; sets addr_b.
up() {
    local name=$1 addrs
    shift
    names+=("$name")
    local start
    start=$(date +%s%N)
    addrs=$("$hosts" up "$name" "$@") || fail "hosts.sh up $name $* failed"
    echo "up $name $*: $(( ($(date +%s%N) - start) / 1000000 )) ms, addresses $addrs"
    read -r addr_a addr_b <<<"$addrs"
    [[ $addr_a && $addr_b && $addr_a != "$addr_b" ]] || fail "up printed '$addrs', not two addresses"
    "$hosts" run "$name" b python3 "$echo_py" serve "$port" 120 </dev/null >"$work/$name-echo.log" 2>&1 &
    for _ in $(seq 50); do
        "$hosts" run "$name" b ss -Hltn "sport = :$port" | grep -q . && return
        sleep 0.1
    done
    fail "the echo in $name-b did not listen: $(cat "$work/$name-echo.log")"
}

# The round trip under each delay: at least twice the shortest delay a frame can get each way
# (a loose bound: a few ms of timers' slack are allowed for).
while read -r delay jitter least; do
    name=$prefix-d$delay-j$jitter
    up "$name" --delay "$delay" --jitter "$jitter"
    out=$("$hosts" run "$name" a python3 "$echo_py" rtt "$addr_b" "$port" 10) || fail "rtt over $name: $out"
    echo "  --delay $delay --jitter $jitter: $out"
    read -r connect lowest <<<"$(sed -E 's/connect ([0-9]+) ms; .* min ([0-9]+) ms.*/\1 \2/' <<<"$out")"
    ((connect >= least && lowest >= least)) ||
        fail "a round trip of $connect ms (connect) or $lowest ms (a line) with --delay $delay --jitter $jitter, not at least $least ms"
    "$hosts" down "$name" || fail "down $name failed"
done <<'EOF'
300 0 580
300 50 480
EOF

# Under loss TCP still carries every line, while datagrams go missing: some, not most.
name=$prefix-loss
up "$name" --loss 5
out=$("$hosts" run "$name" a python3 "$echo_py" rtt "$addr_b" "$port" 100) || fail "TCP under --loss 5: $out"
echo "  --loss 5, TCP: $out"
out=$("$hosts" run "$name" a python3 "$echo_py" udp "$addr_b" "$port" 400) || fail "UDP under --loss 5: $out"
back=$(sed -E 's/.*back ([0-9]+)/\1/' <<<"$out")
echo "  --loss 5, UDP: $out (about 10 % lost there and back)"
((back < 400 && back >= 300)) || fail "$back of 400 datagrams came back under --loss 5, not most but not all"
"$hosts" down "$name" || fail "down $name failed"

# A cut stops everything both ways and leaves the sockets open: the line sent during the cut
# comes back on the same connection after the mend, with TCP's next retransmission (they come
# twice as far apart each time: after a cut of about 9 s the next is due within some 13 s).
name=$prefix-cut
up "$name"
coproc talk { "$hosts" run "$name" a python3 "$echo_py" session "$addr_b" "$port" 2>&1; }
ask() {
    echo "$1" >&"${talk[1]}"
    read -r -t 45 answer <&"${talk[0]}" || fail "no answer to '$1' from the session"
}
ask "say before 5"
[[ $answer == "heard before "* ]] || fail "before the cut: '$answer'"
"$hosts" cut "$name" || fail "cut failed"
ask "say during 3"
[[ $answer == silent ]] || fail "a line crossed the cut link: '$answer'"
out=$("$hosts" run "$name" b python3 "$echo_py" udp "$addr_a" "$port" 20)
[[ $out == *"back 0" ]] || fail "datagrams from b crossed the cut link: $out"
timeout 3 "$hosts" run "$name" a python3 "$echo_py" rtt "$addr_b" "$port" 1 >/dev/null 2>&1 &&
    fail "a new connection crossed the cut link"
echo "  cut: nothing crossed either way, no new connection"
"$hosts" mend "$name" || fail "mend failed"
ask "listen 30"
[[ $answer == "heard during "* ]] || fail "after the mend the line sent during the cut did not come back: '$answer'"
ask "say after 5"
[[ $answer == "heard after "* ]] || fail "after the mend: '$answer'"
echo "  mended: the line sent during the cut came back on the same connection, and the next one"
# The session ends at the end of its input.
to_talk=${talk[1]}
exec {to_talk}>&-
# shellcheck disable=SC2154 # coproc sets talk_PID
wait "$talk_PID"

# down ends every process of the hosts (the echo and the session's included), deletes their
# namespaces and folder, and a second down does nothing and succeeds.
pids=()
for ns in "$name-a" "$name-b" "$name-link"; do mapfile -t -O "${#pids[@]}" pids < <(ip netns pids "$ns"); done
((${#pids[@]} >= 4)) || fail "only ${#pids[@]} processes in $name's namespaces before down"
"$hosts" down "$name" || fail "down failed"
for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && fail "process $pid ($(tr '\0' ' ' </proc/$pid/cmdline)) outlived down"; done
ip netns list | grep -q "^$name-" && fail "down left namespaces: $(ip netns list | grep "^$name-")"
[[ -e $KALMIRO_HOSTS_DIR/$name ]] && fail "down left $KALMIRO_HOSTS_DIR/$name"
"$hosts" down "$name" || fail "a second down failed"
echo "  down: ${#pids[@]} processes ended, no namespace or folder left; a second down succeeds"

# An up that fails half-way (the hub up, the filter dying at once) takes down what it made.
mkdir "$work/broken"
printf '#!/bin/sh\nexit 1\n' >"$work/broken/wirefilter"
chmod +x "$work/broken/wirefilter"
name=$prefix-broken
names+=("$name")
PATH=$work/broken:$PATH "$hosts" up "$name" >"$work/broken.log" 2>&1 && fail "up succeeded with a broken wirefilter"
ip netns list | grep -q "^$name-" && fail "a failed up left namespaces: $(ip netns list | grep "^$name-")"
[[ -e $KALMIRO_HOSTS_DIR/$name ]] && fail "a failed up left $KALMIRO_HOSTS_DIR/$name"
pgrep -f "$KALMIRO_HOSTS_DIR/$name" >/dev/null && fail "a failed up left a process: $(pgrep -af "$KALMIRO_HOSTS_DIR/$name")"
echo "  a failed up ($(tail -1 "$work/broken.log")) left nothing"
echo "test hosts: all checks passed"
