#!/usr/bin/env bash
# quillo-pack from the command line. A folder made here (pictures named so
# that only natural order gets them right, captions, music) is packed, listed
# and extracted again byte for byte, under the pictures' own names; a Unicode
# caption goes through make, list, extract and the player; the show table has
# the known-answer show's layout; the engine options reach the table; every
# input error is one line on stderr with status 1 and leaves no OUT and no
# temporary file; the manifest extract writes makes a show with options again
# byte for byte; --exe makes a player that plays its show to the end; the
# progress bar shows only on a terminal.
# Usage: quillo_pack_cli_test.sh quillo-pack brisa quilloviewer demo-folder tables-data demo-show
set -u
pack=$1
brisa=$2
viewer=$3
demo=$4
tables=$5
demo_show=$6
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME STATUS ARGS...: quillo-pack ARGS, stdout to $work/out, stderr to $work/err.
run() {
  local name=$1 status=$2
  shift 2
  "$pack" "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [[ $got == "$status" ]] || fail "$name: status $got (want $status); stderr: $(head -c 300 "$work/err")"
}

# --- help
run "help" 0 --help
grep -q "make" "$work/out" && grep -q "extract" "$work/out" || fail "help lists no sub-commands"
run "make help" 0 make --help
for text in '"slides"' '"music_order"' '0 or 1 (zlib) is recommended' 'natural name order'; do
  grep -qF "$text" "$work/out" || fail "make --help does not say $text"
done

# --- a folder: img1, img2, img10 (by name alone img10 would come second)
mkdir -p "$work/in/music"
cp "$demo/welcome.jpg" "$work/in/img1.jpg"
cp "$demo/caption-on-top.jpg" "$work/in/img10.jpg"
cp "$demo/blue-background.jpg" "$work/in/img2.jpg"
printf 'Eins \xe2\x80\x93 \xc3\xa9t\xc3\xa9\n' >"$work/in/img1.txt"
printf 'Zehn\n' >"$work/in/img10.txt"
cp "$demo/music/tone.wav" "$work/in/music/b.wav"
printf 'ID3\x03\0\0\0\0\0\0fake mp3 body' >"$work/in/music/a.mp3"
printf 'not music, not taken' >"$work/in/music/readme.txt"

mkdir "$work/out1"
run "make from a folder" 0 make "$work/out1/show.db" "$work/in"
[[ $(cat "$work/err") == "quillo-pack: $work/in/music/readme.txt: skipped: not music (.mp3, .wav or .ogg)" ]] ||
  fail "make off a terminal: stderr is not only the skipped file: $(cat "$work/err")"
grep -qE '^3 slides, 2 tracks, 0\.[0-9] MB, compression 0, [0-9]+\.[0-9] s$' "$work/out" ||
  fail "make's summary: $(cat "$work/out")"
[[ $(ls -A "$work/out1") == "show.db" ]] || fail "make left more than OUT: $(ls -A "$work/out1")"

run "list" 0 list "$work/out1/show.db"
sed -n '/^Slides:$/,$p' "$work/out" | tail -n +2 >"$work/slides"
cat >"$work/want-slides" <<'TEXT'
  1  "Eins – été"  32166 bytes  1280x720
  2  ""  18917 bytes  600x800
  3  "Zehn"  28716 bytes  1024x768
TEXT
diff "$work/want-slides" "$work/slides" >/dev/null || fail "list slides: $(cat "$work/out")"
grep -q '^Playlist: 2 tracks, in order, repeated$' "$work/out" || fail "list playlist: $(cat "$work/out")"

run "extract" 0 extract "$work/out1/show.db" "$work/x"
for file in img1.jpg img2.jpg img10.jpg img1.txt img10.txt music/a.mp3 music/b.wav; do
  cmp -s "$work/in/$file" "$work/x/$file" || fail "extract: $file is not the packed one"
done
[[ -e "$work/x/img2.txt" ]] && fail "extract wrote a caption for a slide without one"
# A show without the pictures' names (demo-show's): numbered.
"$demo_show" "$work/nameless.db" >/dev/null 2>&1 || fail "demo-show"
run "extract a show without names" 0 extract "$work/nameless.db" "$work/numbered"
for file in 001.jpg 002.jpg 003.jpg 001.txt 002.txt 003.txt; do
  [[ -s "$work/numbered/$file" ]] || fail "extract of the demo show: no $file ($(ls "$work/numbered"))"
