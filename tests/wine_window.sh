#!/usr/bin/env bash
# Starts a Windows window program under Wine in an X server with a window
# manager, as a user on Linux would: version 2.0.0 finds its laps below the
# prefix's ProgramData, version 1.1.0 through the install path that
# `wine reg add` put in the registry. It must list them, export a block of
# laps through its own save dialog (driven by the keyboard), ask before
# replacing the file, and end with exit code 0 when its close button is
# used. Screenshots of the window and of each box go to the build folder.
# Usage: wine_window.sh PROGRAM_EXE VERSION LAPCSV GENSESSION WMCLOSE BUILD_FOLDER
# (WINEPREFIX, set up by the caller, gets the test's registry value and laps.)
set -euo pipefail
exe=$1 version=$2 lapcsv=$3 gensession=$4 wmclose=$5 build=$6
name=$(basename "$exe" .exe)
caption="Laprix to CSV for Quorbel Ver$version"
work=$build/wine-window/$name
shots=$build/screenshots
rm -rf "$work"
mkdir -p "$work/home" "$shots"

# Version 2.0.0's laps, and a different session where version 1.1.0's
# install path leads, so that each can only have found its own.
prefix=${WINEPREFIX:?}
appdata=$prefix/drive_c/ProgramData/Laprix/temp
install=$prefix/drive_c/Laprix
rm -rf "$appdata" "$install"
"$gensession" --out "$appdata" --laps 8 --hz 20 >/dev/null
"$gensession" --out "$install/Temp" --laps 5 --hz 10 --seed 7 >/dev/null
if [ "$version" = 1.1.0 ]; then laps=$install/Temp; else laps=$appdata; fi

source "$(dirname "$0")/xsession.sh"
x_wmclose=$wmclose
pid=
x_on_exit 'wineserver -k'
x_on_exit '[ -n "$pid" ] && kill "$pid"'
x_start "$work"

# Wine's desktop belongs to the display of the server it started with: a
# server running for earlier tests goes, and this one goes with the display.
wineserver -k 2>/dev/null || true
wineserver -w
wine reg add 'HKCU\Software\Laprix' /v InstallPath /t REG_SZ /d 'C:\Laprix\' /f >/dev/null 2>&1

# Japanese, as on the systems the program is made for: Wine's own dialogs
# speak it and the ANSI code page is 932.
started=$(date +%s%N)
LOCPATH=$build/locale LANG=ja_JP.UTF-8 wine "$exe" >"$work/program.log" 2>&1 &
pid=$!
window=$(x_find_window "^${caption}\$")
echo "window shown $((($(date +%s%N) - started) / 1000000)) ms after start"
echo "window $window: $(x_outer_size "$window" | tr ' ' x) with the window manager's frame"
x_screenshot "$shots/$name-wine.png"

# Laps 2 to 4 by the keyboard: Down, Shift+Down twice; Tab to the button
# and Enter; the target typed into the save dialog.
out=$work/out
windows_out="Z:$(realpath "$work")/out"
windows_out=${windows_out//\//\\}
export_laps() {
  xdotool windowactivate --sync "$window"
  xdotool key "$@"
  x_find_window '^名前を付けて保存$' >/dev/null
  xdotool type --delay 10 "$windows_out"
  xdotool key Return
}
export_laps Home Down shift+Down shift+Down Tab Return
x_find_window '^情報$' >/dev/null
x_screenshot "$shots/$name-wine-information.png"
x_answer '^情報$' Return
"$lapcsv" overlay --dir "$laps" --laps 2-4 -o "$work/expected.csv"
cmp "$out.csv" "$work/expected.csv"
echo "$name wrote laps 2 to 4 as lapcsv does: $(wc -c <"$out.csv") bytes"

# Once more onto the same name, Enter on the button, which kept the focus:
# the warning asks first; Enter is Yes.
rm -f "$work/expected.csv"
touch -d '2000-01-01' "$out.csv"
export_laps Return
x_find_window '^警告$' >/dev/null
x_screenshot "$shots/$name-wine-warning.png"
x_answer '^警告$' Return
x_answer '^情報$' Return
[ "$(stat -c %Y "$out.csv")" -gt 946684800 ] || { echo "the file was not replaced" >&2; exit 1; }

# The close button, as the window manager sends it.
x_close_and_wait "$window" "$pid"
pid=
