#!/usr/bin/env bash
# quillo-pack on the picture and music formats of real folders, each file
# made by ImageMagick or oggenc and packed alone from its own folder: a CMYK
# JPEG is kept byte for byte, a cut JPEG is refused; PNG, BMP, GIF, TIFF,
# WebP and PGM are converted (transparent parts on the show's or the slide's
# background, the first frame or page only), each checked by a pixel of the
# extracted picture; OGG Vorbis music is packed and comes back whole; FLAC
# and pictures over 64 megapixels are refused with their reason.
# Usage: quillo_pack_formats_test.sh quillo-pack
set -u
pack=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The colour of pixel X,Y of a picture as "R G B".
pixel() {
  convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# Whether two "R G B" colours differ by at most 12 in each channel (JPEG's loss).
near() {
  local a=($1) b=($2) i
  ((${#a[@]} == 3)) || return 1
  for i in 0 1 2; do
    local d=$((a[i] - b[i]))
    ((d >= -12 && d <= 12)) || return 1
  done
}

# Makers whose commands would need a '|', the table's separator.
# header_size FILE: the BMP information header's size.
header_size() { od -An -tu4 -j14 -N4 "$1" | tr -d ' '; }
# silence_ogg FILE: one second of OGG Vorbis silence.
silence_ogg() { head -c 16000 /dev/zero | oggenc -Q -r -B 16 -C 1 -R 8000 -o "$1" -; }
# half_of FILE CUT: the first half of FILE as CUT.
half_of() { head -c $(($(stat -c %s "$1") / 2)) "$1" >"$2"; }

# A picture for the cases that test music.
convert -size 40x30 xc:'#808080' "$work/grey.jpg"

# name|file in the folder|command making it there|manifest|expectation
#   manifest: none, or SHOW@SLIDE: show.json is {SHOW "slides": [{"picture": P SLIDE}]},
#     P the file or, for music, grey.jpg
#   expectation: same (extracted picture = the file), pixel X Y R G B,
#   refused TEXT (make fails, stderr has "FILE: TEXT"), track (music packed, extracted whole)
while IFS='|' read -r name file make manifest expect; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  dir="$work/$name"
  mkdir -p "$dir/music"
  (cd "$dir" && eval "$make") || { fail "$name: cannot make $file"; continue; }
  picture=$file
  [[ "$file" == music/* ]] && { picture=grey.jpg; cp "$work/grey.jpg" "$dir/"; }
  [[ "$manifest" != none ]] &&
    printf '{%s "slides": [{"picture": "%s"%s}]}\n' "${manifest%%@*}" "$picture" "${manifest#*@}" \
      >"$dir/show.json"
  "$pack" make "$work/$name.db" "$dir" >"$work/out" 2>"$work/err"
  status=$?
  read -r kind args <<<"$expect"
  if [[ "$kind" == refused ]]; then
    [[ $status == 1 ]] || { fail "$name: status $status (want 1)"; continue; }
    [[ $(sed -n 2p "$work/err") == "  $dir/$file: $args" && $(wc -l <"$work/err") == 3 ]] ||
      fail "$name: not the one problem listed: $(cat "$work/err") (want $args)"
    continue
  fi
  [[ $status == 0 ]] || { fail "$name: make failed: $(cat "$work/err")"; continue; }
  "$pack" extract "$work/$name.db" "$work/$name.x" >/dev/null 2>"$work/err" ||
    { fail "$name: extract failed: $(cat "$work/err")"; continue; }
  # Extract gives the picture its own name, with .jpg when it was converted.
  picture="$work/$name.x/$(basename "${file%.*}").jpg"
  case "$kind" in
    same) cmp -s "$dir/$file" "$picture" || fail "$name: the picture was not kept as it is" ;;
    pixel)
      read -r x y want <<<"$args"
      got=$(pixel "$picture" "$x" "$y")
      near "$got" "$want" || fail "$name: pixel $x,$y is ($got), want ($want)"
      ;;
    track)
      "$pack" list "$work/$name.db" >"$work/out" 2>&1
      grep -q '^Playlist: 1 track' "$work/out" || fail "$name: list: $(cat "$work/out")"
      cmp -s "$dir/$file" "$work/$name.x/$file" || fail "$name: the track did not come back whole"
      ;;
  esac
done <<'TABLE'
cmyk-jpeg|cmyk.jpg|convert -size 64x48 gradient:red-blue -colorspace CMYK -quality 90 cmyk.jpg|none|same
cut-jpeg|cut.jpg|convert -size 320x240 pattern:checkerboard -quality 95 a.jpg && half_of a.jpg cut.jpg && rm a.jpg|none|refused damaged JPEG picture (Premature end of JPEG file)
# Transparent but for a blue band at the left, on the show's red background.
png-alpha|alpha.png|convert -size 40x30 xc:none -fill '#0000ff' -draw 'rectangle 0,0 9,29' PNG32:alpha.png|"background": "#ff0000",@|pixel 20 15 255 0 0
png-alpha-band|alpha.png|convert -size 40x30 xc:none -fill '#0000ff' -draw 'rectangle 0,0 9,29' PNG32:alpha.png|"background": "#ff0000",@|pixel 4 15 0 0 255
# The slide's own background wins over the show's.
png-alpha-slide|alpha.png|convert -size 40x30 xc:none PNG32:alpha.png|"background": "#ff0000",@, "background": "#00ff00"|pixel 20 15 0 255 0
png-16-bit|deep.png|convert -size 40x30 xc:'#3366cc' PNG48:deep.png|none|pixel 20 15 51 102 204
# ImageMagick's BMPs: version 5, 32 bits with alpha (half, over black) or 24 bits.
bmp-v5|half.bmp|convert -size 40x30 xc:'rgba(0,255,0,0.5)' half.bmp && [[ $(header_size half.bmp) == 124 ]]|none|pixel 20 15 0 127 0
bmp-v5-24|green.bmp|convert -size 40x30 xc:'#00ff00' green.bmp && [[ $(header_size green.bmp) == 124 ]]|none|pixel 20 15 0 255 0
# A palette GIF: magenta band at the top, the rest transparent.
gif-transparent|pal.gif|convert -size 40x30 xc:'#ffff00' -fill '#ff00ff' -draw 'rectangle 0,0 39,9' -transparent '#ffff00' pal.gif|"background": "#0000ff",@|pixel 20 20 0 0 255
gif-transparent-band|pal.gif|convert -size 40x30 xc:'#ffff00' -fill '#ff00ff' -draw 'rectangle 0,0 39,9' -transparent '#ffff00' pal.gif|"background": "#0000ff",@|pixel 20 4 255 0 255
gif-animated|anim.gif|convert -size 40x30 -delay 10 xc:'#ff8000' xc:'#0080ff' xc:'#00ff00' anim.gif|none|pixel 20 15 255 128 0
tiff-pages|pages.tif|convert -size 40x30 xc:'#8000ff' xc:'#00ff80' pages.tif|none|pixel 20 15 128 0 255
tiff-alpha|alpha.tif|convert -size 40x30 xc:'rgba(255,128,0,0.5)' -depth 8 alpha.tif|none|pixel 20 15 128 64 0
tiff-premultiplied|alpha.tif|convert -size 40x30 xc:'rgba(255,128,0,0.5)' -depth 8 -define tiff:alpha=associated alpha.tif|none|pixel 20 15 128 64 0
webp|pic.webp|convert -size 40x30 xc:'#c08040' -quality 95 pic.webp|none|pixel 20 15 192 128 64
webp-lossless-alpha|alpha.webp|convert -size 40x30 xc:'rgba(255,0,0,0.5)' -define webp:lossless=true alpha.webp|"background": "#0000ff",@|pixel 20 15 128 0 127
webp-animated|anim.webp|convert -size 40x30 -delay 10 xc:'#ff8000' xc:'#0080ff' anim.webp|none|pixel 20 15 255 128 0
pgm-16-bit|grey.pgm|convert -size 40x30 xc:'#646464' -colorspace Gray grey.pgm && grep -q 65535 grey.pgm|none|pixel 20 15 100 100 100
too-large|huge.ppm|printf 'P6\n12000 8000\n255\n' >huge.ppm|none|refused the picture is 12000x8000 pixels (96 MP); at most 64 MP are packed
ogg|music/song.ogg|silence_ogg music/song.ogg|none|track
flac|music/song.flac|printf 'fLaC\0\0\0\042' >music/song.flac|"music": ["music/song.flac"],@|refused FLAC music is not played by the show's player; convert it to OGG Vorbis or MP3
TABLE

if ((failures)); then
  echo "$failures failed"
  exit 1
fi
echo "passed: quillo-pack picture and music formats"
