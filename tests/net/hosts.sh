#!/usr/bin/env bash
# Two test hosts on this machine joined by one link that can be slow, lossy or cut, for the
# tests of a game played between two machines. Root only.
#
#   hosts.sh can                      exit 0 when the hosts can be made here, else say why, exit 1
#   hosts.sh up NAME [--delay MS] [--jitter MS] [--loss PERCENT]
#                                     make hosts NAME-a and NAME-b; print "ADDR_A ADDR_B"
#   hosts.sh cut NAME                 drop every packet on the link, as a pulled cable does
#   hosts.sh mend NAME                let them through again
#   hosts.sh run NAME a|b CMD...      run CMD in host a or b
#   hosts.sh down NAME                remove all of it (idempotent; also after a failed up)
#
# Each host is a network namespace with one interface, eth0, and an address of its own in
# 10.199.77.0/30: a is .1, b is .2. The addresses exist only inside these namespaces, so two
# pairs of hosts may be up at once under different names. The link runs through a third
# namespace, NAME-link, that no one talks from:
#
#   NAME-a eth0 ~ va [bridge bra] ta = vde_switch = wirefilter = tb [bridge brb] vb ~ eth0 NAME-b
#
# The kernel here has no netem: the hub (vde_switch on tap ta) and wirefilter (plugged into the hub
# and into tap tb) carry every frame between the bridges, delayed each way by --delay, give or
# take --jitter (uniformly), and dropping --loss percent of them each way. A cut is nftables
# dropping every frame where it enters the link from either host, in NAME-link: the hosts keep
# their sockets, their routes and their neighbours (fixed, as a cable's ends would be), so a
# connection stalls and retransmits and goes on after the mend.
#
# What up starts runs in NAME-link; down ends every process there by its id, deletes the three
# namespaces and the run folder (under $KALMIRO_HOSTS_DIR, /tmp/kalmiro-hosts by default).
set -uo pipefail

readonly addr_a=10.199.77.1 addr_b=10.199.77.2 prefix=30
readonly mac_a=02:4b:4c:00:00:0a mac_b=02:4b:4c:00:00:0b
readonly runs=${KALMIRO_HOSTS_DIR:-/tmp/kalmiro-hosts}
readonly tools=(ip bridge nft vde_switch wirefilter setsid)

usage() {
    echo "usage: hosts.sh can | up NAME [--delay MS] [--jitter MS] [--loss PERCENT] | cut NAME |" \
         "mend NAME | run NAME a|b CMD... | down NAME" >&2
    exit 2
}
die() { echo "hosts.sh: $*" >&2; exit 1; }

# A name becomes namespaces NAME-a, NAME-b, NAME-link and a folder: letters, digits, - and _.
check_name() {
    [[ ${1:-} =~ ^[A-Za-z0-9_][A-Za-z0-9_-]{0,30}$ ]] || die "bad name '${1:-}' (letters, digits, - and _, at most 31)"
}

is_up() { [[ -e /run/netns/$1-link || -e /run/netns/$1-a || -e /run/netns/$1-b ]]; }

