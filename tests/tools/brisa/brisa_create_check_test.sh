#!/usr/bin/env bash
# brisa create and check: files put into new containers (plain, encrypted,
# split into parts, every page size) read back unchanged and check clean; the
# a_plain fixture checks clean as its fixture says; damage is reported with
# status 1.
# Usage: brisa_create_check_test.sh path/to/brisa path/to/tests/data/container
set -u
source "$(dirname "$0")/harness.sh" "$@"

head -c 100000 /dev/urandom >"$work/random.bin"
printf 'short' >"$work/short.txt"
: >"$work/empty.dat"
for args in "--page-size-type 0" "--page-size-type 1" "--page-size-type 2" \
  "--password pw" "--part-size 30000"; do
  rm -f "$work"/db.bsfs*
  # shellcheck disable=SC2086
  expect_status "create $args" 0 create "$work/db.bsfs" "$work/random.bin" "$work/short.txt" "$work/empty.dat" $args
  pw=()
  [[ $args == --password* ]] && pw=(--password pw)
  expect_status "ls $args" 0 ls "$work/db.bsfs" "${pw[@]}"
  printf 'f 0 /empty.dat\nf 100000 /random.bin\nf 5 /short.txt\n' | cmp -s - "$work/out" || fail "ls $args: $(cat "$work/out")"
  expect_status "cat $args" 0 cat "$work/db.bsfs" /random.bin "${pw[@]}"
  cmp -s "$work/out" "$work/random.bin" || fail "cat $args differs"
  expect_status "check $args" 0 check "$work/db.bsfs" "${pw[@]}"
  [[ ! -s $work/out ]] || fail "check $args: $(cat "$work/out")"
done
expect_status "create over an existing file" 1 create "$work/db.bsfs" "$work/short.txt"
expect_status "create from a missing file" 1 create "$work/new.bsfs" "$work/none"

expect_status "check a_plain" 0 check "$data/a_plain.bsfs"
[[ ! -s $work/out ]] || fail "check a_plain: $(cat "$work/out")"
cp "$data/a_plain.bsfs" "$work/damaged.bsfs"
printf '\x55' | dd of="$work/damaged.bsfs" bs=1 seek=$((280 + 4 * 4096 + 32 + 300)) conv=notrunc status=none
expect_status "check damaged directory" 1 check "$work/damaged.bsfs"
grep -q "^cannot open: TDIRManager.Load - can not load page, pageNo = 4" "$work/out" || fail "damaged directory: $(cat "$work/out")"
expect_status "check encrypted without password" 1 check "$data/encrypted.bsfs"
expect_status "help" 0 check --help

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "brisa create and check: all checks passed"
