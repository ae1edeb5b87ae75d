#!/usr/bin/env bash
# Builds both bundles (Linux quirn.so and Windows quirn.dll), renders the demo (a chord and a
# melody, tools/host/demo.score, played with presets/demo.quirn) through the host program and
# the built module to a WAV file, and draws its spectrogram beside it. Then the Windows host opens
# the module's editor with the same patch under wine, on a private X display, and writes a
# picture of its Synth tab (editor.png); without wine or a display the demo is still rendered
# and the command says why the picture is missing.
# Set QUIRN_DEMO_WINDOWS=1 to render it a second time through the Windows host and quirn.dll
# under wine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${QUIRN_BUILD_DIR:-$root/build}
jobs=${QUIRN_JOBS:-$(nproc)}

"$root/tools/deps.sh"
mkdir -p "$out"

cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release > "$out/native.configure.log" 2>&1 \
  || { cat "$out/native.configure.log"; exit 1; }
cmake --build "$out/native" --target quirn_module quirn-host -j "$jobs"

cmake -S "$root" -B "$out/windows" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" > "$out/windows.configure.log" 2>&1 \
  || { cat "$out/windows.configure.log"; exit 1; }
cmake --build "$out/windows" --target quirn_module quirn-host -j "$jobs"

wav="$out/demo.wav"
png="$out/demo.png"
"$out/native/quirn-host" render "$out/native/quirn.vst3" "$root/tools/host/demo.score" "$wav" \
  "$root/presets/demo.quirn"

# Both channels mixed, up to 5.5 kHz, where the notes and their partials lie.
sox "$wav" -n remix - rate 11025 spectrogram -o "$png" -x 1200 -y 480 -z 90 \
  -t "QUIRN demo: C major and F major chords with a melody (presets/demo.quirn)"

editor_png="$out/editor.png"
editor_log="$out/editor.log"
rm -f "$editor_png"
editor_missing=""
if ! command -v wine > /dev/null; then
  editor_missing="wine is not installed"
elif ! command -v Xvfb > /dev/null; then
  editor_missing="Xvfb is not installed"
elif ! "$root/tools/with-wine.sh" "$out/windows" wine "$out/windows/quirn-host.exe" editor \
    "Z:$out/windows/quirn.vst3" "Z:$editor_png" "Z:$root/presets/demo.quirn" > "$editor_log" 2>&1 \
    || [ ! -s "$editor_png" ]; then
  editor_missing="the editor could not be opened under wine: $(tail -n 1 "$editor_log")"
fi

if [ "${QUIRN_DEMO_WINDOWS:-0}" = "1" ]; then
  "$root/tools/with-wine.sh" "$out/windows" wine "$out/windows/quirn-host.exe" render \
    "Z:$out/windows/quirn.vst3" "Z:$root/tools/host/demo.score" "Z:$out/demo-windows.wav" \
    "Z:$root/presets/demo.quirn"
fi

echo "bundles: $out/native/quirn.vst3 and $out/windows/quirn.vst3"
echo "demo:    $wav"
echo "picture: $png"
if [ -z "$editor_missing" ]; then
  echo "editor:  $editor_png"
else
  echo "editor:  no picture ($editor_missing)"
fi