done
run "extract into a full folder" 1 extract "$work/out1/show.db" "$work/x"
grep -q "the folder is not empty" "$work/err" || fail "extract into a full folder: $(cat "$work/err")"

# The extracted folder makes the same show again.
run "list again" 0 list "$work/out1/show.db"
mv "$work/out" "$work/list1"
run "make from the extracted folder" 0 make "$work/again.db" "$work/x"
run "list the remade show" 0 list "$work/again.db"
diff "$work/list1" "$work/out" >/dev/null || fail "the remade show differs: $(diff "$work/list1" "$work/out")"

# A show made from a manifest comes back with its options: extract's
# show.json makes the same show again, option texts byte for byte.
run "make the demo" 0 make "$work/demo.db" --manifest "$demo/show.json"
run "extract the demo" 0 extract "$work/demo.db" "$work/demo-x"
run "make from the extracted manifest" 0 make "$work/demo2.db" --manifest "$work/demo-x/show.json"
for record in 1 2 3 4; do
  for field in Options Music Image; do
    "$brisa" blob "$work/demo.db" Data "$record" "$field" >"$work/a" 2>/dev/null
    "$brisa" blob "$work/demo2.db" Data "$record" "$field" >"$work/b" 2>/dev/null
    cmp -s "$work/a" "$work/b" || fail "remade demo: record $record $field differs"
  done
done
run "list the demo" 0 list "$work/demo.db"
# In the manifest's own words, colours as #RRGGBB: what show.json says.
grep -qxF 'Show options: delay=5 background=#000000 font="DejaVu Sans" font_size=28 font_color=#ffffff position=bottom alignment=center' "$work/out" ||
  fail "list of the show's options: $(cat "$work/out")"
grep -qF 'options: delay=8 background=#000040' "$work/out" || fail "list of a slide's options: $(cat "$work/out")"
mv "$work/out" "$work/demo-list"
run "list the remade demo" 0 list "$work/demo2.db"
diff "$work/demo-list" "$work/out" >/dev/null || fail "remade demo: $(diff "$work/demo-list" "$work/out")"

# --- Unicode captions and the pictures' names. A caption file as Notepad
# writes it (a byte-order mark, CR LF) with characters Windows-1252 lacks;
# a converted picture (a PNG name) comes back as .jpg; two pictures whose
# extracted names would meet.
mkdir -p "$work/uni"
krakow=$'1 Krak\xc3\xb3w' lodz=$'2 \xc5\x81\xc3\xb3d\xc5\xba'
caption=$'Krak\xc3\xb3w, \xc5\x81\xc3\xb3d\xc5\xba\r\n\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xf0\x9f\x98\x80'
cp "$demo/welcome.jpg" "$work/uni/$krakow.jpg"
printf '\xef\xbb\xbf%s\r\n' "$caption" >"$work/uni/$krakow.txt"
cp "$demo/blue-background.jpg" "$work/uni/$lodz.png"
cp "$demo/caption-on-top.jpg" "$work/uni/3 x.jpg"
cp "$demo/welcome.jpg" "$work/uni/3 x.png"
run "make with a Unicode caption" 0 make "$work/uni.db" "$work/uni"
"$brisa" dump "$work/uni.db" Data >"$work/dump" 2>&1 || fail "brisa dump: $(cat "$work/dump")"
# Other players read the Comment field: the closest Windows-1252 text.
grep -qF $'"Comment": "Krak\xc3\xb3w, L\xc3\xb3dz\\u000d\\u000a?????? ?"' "$work/dump" ||
  fail "the Comment field: $(grep -m2 Comment "$work/dump")"
run "list the Unicode show" 0 list "$work/uni.db"
sed -n '/^Slides:$/,$p' "$work/out" | tail -n +2 | sed -E 's/  [0-9]+ bytes.*//' >"$work/slides"
printf '  1  "%s"\n  2  ""\n  3  ""\n  4  ""\n' "$caption" >"$work/want-slides"
cmp -s "$work/want-slides" "$work/slides" || fail "list of the Unicode show: $(cat -A "$work/slides")"
mv "$work/out" "$work/uni-list"
run "extract the Unicode show" 0 extract "$work/uni.db" "$work/ux"
for pair in "$krakow.jpg:$krakow.jpg" "$lodz.png:$lodz.jpg" "3 x.jpg:3 x.jpg" "3 x.png:4-3 x.jpg"; do
  cmp -s "$work/uni/${pair%%:*}" "$work/ux/${pair#*:}" || fail "extract: ${pair#*:} is not ${pair%%:*}"
