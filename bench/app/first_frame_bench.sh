#!/usr/bin/env bash
# Time to the first frame of the player, from its stage trace (QUILLO_TRACE=1),
# on two shows: the demo show grown to 500 MiB of pictures, and a show packed
# with compression 2 whose first picture is a 16 MB JPEG. For the first
# slide: reading its value (engine, decryption, decompression) and decoding
# its picture, beside djpeg decoding the same picture in the same run (the
# median of 5). Runs on SDL's dummy drivers: no display needed.
# Usage: first_frame_bench.sh BUILD-DIR   (a Release build)
set -u
build=${1:?usage: first_frame_bench.sh BUILD-DIR}
viewer=$build/src/app/quilloviewer
pack=$build/tools/quillo-pack/quillo-pack
grow=$build/tools/demo-show/demo-show
brisa=$build/tools/brisa/brisa
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy QUILLO_TRACE=1

# stage TRACE STAGE: the stage's time in seconds.
stage() { awk -v s="$2" '$2 == "trace:" && substr($0, index($0, " s ") + 3) == s { print $3; exit }' "$1"; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# first_frame SHOW: runs the player until its first slide is painted; prints
# "to-first-frame read decode" in seconds, the medians of 5 runs.
first_frame() {
  local run trace
  for run in 1 2 3 4 5; do
    trace=$work/trace.$run
    "$viewer" "$1" 2>"$trace" &
    local pid=$!
    for _ in $(seq 600); do
      [[ -n $(stage "$trace" "first slide painted") ]] && break
      sleep 0.05
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    awk -v f="$(stage "$trace" "first slide painted")" -v r0="$(stage "$trace" "slide 1 reading")" \
      -v r1="$(stage "$trace" "slide 1 read, decoding its picture of $2 bytes")" \
      -v d="$(stage "$trace" "slide 1 decoded")" 'BEGIN { print f, r1 - r0, d - r1 }'
  done >"$work/runs"
  for column in 1 2 3; do awk -v c="$column" '{ print $c }' "$work/runs" | median; done | paste -sd' '
}

djpeg_time() {
  for _ in 1 2 3 4 5; do
    local start end
    start=$(date +%s%N)
    djpeg -outfile /dev/null "$1"
    end=$(date +%s%N)
    echo "$(((end - start) / 1000))e-6"
  done | median
}

report() {  # NAME SHOW PICTURE
  local size ours djpeg
  size=$(stat -c %s "$3")
  read -r frame read decode < <(first_frame "$2" "$size")
  djpeg=$(djpeg_time "$3")
  awk -v n="$1" -v f="$frame" -v r="$read" -v d="$decode" -v j="$djpeg" -v s="$size" 'BEGIN {
    printf "| %s | %.1f MB | %.3f | %.3f | %.3f | %.3f | %.2f |\n", n, s / 1e6, f, r, d, j, (r + d) / (1.5 * j + r) }'
}

echo "making the shows..." >&2
"$grow" "$work/big.db" --grow-to 500
"$brisa" blob "$work/big.db" Data 2 Image >"$work/first.jpg"  # the first slide's picture
mkdir "$work/photo"
convert -size 3400x2700 xc: +noise Random -blur 0x0.6 -quality 97 "$work/photo/photo.jpg"
"$pack" make "$work/photo.db" "$work/photo" --compression 2 2>/dev/null

echo "| show | picture | to first frame (s) | read value (s) | decode picture (s) | djpeg (s) | ours / (1.5 x djpeg + read) |"
echo "|---|---|---|---|---|---|---|"
report "demo grown to 500 MiB" "$work/big.db" "$work/first.jpg"
report "compression 2, one 16 MB photo" "$work/photo.db" "$work/photo/photo.jpg"
