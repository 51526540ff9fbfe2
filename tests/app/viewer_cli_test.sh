#!/usr/bin/env bash
# The real executable's start-up: which file it opens and how it fails.
# The built player carries the demo show appended to it; a copy without it
# (the bare player) plays a show file named on the command line, or a show
# appended to that copy. Shows run on SDL's dummy video and audio drivers
# (no display needed) and close by themselves after their last slide (about
# 18 s). A start-up failure must end the process at once with status 1 and no
# window, saying on stderr "quilloviewer: FILE: reason" (or why the command
# line or the display will not do). No file the player opens may change.
# Usage: viewer_cli_test.sh path/to/quilloviewer path/to/demo-show.db path/to/quillo-pack demo-folder
set -u
viewer=$1
demo=$2
pack=$3
demo_folder=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The built player is the bare player followed by the demo database.
demo_size=$(stat -c %s "$demo")
bare_size=$(($(stat -c %s "$viewer") - demo_size))
tail -c "$demo_size" "$viewer" | cmp -s - "$demo" || { echo "FAIL: the player does not end with $demo"; exit 1; }
head -c "$bare_size" "$viewer" >"$work/bare" && chmod +x "$work/bare"
cp "$demo" "$work/show.db"
cat "$work/bare" "$work/show.db" >"$work/appended" && chmod +x "$work/appended"
echo "not a show" >"$work/notashow.db"
head -c $((demo_size / 2)) "$demo" >"$work/truncated.db"
"$pack" make "$work/locked.db" --manifest "$demo_folder/show.json" --password secret >/dev/null 2>&1 ||
  fail "quillo-pack make --password"
"$pack" make "$work/sealed.db" --manifest "$demo_folder/show.json" --table-password secret >/dev/null 2>&1 ||
  fail "quillo-pack make --table-password"
mkdir "$work/folder"
watched=("$viewer" "$work/bare" "$work/show.db" "$work/appended" "$work/locked.db" "$work/truncated.db")
sha256sum "${watched[@]}" >"$work/before.sha"

# run NAME COMMAND...: in the background; a show plays to its end, so they run side by side.
run() {
  local name=$1
  shift
  ( timeout 60 "$@" >"$work/$name.out" 2>"$work/$name.err"; echo $? >"$work/$name.status" ) &
}

# A shown or refused start-up, one line each:
#   name | status | stdout pattern | stderr pattern | command and arguments
# An empty pattern wants the stream empty; a pattern must match one whole line.
# The runs without a display skip leak checks in sanitizer builds: the video
# drivers SDL tries on the way (X11, Wayland) keep allocations of their own.
cases=(
  "none          |0| | |$viewer"
  "show_file     |0| | |$work/bare|$work/show.db"
  "appended      |0| | |$work/appended"
  "help          |0|Usage: quilloviewer \[OPTIONS\] \[SHOW-FILE . FOLDER\]| |$viewer|--help"
  "version       |0|quilloviewer [0-9]+\.[0-9]+\.[0-9]+| |$viewer|--version"
  "missing       |1| |quilloviewer: $work/missing.db: no such file|$viewer|$work/missing.db"
  "bare_missing  |1| |quilloviewer: $work/missing.db: no such file|$work/bare|$work/missing.db"
  "empty_folder  |1| |quilloviewer: $work/folder: no pictures \(.jpg, .png, .bmp, .gif, .tif, .webp, ...\) in the folder|$viewer|$work/folder"
  "option        |1| |quilloviewer: --fullscreen: unknown option \(see --help\)|$viewer|--fullscreen"
  "no_monitor    |1| |quilloviewer: there is no monitor 9: the monitors are 0 to 0|$viewer|--display|9|$work/show.db"
  "two           |1| |quilloviewer: too many arguments: give one show file or none \(see --help\)|$viewer|$work/show.db|$work/show.db"
  "text_file     |1| |quilloviewer: $work/notashow.db: the file is not a show \(no container found\)|$viewer|$work/notashow.db"
  "bare          |1| |quilloviewer: $work/bare: the file is not a show \(no container found\)|$work/bare"
  "truncated     |1| |quilloviewer: $work/truncated.db: the show is damaged or incomplete: .*PageCount.*|$viewer|$work/truncated.db"
  "locked        |1| |quilloviewer: $work/locked.db: the show needs a password|$viewer|$work/locked.db"
  "sealed        |1| |quilloviewer: $work/sealed.db: the show needs a password|$viewer|$work/sealed.db"
  "no_display    |1| |quilloviewer: cannot open a display \(set DISPLAY\)|env|-u|SDL_VIDEODRIVER|ASAN_OPTIONS=detect_leaks=0|$viewer"
  "wrong_display |1| |quilloviewer: cannot open a display \(set DISPLAY\)|env|-u|SDL_VIDEODRIVER|DISPLAY=:4093|ASAN_OPTIONS=detect_leaks=0|$viewer"
)

trim() { local s=$1; s=${s#"${s%%[! ]*}"}; echo "${s%"${s##*[! ]}"}"; }

for line in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$line"
  run "$(trim "${fields[0]}")" "${fields[@]:4}"
done
wait

# matches FILE PATTERN: an empty pattern wants the file empty.
matches() {
  if [[ -z $2 ]]; then [[ ! -s $1 ]]; else grep -Eqx -- "$2" "$1"; fi
}

for line in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$line"
  name=$(trim "${fields[0]}")
  status=$(cat "$work/$name.status")
  if [[ $status != "${fields[1]}" ]] ||
     ! matches "$work/$name.out" "$(trim "${fields[2]}")" ||
     ! matches "$work/$name.err" "$(trim "${fields[3]}")"; then
    fail "$name: status $status (want ${fields[1]}), or an unexpected output"
    echo "  stdout: $(head -c 300 "$work/$name.out")"
    echo "  stderr: $(head -c 300 "$work/$name.err")"
  fi
done

# A folder played directly shows what the show packed from it shows: the
# same slides, in the same order, with the same captions.
"$pack" make "$work/packed.db" "$demo_folder" >/dev/null 2>&1 || fail "quillo-pack make from the demo folder"
for source in packed "$demo_folder"; do
  [[ $source == packed ]] && source=$work/packed.db
  QUILLO_TRACE=1 timeout 60 "$viewer" --delay 0.2 "$source" 2>&1 >/dev/null |
    grep -o 'slide [0-9]* caption: .*' >"$work/captions.$(basename "$source")"
done
if ! cmp -s "$work/captions.packed.db" "$work/captions.$(basename "$demo_folder")" ||
   [[ $(wc -l <"$work/captions.packed.db") != 3 ]]; then
  fail "the folder and its packed show differ: $(paste -d'|' "$work/captions.packed.db" "$work/captions.$(basename "$demo_folder")")"
fi

sha256sum --quiet -c "$work/before.sha" >"$work/sha.out" 2>&1 || fail "a played file changed: $(cat "$work/sha.out")"
exit $((failures > 0))
