#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program on the demo project.
# Without a display the program runs on a virtual X display and a screenshot
# is saved a few seconds after the start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
SCOPIX_BUILD_DIR="$root/build" bash "$root/scripts/build.sh"

exe="$root/build/bin/ScopixOPC"
project="$root/examples/Demo/Demo.sop"
args=("$@")
if [ ${#args[@]} -eq 0 ] && [ -f "$project" ]; then args=("$project"); export SCOPIX_OPC_SERVERS="${SCOPIX_OPC_SERVERS:-$root/examples/Demo/opc/servers.json}"; fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "${args[@]}"
fi

echo "No display found: running on a virtual X display (Xvfb)."
shot="$root/build/screenshot.png"
num=99
while [ -e "/tmp/.X11-unix/X$num" ]; do num=$((num + 1)); done
Xvfb ":$num" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$num"
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$num" ] && break; sleep 0.1; done
"$exe" "${args[@]}" &
app=$!
sleep "${SCOPIX_SCREENSHOT_DELAY:-6}"
if kill -0 "$app" 2>/dev/null; then
  import -window root "$shot" && echo "Screenshot saved: $shot"
  echo "The program keeps running on $DISPLAY; press Ctrl+C to end it."
fi
wait "$app"
