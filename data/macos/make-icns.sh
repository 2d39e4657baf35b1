#!/bin/sh
# make-icns.sh RSVG_CONVERT ICONUTIL ICON.svg OUTPUT.icns
# Renders the icon at every size an .icns holds and packs them with iconutil.
set -eu
rsvg_convert=$1 iconutil=$2 svg=$3 icns=$4
iconset="${icns%.icns}.iconset"
rm -rf "$iconset"
mkdir -p "$iconset"
for size in 16 32 128 256 512; do
    "$rsvg_convert" -w "$size" -h "$size" -o "$iconset/icon_${size}x${size}.png" "$svg"
    double=$((size * 2))
    "$rsvg_convert" -w "$double" -h "$double" -o "$iconset/icon_${size}x${size}@2x.png" "$svg"
done
"$iconutil" --convert icns --output "$icns" "$iconset"
rm -rf "$iconset"
