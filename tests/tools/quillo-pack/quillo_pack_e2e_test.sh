#!/usr/bin/env bash
# A player made by quillo-pack make --exe, on a real X display (run under
# xvfb-run): started with no argument it must find the show appended to it,
# come up full screen with the show's red picture in the middle, and close
# on Escape with status 0.
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" quillo_pack_e2e_test.sh quillo-pack quilloviewer
set -u
pack=$1
viewer=$2
work=$(mktemp -d)
export SDL_AUDIODRIVER=dummy
# libdbus, which SDL's X11 video loads, keeps allocations to the end of the process.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

convert -size 640x480 xc:'#e02020' "$work/red.jpg" || fail "cannot make the test picture"
cat >"$work/show.json" <<JSON
{"delay": 0, "font_color": "#ffffff", "position": "bottom",
 "slides": [{"picture": "red.jpg", "caption": "A packed show"}]}
JSON
"$pack" make "$work/player" --manifest "$work/show.json" --exe "$viewer" || fail "make --exe failed"

read -r width height < <(xdotool getdisplaygeometry) || fail "no display"
(cd "$work" && exec ./player) >"$work/out" 2>"$work/err" &
pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --name '^QuilloViewer$' 2>/dev/null | head -1)
  [[ -n $window ]] && break
  sleep 0.1
done
[[ -n $window ]] || fail "no window appeared; stderr: $(cat "$work/err")"
sleep 0.5
import -window root "$work/screen.png"
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { print $2 }')
[[ $geometry == "${width}x${height}" ]] || fail "window is $geometry, screen is ${width}x${height}"
read -r red green blue < <(convert "$work/screen.png" \
  -format "%[fx:p{$((width / 2)),$((height / 2))}.r] %[fx:p{$((width / 2)),$((height / 2))}.g] %[fx:p{$((width / 2)),$((height / 2))}.b]" info:)
awk -v r="$red" -v g="$green" -v b="$blue" 'BEGIN { exit !(r > 0.7 && g < 0.3 && b < 0.3) }' ||
  fail "the middle of the screen is not the show's red picture ($red $green $blue)"

xdotool key --window "$window" Escape
for _ in $(seq 10); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running a second after Escape"
wait "$pid"
status=$?
pid=
[[ $status == 0 ]] || fail "exit status $status; stderr: $(cat "$work/err")"
echo "passed: the packed player found its show (centre $red $green $blue)"
