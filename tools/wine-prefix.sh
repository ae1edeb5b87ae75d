# Sourced by the wine scripts: sets a prefix up the way QUIRN's tests and run command need it.
# quirn_set_up_wine_prefix PREFIX_DIR sets the font replacement and the screen's dots per inch
# (QUIRN_WINE_LOG_PIXELS, 96 unless set) once per prefix and setting; wine must find the prefix
# in WINEPREFIX already.
quirn_set_up_wine_prefix() {
  local prefix=$1
  local log_pixels=${QUIRN_WINE_LOG_PIXELS:-96}
  # Wine's own stand-in for Arial is wider than Arial; Liberation Sans has Arial's letter widths,
  # so text fits its boxes as it does on Windows.
  local wanted="Arial=Liberation Sans LogPixels=$log_pixels"
  local marker="$prefix/quirn-settings"
  (
    flock 9
    if [ "$(cat "$marker" 2>/dev/null)" != "$wanted" ]; then
      wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /t REG_SZ \
        /d "Liberation Sans" /f > /dev/null 2>&1
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
        /d "$log_pixels" /f > /dev/null 2>&1
      echo "$wanted" > "$marker"
    fi
  ) 9> "$prefix/quirn-settings.lock"
}
