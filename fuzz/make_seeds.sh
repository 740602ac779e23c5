#!/usr/bin/env bash
# make_seeds.sh: writes the decode fuzzer's seed corpus: small pictures in every format the game reads, and their variants.
#
# Usage: fuzz/make_seeds.sh [FOLDER]  (default fuzz/corpus/decode). Needs Debian's imagemagick.
# The pictures are drawn here from ImageMagick's built-in gradients and patterns; nothing is
# downloaded. Each is a few hundred bytes, so that mutations reach deep into the decoders.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$top/fuzz/corpus/decode}
mkdir -p "$out"
# Debian's ImageMagick by its own path, whatever else stands first on PATH.
im=/usr/bin/convert
[ -x "$im" ] || { echo "make_seeds.sh: Debian's imagemagick is needed" >&2; exit 1; }
# No time stamps, so the same pictures come out on every run.
strip=(-strip -define png:exclude-chunks=date,time)

colour=(-size 16x12 gradient:red-blue -depth 8)
alpha=(-size 16x12 gradient:'rgba(255,0,0,1)-rgba(0,0,255,0.2)' -depth 8)
grey=(-size 16x12 gradient:black-white -colorspace Gray -depth 8)
mono=(-size 16x12 pattern:checkerboard -monochrome)
palette=(-size 16x12 plasma:fractal -seed 1 -colors 7 -depth 8)


# BMP
"$im" "${colour[@]}" -type TrueColor "${strip[@]}" BMP3:"$out/bmp-24.bmp"
"$im" "${palette[@]}" -type Palette "${strip[@]}" BMP3:"$out/bmp-palette8.bmp"
"$im" "${mono[@]}" -type Bilevel "${strip[@]}" BMP3:"$out/bmp-mono.bmp"
"$im" "${alpha[@]}" -type TrueColorAlpha "${strip[@]}" BMP:"$out/bmp-32-alpha.bmp"
"$im" "${colour[@]}" -type TrueColor "${strip[@]}" BMP2:"$out/bmp-os2.bmp"
"$im" "${palette[@]}" -type Palette -compress RLE "${strip[@]}" BMP3:"$out/bmp-rle8.bmp"
# PNG
"$im" "${colour[@]}" "${strip[@]}" PNG24:"$out/png-rgb.png"
"$im" "${alpha[@]}" "${strip[@]}" PNG32:"$out/png-rgba.png"
"$im" "${palette[@]}" "${strip[@]}" PNG8:"$out/png-palette.png"
"$im" "${grey[@]}" "${strip[@]}" -define png:color-type=0 -define png:bit-depth=8 "$out/png-grey.png"
"$im" "${grey[@]}" -alpha set -channel A -evaluate set 60% +channel "${strip[@]}" \
  -define png:color-type=4 "$out/png-grey-alpha.png"
"$im" "${colour[@]}" "${strip[@]}" PNG48:"$out/png-rgb16.png"
"$im" "${alpha[@]}" "${strip[@]}" PNG64:"$out/png-rgba16.png"
"$im" "${colour[@]}" "${strip[@]}" -interlace PNG PNG24:"$out/png-interlaced.png"
"$im" "${mono[@]}" "${strip[@]}" -define png:bit-depth=1 -define png:color-type=0 "$out/png-grey1.png"
# JPEG
"$im" "${colour[@]}" "${strip[@]}" -quality 80 "$out/jpeg-baseline.jpg"
"$im" "${colour[@]}" "${strip[@]}" -interlace JPEG "$out/jpeg-progressive.jpg"
"$im" "${grey[@]}" "${strip[@]}" "$out/jpeg-grey.jpg"
"$im" "${colour[@]}" "${strip[@]}" -sampling-factor 1x1 "$out/jpeg-444.jpg"
"$im" "${colour[@]}" "${strip[@]}" -colorspace CMYK "$out/jpeg-cmyk.jpg"
# TIFF
"$im" "${colour[@]}" "${strip[@]}" -compress None "$out/tiff-rgb.tif"
"$im" "${colour[@]}" "${strip[@]}" -compress LZW -endian MSB "$out/tiff-lzw-bigendian.tif"
"$im" "${alpha[@]}" "${strip[@]}" -compress Zip "$out/tiff-alpha-deflate.tif"
"$im" "${grey[@]}" "${strip[@]}" -depth 16 "$out/tiff-grey16.tif"
"$im" "${palette[@]}" -type Palette "${strip[@]}" "$out/tiff-palette.tif"
"$im" "${mono[@]}" "${strip[@]}" -compress Group4 "$out/tiff-fax.tif"
"$im" "${colour[@]}" "${grey[@]}" "${strip[@]}" -compress RLE "$out/tiff-pages.tif"
"$im" "${colour[@]}" "${strip[@]}" -compress JPEG "$out/tiff-jpeg.tif"
# GIF
"$im" "${palette[@]}" "${strip[@]}" "$out/gif-palette.gif"
"$im" "${palette[@]}" "${strip[@]}" GIF87:"$out/gif-87a.gif"
"$im" "${palette[@]}" "${strip[@]}" -interlace GIF "$out/gif-interlaced.gif"
"$im" "${alpha[@]}" "${strip[@]}" -colors 8 "$out/gif-transparent.gif"
"$im" -delay 10 "${palette[@]}" "${mono[@]}" "${strip[@]}" "$out/gif-frames.gif"
# PCX
"$im" "${colour[@]}" "${strip[@]}" "$out/pcx-rgb.pcx"
"$im" "${palette[@]}" -type Palette "${strip[@]}" "$out/pcx-palette.pcx"
"$im" "${mono[@]}" -type Bilevel "${strip[@]}" "$out/pcx-mono.pcx"
# PNM, every subtype, plain and raw, and 16-bit samples
"$im" "${mono[@]}" "${strip[@]}" -compress None PBM:"$out/pnm-p1.pbm"
"$im" "${grey[@]}" "${strip[@]}" -compress None PGM:"$out/pnm-p2.pgm"
"$im" "${colour[@]}" "${strip[@]}" -compress None PPM:"$out/pnm-p3.ppm"
"$im" "${mono[@]}" "${strip[@]}" PBM:"$out/pnm-p4.pbm"
"$im" "${grey[@]}" "${strip[@]}" PGM:"$out/pnm-p5.pgm"
"$im" "${colour[@]}" "${strip[@]}" PPM:"$out/pnm-p6.ppm"
"$im" "${grey[@]}" "${strip[@]}" -depth 16 PGM:"$out/pnm-p5-16.pgm"
"$im" "${colour[@]}" "${strip[@]}" -depth 16 PPM:"$out/pnm-p6-16.ppm"
# XPM, with a transparent colour and with colour names
"$im" "${palette[@]}" "${strip[@]}" "$out/xpm-palette.xpm"
"$im" "${alpha[@]}" -colors 6 "${strip[@]}" "$out/xpm-transparent.xpm"
cat > "$out/xpm-names.xpm" <<'XPM'
/* XPM */
static char *names[] = {
"6 4 4 1",
"  c None",
". c red",
"X c #00FF00",
"o c navy blue",
"  ..XX",
" ..XXo",
"..XXoo",
".XXoo ",
};
XPM
ls "$out" | wc -l
