#!/usr/bin/env bash
# quillo-pack list and extract on damaged shows. A 3-slide show whose slide 2
# picture is damaged (as it is stored, compressed, with a table password,
# with a container password): without --salvage both fail naming the show and
# slide 2; with it slides 1 and 3 come out byte for byte, slide 2 is named with
# its reason and the status is 1; an undamaged show salvages with status 0 and
# the same output as without. Then one byte after another across a show: every
# outcome is status 0 or 1, each line on stderr a problem naming the show.
# Usage: salvage_test.sh quillo-pack demo-folder
set -u
pack=$1
demo=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME STATUS ARGS...: quillo-pack ARGS, stdout to $work/out, stderr to $work/err.
run() {
  local name=$1 status=$2
  shift 2
  timeout 60 "$pack" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got == "$status" ]] || fail "$name: status $got (want $status); stderr: $(head -c 300 "$work/err")"
}

# flip FILE OFFSET: changes one byte of FILE.
flip() {
  local byte
  byte=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "$(printf '\\%03o' $(((byte ^ 0x5a) & 255)))" |
    dd of="$1" bs=1 seek="$2" conv=notrunc status=none
}

# offset_of FILE PATTERN-FILE: where PATTERN-FILE's bytes first occur in FILE.
offset_of() {
  LC_ALL=C grep -obUaP "$(od -An -tx1 -v "$2" | tr -d ' \n' | sed 's/../\\x&/g')" "$1" | head -1 | cut -d: -f1
}

mkdir "$work/in"
# Named as extract names nameless slides, so that either naming gives the same files.
cp "$demo/welcome.jpg" "$work/in/001.jpg"
cp "$demo/caption-on-top.jpg" "$work/in/002.jpg"
cp "$demo/blue-background.jpg" "$work/in/003.jpg"
printf 'Second\n' >"$work/in/002.txt"

# Where slide 2's picture lies: a stretch of its bytes well inside it, found
# in a show that stores them as they are. The table and container passwords
# change bytes but not places; zlib moves them to lower places, by what
# the pictures before shrank: there the first place from this one down
# that damages slide 2 is taken.
"$pack" make "$work/where.db" "$work/in" || fail "make where.db"
head -c 12000 "$work/in/002.jpg" | tail -c 48 >"$work/needle"
at=$(offset_of "$work/where.db" "$work/needle")
[[ -n $at ]] || fail "slide 2's bytes not found in where.db"
at=$((at + 20))

# damage_slide_2 SHOW READ-ARGS...: flips a byte of SHOW that slide 2's
# picture is stored in, tried from $at down.
damage_slide_2() {
  local show=$1 place
  shift
  for ((place = at; place > at - 16384; place -= 1024)); do
    cp "$show" "$work/try.db"
    flip "$work/try.db" "$place"
    if "$pack" list --salvage "$work/try.db" "$@" 2>&1 >/dev/null | grep -q ': slide 2: '; then
      flip "$show" "$place"
      return
    fi
  done
  fail "no place damages slide 2 of $show"
}

