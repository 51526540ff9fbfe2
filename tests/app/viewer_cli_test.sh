#!/usr/bin/env bash
# The real executable's start-up: which file it opens and how it fails.
# Usage: viewer_cli_test.sh path/to/quilloviewer
set -u
viewer=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
failures=0

# expect NAME STATUS STDOUT-PATTERN STDERR-PATTERN -- ARGS...  (an empty pattern is not checked)
expect() {
  local name=$1 status=$2 out_pattern=$3 err_pattern=$4
  shift 5
  "$viewer" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [[ $got != "$status" ]] ||
     { [[ -n $out_pattern ]] && ! grep -Eq "$out_pattern" "$work/out"; } ||
     { [[ -n $err_pattern ]] && ! grep -Eq "$err_pattern" "$work/err"; }; then
    echo "FAIL: $name: status $got (want $status)"
    echo "  stdout: $(head -c 300 "$work/out")"
    echo "  stderr: $(head -c 300 "$work/err")"
    failures=$((failures + 1))
  fi
}

echo "not a show" >"$work/notashow.db"
mkdir "$work/folder"

expect "no argument plays the show in the executable" 0 "End of show" "" --
expect "a missing file is ignored" 0 "End of show" "" -- "$work/missing.db"
expect "a directory is ignored" 0 "End of show" "" -- "$work/folder"
expect "two arguments are ignored" 0 "End of show" "" -- "$work/notashow.db" "$work/folder"
expect "a file without a show gives No data!" 1 "" "^No data!$" -- "$work/notashow.db"
if [[ -s "$work/out" ]]; then echo "FAIL: No data! run printed a show"; failures=$((failures + 1)); fi

exit $((failures > 0))
