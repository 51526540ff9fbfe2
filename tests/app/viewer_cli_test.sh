#!/usr/bin/env bash
# The real executable's start-up: which file it opens and how it fails.
# The show runs on SDL's dummy video and audio drivers (no display needed) and
# closes by itself after its last slide (about 18 s); "No data!" must end the process at
# once with status 1 and no window.
# Usage: viewer_cli_test.sh path/to/quilloviewer
set -u
viewer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0

# check NAME STATUS STDERR-PATTERN  (reads $work/NAME.status and $work/NAME.err; empty pattern: stderr empty)
check() {
  local name=$1 status=$2 err_pattern=$3 got
  got=$(cat "$work/$name.status")
  if [[ $got != "$status" ]] ||
     { [[ -n $err_pattern ]] && ! grep -Eq "$err_pattern" "$work/$name.err"; } ||
     { [[ -z $err_pattern ]] && [[ -s "$work/$name.err" ]]; }; then
    echo "FAIL: $name: status $got (want $status)"
    echo "  stderr: $(head -c 300 "$work/$name.err")"
    failures=$((failures + 1))
  fi
}

# run NAME ARGS...: in the background; a show plays to its end, so they run side by side.
run() {
  local name=$1
  shift
  ( timeout 60 "$viewer" "$@" >"$work/$name.out" 2>"$work/$name.err"; echo $? >"$work/$name.status" ) &
}

echo "not a show" >"$work/notashow.db"
mkdir "$work/folder"

run none
run missing "$work/missing.db"
run folder "$work/folder"
run two "$work/notashow.db" "$work/folder"
run nodata "$work/notashow.db"
wait
check none 0 ""
check missing 0 ""
check folder 0 ""
check two 0 ""
check nodata 1 "^No data!$"

# --help answers without opening anything.
"$viewer" --help >"$work/help.out" 2>&1
if [[ $? != 0 ]] || ! grep -q "Usage: quilloviewer" "$work/help.out"; then
  echo "FAIL: --help"; failures=$((failures + 1))
fi
exit $((failures > 0))
