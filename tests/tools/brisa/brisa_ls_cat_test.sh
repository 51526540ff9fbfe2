#!/usr/bin/env bash
# brisa ls and cat: the listing and the file hashes of a_plain.bsfs are
# exactly those its fixture (a_plain.json, "ls" and "files") gives; missing
# files, wrong passwords and damaged containers fail with status 1; an
# encrypted container is opened once.
# Usage: brisa_ls_cat_test.sh path/to/brisa path/to/tests/data/container
set -u
source "$(dirname "$0")/harness.sh" "$@"

json=$data/a_plain.json
# The "ls" array, one entry a line (the names hold no JSON escapes).
sed -n '/"ls": \[/,/\]/p' "$json" | sed -n 's/^    "\(.*\)",\{0,1\}$/\1/p' >"$work/want.ls"
[[ $(wc -l <"$work/want.ls") == 13 ]] || fail "fixture listing not read: $(cat "$work/want.ls")"
expect_status "ls" 0 ls "$data/a_plain.bsfs"
cmp -s "$work/out" "$work/want.ls" || fail "ls differs: $(diff "$work/out" "$work/want.ls")"

# The "files" object: each path with its sha256.
awk '/"files": \{/ { on = 1; next }
     on && /^    "\/.*": \{$/ { sub(/^    "/, ""); sub(/": \{$/, ""); path = $0 }
     on && /"sha256":/ { gsub(/.*"sha256": "|",?$/, ""); print $0 "\t" path }
     on && /^  \}/ { on = 0 }' "$json" >"$work/want.sha"
[[ $(wc -l <"$work/want.sha") == 8 ]] || fail "fixture hashes not read: $(cat "$work/want.sha")"
while IFS=$'\t' read -r sha path; do
  expect_status "cat $path" 0 cat "$data/a_plain.bsfs" "$path"
  got=$(sha256sum <"$work/out" | cut -d' ' -f1)
  [[ $got == "$sha" ]] || fail "cat $path: sha256 $got (want $sha)"
done <"$work/want.sha"
# Lookups ignore case and take either separator.
expect_status "cat other case" 0 cat "$data/a_plain.bsfs" '\docs\onepage.BIN'
[[ $(wc -c <"$work/out") == 4064 ]] || fail "cat other case: size $(wc -c <"$work/out")"

expect_status "cat missing" 1 cat "$data/a_plain.bsfs" /nothere
grep -q "no such file" "$work/err" || fail "missing file message: $(cat "$work/err")"
expect_status "cat folder" 1 cat "$data/a_plain.bsfs" /Docs
expect_status "ls encrypted without password" 1 ls "$data/encrypted.bsfs"
grep -q "is encrypted: give its --password" "$work/err" || fail "no password message: $(cat "$work/err")"
expect_status "ls encrypted, wrong password" 1 ls "$data/encrypted.bsfs" --password wrong
grep -q "the password does not open" "$work/err" || fail "wrong password message: $(cat "$work/err")"
# The container is opened once, its password checked as it opens (each check
# of a password takes a quarter of a second on purpose).
expect_status "create encrypted" 0 create "$work/sealed.bsfs" "$data/a_plain.json" --password secret
# (LeakSanitizer cannot work under ptrace: no leak check for this one run.)
ASAN_OPTIONS="detect_leaks=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
  strace -f -e trace=open,openat -o "$work/strace" "$brisa" ls "$work/sealed.bsfs" --password secret >"$work/out" ||
  fail "ls encrypted with its password"
grep -q "^f .* /a_plain.json$" "$work/out" || fail "ls encrypted listing: $(cat "$work/out")"
[[ $(grep -c 'sealed\.bsfs"' "$work/strace") == 1 ]] ||
  fail "ls --password opened the container $(grep -c 'sealed\.bsfs"' "$work/strace") times"
# A directory page with a broken checksum: a message, no listing.
cp "$data/a_plain.bsfs" "$work/damaged.bsfs"
printf '\x55' | dd of="$work/damaged.bsfs" bs=1 seek=$((280 + 4 * 4096 + 32 + 300)) conv=notrunc status=none
expect_status "ls damaged" 1 ls "$work/damaged.bsfs"
grep -q "TDIRManager.Load - can not load page, pageNo = 4" "$work/err" || fail "damaged message: $(cat "$work/err")"
expect_status "help" 0 cat --help
grep -q -- "--password" "$work/out" || fail "help does not name --password"

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "brisa ls and cat: all checks passed"
