#!/usr/bin/env bash
# brisa info: prints the header fields of the known containers as their
# fixtures give them (tests/data/container/*.info.json, taken from the
# fixtures' "info"), finds a container appended to a host file, and fails
# with status 1 and a message on missing or damaged containers.
# Usage: brisa_info_test.sh path/to/brisa path/to/tests/data/container
set -u
source "$(dirname "$0")/harness.sh" "$@"

for name in a_plain h_empty; do
  expect_status "info $name" 0 info "$data/$name.bsfs"
  cmp -s "$work/out" "$data/$name.info.json" || fail "info $name differs: $(diff "$work/out" "$data/$name.info.json" | head -20)"
done

# A host file of 70,000 bytes with the container appended: the base offset is
# the host's length and everything else stays as it was.
head -c 70000 /dev/zero | tr '\0' 'h' >"$work/show.exe"
cat "$data/a_plain.bsfs" >>"$work/show.exe"
expect_status "info host" 0 info "$work/show.exe"
grep -q '"base_offset": 70000,' "$work/out" || fail "host base offset: $(grep base_offset "$work/out")"
grep -q '"stream_start_in_first_part": 70280,' "$work/out" || fail "host stream start"
grep -q '"page_count": 97,' "$work/out" || fail "host page count"
# The password is not needed for a plain container.
expect_status "info plain with password" 0 info "$data/a_plain.bsfs" --password whatever

# encrypted.bsfs was made by our own code (600-byte pages, two pages added)
# with password "secret", question "Name of the cat?" and answer "Tom".
expect_status "encrypted, right password" 0 info "$data/encrypted.bsfs" --password secret
grep -q '"encrypted": true,' "$work/out" || fail "encrypted flag"
grep -q '"password_question": "Name of the cat?",' "$work/out" || fail "question: $(grep question "$work/out")"
expect_status "encrypted, wrong password" 1 info "$data/encrypted.bsfs" --password wrong
grep -q "the password does not open" "$work/err" || fail "wrong password message: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "wrong password still printed"
expect_status "encrypted, no password" 1 info "$data/encrypted.bsfs"
grep -q "is encrypted: give its --password" "$work/err" || fail "no password message: $(cat "$work/err")"

expect_status "missing file" 1 info "$work/none.bsfs"
grep -q "File '$work/none.bsfs' not found" "$work/err" || fail "missing file message: $(cat "$work/err")"
head -c 1000 /dev/zero >"$work/zeros"
expect_status "not a container" 1 info "$work/zeros"
grep -q "File zeros has corrupted header." "$work/err" || fail "not a container message: $(cat "$work/err")"
cp "$data/h_empty.bsfs" "$work/damaged.bsfs"
printf '\x07' | dd of="$work/damaged.bsfs" bs=1 seek=$((280 + 100)) conv=notrunc status=none
expect_status "damaged header" 1 info "$work/damaged.bsfs"
grep -q "header is corrupted" "$work/err" || fail "damaged header message: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "damaged header still printed"

expect_status "help" 0 info --help
grep -q -- "--password" "$work/out" || fail "help does not name --password"
expect_status "no database" 1 info

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "brisa info: all checks passed"
