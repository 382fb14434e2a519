#!/bin/sh
# Makes the real coastlines the map benchmarks read, from the full-resolution GSHHG
# shorelines that Debian ships with GMT (packages gmt, gmt-gshhg, gmt-gshhg-full):
#
#   demo-full.txt, demo-full.bin      the demo map area, W1 15' to E2 55', N50 10' to N51 50'
#   europe-full.txt, europe-full.bin  Europe, 25 W to 45 E, 34 N to 72 N (about 1.8 million
#                                     points, 50 MB of text)
#
# Usage: bench/make-coastlines.sh [folder]      (default /tmp/brisca-coast)
#
# The files are large and derived data, so they are made here, never committed. GMT writes
# one segment per block, headed by a ">" line, with longitude and latitude separated by a tab;
# every ">" line becomes a "#" line, so the outline reader takes the point lines longitude
# first. The packed copy holds one 8-byte record per line: latitude and longitude as
# little-endian single-precision floats, (0, 0) for each "#" line, as the map writes it.
set -eu

out=${1:-/tmp/brisca-coast}

command -v gmt >/dev/null 2>&1 || {
    echo "$0: gmt not found; install gmt gmt-gshhg gmt-gshhg-full" >&2
    exit 1
}
command -v perl >/dev/null 2>&1 || {
    echo "$0: perl not found" >&2
    exit 1
}

mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
# Keep GMT's session files and settings out of the user's home and the tree.
GMT_USERDIR=$work/user
GMT_TMPDIR=$work
GMT_SESSION_NAME=briscabench$$
export GMT_USERDIR GMT_TMPDIR GMT_SESSION_NAME
mkdir -p "$GMT_USERDIR"

make_outline() {
    name=$1
    area=$2
    (cd "$work" && gmt coast -R"$area" -W -M -Df) | sed 's/^>/#/' > "$work/$name.txt"
    perl -e '
        binmode STDOUT;
        while (<STDIN>) {
            if (/^#/) { print pack("f<f<", 0, 0); next; }
            my ($lon, $lat) = split;
            next unless defined $lat;
            print pack("f<f<", $lat, $lon);
        }' < "$work/$name.txt" > "$work/$name.bin"
    mv "$work/$name.txt" "$work/$name.bin" "$out/"
    points=$(grep -vc '^#' "$out/$name.txt" || true)
    segments=$(grep -c '^#' "$out/$name.txt" || true)
    bytes=$(wc -c < "$out/$name.txt")
    echo "$out/$name.txt: $points points in $segments segments, $bytes bytes; packed copy $name.bin"
}

make_outline demo-full -1:15/2:55/50:10/51:50
make_outline europe-full -25/45/34/72