# Why the hosts cannot be made here, or nothing. Tries a namespace, a veth, a bridge, a tap
# and an nftables table for real, in a namespace of its own that it removes again.
why_not() {
    [[ $(id -u) == 0 ]] || { echo "not root (namespaces, taps and nftables need it)"; return; }
    local tool
    for tool in "${tools[@]}"; do
        command -v "$tool" >/dev/null || { echo "no $tool (bash scripts/install-deps.sh --tests installs it)"; return; }
    done
    [[ -c /dev/net/tun ]] || { echo "no /dev/net/tun"; return; }
    local probe=kalmiro-can-$$ why=
    ip netns add "$probe" 2>/dev/null || { echo "cannot make a network namespace"; return; }
    if ! ip -n "$probe" link add pa type veth peer name pb 2>/dev/null; then
        why="cannot make a veth pair"
    elif ! ip -n "$probe" link add pbr type bridge 2>/dev/null; then
        why="cannot make a bridge"
    elif ! ip -n "$probe" tuntap add dev ptap mode tap 2>/dev/null; then
        why="cannot make a tap device"
    elif ! ip netns exec "$probe" nft -f - 2>/dev/null <<'EOF'
table netdev probe {
    chain in { type filter hook ingress device "pa" priority 0; policy accept; }
}
EOF
    then
        why="nftables cannot filter a device's ingress"
    fi
    ip netns delete "$probe"
    [[ -z $why ]] || echo "$why"
}

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
# has_carrier NAMESPACE DEVICE...: each device's carrier is on (a tap's when a program holds it).
has_carrier() {
    local ns=$1 dev
    shift
    for dev; do
        [[ $(ip netns exec "$ns" cat "/sys/class/net/$dev/carrier" 2>/dev/null) == 1 ]] || return 1
    done
}
# Every port of both bridges forwards, and both hosts' ends have their carrier.
link_ready() {
    has_carrier "$1-link" va vb bra brb ta tb && has_carrier "$1-a" eth0 && has_carrier "$1-b" eth0 &&
        [[ $(bridge -n "$1-link" link show | grep -c "state forwarding") == 4 ]]
}

