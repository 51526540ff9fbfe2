#!/usr/bin/env bash
# brisa dump and brisa blob: the known-answer show table
# (tests/data/tables/show-plain and its show-plain.dump.jsonl) as a directory
# and in a container; a table of every field kind written by
# brisa_sample_table, in the order of index 0 and of another index; blobs
# against their dump lines; the errors.
# Usage: brisa_dump_test.sh path/to/brisa path/to/tests/data/tables path/to/brisa_sample_table
set -u
source "$(dirname "$0")/harness.sh" "$@"
sample_table=$3

# same_json NAME GOT WANT: the files hold the same JSON values, line by line.
same_json() {
  python3 - "$2" "$3" <<'PY' || fail "$1"
import json, sys
got = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
want = [json.loads(line) for line in open(sys.argv[2], encoding="utf-8")]
if got != want:
    for i in range(max(len(got), len(want))):
        g = got[i] if i < len(got) else "(none)"
        w = want[i] if i < len(want) else "(none)"
        if g != w:
            print(f"line {i + 1}: got {g}, want {w}")
    sys.exit(1)
PY
}

# ---- the known answer: the show table, as a directory and in a container
show="$data/show-plain"
expect_status "dump show directory" 0 dump "$show" Data
same_json "show directory" "$work/out" "$data/show-plain.dump.jsonl"
expect_status "create show container" 0 create "$work/show.bsfs" "$show"/Data.*
expect_status "dump show container" 0 dump "$work/show.bsfs" Data
same_json "show container" "$work/out" "$data/show-plain.dump.jsonl"
expect_status "create encrypted container" 0 create "$work/locked.bsfs" "$show"/Data.* --password pw
expect_status "dump encrypted container" 0 dump "$work/locked.bsfs" Data --password pw
same_json "encrypted container" "$work/out" "$data/show-plain.dump.jsonl"

# ---- --where: the known answer's lines the expression accepts, in order
expect_status "dump where" 0 dump "$show" Data --where "[Comment] like '%slide%' or [Music] is not null"
sed -n '1p;6p' "$data/show-plain.dump.jsonl" >"$work/where.jsonl"
same_json "show where" "$work/out" "$work/where.jsonl"
expect_status "dump where umlaut" 0 dump "$show" Data --where "[Comment] = 'Zweite Folie – äöü été'"
sed -n 3p "$data/show-plain.dump.jsonl" >"$work/where.jsonl"
same_json "show where umlaut" "$work/out" "$work/where.jsonl"

# ---- blob: a picture's bytes agree with its dump line; a NULL blob is empty
sed -n 3p "$data/show-plain.dump.jsonl" >"$work/line"
want_size=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Image"]["size"])' "$work/line")
want_sha=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["Image"]["sha256"])' "$work/line")
expect_status "blob picture" 0 blob "$show" Data 3 Image
[[ $(stat -c %s "$work/out") == "$want_size" ]] || fail "blob size $(stat -c %s "$work/out") (want $want_size)"
[[ $(sha256sum <"$work/out" | cut -d' ' -f1) == "$want_sha" ]] || fail "blob sha256"
head -c 2 "$work/out" | cmp -s - <(printf '\xff\xd8') || fail "the picture is no JPEG"
expect_status "blob picture in a container" 0 blob "$work/show.bsfs" Data 3 Image
[[ $(sha256sum <"$work/out" | cut -d' ' -f1) == "$want_sha" ]] || fail "container blob sha256"
expect_status "blob NULL" 0 blob "$show" Data 1 Image
[[ ! -s "$work/out" ]] || fail "a NULL blob wrote bytes"

