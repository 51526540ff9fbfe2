#!/usr/bin/env bash
# Exit codes of every brisa and quillo-pack sub-command on its failure paths,
# and of demo-show; --version of the three:
# any error printed means status 1, with the tool's name in front of each
# line on standard error; a success prints nothing there. A listing that
# could not open one of its tables still lists the others.
# Usage: exit_codes_test.sh quillo-pack brisa demo-folder tables-data demo-show
set -u
pack=$1
brisa=$2
demo=$3
tables=$4
demo_show=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A database of two tables: "Data", encrypted with the table password
# "secret", and "Plain", the known-answer show table.
"$pack" make "$work/locked.db" "$demo" --table-password secret 2>/dev/null || fail "make locked.db"
for ext in dat idx bif bdf; do
  "$brisa" cat "$work/locked.db" "/Data.$ext" >"$work/Data.$ext" || fail "cat Data.$ext"
  cp "$tables/show-plain/Data.$ext" "$work/Plain.$ext"
done
chmod u+w "$work"/*.{dat,idx,bif,bdf}
"$brisa" create "$work/two.bsfs" "$work"/Data.* "$work"/Plain.* || fail "create two.bsfs"
"$brisa" create "$work/sealed.bsfs" "$tables/show-plain/Data.dat" --password pw || fail "create sealed.bsfs"
printf 'not compressed' >"$work/garbage"
printf 'just text\n' >"$work/text.db"

# run_case STATUS STDERR-FRAGMENT STDOUT TOOL ARGS...: runs TOOL ARGS with
# standard output to STDOUT ("-" for $work/out) and standard error to
# $work/err; the status must be STATUS, and standard error must hold the
# fragment on a line that starts with the tool's name (or be empty for 0).
run_case() {
  local status=$1 fragment=$2 out=$3 tool=$4
  shift 4
  [[ $out == - ]] && out=$work/out
  "$tool" "$@" <"$work/garbage" >"$out" 2>"$work/err"
  local got=$?
  local name
  name="$(basename "$tool") $*"
  [[ $got == "$status" ]] || fail "$name: status $got (want $status); stderr: $(head -c 300 "$work/err")"
  if [[ $status == 0 ]]; then
    [[ ! -s $work/err ]] || fail "$name: status 0 but stderr: $(cat "$work/err")"
    return
  fi
  local prefix="$(basename "$tool"): "
  grep -qF -- "$prefix" "$work/err" || fail "$name: no error on stderr"
  grep -qF -- "$fragment" "$work/err" || fail "$name: stderr lacks \"$fragment\": $(cat "$work/err")"
  local line
  while IFS= read -r line; do
    [[ $line == "$prefix"* ]] || fail "$name: stderr line without the tool's name: $line"
  done <"$work/err"
}

db=$work/two.bsfs
# --- brisa
run_case 0 "" - "$brisa" --version
grep -qxE "brisa [0-9]+\.[0-9]+\.[0-9]+" "$work/out" || fail "brisa --version: $(cat "$work/out")"
run_case 1 "subcommand is required" - "$brisa"
run_case 1 "not found" - "$brisa" info "$work/none.bsfs"
run_case 1 "the password does not open" - "$brisa" info "$work/sealed.bsfs" --password wrong
run_case 1 "is encrypted: give its --password" - "$brisa" ls "$work/sealed.bsfs"
run_case 1 "not found" - "$brisa" ls "$work/none.bsfs"
run_case 1 "cannot write standard output" /dev/full "$brisa" ls "$db"
run_case 1 "/none: no such file in" - "$brisa" cat "$db" /none
run_case 1 "exists already" - "$brisa" create "$db" "$work/garbage"
run_case 1 "cannot read" - "$brisa" create "$work/new.bsfs" "$work/none"
run_case 1 "Data: cannot be opened: " - "$brisa" tables "$db"
grep -q "^Plain: 4 fields, 6 records" "$work/out" || fail "tables: the other table is not listed"
grep -q "^Data" "$work/out" && fail "tables: the failed table is in the listing"
run_case 0 "" - "$brisa" tables "$db" --table-password secret
[[ $(grep -c "fields" "$work/out") == 2 ]] || fail "tables with the password: $(cat "$work/out")"
run_case 1 "no such database" - "$brisa" tables "$work/none.bsfs"
run_case 1 "problem(s) in" - "$brisa" check "$db"
grep -q "^Data: cannot be opened" "$work/out" || fail "check: no problem line for Data"
run_case 0 "" - "$brisa" check "$db" --table-password secret
run_case 1 "does not exist" - "$brisa" dump "$db" Nope
run_case 1 "invalid password" - "$brisa" dump "$db" Data --table-password wrong
run_case 1 "expected" - "$brisa" dump "$db" Plain --where "[[["
run_case 1 "record 99 does not exist" - "$brisa" blob "$db" Plain 99 Image
run_case 1 "is not a blob field" - "$brisa" blob "$db" Plain 1 Comment
run_case 1 "cannot decompress the input in mode 2" - "$brisa" codec decompress --mode 2
run_case 1 "--mode" - "$brisa" codec compress --mode 7

# --- quillo-pack
run_case 0 "" - "$pack" --version
grep -qxE "quillo-pack [0-9]+\.[0-9]+\.[0-9]+" "$work/out" || fail "quillo-pack --version: $(cat "$work/out")"
run_case 1 "subcommand is required" - "$pack"

# --- demo-show
run_case 0 "" - "$demo_show" --version
grep -qxE "demo-show [0-9]+\.[0-9]+\.[0-9]+" "$work/out" || fail "demo-show --version: $(cat "$work/out")"
run_case 1 "exists already" - "$demo_show" "$work/locked.db"
run_case 1 "exists already" - "$pack" make "$work/locked.db" "$demo"
run_case 1 "not a folder" - "$pack" make "$work/new.db" "$work/none"
run_case 1 "no such file" - "$pack" list "$work/none.db"
run_case 1 "not a show" - "$pack" list "$work/text.db"
run_case 1 "not a show" - "$pack" list "$work/locked.db" --table-password wrong
run_case 1 "cannot write standard output" /dev/full "$pack" list "$work/locked.db" --table-password secret
run_case 0 "" - "$pack" list "$work/locked.db" --table-password secret
run_case 1 "not a folder" - "$pack" extract "$work/locked.db" "$work/garbage" --table-password secret
run_case 1 "no such file" - "$pack" extract "$work/none.db" "$work/folder"

exit $((failures > 0))
