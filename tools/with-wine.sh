#!/usr/bin/env bash
# Runs a command in a Windows build folder with one persistent wineserver for its prefix and a
# private X display (Xvfb) for anything that opens a window; stops both afterwards.
# Usage: with-wine.sh BUILD_DIR COMMAND [ARGS...]
set -euo pipefail
build=$(cd "$1" && pwd); shift
export WINEPREFIX="$build/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64
mkdir -p "$WINEPREFIX"

display=""
for n in $(seq 90 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then display=":$n"; break; fi
done
if [ -z "$display" ]; then echo "with-wine.sh: no free X display number" >&2; exit 1; fi
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$build/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
cleanup() { wineserver -k > /dev/null 2>&1 || true; kill "$xvfb_pid" > /dev/null 2>&1 || true; }
trap cleanup EXIT
# Wait for the display to accept clients; a server that ends at once cannot give one.
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  if ! kill -0 "$xvfb_pid" 2> /dev/null; then
    echo "with-wine.sh: Xvfb did not start (see $build/xvfb.log)" >&2
    exit 1
  fi
  sleep 0.05
done

# One persistent server for the whole run: each wine process then starts in well under 0.1 s.
wineserver -p || true   # answers 2 when a server for this prefix already runs
wineboot -i > "$build/wineboot.log" 2>&1 || true
source "$(dirname "$0")/wine-prefix.sh"
quirn_set_up_wine_prefix "$WINEPREFIX"
cd "$build"
"$@"
