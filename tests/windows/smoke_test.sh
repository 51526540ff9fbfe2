#!/usr/bin/env bash
# The Windows programs under Wine, beside the Linux tools (run under xvfb-run,
# a 1280x720 screen). From one folder of pictures, quillo-pack on Linux and on
# Windows make byte-identical shows and byte-identical players with the show
# appended; brisa and quillo-pack print on Windows what they print on Linux;
# the Windows player with the show appended comes up with the first picture in
# the middle of the screen and closes on Escape with status 0.
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" smoke_test.sh PLAYER.exe BRISA.exe
#        QUILLO-PACK.exe LINUX-BRISA LINUX-QUILLO-PACK WINE-RUNNER
set -u
player=$1 brisa_exe=$2 pack_exe=$3 brisa=$4 pack=$5 wine=$6

work=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

[[ -x $brisa && -x $pack ]] || fail "the Linux tools are not built ($brisa, $pack)"
cd "$work" || exit 1
# The same time stamps inside the container on both systems.
export SOURCE_DATE_EPOCH=1700000000
export SDL_AUDIODRIVER=dummy

mkdir photos
convert -size 640x480 xc:'#3366cc' -quality 95 photos/01-blue.jpg
convert -size 640x480 xc:'#cc6633' photos/02-orange.png
printf 'Łódź at dusk\n' >photos/01-blue.txt

# windows COMMAND...: a Windows program's standard output, without the
# carriage returns of its text mode; its standard error without Wine's own
# notes (Wine cannot read the volume label of its Z: drive, which maps "/").
windows() { "$wine" "$@" 2> >(grep -v '^wine: ' >&2) | tr -d '\r'; }

"$pack" make linux.db photos >/dev/null || fail "quillo-pack make on Linux"
windows "$pack_exe" make windows.db photos >/dev/null || fail "quillo-pack.exe make"
cmp -s linux.db windows.db || fail "the shows made on Linux and on Windows differ: $(cmp linux.db windows.db)"
echo "passed: one show from both systems ($(stat -c %s linux.db) bytes)"

for command in "check linux.db" "info linux.db"; do
  # shellcheck disable=SC2086
  diff <("$brisa" $command 2>&1) <(windows "$brisa_exe" $command 2>&1) >diff.out ||
    fail "brisa $command differs on Windows: $(cat diff.out)"
done
diff <("$pack" list linux.db 2>&1) <(windows "$pack_exe" list linux.db 2>&1) >diff.out ||
  fail "quillo-pack list differs on Windows: $(cat diff.out)"
echo "passed: brisa check, brisa info and quillo-pack list say the same on both systems"

"$pack" make linux.exe --exe "$player" photos >/dev/null || fail "quillo-pack make --exe on Linux"
windows "$pack_exe" make windows.exe --exe "$player" photos >/dev/null || fail "quillo-pack.exe make --exe"
cmp -s linux.exe windows.exe || fail "the players made on Linux and on Windows differ"
echo "passed: one player with the show from both systems"

"$wine" ./linux.exe >out 2>err &
pid=$!
window=
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^QuilloViewer$' 2>/dev/null | head -1)
  [[ -n $window ]] && break
  kill -0 "$pid" 2>/dev/null || fail "the player ended before its window showed: $(cat err)"
  sleep 0.1
done
[[ -n $window ]] || fail "no window of the player after 30 s: $(cat err)"
sleep 1.5
import -window root shot.png
read -r width height < <(xdotool getdisplaygeometry)
centre=$(convert shot.png -format "%[fx:int(255*p{$((width / 2)),$((height / 2))}.r)] %[fx:int(255*p{$((width / 2)),$((height / 2))}.g)] %[fx:int(255*p{$((width / 2)),$((height / 2))}.b)]" info:)
read -r red green blue <<<"$centre"
near() { (($1 - $2 <= 12 && $2 - $1 <= 12)); }
near "$red" 0x33 && near "$green" 0x66 && near "$blue" 0xcc ||
  fail "the middle of the screen is $centre, not the picture's 51 102 204"
xdotool key --window "$window" Escape
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "the player still runs 5 s after Escape"
wait "$pid"
status=$?
pid=
((status == 0)) || fail "the player's exit status is $status: $(cat err)"
echo "passed: the Windows player showed the first picture (middle $centre) and closed on Escape"
