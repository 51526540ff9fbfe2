#!/usr/bin/env bash
# The player on a real X display (run under xvfb-run), followed through its
# stage trace (QUILLO_TRACE=1), on shows made here: slides that cannot be
# shown (a damaged picture, a missing one) are told once on stderr and
# skipped while a CMYK picture shows; a slide's time starts when it is on
# screen and Space restarts the countdown; Escape closes at once while a
# long first value is still being read.
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" viewer_playback_test.sh quilloviewer playback_show
set -u
viewer=$1
make_show=$2
source "$(dirname "$0")/player_on_screen.sh"
export QUILLO_TRACE=1

# stage_time STAGE: the trace's time of STAGE (seconds), or nothing yet.
stage_time() { awk -v stage="$1" '$2 == "trace:" && substr($0, index($0, " s ") + 3) == stage { print $3; exit }' "$work/err"; }
# wait_for STAGE SECONDS: until the trace shows STAGE.
wait_for() {
  for _ in $(seq $(($2 * 20))); do
    [[ -n $(stage_time "$1") ]] && return 0
    sleep 0.05
  done
  fail "$label: no \"$1\" within $2 s; stderr: $(cat "$work/err")"
}
# wait_exit SECONDS: the player ends within SECONDS with status 0.
wait_exit() {
  for _ in $(seq $(($1 * 20))); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  kill -0 "$pid" 2>/dev/null && fail "$label: still running after $1 s"
  wait "$pid"
  local status=$?
  pid=
  [[ $status == 0 ]] || fail "$label: exit status $status; stderr: $(cat "$work/err")"
}
within() { awk -v d="$1" -v lo="$2" -v hi="$3" 'BEGIN { exit !(d >= lo && d <= hi) }'; }

for colour in red blue lime; do convert -size 320x240 "xc:$colour" "$work/$colour.jpg"; done
convert -size 320x240 xc:orange -colorspace CMYK "$work/cmyk.jpg"
# A picture whose frame header is broken: no decoder can read it.
cp "$work/red.jpg" "$work/damaged.jpg"
sof=$(grep -obUaP '\xFF\xC0' "$work/damaged.jpg" | head -1 | cut -d: -f1)
printf '\x00\x01' | dd of="$work/damaged.jpg" bs=1 seek=$((sof + 2)) conv=notrunc status=none

# --- slides that cannot be shown are skipped
label="skipped slides"
"$make_show" "$work/skip.db" 1 0 "$work/red.jpg" "$work/damaged.jpg" - "$work/cmyk.jpg" "$work/blue.jpg" ||
  fail "cannot make skip.db"
start_player "$viewer" "$work/skip.db"
wait_exit 20
for n in 1 4 5; do [[ -n $(stage_time "slide $n shown") ]] || fail "$label: slide $n was not shown"; done
for n in 2 3; do
  [[ -z $(stage_time "slide $n shown") ]] || fail "$label: slide $n was shown"
  [[ $(grep -c "^quilloviewer: slide $n: " "$work/err") == 1 ]] || fail "$label: slide $n not told once: $(cat "$work/err")"
done
echo "passed $label: $(grep -c '^quilloviewer: slide' "$work/err") slides told"

# --- each slide's time starts when it is on screen; Space restarts the countdown
label="slide times"
"$make_show" "$work/times.db" 4 0 "$work/red.jpg" "$work/blue.jpg" "$work/lime.jpg" || fail "cannot make times.db"
start_player "$viewer" "$work/times.db"
wait_for "slide 1 shown" 10
sleep 3.45
xdotool key --window "$window" space
wait_for "slide 3 shown" 10
t1=$(stage_time "slide 1 shown")
t2=$(stage_time "slide 2 shown")
t3=$(stage_time "slide 3 shown")
within "$(awk -v a="$t1" -v b="$t2" 'BEGIN { print b - a }')" 3.4 3.9 || fail "$label: Space at 3.5 s brought slide 2 at $t2 (slide 1 at $t1)"
within "$(awk -v a="$t2" -v b="$t3" 'BEGIN { print b - a }')" 3.95 4.1 || fail "$label: slide 2 stayed from $t2 to $t3, not 4 s"
close_with_escape
echo "passed $label: slide 1 at $t1 s, Space brought slide 2 at $t2 s, slide 3 at $t3 s"

# --- Escape answers while a long first value is read and decompressed
label="escape during a long load"
convert -size 1000x1000 xc: +noise Random -quality 92 "$work/noise.jpg"
"$make_show" "$work/slow.db" 4 3 "$work/noise.jpg" "$work/red.jpg" || fail "cannot make slow.db"
start_player "$viewer" "$work/slow.db"
wait_for "slide 1 reading" 10
started=$(date +%s%N)
xdotool key --window "$window" Escape
wait_exit 1
took=$((($(date +%s%N) - started) / 1000000))
shown=$(stage_time "slide 1 shown")
echo "passed $label: closed ${took} ms after Escape${shown:+ (the slide had come at $shown s)}"

exit 0
