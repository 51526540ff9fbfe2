#!/usr/bin/env bash
# The real executable's start-up: which file it opens and how it fails.
# The built player carries the demo show appended to it; a copy without it
# (the bare player) plays a show file named on the command line, or a show
# appended to that copy. Shows run on SDL's dummy video and audio drivers
# (no display needed) and close by themselves after their last slide (about
# 18 s); "No data!" must end the process at once with status 1 and no window.
# No file the player opens may change.
# Usage: viewer_cli_test.sh path/to/quilloviewer path/to/demo-show.db
set -u
viewer=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The built player is the bare player followed by the demo database.
demo_size=$(stat -c %s "$demo")
bare_size=$(($(stat -c %s "$viewer") - demo_size))
tail -c "$demo_size" "$viewer" | cmp -s - "$demo" || { echo "FAIL: the player does not end with $demo"; exit 1; }
head -c "$bare_size" "$viewer" >"$work/bare" && chmod +x "$work/bare"
cp "$demo" "$work/show.db"
cat "$work/bare" "$work/show.db" >"$work/appended" && chmod +x "$work/appended"
echo "not a show" >"$work/notashow.db"
head -c $((demo_size / 2)) "$demo" >"$work/truncated.db"
mkdir "$work/folder"
watched=("$viewer" "$work/bare" "$work/show.db" "$work/appended")
sha256sum "${watched[@]}" >"$work/before.sha"

# check NAME STATUS STDERR-PATTERN  (reads $work/NAME.status and $work/NAME.err; empty pattern: stderr empty)
check() {
  local name=$1 status=$2 err_pattern=$3 got
  got=$(cat "$work/$name.status")
  if [[ $got != "$status" ]] ||
     { [[ -n $err_pattern ]] && ! grep -Eq "$err_pattern" "$work/$name.err"; } ||
     { [[ -z $err_pattern ]] && [[ -s "$work/$name.err" ]]; }; then
    fail "$name: status $got (want $status)"
    echo "  stderr: $(head -c 300 "$work/$name.err")"
  fi
}

# run NAME PLAYER ARGS...: in the background; a show plays to its end, so they run side by side.
run() {
  local name=$1
  shift
  ( timeout 60 "$@" >"$work/$name.out" 2>"$work/$name.err"; echo $? >"$work/$name.status" ) &
}

run none "$viewer"
run missing "$viewer" "$work/missing.db"
run folder "$viewer" "$work/folder"
run two "$viewer" "$work/show.db" "$work/folder"
run nodata "$viewer" "$work/notashow.db"
run truncated "$viewer" "$work/truncated.db"
run bare "$work/bare"
run bare_missing "$work/bare" "$work/missing.db"
run bare_file "$work/bare" "$work/show.db"
run appended "$work/appended"
wait
check none 0 ""
check missing 0 ""
check folder 0 ""
check two 0 ""
check nodata 1 "^No data!$"
check truncated 1 "^No data!$"
check bare 1 "^No data!$"
check bare_missing 1 "^No data!$"
check bare_file 0 ""
check appended 0 ""

sha256sum --quiet -c "$work/before.sha" >"$work/sha.out" 2>&1 || fail "a played file changed: $(cat "$work/sha.out")"

# --help answers without opening anything.
"$viewer" --help >"$work/help.out" 2>&1
if [[ $? != 0 ]] || ! grep -q "Usage: quilloviewer" "$work/help.out"; then
  fail "--help"
fi
exit $((failures > 0))
