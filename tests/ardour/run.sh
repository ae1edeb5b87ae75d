#!/usr/bin/env bash
# QUIRN in a real host: Debian's Ardour 7, headless (its Lua session tool and the Dummy audio
# backend). A first session loads the Linux bundle on a MIDI track with a patch whose volumes
# follow the pitch wheel and CC 7, sets the wheel by hand, plays the demo score (the controller
# sent as MIDI from the track), exports it and is saved; a second process reopens it, checks
# the wheel and exports again. Both exports must match, sample for sample, what QUIRN's own host
# renders of the same performance. Skips (exit 77) where Ardour is not installed.
#
#   tests/ardour/run.sh [native build folder]      (default: build/native)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-${QUIRN_BUILD_DIR:-$root/build}/native}" && pwd)
ardour=/usr/lib/ardour7
work=$build/ardour-test

WHEEL_PERCENT=25
CC7_VALUE=64

if [ ! -x "$ardour/luasession" ] || [ ! -x "$ardour/ardour-vst3-scanner" ]; then
  echo "SKIPPED: Ardour 7 is not installed (Debian package ardour), so QUIRN was not tried in it"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/home" "$work/cache" "$work/config/ardour7/export" "$work/config/ardour7/scripts"
cp "$here/export.format" "$here/export.preset" "$work/config/ardour7/export/"
cat > "$work/config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML

# The demo patch, with the carrier's volume on the pitch wheel and the modulator's on CC 7.
patch=$work/patch.quirn
{ cat "$root/presets/demo.quirn"; printf 'CVOLctl = 0.500000000000000\r\nMVOLctl = 0.027343750000000\r\n'; } > "$patch"

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache VST3_PATH=$build
export LD_LIBRARY_PATH=$ardour${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
export ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 ARDOUR_DLL_PATH=$ardour

run() {  # log name, command...
  local log=$work/$1.log; shift
  "$@" > "$log" 2>&1 || { echo "FAILED: $*"; cat "$log"; exit 1; }
}

# luasession reads only the plug-in cache, which the scanner writes.
run scan "$ardour/ardour-vst3-scanner" -f "$build/quirn.vst3"
run record "$ardour/luasession" "$here/record.lua" "$work" "$root/tools/host/demo.score" "$patch" \
  "$WHEEL_PERCENT" "$CC7_VALUE"
run reference "$build/quirn-host" render "$build/quirn.vst3" "$work/reference.score" \
  "$work/reference.wav" "$patch"
# The same without each level, to show that losing it would be heard.
for level in pitch cc; do
  grep -v "^$level " "$work/reference.score" > "$work/without-$level.score"
  run "without-$level" "$build/quirn-host" render "$build/quirn.vst3" "$work/without-$level.score" \
    "$work/without-$level.wav" "$patch"
done
run reopen "$ardour/luasession" "$here/reopen.lua" "$work"
# Ardour's libraries print unrelated complaints on stderr; the verdicts are on stdout.
"$ardour/luasession" "$here/compare.lua" "$work" "$WHEEL_PERCENT" 2> "$work/compare.log" \
  || { grep -a "^ardour test:" "$work/compare.log" || true; exit 1; }
