# Sourced by the tests that run the player on a real X display (under
# xvfb-run): the work folder, the player started until its window shows,
# and the checks every such test makes. The sourcing test sets `label` for
# its messages when it plays more than once.
work=$(mktemp -d)
export SDL_AUDIODRIVER=dummy
# Sanitizer builds: libdbus, which SDL's X11 video loads, keeps allocations to
# the end of the process; leaks of our own code are checked by the tests that
# run without a display.
export ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
pid=
window=
label=player
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*"; exit 1; }

read -r width height < <(xdotool getdisplaygeometry) || fail "no display"

# start_player COMMAND...: runs it in the background until its window shows.
# A player that found no display although the display answers is started
# once more: X connections have been seen to fail now and then on a loaded
# machine, which is not what these tests look at.
start_player() {
  local attempt
  for attempt in 1 2; do
    "$@" >"$work/out" 2>"$work/err" &
    pid=$!
    window=
    for _ in $(seq 100); do
      window=$(xdotool search --onlyvisible --name '^QuilloViewer$' 2>/dev/null | head -1)
      [[ -n $window ]] && return 0
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    if ! kill -0 "$pid" 2>/dev/null && grep -q "cannot open a display" "$work/err" &&
       xdotool getdisplaygeometry >/dev/null 2>&1; then
      echo "note: $label: the player found no display on attempt $attempt; stderr: $(cat "$work/err")"
      wait "$pid"
      continue
    fi
    break
  done
  fail "$label: no window appeared; stderr: $(cat "$work/err")"
}

check_full_screen() {
  local geometry
  geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry:/ { print $2 }')
  [[ $geometry == "${width}x${height}" ]] || fail "$label: window is $geometry, screen is ${width}x${height}"
}

# Escape closes the player within a second, with status 0.
close_with_escape() {
  local status
  xdotool key --window "$window" Escape
  for _ in $(seq 10); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$label: still running a second after Escape"
  wait "$pid"
  status=$?
  pid=
  [[ $status == 0 ]] || fail "$label: exit status $status; stderr: $(cat "$work/err")"
}
