#!/usr/bin/env bash
# The player's keys on a real X display (run under xvfb-run), followed through
# its stage trace (QUILLO_TRACE=1): which slide is on screen after each key,
# with and without --loop; P holds a slide past its time and lets it go. And
# the caption's size follows the display's density (QUILLO_DPI forces it).
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" viewer_keys_test.sh quilloviewer playback_show
set -u
viewer=$1
make_show=$2
source "$(dirname "$0")/player_on_screen.sh"
export QUILLO_TRACE=1

shown_count() { grep -c ' s slide [0-9]* shown$' "$work/err"; }
on_screen() { grep -o ' s slide [0-9]* shown$' "$work/err" | tail -1 | awk '{ print $3 }'; }
running() { kill -0 "$pid" 2>/dev/null; }

# press KEY WANT: after KEY (or wheel-down, wheel-up), slide WANT is on screen ("closed": the player has ended with status 0).
press() {
  local key=$1 want=$2 before
  before=$(shown_count)
  case $key in
    wheel-down) xdotool mousemove --window "$window" 100 100 click 5 ;;
    wheel-up) xdotool mousemove --window "$window" 100 100 click 4 ;;
    *) xdotool key --window "$window" "$key" ;;
  esac
  for _ in $(seq 40); do
    if [[ $want == closed ]]; then
      running || break
    elif [[ $(shown_count) != "$before" && $(on_screen) == "$want" ]]; then
      break
    fi
    sleep 0.05
  done
  if [[ $want == closed ]]; then
    running && fail "$label: still running after $key"
    wait "$pid" || fail "$label: exit status $? after $key; stderr: $(cat "$work/err")"
    pid=
    return
  fi
  sleep 0.9  # a key that moves nowhere shows no slide: wait as long as a move takes
  [[ $(on_screen) == "$want" ]] || fail "$label: after $key slide $(on_screen) is on screen, not $want"
}

for colour in red blue lime yellow; do convert -size 320x240 "xc:$colour" "$work/$colour.jpg"; done
"$make_show" "$work/four.db" 60 0 "$work/red.jpg" "$work/blue.jpg" "$work/lime.jpg" "$work/yellow.jpg" ||
  fail "cannot make four.db"

# key:slide pairs, one run of the player each
runs=(
  "in order||Left:1 Right:2 Next:3 Return:4 Prior:3 BackSpace:2 Left:1 End:4 Home:1 End:4 Right:closed"
  "looping|--loop|Left:4 Right:1 End:4 Next:1 q:closed"
  "the wheel and the menu's keys||wheel-down:2 space:3 wheel-up:2 Left:1 Escape:closed"
)
for run in "${runs[@]}"; do
  IFS='|' read -r label options steps <<<"$run"
  # shellcheck disable=SC2086 # the options are words
  start_player "$viewer" $options "$work/four.db"
  for _ in $(seq 100); do [[ $(on_screen) == 1 ]] && break; sleep 0.05; done
  [[ $(on_screen) == 1 ]] || fail "$label: slide 1 did not show; stderr: $(cat "$work/err")"
  sleep 0.5
  for step in $steps; do press "${step%%:*}" "${step##*:}"; done
  echo "passed $label: $steps"
done

label="pause"
"$make_show" "$work/quick.db" 1 0 "$work/red.jpg" "$work/blue.jpg" || fail "cannot make quick.db"
start_player "$viewer" "$work/quick.db"
for _ in $(seq 100); do [[ $(on_screen) == 1 ]] && break; sleep 0.05; done
xdotool key --window "$window" p
sleep 2.5
[[ $(on_screen) == 1 ]] || fail "$label: slide $(on_screen) came while paused"
press p 2
close_with_escape
echo "passed $label: a 1 s slide held 2.5 s, then went on when resumed"

label="full screen or a window"
start_player "$viewer" "$work/four.db"
check_full_screen
xdotool key --window "$window" f
sleep 1
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { print $2 }')
[[ $geometry == "$((width * 2 / 3))x$((height * 2 / 3))" ]] || fail "$label: F gave a window of $geometry"
xdotool key --window "$window" f
sleep 1
check_full_screen
close_with_escape
echo "passed $label: F gave a window of $geometry, and full screen again"

label="density"
"$make_show" "$work/one.db" 60 0 "$work/red.jpg" || fail "cannot make one.db"
for dpi in 96 192; do
  QUILLO_DPI=$dpi start_player "$viewer" "$work/one.db"
  for _ in $(seq 100); do [[ $(on_screen) == 1 ]] && break; sleep 0.05; done
  sleep 0.5
  import -window root "$work/dpi$dpi.png"
  close_with_escape
  # The caption "Slide 1" over the red picture: the width of all that is not red.
  width[dpi]=$(convert "$work/dpi$dpi.png" -fuzz 10% -fill black -opaque red -trim -format %w info:)
done
within() { awk -v d="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(d >= lo && d <= hi) }'; }
ratio=$(awk -v a="${width[96]}" -v b="${width[192]}" 'BEGIN { print b / a }')
within "$ratio" 1.6 2.4 || fail "$label: the caption is ${width[96]} px wide at 96 DPI and ${width[192]} px at 192"
echo "passed $label: the caption is ${width[96]} px wide at 96 DPI, ${width[192]} px at 192"

exit 0