done
printf '%s\n' "$caption" | cmp -s - "$work/ux/$krakow.txt" || fail "extract: the caption file: $(cat -A "$work/ux/$krakow.txt")"
[[ $(ls "$work/ux" | wc -l) == 6 ]] || fail "extract wrote other files: $(ls "$work/ux")"
for name in "$krakow.jpg" "$lodz.jpg" "3 x.jpg" "4-3 x.jpg"; do
  grep -qF "\"picture\": \"$name\"" "$work/ux/show.json" || fail "the manifest has no $name: $(cat "$work/ux/show.json")"
done
run "make from the extracted Unicode show" 0 make "$work/uni2.db" "$work/ux"
run "list the remade Unicode show" 0 list "$work/uni2.db"
cmp -s "$work/uni-list" "$work/out" || fail "the remade Unicode show differs: $(diff "$work/uni-list" "$work/out")"
# The player draws the Unicode caption, from the show and from the folder
# played as it is; its trace shows a line break as \r\n.
for source in "$work/uni.db" "$work/uni"; do
  QUILLO_TRACE=1 timeout 60 "$viewer" --delay 0.2 "$source" 2>&1 >/dev/null |
    grep -o 'slide 1 caption: .*' >"$work/trace"
  printf 'slide 1 caption: %s\n' "${caption/$'\r\n'/'\r\n'}" | cmp -s - "$work/trace" ||
    fail "the player's caption from $source: $(cat "$work/trace")"
done

# --- the table's layout: that of the known-answer show
"$brisa" tables "$work/out1/show.db" >"$work/tables" 2>&1 || fail "brisa tables: $(cat "$work/tables")"
cat >"$work/want" <<'TEXT'
Data: 4 fields, 4 records, not encrypted, compression 0
  Options ftMemo 0
  Music ftBlob 0
  Comment ftString 256
  Image ftGraphic 0
TEXT
diff "$work/want" "$work/tables" >/dev/null || fail "layout: $(diff "$work/want" "$work/tables")"
for field in '"name": "Comment"' '"size": 256' '"type_name": "ftGraphic"' '"type_name": "ftMemo"'; do
  grep -qF "$field" "$tables/show-plain.summary.json" || fail "the fixture's summary has no $field"
done

# --- engine options reach the table
run "compression 1 and a table password" 0 make "$work/packed.db" "$work/in" --compression 1 \
  --block-size 4096 --table-password pw --page-size-type 0
"$brisa" tables "$work/packed.db" --table-password pw >"$work/tables" 2>&1
head -1 "$work/tables" | grep -q "encrypted, compression 1" || fail "engine options: $(cat "$work/tables")"
run "list without the table password" 1 list "$work/packed.db"
run "list with the table password" 0 list "$work/packed.db" --table-password pw
for level in 2 3; do
  run "compression $level" 0 make "$work/ppmd$level.db" "$work/in" --compression "$level"
  run "list compression $level" 0 list "$work/ppmd$level.db"
  diff "$work/list1" "$work/out" >/dev/null || fail "compression $level changed the show"
done

# --- --force
echo "old" >"$work/exists.db"
run "OUT exists" 1 make "$work/exists.db" "$work/in"
[[ $(cat "$work/exists.db") == old ]] || fail "an existing OUT was changed without --force"
run "--force" 0 make "$work/exists.db" "$work/in" --force
run "list the forced show" 0 list "$work/exists.db"

