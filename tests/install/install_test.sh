#!/bin/sh
# Installs the build into a temporary prefix (with a blank in its path, as user folders often
# have) and checks that what lands there is a working editor on its own: the layout, Brisca.ini
# pointing at the installed demo data, the installed brisca-tool reading and saving an installed
# mission, and the installed editor starting on the demo missions without a display and, in a
# virtual X server, showing its main window.
#
# Usage: install_test.sh CMAKE BUILD_DIR [CONFIG]
set -eu

if [ "${1:-}" = "--window-check" ]; then
    # Inner part of the window check, run inside xvfb-run: the editor's main window must be
    # mapped. A start-up message box would keep it from showing, so it must come on its own.
    program=$2
    folder=$3
    cd "$folder"
    QT_QPA_PLATFORM=xcb "$program" &
    pid=$!
    i=0
    while :; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "FAIL: the installed editor ended before it showed its main window" >&2
            exit 1
        fi
        id=$(xwininfo -root -tree | sed -n 's/^ *\(0x[0-9a-f]*\) "Brisca Mission Editor.*/\1/p' | head -n 1)
        if [ -n "$id" ] && xwininfo -id "$id" | grep -q "Map State: IsViewable"; then
            break
        fi
        i=$((i + 1))
        if [ "$i" -ge 300 ]; then
            echo "FAIL: no main window \"Brisca Mission Editor ...\" within 30 s" >&2
            kill "$pid"
            exit 1
        fi
        sleep 0.1
    done
    echo "main window shown: $(xwininfo -id "$id" | sed -n 's/^xwininfo: Window id: //p')"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    exit 0
fi

