#!/usr/bin/env bash
# brisa tables and brisa check on table databases: the known-answer show
# table (tests/data/tables/show-plain, its summary in show-plain.summary.json)
# as a directory, in a container, and in a container appended to a host file;
# an encrypted container; damage found by check.
# Usage: brisa_tables_test.sh path/to/brisa path/to/tests/data/tables
set -u
source "$(dirname "$0")/harness.sh" "$@"

show="$data/show-plain"
cat >"$work/want" <<'TEXT'
Data: 4 fields, 6 records, not encrypted, compression 0
  Options ftMemo 0
  Music ftBlob 0
  Comment ftString 256
  Image ftGraphic 0
TEXT
# The expected text agrees with the fixture's own summary.
grep -q '"record_count": 6,' "$data/show-plain.summary.json" || fail "summary record count"
for field in Options Music Comment Image; do
  grep -q "\"name\": \"$field\"" "$data/show-plain.summary.json" || fail "summary field $field"
done

expect_status "tables of a directory" 0 tables "$show"
cmp -s "$work/out" "$work/want" || fail "directory listing: $(diff "$work/out" "$work/want")"

files=("$show/Data.dat" "$show/Data.idx" "$show/Data.bif" "$show/Data.bdf")
expect_status "create show container" 0 create "$work/show.bsfs" "${files[@]}"
expect_status "tables of a container" 0 tables "$work/show.bsfs"
cmp -s "$work/out" "$work/want" || fail "container listing: $(diff "$work/out" "$work/want")"

head -c 12345 /dev/urandom >"$work/player.exe"
cat "$work/show.bsfs" >>"$work/player.exe"
expect_status "tables of a show appended to a host" 0 tables "$work/player.exe"
cmp -s "$work/out" "$work/want" || fail "host listing: $(diff "$work/out" "$work/want")"

expect_status "create encrypted container" 0 create "$work/locked.bsfs" "${files[@]}" --password pw
expect_status "encrypted container without password" 1 tables "$work/locked.bsfs"
grep -q "Invalid password or corrupted database file" "$work/err" || fail "no password message: $(cat "$work/err")"
expect_status "encrypted container with password" 0 tables "$work/locked.bsfs" --password pw
cmp -s "$work/out" "$work/want" || fail "encrypted listing"
expect_status "missing database" 1 tables "$work/nothing.bsfs"
[[ ! -e "$work/nothing.bsfs" ]] || fail "tables made a database file"

for db in "$show" "$work/show.bsfs" "$work/player.exe"; do
  expect_status "check $db" 0 check "$db"
  [[ ! -s "$work/out" ]] || fail "check $db: $(cat "$work/out")"
done
expect_status "check encrypted" 0 check "$work/locked.bsfs" --password pw

# Damage: two entries of the index list swapped, and a blob block altered.
mkdir "$work/damaged"
cp "${files[@]}" "$work/damaged/"
chmod u+w "$work/damaged/"*
size=$(stat -c %s "$work/damaged/Data.idx")
printf '\x01\x00\x00\x00\x00\x00\x00\x00' | dd of="$work/damaged/Data.idx" bs=1 seek=$((size - 24)) conv=notrunc status=none
printf 'X' | dd of="$work/damaged/Data.bdf" bs=1 seek=0 conv=notrunc status=none
expect_status "check damaged" 1 check "$work/damaged"
grep -q 'Data.idx: index "@id4711" is out of order at position 1' "$work/out" || fail "index damage: $(cat "$work/out")"
grep -q 'Data.bdf: record 0 field "Options": .*crc error' "$work/out" || fail "blob damage: $(cat "$work/out")"
[[ $(wc -l <"$work/out") == 2 ]] || fail "check damaged lines: $(cat "$work/out")"

exit $((failures > 0))
