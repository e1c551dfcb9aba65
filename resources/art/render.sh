#!/usr/bin/env bash
# Renders our icon and banner drawings into the pictures the build ships. Run it after changing
# a drawing; the pictures are committed, so builds need none of these tools.
# Usage: resources/art/render.sh   (takes no options)
set -euo pipefail
cd "$(dirname "$0")"
usage() { sed -n '2,/^set -/{/^set -/d;s/^# \{0,1\}//;p;}' render.sh; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  '') ;;
  *) echo "render.sh: unknown option '$1'" >&2; usage >&2; exit 2 ;;
esac
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" icon.svg -o "../icon-$size.png"
done
rsvg-convert -w 544 -h 128 banner.svg -o ../banner.png
rsvg-convert -w 1088 -h 256 banner.svg -o ../banner@2x.png
cp icon.svg ../icon.svg
icotool -c -o ../tolvane.ico ../icon-16.png ../icon-24.png ../icon-32.png ../icon-48.png \
  ../icon-64.png ../icon-128.png -r ../icon-256.png
# The installer's side picture, for 96 and for 192 DPI, as the 24-bit BMP files that NSIS takes.
tmp=$(mktemp -d)
rsvg-convert -w 164 -h 314 -b '#0f1640' installer-side.svg -o "$tmp/side.png"
convert "$tmp/side.png" -alpha off -type TrueColor BMP3:../installer-side.bmp
rsvg-convert -w 328 -h 628 -b '#0f1640' installer-side.svg -o "$tmp/side@2x.png"
convert "$tmp/side@2x.png" -alpha off -type TrueColor BMP3:../installer-side@2x.bmp
rm -rf "$tmp"