# --- every input error: status 1, no OUT, nothing left behind; each line
# of stderr is a note or the end ("quillo-pack: ...") or a listed problem ("  FILE: reason")
mkdir -p "$work/empty" "$work/badpic" "$work/badmusic/music" "$work/longcap" "$work/m"
cp "$work/in/img1.jpg" "$work/badmusic/a.jpg"
echo "hello" >"$work/badpic/img1.jpg"
echo "not a song" >"$work/badmusic/music/song.mp3"
cp "$work/in/img1.jpg" "$work/longcap/a.jpg"
head -c 300 /dev/zero | tr '\0' 'x' >"$work/longcap/a.txt"
mkdir -p "$work/latin1"
cp "$work/in/img1.jpg" "$work/latin1/a.jpg"
printf 'Caf\xe9\n' >"$work/latin1/a.txt"
echo '{"slides": [' >"$work/m/broken.json"
echo '{"slides": [{"picture": "missing.jpg"}]}' >"$work/m/missing.json"
echo '{"slides": [{"picture": "../in/img1.jpg", "delay": "long"}]}' >"$work/m/delay.json"
mkdir "$work/errors"
cp "$viewer" "$work/errors/pl"
while IFS='|' read -r name pattern args; do
  eval "set -- $args"
  before=$(ls -A "$work/errors")
  run "$name" 1 "$@"
  grep -qvE '^(quillo-pack: |  [^ ])' "$work/err" && fail "$name: a line of another form: $(cat "$work/err")"
  grep -qF -- "$pattern" "$work/err" || fail "$name: message $(cat "$work/err") (want $pattern)"
  [[ -e "$work/errors/out" ]] && fail "$name: OUT was left behind"
  [[ $(ls -A "$work/errors") == "$before" ]] || fail "$name: left $(ls -A "$work/errors")"
  rm -f "$work/errors/out"
done <<TABLE
no such folder|nowhere: not a folder|make "$work/errors/out" "$work/nowhere"
no pictures|: no pictures|make "$work/errors/out" "$work/empty"
not a picture|img1.jpg: not a picture (JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM)|make "$work/errors/out" "$work/badpic"
not music|song.mp3: not an MP3, WAV or OGG Vorbis file|make "$work/errors/out" "$work/badmusic"
long caption|a.txt: the caption is longer than 255 characters|make "$work/errors/out" "$work/longcap"
caption not UTF-8|a.txt: the caption is not UTF-8 text|make "$work/errors/out" "$work/latin1"
broken manifest|broken.json: not valid JSON|make "$work/errors/out" --manifest "$work/m/broken.json"
missing picture|missing.jpg: cannot read the file|make "$work/errors/out" --manifest "$work/m/missing.json"
bad delay|delay.json: slide 1 "delay": must be a number of seconds|make "$work/errors/out" --manifest "$work/m/delay.json"
no input|needs a folder DIR or --manifest FILE|make "$work/errors/out"
folder and manifest|excludes|make "$work/errors/out" "$work/in" --manifest "$work/m/delay.json"
compression 4|--compression|make "$work/errors/out" "$work/in" --compression 4
block size|multiple of 16|make "$work/errors/out" "$work/in" --block-size 100
exe not a player|not a player executable|make "$work/errors/out" "$work/in" --exe "$work/in/img1.jpg"
exe a show|not a player executable|make "$work/errors/out" "$work/in" --exe "$work/out1/show.db"
OUT is a folder|: is a folder|make "$work/errors" "$work/in" --force
OUT is the input folder|is one of the show's inputs|make "$work/in" "$work/in" --force
OUT is an input picture|is one of the show's inputs|make "$work/in/img1.jpg" "$work/in" --force
OUT is an input caption|is one of the show's inputs|make "$work/in/img1.txt" "$work/in" --force
OUT is the player|is one of the show's inputs|make "$work/errors/pl" "$work/in" --exe "$work/errors/pl" --force
exe a program|not a player executable|make "$work/errors/out" "$work/in" --exe /bin/ls
exe quillo-pack|not a player executable|make "$work/errors/out" "$work/in" --exe "$pack"
list a missing show|nowhere.db: no such file|list "$work/nowhere.db"
list not a show|img1.jpg: not a show|list "$work/in/img1.jpg"
TABLE
cmp -s "$work/in/img1.jpg" "$demo/welcome.jpg" || fail "an input picture was overwritten"
grep -q "^Eins" "$work/in/img1.txt" || fail "an input caption was overwritten"
cmp -s "$work/errors/pl" "$viewer" || fail "the player was overwritten"

# --- a font this computer does not have is named; a colour as a number is the stored value
cat >"$work/font.json" <<JSON
{"font": "Nö Such Family Anywhere", "font_color": 255,
 "slides": [{"picture": "$work/in/img1.jpg", "background": 16711680}]}
JSON
run "a missing font" 0 make "$work/font.db" --manifest "$work/font.json"
grep -qF 'quillo-pack: font "Nö Such Family Anywhere" is not installed here' "$work/err" ||
  fail "a missing font: $(cat "$work/err")"
run "list the font show" 0 list "$work/font.db"
grep -qF 'font_color=#ff0000' "$work/out" && grep -qF 'background=#0000ff' "$work/out" ||
  fail "colours as numbers: $(cat "$work/out")"