cases=(
  "plain||"
  "zlib|--compression 1|"
  "table-password|--table-password tp|--table-password tp"
  "container-password|--password cp|--password cp"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name make_args read_args <<<"$c"
  show=$work/$name.db
  # shellcheck disable=SC2086
  "$pack" make "$show" "$work/in" $make_args || fail "$name: make"

  # Undamaged: --salvage says the same as without, status 0.
  # shellcheck disable=SC2086
  run "$name: list" 0 list "$show" $read_args
  cp "$work/out" "$work/list-whole"
  # shellcheck disable=SC2086
  run "$name: list --salvage" 0 list --salvage "$show" $read_args
  cmp -s "$work/out" "$work/list-whole" || fail "$name: list --salvage differs on a whole show"
  [[ -s $work/err ]] && fail "$name: list --salvage on a whole show: $(cat "$work/err")"
  # shellcheck disable=SC2086
  run "$name: extract --salvage" 0 extract --salvage "$show" "$work/$name-whole" $read_args
  for n in 1 2 3; do
    cmp -s "$work/in/00$n.jpg" "$work/$name-whole/00$n.jpg" || fail "$name: whole extract of $n"
  done

  # shellcheck disable=SC2086
  damage_slide_2 "$show" $read_args
  # Without --salvage: one line naming the show and slide 2, status 1.
  for verb in list extract; do
    args=("$show")
    [[ $verb == extract ]] && args+=("$work/$name-strict")
    # shellcheck disable=SC2086
    run "$name: $verb damaged" 1 "$verb" "${args[@]}" $read_args
    [[ $(wc -l <"$work/err") == 1 ]] && grep -qF "quillo-pack: $show: slide 2: its picture " "$work/err" ||
      fail "$name: $verb damaged: $(cat "$work/err")"
  done
  [[ -e $work/$name-strict/show.json ]] && fail "$name: a failed extract wrote its manifest"

  # With --salvage: slides 1 and 3, slide 2 named with its reason, status 1.
  # shellcheck disable=SC2086
  run "$name: list --salvage damaged" 1 list --salvage "$show" $read_args
  grep -vF '  2  "Second"' "$work/list-whole" | cmp -s - "$work/out" ||
    fail "$name: list --salvage: $(diff "$work/list-whole" "$work/out")"
  [[ $(wc -l <"$work/err") == 1 ]] &&
    grep -qE "^quillo-pack: $show: slide 2: its picture cannot be read \(.+\)$" "$work/err" ||
    fail "$name: list --salvage names: $(cat "$work/err")"
  # shellcheck disable=SC2086
  run "$name: extract --salvage damaged" 1 extract --salvage "$show" "$work/$name-x" $read_args
  [[ $(wc -l <"$work/err") == 1 ]] || fail "$name: extract --salvage stderr: $(cat "$work/err")"
  cmp -s "$work/in/001.jpg" "$work/$name-x/001.jpg" || fail "$name: 001.jpg differs"
  cmp -s "$work/in/003.jpg" "$work/$name-x/003.jpg" || fail "$name: 003.jpg differs"
  [[ $(ls "$work/$name-x") == $'001.jpg\n003.jpg\nshow.json' ]] ||
    fail "$name: extract wrote $(ls "$work/$name-x" | tr '\n' ' ')"
  grep -q '"002' "$work/$name-x/show.json" && fail "$name: the manifest names slide 2"
  grep -q '"001.jpg"' "$work/$name-x/show.json" && grep -q '"003.jpg"' "$work/$name-x/show.json" ||
    fail "$name: manifest: $(cat "$work/$name-x/show.json")"
done

# A container whose free-space map is damaged cannot be salvaged; with the
# right password that is what is said, not that the password is wrong.
"$pack" make "$work/maps.db" "$work/in" --password cp || fail "make maps.db"
run "wrong container password" 1 list --salvage "$work/maps.db" --password wrong
grep -qF "$work/maps.db: not a show (the password does not open the show)" "$work/err" ||
  fail "wrong container password: $(cat "$work/err")"
flip "$work/maps.db" $((280 + 2 * 4096 + 32 + 10))  # in the data of page 2, the first map
run "damaged map" 1 list --salvage "$work/maps.db" --password cp
grep -qF "$work/maps.db: not a show (the show cannot be opened: " "$work/err" ||
  fail "damaged map: $(cat "$work/err")"

# Bytes changed across a plain show, one at a time, at 60 places spread
# over it (container header, maps, directory, each table file): no crash, no
# hang, status 0 or 1, every line on stderr a problem naming the show.
size=$(stat -c %s "$work/where.db")
for ((offset = 7; offset < size; offset += size / 60)); do
  cp "$work/where.db" "$work/damaged.db"
  flip "$work/damaged.db" "$offset"
  timeout 60 "$pack" list --salvage "$work/damaged.db" >/dev/null 2>"$work/err"
  status=$?
  if [[ $status != 0 && $status != 1 ]]; then
    fail "offset $offset: status $status: $(head -c 300 "$work/err")"
  elif [[ $status == 1 && ! -s $work/err ]]; then
    fail "offset $offset: status 1 without a reason"
  fi
  while IFS= read -r line; do
    [[ $line == "quillo-pack: $work/damaged.db"* ]] || fail "offset $offset: $line"
  done <"$work/err"
done

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "passed: quillo-pack salvage"
