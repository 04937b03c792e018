#!/usr/bin/env bash
# The headless driver's command line: outputs, exit codes and messages.
set -u
kalmiro=$1
data=$(cd "$(dirname "$0")/../data" && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

: > empty.txt
"$kalmiro" --headless --script empty.txt --screenshot title.png || fail "an empty script should exit 0"
[ "$(head -c 8 title.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "title.png is not a PNG"
"$kalmiro" --headless --script empty.txt --screenshot title.ppm || fail "PPM screenshot run failed"
[ "$(head -c 15 title.ppm | tr '\n' ' ')" = "P6 320 200 255 " ] || fail "title.ppm is not a 320x200 P6"

printf 'keys 4\n' > quit.txt
"$kalmiro" --headless --script quit.txt || fail "menu key 4 should exit 0"

printf 'keys x\n' > wrong.txt
"$kalmiro" --headless --script wrong.txt --sound-log sound.log || fail "a wrong menu key run failed"
grep -q '^[0-9]*\.[0-9][0-9][0-9] beep$' sound.log || fail "a wrong menu key should beep: $(cat sound.log)"

for bad in 'keys NOSUCHKEY' 'wait soon' 'type "unclosed' 'frobnicate 3' 'shot' 'keys' 'press F99999999999' \
    'wait 1e400' 'hold KeyA 99999999999999999999'; do
  printf 'keys 1\n%s\n' "$bad" > bad.txt
  "$kalmiro" --headless --script bad.txt 2> err.txt
  code=$?
  [ $code -eq 2 ] || fail "'$bad' should exit 2, got $code"
  grep -q 'line 2' err.txt || fail "'$bad' message should name line 2: $(cat err.txt)"
done

# A picture that cannot be written is said, naming the line, and the run ends cleanly.
printf 'keys 1\nshot /dev/full\n' > full.txt
"$kalmiro" --headless --script full.txt 2> err.txt
code=$?
[ $code -eq 2 ] || fail "a screenshot to a full device should exit 2, got $code"
grep -q 'line 2.*cannot write /dev/full' err.txt || fail "a full device should be said: $(cat err.txt)"

# So is an output of the run's end, however little of it there is to write: a short sound log
# fails only when the file is closed.
printf 'keys 1\nstate /dev/full\n' > fullstate.txt
for run in '--script wrong.txt --sound-log /dev/full' '--script wrong.txt --dump-state /dev/full' \
    '--script fullstate.txt'; do
  "$kalmiro" --headless $run 2> err.txt
  code=$?
  [ $code -eq 2 ] && grep -q 'cannot write /dev/full' err.txt ||
    fail "'$run' to a full device should exit 2 saying so, got $code: $(cat err.txt)"
done

# A state dump that cannot be written names its line, as a picture does.
"$kalmiro" --headless --script fullstate.txt 2> err.txt
grep -q '^kalmiro: fullstate.txt: script line 2: cannot write /dev/full' err.txt || fail "'state' should name its line: $(cat err.txt)"

# A file cut short in its last bytes, which leave only at the close, is said too: here by the
# limit of a file's size, just below each file's own, which stands for a full disk. A picture, a
# dump or a sound log is written as a save is, so an earlier file of that name stays whole, and
# nothing is left beside it.
printf 'keys x\nshot cut.ppm\nstate cut.json\nshot cut.png\n' > cut.txt
"$kalmiro" --headless --script cut.txt --sound-log cut.log || fail "the run to be cut short failed"
for output in 'shot cut.ppm' 'state cut.json' 'shot cut.png' '--screenshot cut.png' '--dump-state cut.json' \
    '--screenshot cut.ppm' '--sound-log cut.log'; do
  file=${output#* }
  blocks=$(( ($(stat -c %s "$file") - 1) / 1024 ))
  case $output in
    --*) printf 'keys x\n' > one.txt; run="--script one.txt $output" ;;
    *) printf 'keys x\n%s\n' "$output" > one.txt; run='--script one.txt' ;;
  esac
  echo 'an earlier file' > "$file"
  before=$(ls -A)
  # The limit holds for every file the run writes: its messages go through a pipe.
  err=$( (trap '' XFSZ; ulimit -f $blocks; exec "$kalmiro" --headless $run) 2>&1 )
  code=$?
  [ $code -eq 2 ] && [[ $err == *"cannot write $file"* ]] ||
    fail "'$output' cut short at $blocks KiB should exit 2 saying so, got $code: $err"
  [ "$(cat "$file")" = 'an earlier file' ] || fail "'$output' cut short should leave the earlier $file whole"
  [ "$(ls -A)" = "$before" ] || fail "'$output' cut short should leave nothing beside $file: $(ls -A)"
done

# The conversions say why they could not write their standard output (a full disk; a closed
# one, unless the program gave it /dev/null at its start), never failing silently.
game=$data/even_capture.gib
"$kalmiro" --to-sgf "$game" > /dev/full 2> err.txt
code=$?
[ $code -eq 2 ] && grep -q '^kalmiro: cannot write the standard output: No space left on device$' err.txt ||
  fail "--to-sgf to a full standard output should exit 2 saying so, got $code: $(cat err.txt)"
"$kalmiro" --to-sgf "$game" >&- 2> err.txt
code=$?
[ $code -eq 0 ] || { [ $code -eq 2 ] && grep -q '^kalmiro: cannot write the standard output' err.txt; } ||
  fail "--to-sgf to a closed standard output should say why it failed, got $code: $(cat err.txt)"

# A file's name goes into a message as the import prints a record's text: UTF-8, a byte that is
# none as \xNN, a control character as '?', so each message is one line of UTF-8.
name=$'no\nsuch\xff'
printf 'not a record\n' > "bad$name.gib"
shown='no?such\xFF'
while IFS='|' read -r args says; do
  eval "set -- $args"
  "$kalmiro" "$@" > /dev/null 2> err.txt
  code=$?
  [ $code -eq 2 ] && [ "$(cat err.txt)" = "$says" ] ||
    fail "'$args' should exit 2 saying '$says', got $code: $(od -c err.txt | head -3)"
done <<EOF_CASES
--to-sgf "\$name.gib"|kalmiro: $shown.gib: no such file
--to-sgf "bad\$name.gib"|kalmiro: bad$shown.gib: not a GIBO record: the file is too short
--to-sgf "\$game" "\$name/out.sgf"|kalmiro: cannot write $shown/out.sgf: No such file or directory
--import "bad\$name.gib"|kalmiro: bad$shown.gib:1:1: unexpected 'n' outside a game tree: a game tree starts with '('
--headless --script "\$name.txt"|kalmiro: $shown.txt: cannot read the script: No such file or directory
--headless --script empty.txt --screenshot "\$name/a.png"|kalmiro: cannot write $shown/a.png: No such file or directory
--headless --script empty.txt --dump-state "\$name/a.json"|kalmiro: cannot write $shown/a.json: No such file or directory
EOF_CASES

# The banner's tones repeat from run to run, unless --seed asks for others.
printf 'keys 1\nline "A"\nline "B"\nline ""\nkeys ESC Y\n' > banner.txt
for log in fixed1 fixed2; do
  "$kalmiro" --headless --script banner.txt --sound-log $log.log || fail "the banner run failed"
done
for seed in 7 8; do
  "$kalmiro" --headless --script banner.txt --seed $seed --sound-log seed$seed.log || fail "--seed $seed failed"
done
[ "$(grep -c tone fixed1.log)" -ge 99 ] || fail "the banner should sound 99 tones: $(cat fixed1.log)"
cmp -s fixed1.log fixed2.log || fail "without --seed the banner's tones should repeat"
cmp -s seed7.log seed8.log && fail "another --seed should give other tones"
cmp -s fixed1.log seed7.log && fail "--seed should change the tones"

# A mistake on the command line is said as every other message is, and a value that is not a
# number says so.
for args in '--nope' '--engine-time-out soon' '--engine-time-out 0.01' '--headless --seed x' '--headless --scale 2'; do
  "$kalmiro" $args 2> err.txt
  code=$?
  [ $code -eq 2 ] || fail "'$args' should exit 2, got $code"
  [[ $(head -1 err.txt) == "kalmiro: "* ]] || fail "'$args' should be said as 'kalmiro: ...': $(cat err.txt)"
done
"$kalmiro" --engine-time-out soon 2> err.txt
grep -q '^kalmiro: --engine-time-out: soon is not a number$' err.txt || fail "a word for a number should say so: $(cat err.txt)"

"$kalmiro" --headless --script missing.txt 2> err.txt
[ $? -eq 2 ] && [ -s err.txt ] || fail "a missing script should give a message and exit 2"
# A script that cannot be read, or is larger than a script may be, is refused saying why;
# an endless device ends at the limit.
mkdir folder
head -c $((4 * 1024 * 1024 + 1)) /dev/zero | tr '\0' '#' > large.txt
for script in missing.txt folder large.txt /dev/zero; do
  "$kalmiro" --headless --script $script 2> err.txt
  code=$?
  case $script in
    missing.txt) says='No such file' ;;
    folder) says='Is a directory' ;;
    *) says='larger than 4 MiB' ;;
  esac
  [ $code -eq 2 ] && grep -q "^kalmiro: $script: .*$says" err.txt ||
    fail "the script $script should exit 2 saying '$says', got $code: $(cat err.txt)"
