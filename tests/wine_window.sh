#!/usr/bin/env bash
# Starts a Windows window program under Wine in an X server with a window
# manager, as a user on Linux would: version 2.0.0 finds its laps below the
# prefix's ProgramData, version 1.1.0 through the install path that
# `wine reg add` put in the registry. It must list them, export a block of
# laps through its own save dialog (driven by the keyboard), ask before
# replacing the file, and end with exit code 0 when its close button is
# used. The list's menu by the keyboard saves GPX with the bytes of lapcsv
# gpx; a double click opens the racing line preview, which saves its PNG,
# compared pixel by pixel with the Linux program's PNG by PICTUREPNG.
# Screenshots of the window, of each box and of the preview go to the build
# folder.
# Usage: wine_window.sh PROGRAM_EXE VERSION LAPCSV GENSESSION WMCLOSE BUILD_FOLDER PICTUREPNG
# (WINEPREFIX, set up by the caller, gets the test's registry value and laps.)
set -euo pipefail
exe=$1 version=$2 lapcsv=$3 gensession=$4 wmclose=$5 build=$6 picturepng=$7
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

# Fails unless the middle of window $1 lies inside window $2: a box opens
# over the main window, not at the screen's corner.
over() {
  local x y w h mx my mw mh
  read -r x y w h < <(xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}')
  read -r mx my mw mh < <(xdotool getwindowgeometry --shell "$2" | awk -F= '/^X=/ {x=$2} /^Y=/ {y=$2} /^WIDTH=/ {w=$2} /^HEIGHT=/ {h=$2} END {print x, y, w, h}')
  local cx=$((x + w / 2)) cy=$((y + h / 2))
  if [ "$cx" -lt "$mx" ] || [ "$cx" -gt $((mx + mw)) ] || [ "$cy" -lt "$my" ] || [ "$cy" -gt $((my + mh)) ]; then
    x_fail "the box at ${x},${y} (${w}x${h}) is not over the window at ${mx},${my} (${mw}x${mh})"
  fi
}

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
# Types Windows path $1 into the save dialog, over the name it offers; with
# $2, that many steps down the type list first (its accelerator is Alt+T).
save_as() {
  x_find_window '^名前を付けて保存$' >/dev/null
  xdotool key ctrl+a
  xdotool type --delay 10 "$1"
  if [ -n "${2:-}" ]; then
    xdotool key alt+t
    for _ in $(seq "$2"); do xdotool key Down; done
  fi
  xdotool key Return
}
export_laps() {
  xdotool windowactivate --sync "$window"
  xdotool key "$@"
  save_as "$windows_out"
}
export_laps Home Down shift+Down shift+Down Tab Return
box=$(x_find_window '^情報$')
x_screenshot "$shots/$name-wine-information.png"
over "$box" "$window"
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

# Lap 3 clicked (the third row below the 24-pixel heading), the list's menu
# by Shift+F10, its third item 「GPXで保存…」 (Up from the top wraps to the
# last, the fourth), a name typed.
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 40 84 click 1
xdotool key shift+F10
sleep 0.5
x_screenshot "$shots/$name-wine-menu.png"
xdotool key Up Up Return
save_as "${windows_out}-gpx"
x_answer '^情報$' Return
"$lapcsv" gpx --dir "$laps" --laps 3 -o "$work/expected.gpx"
cmp "$out-gpx.gpx" "$work/expected.gpx"
echo "$name saved lap 3 as GPX from the list's menu as lapcsv does: $(wc -c <"$out-gpx.gpx") bytes"

# A double click on the second row (below the 24-pixel heading) shows its
# racing line; Ctrl+S there saves the PNG; Escape closes the preview.
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 40 60 click --repeat 2 --delay 80 1
preview=$(x_find_window '^走行ライン$')
x_screenshot "$shots/$name-wine-preview.png"
xdotool windowactivate --sync "$preview"
xdotool key ctrl+s
save_as "${windows_out}-preview.svg" 1  # PNG chosen: the name becomes .png
x_answer '^情報$' Return
QT_QPA_PLATFORM=offscreen "$picturepng" "$laps/" 2 2 "$work/linux.png" "$out-preview.png" 8 \
  2>/dev/null | sed "s/^/PNG of lap 2, Linux (this) against $name (other): /"
xdotool windowactivate --sync "$preview"
xdotool key Escape
x_window_gone '^走行ライン$'

# Laps 1 to 3 selected, the menu's last item 「ラップ比較…」: the comparison
# in the preview window, closed with its close button.
xdotool windowactivate --sync "$window"
xdotool mousemove --window "$window" 40 36 click 1
xdotool key shift+Down shift+Down shift+F10
sleep 0.5
xdotool key Up Return
preview=$(x_find_window '^ラップ比較$')
x_screenshot "$shots/$name-wine-compare.png"
"$x_wmclose" "$preview"
x_window_gone '^ラップ比較$'

# The close button, as the window manager sends it.
x_close_and_wait "$window" "$pid"
pid=