grep -qx 'Playlist: none' "$work/out" || fail "a show without music: $(cat "$work/out")"
grep -qF 'font="Nö Such Family Anywhere"' "$work/out" || fail "a font name in UTF-8: $(cat "$work/out")"
# The options store keeps the name in Windows-1252: ö is one byte, F6.
"$brisa" blob "$work/font.db" Data 1 Options 2>/dev/null | LC_ALL=C grep -qa $'FontName="N\xf6 Such' ||
  fail "the font name is not stored in Windows-1252"

# --- every problem at once; --skip-bad packs the rest and names what it left out
mkdir -p "$work/mixed/music"
cp "$work/in/img1.jpg" "$work/mixed/a.jpg"
cp "$work/in/img2.jpg" "$work/mixed/c.jpg"
echo "hello" >"$work/mixed/b.jpg"
printf '\xff not text' >"$work/mixed/c.txt"
echo "not a song" >"$work/mixed/music/song.mp3"
cp "$work/in/music/b.wav" "$work/mixed/music/tone.wav"
cat >"$work/want-problems" <<TEXT
quillo-pack: found 3 files that cannot be packed:
  $work/mixed/c.txt: the caption is not UTF-8 text
  $work/mixed/music/song.mp3: not an MP3, WAV or OGG Vorbis file
  $work/mixed/b.jpg: not a picture (JPEG, PNG, BMP, GIF, TIFF, WebP, PPM or PGM)
quillo-pack: nothing was written (--skip-bad packs the rest and lists what it leaves out)
TEXT
run "all problems at once" 1 make "$work/mixed.db" "$work/mixed"
diff "$work/want-problems" "$work/err" >/dev/null || fail "all problems: $(diff "$work/want-problems" "$work/err")"
[[ -e "$work/mixed.db" || -s "$work/out" ]] && fail "all problems: a show or a summary was made"
run "--skip-bad" 0 make "$work/mixed.db" "$work/mixed" --skip-bad
sed -e '1s/found/left out/' -e '$d' "$work/want-problems" >"$work/want-left-out"
diff "$work/want-left-out" "$work/err" >/dev/null || fail "--skip-bad: $(diff "$work/want-left-out" "$work/err")"
grep -q '^2 slides, 1 track, ' "$work/out" || fail "--skip-bad summary: $(cat "$work/out")"
run "list the skip-bad show" 0 list "$work/mixed.db"
grep -q '^Playlist: 1 track, in order, repeated$' "$work/out" || fail "--skip-bad playlist: $(cat "$work/out")"
mkdir -p "$work/allbad"
echo "hello" >"$work/allbad/x.jpg"
run "--skip-bad with nothing left" 1 make "$work/allbad.db" "$work/allbad" --skip-bad
grep -q "no slide could be packed; nothing was written" "$work/err" || fail "nothing left: $(cat "$work/err")"
[[ -e "$work/allbad.db" ]] && fail "a show without slides was made"

# --- --exe: a copy of the player (without its own demo show) with the show appended
cat >"$work/quick.json" <<JSON
{"delay": 1, "slides": [{"picture": "$work/in/img1.jpg", "caption": "Quick"},
                        {"picture": "$work/in/img2.jpg"}]}
JSON
run "make --exe" 0 make "$work/player" --manifest "$work/quick.json" --exe "$viewer"
[[ -x "$work/player" ]] || fail "the --exe output is not executable"
run "list the player" 0 list "$work/player"
grep -q '"Quick"' "$work/out" || fail "list of the player: $(cat "$work/out")"
run "make --exe from the new player" 0 make "$work/player2" --manifest "$work/quick.json" --exe "$work/player"
[[ $(stat -c %s "$work/player2") == $(stat -c %s "$work/player") ]] ||
  fail "a player's own show was not replaced by the new one"
timeout 30 "$work/player" >"$work/play.out" 2>&1
status=$?
[[ $status == 0 ]] || fail "the packed player: status $status: $(head -c 300 "$work/play.out")"

# --- the progress bar: on a terminal only
script -qec "$(printf '%q ' "$pack" make "$work/tty.db" "$work/in")" /dev/null >"$work/tty" 2>&1
grep -q "Packing slides \[#*\] 3/3" "$work/tty" || fail "no progress bar on a terminal: $(cat -v "$work/tty")"

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "passed: quillo-pack command line"