# ---- every field kind, in the order of index 0 and of index ByName
mkdir "$work/sample"
"$sample_table" "$work/sample" || fail "brisa_sample_table"
cat >"$work/sample-0.jsonl" <<'JSON'
{"Name": "Cherry", "Wide": "ch€", "Small": -3, "Count": 3, "Word": 65535, "Big": -9000000000, "Flag": false, "Real": 0.1, "Money": 2.5, "Day": "2024-02-29", "Clock": "13:05:09.250", "Moment": "2000-01-01T12:00:00", "Raw": "01ff", "Picture": {"size": 3, "sha256": "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}, "Id": 1}
{"Name": "Apple", "Wide": "a\ttab", "Small": -1, "Count": 1, "Word": 65535, "Big": -9000000000, "Flag": false, "Real": 1e300, "Money": 2.5, "Day": "0001-01-01", "Clock": "13:05:09.250", "Moment": "2000-01-01T12:00:00", "Raw": "01ff", "Picture": null, "Id": 2}
{"Name": null, "Wide": null, "Small": null, "Count": null, "Word": null, "Big": null, "Flag": null, "Real": null, "Money": null, "Day": null, "Clock": null, "Moment": null, "Raw": null, "Picture": null, "Id": 3}
{"Name": "Banana", "Wide": "\"q\"", "Small": -2, "Count": 2, "Word": 65535, "Big": -9000000000, "Flag": true, "Real": -2.5, "Money": 2.5, "Day": "9999-12-31", "Clock": "13:05:09.250", "Moment": "2000-01-01T12:00:00", "Raw": "01ff", "Picture": {"size": 3, "sha256": "3608bca1e44ea6c4d268eb6db02260269892c0b42b86bbf1e77a6fa16c3c9282"}, "Id": 4}
JSON
expect_status "dump sample" 0 dump "$work/sample" Sample
same_json "sample in index 0 order" "$work/out" "$work/sample-0.jsonl"
grep -qF '"a\u0009tab"' "$work/out" || fail "a tab is not written as \\u0009: $(sed -n 2p "$work/out")"
# NULL sorts first, then the names: records 3, 2, 4, 1.
for n in 3 2 4 1; do sed -n "${n}p" "$work/sample-0.jsonl"; done >"$work/sample-byname.jsonl"
expect_status "dump sample by name" 0 dump "$work/sample" Sample --index ByName
same_json "sample in ByName order" "$work/out" "$work/sample-byname.jsonl"
expect_status "blob of record 4" 0 blob "$work/sample" Sample 4 Picture
[[ $(cat "$work/out") == xyz ]] || fail "sample blob: $(cat "$work/out")"

# ---- errors: status 1, one line on standard error, nothing on standard output
while IFS='|' read -r name pattern args; do
  read -ra argv <<<"$args"
  argv=("${argv[@]//@show/$show}")
  argv=("${argv[@]//@work/$work}")
  expect_status "$name" 1 "${argv[@]}"
  [[ $(wc -l <"$work/err") == 1 ]] || fail "$name: stderr is not one line: $(cat "$work/err")"
  grep -q -- "$pattern" "$work/err" || fail "$name: stderr: $(cat "$work/err")"
  [[ ! -s "$work/out" ]] || fail "$name: wrote to stdout"
done <<'CASES'
missing database|no such database|dump @work/nothing.bsfs Data
missing table|table "Nope" does not exist|dump @show Nope
no container password|Invalid password or corrupted database file|dump @work/locked.bsfs Data
unknown index|Invalid index name 'Nope'|dump @show Data --index Nope
no table argument|TABLE is required|dump @show
record 0|record 0 does not exist|blob @show Data 0 Image
record past the end|record 7 does not exist|blob @show Data 7 Image
negative record|record -1 does not exist|blob @show Data -1 Image
record not a number|RECNO|blob @show Data x Image
unknown field|has no field Nope|blob @show Data 2 Nope
not a blob field|field Comment of table Data is not a blob field|blob @show Data 2 Comment
blob of a missing table|table "Nope" does not exist|blob @show Nope 1 Image
bad expression|expected|dump @show Data --where [Comment]=
CASES
[[ ! -e "$work/nothing.bsfs" ]] || fail "dump made a database file"

expect_status "blob help" 0 blob --help
grep -q "order the records were" "$work/out" || fail "blob --help does not say how RECNO counts"

exit $((failures > 0))
