#!/usr/bin/env bash
# A player made by quillo-pack make --exe, on a real X display (run under
# xvfb-run): started with no argument it must find the show appended to it,
# come up full screen with the show's red picture in the middle, and close
# on Escape with status 0.
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" quillo_pack_e2e_test.sh quillo-pack quilloviewer
set -u
pack=$1
viewer=$2
source "$(dirname "$0")/../../app/player_on_screen.sh"

convert -size 640x480 xc:'#e02020' "$work/red.jpg" || fail "cannot make the test picture"
cat >"$work/show.json" <<JSON
{"delay": 0, "font_color": "#ffffff", "position": "bottom",
 "slides": [{"picture": "red.jpg", "caption": "A packed show"}]}
JSON
"$pack" make "$work/player" --manifest "$work/show.json" --exe "$viewer" || fail "make --exe failed"

start_player sh -c 'cd "$1" && exec ./player' sh "$work"
sleep 0.5
import -window root "$work/screen.png"
check_full_screen
read -r red green blue < <(convert "$work/screen.png" \
  -format "%[fx:p{$((width / 2)),$((height / 2))}.r] %[fx:p{$((width / 2)),$((height / 2))}.g] %[fx:p{$((width / 2)),$((height / 2))}.b]" info:)
awk -v r="$red" -v g="$green" -v b="$blue" 'BEGIN { exit !(r > 0.7 && g < 0.3 && b < 0.3) }' ||
  fail "the middle of the screen is not the show's red picture ($red $green $blue)"

close_with_escape
echo "passed: the packed player found its show (centre $red $green $blue)"
