#!/bin/bash
# scripts/play.sh builds in the clone and starts the game in the folder it was run from, with
# the player's arguments as given: saved games and F12 pictures land there, never among the
# sources. Run on a copy of the script in a made-up clone whose installer, cmake and game only
# say where they ran. Usage: play_test.sh PATH_TO_PLAY_SH
set -u
play=$(realpath "${1:?usage: $0 PATH_TO_PLAY_SH}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

clone="$work/a clone"
mkdir -p "$clone/scripts" "$work/bin" "$work/player/sub"
cp "$play" "$clone/scripts/play.sh"
log=$work/log.txt
export PLAY_TEST_LOG=$log
cat >"$clone/scripts/install-deps.sh" <<'STUB'
echo "install $(pwd)" >>"$PLAY_TEST_LOG"
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/bin/bash
echo "cmake $(pwd)" >>"$PLAY_TEST_LOG"
if [[ $1 == --build ]]; then
    mkdir -p "$2"
    printf '#!/bin/bash\necho "game $(pwd)" >>"$PLAY_TEST_LOG"\nprintf "arg %%s\\n" "$@" >>"$PLAY_TEST_LOG"\n' >"$2/kalmiro"
    chmod +x "$2/kalmiro"
fi
STUB
chmod +x "$work/bin/cmake"
export PATH=$work/bin:$PATH

# How a player calls it (from the folder, the script's path): where the game must start.
cases=(
    "$work/player|../a clone/scripts/play.sh"
    "$work/player/sub|$clone/scripts/play.sh"
    "$clone|scripts/play.sh"
)
for case in "${cases[@]}"; do
    IFS='|' read -r from script <<<"$case"
    : >"$log"
    (cd "$from" && bash "$script" --white "gnugo --mode gtp" "my game.gib") || fail "play.sh from $from failed"
    expected=$(printf '%s\n' "install $clone" "cmake $clone" "cmake $clone" "game $from" \
        "arg --white" "arg gnugo --mode gtp" "arg my game.gib")
    [[ $(cat "$log") == "$expected" ]] ||
        fail "play.sh run as \"$script\" from $from did:"$'\n'"$(cat "$log")"$'\n'"expected:"$'\n'"$expected"
done
echo "play.sh builds in the clone and starts the game where it was run from"
