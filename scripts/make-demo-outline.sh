#!/bin/sh
# Makes the map data of the demo from the GSHHG shorelines that Debian ships
# with GMT (packages gmt, gmt-gshhg, gmt-gshhg-high):
#
#   data/demo/coast.txt          coastline outline, text form, longitude first
#   data/demo/maps/straits.png   background picture of the map "Straits"
#
# Usage: scripts/make-demo-outline.sh
#
# The outline covers the three demo maps (Channel, Straits, Kent SE) with a
# margin. GMT writes one segment per block, each headed by a ">" line, with
# longitude and latitude separated by a tab; every ">" line becomes a "#" line,
# which tells the outline reader that the point lines that follow are read
# longitude first.
#
# The picture is drawn with a plain linear projection (north up, longitude and
# latitude linear in x and y) and without frame or annotations, so its edges
# are exactly the edges of the map area. The area must stay equal to the
# "Straits" entry of section [maps] in data/demo/Brisca.ini.in.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
demo=$root/data/demo

# Outline area: W1 15' to E2 55', N50 10' to N51 50' (the maps span W1 to E2 40', N50 20' to N51 40').
outline_area=-1:15/2:55/50:10/51:50
# Picture: map "Straits", N51 25.000, E0 50.000, N50 35.000, E2 20.000.
picture_area=0:50/2:20/50:35/51:25
# 1200 x 1060 pixels at 300 dpi: 4 in by 3.5333 in, about the ground aspect at 51 N.
picture_size=4i/3.533333i
picture_dpi=300

command -v gmt >/dev/null 2>&1 || {
    echo "$0: gmt not found; install gmt gmt-gshhg gmt-gshhg-high" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# Keep GMT's session files and settings out of the user's home and the tree.
GMT_USERDIR=$work/user
GMT_TMPDIR=$work
GMT_SESSION_NAME=brisca$$
export GMT_USERDIR GMT_TMPDIR GMT_SESSION_NAME
mkdir -p "$GMT_USERDIR" "$demo/maps"

# Coastline outline, high resolution, as multi-segment text.
(cd "$work" && gmt coast -R$outline_area -W -M -Dh --FORMAT_FLOAT_OUT=%.6f) > "$work/coast.gmt"
sed 's/^>/#/' "$work/coast.gmt" > "$work/coast.txt"
case $(head -n 1 "$work/coast.txt") in
    '#'*) ;;
    *) echo "$0: outline does not start with a segment line" >&2; exit 1 ;;
esac
mv "$work/coast.txt" "$demo/coast.txt"

# Background picture of the map "Straits": land tan, sea light blue, shoreline black.
(
    cd "$work"
    gmt begin straits png A+r,E$picture_dpi
    gmt coast -R$picture_area -JX$picture_size -Gtan -Slightblue -W0.25p -Dh
    gmt end
)
mv "$work/straits.png" "$demo/maps/straits.png"

points=$(grep -vc '^#' "$demo/coast.txt" || true)
segments=$(grep -c '^#' "$demo/coast.txt" || true)
echo "coast.txt: $points points in $segments segments"
echo "maps/straits.png written"