cmake=$1
build=$2
config=${3:-}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/brisca-install.XXXXXX")
editor_pid=
cleanup() {
    if [ -n "$editor_pid" ]; then
        kill "$editor_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
prefix="$work/install prefix"

# The editor's own preferences, and Qt's runtime folder, stay inside the test's folder.
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
HOME="$work/home"
XDG_CONFIG_HOME="$work/home/.config"
XDG_RUNTIME_DIR="$work/runtime"
export HOME XDG_CONFIG_HOME XDG_RUNTIME_DIR

if [ -n "$config" ]; then
    "$cmake" --install "$build" --prefix "$prefix" --config "$config" >"$work/install.log"
else
    "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log"
fi

# Layout.
bin="$prefix/bin"
demo="$prefix/share/brisca/demo"
for f in "$bin/brisca" "$bin/brisca-tool"; do
    [ -x "$f" ] || fail "no program $f"
done
for f in "$bin/Brisca.ini" "$demo/coast.txt" "$demo/maps/straits.png" \
         "$demo/combatfs/combatfs.cfg" "$demo/combatfs/error.log" \
         "$demo/combatfs/Eagle Day.mis" "$demo/combatfs/Channel Convoy.mis" \
         "$demo/combatfs/Dover Patrol.mis" \
         "$prefix/share/applications/brisca.desktop" \
         "$prefix/share/icons/hicolor/scalable/apps/brisca.svg"; do
    [ -f "$f" ] || fail "not installed: $f"
done
grep -q "<svg" "$prefix/share/icons/hicolor/scalable/apps/brisca.svg" || fail "the icon is no SVG picture"

# Brisca.ini: every path it names is under the prefix and there; nothing points back into the
# build, which may be gone by the time the editor runs.
tool="$bin/brisca-tool"
ini="$bin/Brisca.ini"
setting() {
    "$tool" get --raw "$ini" "$1" "$2"
}
[ "$(setting Brisca cfsdir)" = "$demo/combatfs" ] || fail "cfsdir is '$(setting Brisca cfsdir)', not $demo/combatfs"
[ "$(setting Brisca map)" = "$demo/coast.txt" ] || fail "map is '$(setting Brisca map)', not $demo/coast.txt"
printfile=$(setting Brisca printfile)
case "$printfile" in
    "$prefix"/*) ;;
    *) fail "printfile '$printfile' is not under the prefix" ;;
esac
[ -d "$(dirname "$printfile")" ] || fail "the folder of printfile '$printfile' does not exist"
straits=$(setting maps Straits)
[ -f "${straits##*,}" ] || fail "the picture of map Straits ('$straits') is not there"
if grep -q "@" "$ini"; then
    fail "Brisca.ini holds a placeholder the install did not fill: $(grep "@" "$ini")"
fi
if grep -q -F "$build" "$ini" "$prefix/share/applications/brisca.desktop"; then
    fail "an installed settings file or desktop entry names the build folder $build"
fi

# Desktop entry: starts the installed editor, shows the installed icon.
desktop="$prefix/share/applications/brisca.desktop"
[ "$(sed -n 1p "$desktop")" = "[Desktop Entry]" ] || fail "the desktop entry does not start with [Desktop Entry]"
grep -q "^Type=Application$" "$desktop" || fail "the desktop entry is not of type Application"
grep -q "^Name=Brisca Mission Editor$" "$desktop" || fail "the desktop entry has no Name"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "\"$bin/brisca\" %f" ] || fail "Exec is '$exec_line', not the quoted installed program"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$prefix/share/icons/hicolor/scalable/apps/brisca.svg" ] ||
    fail "Icon is not the installed icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
fi

# The installed tool reads an installed mission, and a save writes it in place: exactly the
# key's line changes.
mission="$demo/combatfs/Eagle Day.mis"
cp "$mission" "$work/before.mis"
[ "$("$tool" get "$mission" mission title)" = "Eagle Day" ] || fail "brisca-tool does not read the installed mission's title"
"$tool" check "$demo/combatfs" >"$work/check.log" || fail "brisca-tool check finds errors in the installed demo missions: $(cat "$work/check.log")"
"$tool" set "$mission" mission title "Eagle Day, installed" || fail "brisca-tool set refused to save the installed mission"
[ "$("$tool" get "$mission" mission title)" = "Eagle Day, installed" ] || fail "the saved title does not read back"
changed=$(diff "$work/before.mis" "$mission" | grep -c '^[<>]' || true)
[ "$changed" -eq 2 ] || fail "the save changed $changed lines (old and new) instead of 2: $(diff "$work/before.mis" "$mission")"
grep -q "$(printf '^title=Eagle Day, installed\r$')" "$mission" || fail "the saved line is not 'title=Eagle Day, installed' with CR LF"

# The installed editor starts on the demo missions without a display: start-up makes the
# installed simulator folder current (a Brisca.ini that misses it falls back to / with a box),
# and the editor is still running a second later.
cd "$work"
QT_QPA_PLATFORM=offscreen "$bin/brisca" &
editor_pid=$!
i=0
while :; do
    kill -0 "$editor_pid" 2>/dev/null || fail "the installed editor ended during start-up"
    if [ -d "/proc/$editor_pid" ]; then
        [ "$(readlink "/proc/$editor_pid/cwd")" = "$demo/combatfs" ] && break
    else
        # Without /proc the folder cannot be seen from outside; running on is all there is to check.
        break
    fi
    i=$((i + 1))
    [ "$i" -lt 300 ] || fail "the installed editor did not make $demo/combatfs current within 30 s (it is in $(readlink "/proc/$editor_pid/cwd"))"
    sleep 0.1
done
sleep 1
kill -0 "$editor_pid" 2>/dev/null || fail "the installed editor ended after start-up"
kill "$editor_pid"
wait "$editor_pid" 2>/dev/null || true
editor_pid=
echo "editor started offscreen in $demo/combatfs"

# In a virtual X server the main window must show.
if command -v xvfb-run >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1; then
    xvfb-run -a -s "-screen 0 1280x800x24" sh "$0" --window-check "$bin/brisca" "$work" ||
        fail "the installed editor did not show its main window in a virtual X server"
else
    echo "note: xvfb-run or xwininfo (x11-utils) missing: the main window was not looked for"
fi
echo "installed editor in $prefix works"
