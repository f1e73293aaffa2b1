#!/usr/bin/env bash
# Starts a window program in an X server with a window manager, as a user
# would: on a generated session it finds its window by the caption, checks
# its outer size (frame included), saves a screenshot, and closes the window
# as the title bar's close button does, requiring exit status 0. Version
# 2.0.0 is also started on an empty prefix (the hint where the laps were
# looked for), shows a lap's racing line on a double click and a comparison
# of three laps from the list's menu, and is driven
# by the keyboard into an export that fails (the error box naming the
# path); each is saved as a screenshot.
# Usage: xvfb_smoke.sh PROGRAM CAPTION GENSESSION WMCLOSE BUILD_FOLDER
set -euo pipefail
program=$1 caption=$2 gensession=$3 wmclose=$4 build=$5
name=$(basename "$program")
work=$build/xvfb-smoke/$name
shots=$build/screenshots
rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$shots"
chmod 700 "$work/runtime"

# The session where version 2.0.0 looks, and the registry value through
# which version 1.1.0 finds the same laps.
prefix=$work/prefix
"$gensession" --out "$prefix/drive_c/ProgramData/Laprix/temp" --laps 8 --hz 20
mkdir -p "$prefix/dosdevices" "$prefix/drive_c/Program Files/Laprix"
ln -s ../drive_c "$prefix/dosdevices/c:"
ln -s ../../ProgramData/Laprix/temp "$prefix/drive_c/Program Files/Laprix/Temp"
cat >"$prefix/user.reg" <<'REG'
WINE REGISTRY Version 2
;; All keys relative to \\User\\S-1-5-21-0-0-0-1000

[Software\\Laprix] 1336046400
"InstallPath"="C:\\Program Files\\Laprix\\"
REG

source "$(dirname "$0")/xsession.sh"
x_wmclose=$wmclose
pid=
x_on_exit '[ -n "$pid" ] && kill "$pid"'
x_start "$work"

# Starts the program on prefix $1 and sets $window to its window.
start() {
  WINEPREFIX=$1 HOME=$work/home XDG_RUNTIME_DIR=$work/runtime "$program" &
  pid=$!
  window=$(x_find_window "^$caption\$")
}

# Closes the window as its close button does and requires exit status 0.
close() {
  x_close_and_wait "$window" "$pid"
  pid=
}

start "$prefix"
# The window measures 891 x 303 from the outside, frame and title bar
# included, once the window manager has framed it.
outer=
for _ in $(seq 50); do
  outer=$(x_outer_size "$window" | tr ' ' x)
  [ "$outer" = 891x303 ] && break
  sleep 0.1
done
echo "window $window: $outer outside"
[ "$outer" = 891x303 ] || x_fail "window is $outer from the outside, not 891x303"
x_screenshot "$shots/$name.png"

if [ "$name" = Laprix2QuorbelII ]; then
  # A double click on the first lap shows its racing line; Escape closes it.
  # The window is activated first, so that no click of the two goes to
  # activating it; a busy machine may still miss one, so it is tried again.
  view=
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$window"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --sync $((X + 100)) $((Y + 36)) click --repeat 2 --delay 80 1
    view=$(x_find_window "^走行ライン" 30 2>/dev/null) && break
  done
  [ -n "$view" ] || x_fail "no racing line window came"
  x_screenshot "$shots/$name-racingline.png"
  xdotool windowactivate --sync "$view" key Escape
  x_window_gone "^走行ライン"

  # Three laps selected from the keyboard, the list's menu by the menu key,
  # its last item 「ラップ比較…」 (Up from the top wraps to it): the comparison
  # in the same window, closed with its close button.
  xdotool windowactivate --sync "$window"
  xdotool mousemove --sync $((X + 100)) $((Y + 36)) click 1
  xdotool key shift+Down shift+Down Menu
  sleep 0.5
  xdotool key Up Return
  view=$(x_find_window "^ラップ比較\$")
  x_screenshot "$shots/$name-compare.png"
  "$x_wmclose" "$view"
  x_window_gone "^ラップ比較\$"

  # Tab to the button, Enter, a target the program may not write, Enter.
  xdotool windowactivate --sync "$window"
  xdotool key Tab Return
  sleep 1
  xdotool type --delay 20 /sys/out
  xdotool key Return
  x_find_window "^$name\$" >/dev/null  # the error box, captioned with the program's name
  x_screenshot "$shots/$name-error.png"
  x_answer "^$name\$" Return  # OK closes it
  close

  # An empty prefix: the list is empty, and the hint says where it looked.
  mkdir -p "$work/empty"
  start "$work/empty"
  x_screenshot "$shots/$name-hint.png"
fi
close
