#!/usr/bin/env bash
# brisa codec: compresses and decompresses standard input both ways, and
# fails with status 1 and a message on bad options or bad input.
# Usage: brisa_codec_test.sh path/to/brisa
set -u
source "$(dirname "$0")/harness.sh" "$@"

seq 1 3000 >"$work/plain"
plain_size=$(stat -c %s "$work/plain")

expect_status_in "compress mode 1" 0 "$work/plain" codec compress --mode 1
cp "$work/out" "$work/packed"
[[ $(od -An -tx1 -N2 "$work/packed" | tr -d ' ') == 7801 ]] || fail "mode 1 output lacks the level-1 zlib header"
(($(stat -c %s "$work/packed") < plain_size / 2)) || fail "mode 1 output is not smaller"

expect_status_in "decompress mode 1 with size" 0 "$work/packed" codec decompress --mode 1 --size "$plain_size"
cmp -s "$work/out" "$work/plain" || fail "mode 1 round trip changed the bytes"
expect_status_in "decompress mode 1 without size" 0 "$work/packed" codec decompress --mode 1
cmp -s "$work/out" "$work/plain" || fail "mode 1 round trip without --size changed the bytes"

expect_status_in "compress mode 0 copies" 0 "$work/plain" codec compress --mode 0
cmp -s "$work/out" "$work/plain" || fail "mode 0 is not a copy"

for args in "" "codec" "codec compress" "codec decompress"; do
  # shellcheck disable=SC2086
  expect_status_in "help of '$args'" 0 /dev/null $args --help
  grep -q -- "--help" "$work/out" || fail "help of '$args' is not printed"
done

expect_status_in "wrong size" 1 "$work/packed" codec decompress --mode 1 --size 5
grep -q "decompresses to $plain_size bytes, not 5" "$work/err" || fail "wrong size message: $(cat "$work/err")"
[[ ! -s $work/out ]] || fail "wrong size still wrote output"
expect_status_in "damaged input" 1 "$work/plain" codec decompress --mode 1 --size 10
grep -q "cannot decompress the input in mode 1" "$work/err" || fail "damaged input message: $(cat "$work/err")"
expect_status_in "mode 0 does not decompress" 1 "$work/plain" codec decompress --mode 0
expect_status_in "empty input" 1 /dev/null codec compress --mode 0
expect_status_in "mode out of range" 1 "$work/plain" codec compress --mode 7
grep -q -- "--mode" "$work/err" || fail "mode out of range does not name the option"
expect_status_in "missing mode" 1 "$work/plain" codec compress
expect_status_in "size zero" 1 "$work/packed" codec decompress --mode 1 --size 0
expect_status_in "no command" 1 /dev/null
expect_status_in "unknown command" 1 /dev/null frobnicate

# Modes 2 and 3: length-prefixed PPMd chunks whose Info words name order and memory.
for mode_info in "2 34610000" "3 1f630000"; do
  read -r mode info <<<"$mode_info"
  expect_status_in "compress mode $mode" 0 "$work/plain" codec compress --mode "$mode"
  cp "$work/out" "$work/ppm"
  packed_size=$(stat -c %s "$work/ppm")
  [[ $(od -An -tx1 -j4 -N4 "$work/ppm" | tr -d ' ') == "$info" ]] || fail "mode $mode Info word"
  [[ $(od -An -tu4 -N4 "$work/ppm" | tr -d ' ') == $((packed_size - 4)) ]] || fail "mode $mode length prefix"
  ((packed_size < $(stat -c %s "$work/packed"))) || fail "mode $mode output is not smaller than mode 1"
  expect_status_in "decompress mode $mode" 0 "$work/ppm" codec decompress --mode "$mode" --size "$plain_size"
  cmp -s "$work/out" "$work/plain" || fail "mode $mode round trip changed the bytes"
  expect_status_in "mode $mode with too small a size" 1 "$work/ppm" codec decompress --mode "$mode" --size 100
  [[ ! -s $work/out ]] || fail "mode $mode too small a size still wrote output"
done
expect_status_in "mode 2 damaged record length" 1 "$work/plain" codec decompress --mode 2 --size 10

if ((failures > 0)); then
  echo "$failures failed"
  exit 1
fi
echo "brisa codec: all checks passed"
