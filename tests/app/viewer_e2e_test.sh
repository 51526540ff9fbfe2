#!/usr/bin/env bash
# The player on a real X display: run under xvfb-run (a 1280x720 screen). The
# demo show, played three ways: by the built player (the show appended to
# it), by the bare player (the built one without the show) from a show file
# named on the command line, and by a copy of the bare player with the show
# appended. Each time it must come up full screen with the first slide's
# picture and caption, advance on Space (to the slide with the yellow caption
# on top), and close on Escape within a second with status 0; no file it
# played from may change.
# Usage: xvfb-run -a -s "-screen 0 1280x720x24" viewer_e2e_test.sh path/to/quilloviewer path/to/demo-show.db
set -u
viewer=$1
demo=$2
source "$(dirname "$0")/player_on_screen.sh"

# The share (0 .. 1) of pixels of file within crop that are near colour.
share() { convert "$1" -crop "$2" +repage -fuzz 15% -fill black +opaque "$3" -fill white -opaque "$3" \
            -colorspace gray -format "%[fx:mean]" info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

demo_size=$(stat -c %s "$demo")
head -c $(($(stat -c %s "$viewer") - demo_size)) "$viewer" >"$work/bare" && chmod +x "$work/bare"
cp "$demo" "$work/show.db"
cat "$work/bare" "$work/show.db" >"$work/appended" && chmod +x "$work/appended"
sha256sum "$viewer" "$work/bare" "$work/show.db" "$work/appended" >"$work/before.sha"

# play LABEL COMMAND...: one run of the show, checked on screen.
play() {
  local spread centre white yellow
  label=$1
  shift
  start_player "$@"
  sleep 0.4

  # Space right after the first look (the slide's timer runs on): the next
  # slide, whose caption is yellow and on top.
  import -window root "$work/first.png"
  xdotool key --window "$window" space
  sleep 1.0
  import -window root "$work/second.png"

  # Full screen, the picture and the caption.
  check_full_screen
  spread=$(convert "$work/first.png" -colorspace gray -format "%[fx:standard_deviation]" info:)
  above "$spread" 0.05 || fail "$label: the screen is blank (spread $spread)"
  centre=$(convert "$work/first.png" -format "%[fx:p{$((width / 2)),$((height / 2))}.intensity]" info:)
  above "$centre" 0.2 || fail "$label: no picture in the middle of the screen"
  white=$(share "$work/first.png" "${width}x80+0+$((height - 80))" white)
  above "$white" 0.01 || fail "$label: no white caption at the bottom (share $white)"
  yellow=$(share "$work/second.png" "${width}x60+0+0" yellow)
  above "$yellow" 0.01 || fail "$label: Space did not bring the slide with the yellow caption (share $yellow)"

  close_with_escape
  echo "passed $label: full screen ${width}x${height}, caption share $white, after Space yellow share $yellow"
}

play "built player" "$viewer"
play "show file" "$work/bare" "$work/show.db"
play "appended show" "$work/appended"
sha256sum --quiet -c "$work/before.sha" >"$work/sha.out" 2>&1 || fail "a played file changed: $(cat "$work/sha.out")"
