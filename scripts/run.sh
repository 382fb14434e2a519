#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on the demo missions.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
build="${BUILD_DIR:-build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the editor in a virtual X server (xvfb-run)."
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$build/bin/brisca" "$@"
fi
exec "$build/bin/brisca" "$@"