down() {
    local name=$1 ns pid pids round i
    # The hub and the filter first, so nothing holds a tap or a namespace while it goes.
    for round in 1 2; do
        pids=()
        for ns in "$name-link" "$name-a" "$name-b"; do
            [[ -e /run/netns/$ns ]] && mapfile -t -O "${#pids[@]}" pids < <(ip netns pids "$ns" 2>/dev/null)
        done
        [[ ${#pids[@]} == 0 ]] && break
        for pid in "${pids[@]}"; do
            if ((round == 1)); then kill -TERM "$pid" 2>/dev/null; else kill -KILL "$pid" 2>/dev/null; fi
        done
        for ((i = 0; i < 30; i++)); do
            local alive=0
            for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
            ((alive)) || break
            sleep 0.1
        done
    done
    for ns in "$name-a" "$name-b" "$name-link"; do
        [[ -e /run/netns/$ns ]] && ip netns delete "$ns"
    done
    rm -rf "${runs:?}/$name"
    is_up "$name" && die "could not remove every namespace of $name"
    return 0
}

up() {
    local name=$1 delay=0 jitter=0 loss=0
    shift
    while (($#)); do
        [[ $# -ge 2 ]] || usage
        case $1 in
            --delay) delay=$2 ;;
            --jitter) jitter=$2 ;;
            --loss) loss=$2 ;;
            *) usage ;;
        esac
        shift 2
    done
    [[ $delay =~ ^[0-9]+$ ]] || die "--delay takes whole milliseconds, not '$delay'"
    [[ $jitter =~ ^[0-9]+$ ]] || die "--jitter takes whole milliseconds, not '$jitter'"
    ((jitter <= delay)) || die "--jitter $jitter is more than --delay $delay: a frame would be sent back in time"
    [[ $loss =~ ^[0-9]+(\.[0-9]+)?$ ]] && awk -v l="$loss" 'BEGIN { exit !(l <= 100) }' ||
        die "--loss takes a percentage from 0 to 100, not '$loss'"
    local why
    why=$(why_not)
    [[ -z $why ]] || die "cannot make hosts here: $why"
    is_up "$name" && die "$name is up already (hosts.sh down $name first)"

    # Whatever fails from here on takes down what was made so far.
    trap 'down "$name" >/dev/null 2>&1' EXIT
    local dir=$runs/$name link=$name-link
    mkdir -p "$dir" || die "cannot make $dir"
    local ns
    for ns in "$link" "$name-a" "$name-b"; do
        ip netns add "$ns" || die "cannot make namespace $ns"
        ip -n "$ns" link set lo up || die "cannot start the loopback of $ns"
    done
    local side
    for side in a b; do
        local host=$name-$side mac=mac_$side addr=addr_$side
        ip -n "$link" link add "v$side" type veth peer name eth0 netns "$host" || die "cannot make the veth of $host"
        ip -n "$host" link set eth0 address "${!mac}" &&
            ip -n "$host" addr add "${!addr}/$prefix" dev eth0 &&
            ip -n "$host" link set eth0 up || die "cannot set up eth0 of $host"
        ip -n "$link" link add "br$side" type bridge &&
            ip -n "$link" tuntap add dev "t$side" mode tap &&
            ip -n "$link" link set "v$side" master "br$side" &&
            ip -n "$link" link set "t$side" master "br$side" &&
            ip -n "$link" link set "v$side" up &&
            ip -n "$link" link set "t$side" up &&
            ip -n "$link" link set "br$side" up || die "cannot make the bridge of $host"
    done
    # Each end knows the other's hardware address, as a cable's ends would: a cut that outlasts
    # the neighbour cache forgets nothing.
    ip -n "$name-a" neigh replace "$addr_b" lladdr "$mac_b" dev eth0 nud permanent &&
        ip -n "$name-b" neigh replace "$addr_a" lladdr "$mac_a" dev eth0 nud permanent ||
        die "cannot fix the neighbours"
    # The cut's table, empty (open) until a cut.
    ip netns exec "$link" nft -f - <<'EOF' || die "cannot make the cut's nftables table"
table netdev cable {
    chain from_a { type filter hook ingress device "va" priority 0; policy accept; }
    chain from_b { type filter hook ingress device "vb" priority 0; policy accept; }
}
EOF

    local filter=(wirefilter -v "$dir/hub:tap://tb")
    ((delay > 0)) && filter+=(-d "$delay$( ((jitter > 0)) && echo "+${jitter}U")")
    [[ $loss != 0 ]] && filter+=(-l "$loss")
    ip netns exec "$link" vde_switch --daemon --hub --tap ta --sock "$dir/hub" \
        --pidfile "$dir/hub.pid" </dev/null >"$dir/hub.log" 2>&1 || die "vde_switch failed: $(cat "$dir/hub.log")"
    wait_for 50 has_carrier "$link" ta || die "vde_switch did not take tap ta: $(cat "$dir/hub.log")"
    # wirefilter reads commands from its standard input and ends at its end: a sleep keeps it open.
    ip netns exec "$link" setsid -f sh -c "sleep infinity | exec ${filter[*]@Q}" \
        </dev/null >"$dir/filter.log" 2>&1 || die "wirefilter failed to start"
    wait_for 50 has_carrier "$link" tb || die "wirefilter did not take tap tb: $(cat "$dir/filter.log")"
    # A new link's carrier is told a while after it is up (up to a second): until then its
    # bridge drops the frames.
    wait_for 50 link_ready "$name" || die "the link did not come up: $(ip -n "$link" -br link)"
    trap - EXIT
    echo "$addr_a $addr_b"
}

cable() {
    local name=$1 verdict=$2 chain
    [[ -e /run/netns/$name-link ]] || die "$name is not up"
    for chain in from_a from_b; do
        ip netns exec "$name-link" nft flush chain netdev cable "$chain" || die "cannot open the link of $name"
        if [[ $verdict == drop ]]; then
            ip netns exec "$name-link" nft add rule netdev cable "$chain" drop || die "cannot cut the link of $name"
        fi
    done
}

command=${1:-}
(($#)) && shift
case $command in
    can)
        [[ $# == 0 ]] || usage
        why=$(why_not)
        [[ -z $why ]] || { echo "cannot make test hosts here: $why"; exit 1; }
        ;;
    up) (($# >= 1)) || usage; check_name "$1"; up "$@" ;;
    cut) [[ $# == 1 ]] || usage; check_name "$1"; cable "$1" drop ;;
    mend) [[ $# == 1 ]] || usage; check_name "$1"; cable "$1" accept ;;
    run)
        (($# >= 3)) || usage
        check_name "$1"
        [[ $2 == a || $2 == b ]] || usage
        [[ -e /run/netns/$1-$2 ]] || die "$1 is not up"
        ns=$1-$2
        shift 2
        exec ip netns exec "$ns" "$@"
        ;;
    down) [[ $# == 1 ]] || usage; check_name "$1"; down "$1" ;;
    *) usage ;;
esac
