#!/usr/bin/env bash
# Renders the program icon (resources/desktop/dunvell.svg drawn again with
# ImageMagick's primitives, as the SVG delegates are rarely installed) into
# the PNG sizes the desktop menus ask for.
set -euo pipefail
cd "$(dirname "$0")/../resources/desktop"
s=4 # drawn at 4 x 256, then scaled down
d() { echo "$(( $1 * s ))"; }
big=$(mktemp --suffix=.png)
trap 'rm -f "$big"' EXIT
convert -size $(d 256)x$(d 256) xc:none \
  -fill '#1e5fa8' -draw "roundrectangle $(d 12),$(d 12) $(d 244),$(d 244) $(d 40),$(d 40)" \
  -fill '#2d78c8' -draw "roundrectangle $(d 12),$(d 12) $(d 244),$(d 128) $(d 40),$(d 40)" \
  -fill '#2d78c8' -draw "rectangle $(d 12),$(d 88) $(d 244),$(d 128)" \
  -fill '#ffffff' -draw "roundrectangle $(d 52),$(d 40) $(d 180),$(d 208) $(d 10),$(d 10)" \
  -fill '#d9e6f5' -draw "roundrectangle $(d 52),$(d 40) $(d 74),$(d 208) $(d 10),$(d 10)" \
  -fill '#d9e6f5' -draw "rectangle $(d 64),$(d 40) $(d 74),$(d 208)" \
  -fill '#1e5fa8' -draw "roundrectangle $(d 86),$(d 66) $(d 164),$(d 75) $(d 4),$(d 4)" \
  -fill '#9bb8d9' -draw "roundrectangle $(d 86),$(d 90) $(d 164),$(d 97) $(d 3),$(d 3)" \
  -fill '#9bb8d9' -draw "roundrectangle $(d 86),$(d 110) $(d 164),$(d 117) $(d 3),$(d 3)" \
  -fill '#9bb8d9' -draw "roundrectangle $(d 86),$(d 130) $(d 138),$(d 137) $(d 3),$(d 3)" \
  -fill '#9bb8d9' -draw "roundrectangle $(d 86),$(d 150) $(d 126),$(d 157) $(d 3),$(d 3)" \
  -fill '#c98a12' -draw "circle $(d 178),$(d 172) $(d 178),$(d 122)" \
  -fill '#f5b82e' -draw "circle $(d 178),$(d 172) $(d 178),$(d 129)" \
  -fill none -stroke '#fbd66f' -strokewidth $(d 4) -draw "circle $(d 178),$(d 172) $(d 178),$(d 137)" \
  -stroke '#8a5a00' -strokewidth $(d 9) -draw "stroke-linecap round stroke-linejoin round polyline $(d 160),$(d 146) $(d 178),$(d 170) $(d 196),$(d 146)" \
  -draw "stroke-linecap round line $(d 178),$(d 170) $(d 178),$(d 200)" \
  -strokewidth $(d 7) -draw "stroke-linecap round line $(d 162),$(d 174) $(d 194),$(d 174)" \
  -draw "stroke-linecap round line $(d 162),$(d 187) $(d 194),$(d 187)" \
  "$big"
for size in 16 22 24 32 48 64 128 256; do
  convert "$big" -filter Lanczos -resize ${size}x${size} -strip "png32:icons/dunvell-${size}.png"
done