done
head -c $((4 * 1024 * 1024)) /dev/zero | tr '\0' '#' > fits.txt
"$kalmiro" --headless --script fits.txt 2> err.txt || fail "a script of 4 MiB should run: $(cat err.txt)"
"$kalmiro" --frobnicate 2> err.txt
[ $? -eq 2 ] || fail "an unknown option should exit 2"
# An engine's command that cannot be split or started is a command-line error, said at once.
for engine in "gnugo 'unclosed" "" "kalmiro-no-such-engine --mode gtp"; do
  "$kalmiro" --headless --script empty.txt --white "$engine" 2> err.txt
  code=$?
  [ $code -eq 2 ] && grep -q '^kalmiro: ' err.txt || fail "engine '$engine' should exit 2 with a message, got $code: $(cat err.txt)"
done
# A game kept with --keep is played on with --resume from where it stood; none kept, or one
# finished, is said and exits 2.
printf 'keys 1\nline "Kim"\nline "Lee"\nline "00:30:00"\nkeys SPACE 8 SPACE\nwait 2\n' > kept.txt
"$kalmiro" --headless --script kept.txt --keep kept.json --screenshot cut.png || fail "a run with --keep failed"
"$kalmiro" --headless --script empty.txt --keep kept.json --resume --screenshot resumed.png ||
  fail "a run with --resume failed"
cmp -s cut.png resumed.png || fail "the resumed game does not show the screen of the game cut off"
printf 'keys ESC Y\nwait 10\nkeys N\n' > resign.txt
"$kalmiro" --headless --script resign.txt --keep kept.json --resume || fail "a resumed game did not play on"
for kept in kept.json no-such.json ""; do
  "$kalmiro" --headless --script empty.txt ${kept:+--keep "$kept"} --resume 2> err.txt
  code=$?
  [ $code -eq 2 ] && grep -q '^kalmiro: cannot resume: ' err.txt ||
    fail "--resume of '$kept' should exit 2 with a message, got $code: $(cat err.txt)"
done
"$kalmiro" --version | grep -q '^kalmiro [0-9]' || fail "--version should print the version"

[ $failures -eq 0 ] && echo "driver command line: all checks hold"
exit $((failures > 0))
