# An X server with a window manager for the window tests, and what they do
# with windows there. Sourced by a test script under `set -euo pipefail`:
#
#   source tests/xsession.sh
#   x_start "$work"            # Xvfb and openbox; DISPLAY exported
#   x_on_exit 'kill "$pid"'     # more to undo on the way out (runs first)
#
# Every way out of the script (success, failure, a signal) stops what was
# started, the window manager and the X server last. A step that cannot be
# done fails at once with a message that says which, never by waiting for
# the test's time-out.

x_cleanups=()
x_server= x_wm= x_work=

# Adds a command to run on the way out; the ones added last run first.
x_on_exit() { x_cleanups=("$1" "${x_cleanups[@]}"); }

x_stop() {
  local status=$? command
  trap - EXIT INT TERM
  for command in "${x_cleanups[@]}"; do
    eval "$command" 2>/dev/null || true
  done
  x_stop_server
  wait 2>/dev/null || true
  exit "$status"
}

# Ends process $1, by force when it has not gone within 5 s.
x_end() {
  local _
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 50); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
}

# Stops the window manager and the X server.
x_stop_server() {
  x_end "$x_wm"
  x_end "$x_server"
  x_wm= x_server=
}
trap x_stop EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

x_fail() {
  echo "$*" >&2
  exit 1
}

# Starts Xvfb and openbox, keeping their logs in folder $1. When the window
# manager cannot reach the new server (seen when another test's server went
# away on the same display number at that moment), both start again.
x_start() {
  local attempt
  for attempt in 1 2 3; do
    x_start_server "$1"
    x_start_wm && return 0
    echo "the window manager did not start (attempt $attempt): $(cat "$x_work/openbox.log")" >&2
    x_stop_server
  done
  x_fail "no X server with a window manager after 3 attempts"
}

# Starts Xvfb alone (it picks a free display and reports it once it takes
# clients), keeping its output in folder $1: none goes to the test's own
# output, which the test runner reads until every holder has closed it.
x_start_server() {
  x_work=$1
  mkdir -p "$x_work/home"
  rm -f "$x_work/display"
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$x_work/display" >"$x_work/xvfb.log" 2>&1 &
  x_server=$!
  local _
  for _ in $(seq 100); do
    [ -s "$x_work/display" ] && break
    kill -0 "$x_server" 2>/dev/null || break
    sleep 0.1
  done
  [ -s "$x_work/display" ] || x_fail "Xvfb did not start: $(cat "$x_work/xvfb.log")"
  DISPLAY=:$(tr -d '\n' <"$x_work/display")
  export DISPLAY
}

# Starts openbox on the X server; false when it does not come up.
x_start_wm() {
  local _
  HOME=$x_work/home openbox --sm-disable >"$x_work/openbox.log" 2>&1 &
  x_wm=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep 'window id' >/dev/null && return 0
    kill -0 "$x_wm" 2>/dev/null || break
    sleep 0.1
  done
  return 1
}

# Prints the id of a visible window whose caption matches $1 (an extended
# regular expression) once there is one; fails after $2 tenths of a second
# (default 100). Searches can race with a window being mapped: retried.
x_find_window() {
  local id _
  for _ in $(seq "${2:-100}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window captioned $1" >&2
  return 1
}

# Waits until no visible window's caption matches $1; fails after 10 s.
x_window_gone() {
  local _
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  echo "window $1 stayed" >&2
  return 1
}

# Answers the box captioned $1 (a pattern) with key $2 and waits until it
# is gone. The box gets the focus first; on a busy machine a key can still
# be lost before the box takes it, so it is sent again while the box stays.
x_answer() {
  local box _
  box=$(x_find_window "$1") || return 1
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$box" key "$2" 2>/dev/null || true
    for _ in $(seq 30); do
      xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
  x_window_gone "$1"
}

# Prints "WIDTH HEIGHT" of window $1 from the outside, the window manager's
# frame included. The frame is reported once the window manager has framed
# the window, which may come late: asked again until it is there.
x_outer_size() {
  local width height extents left right top bottom _
  for _ in $(seq 50); do
    read -r width height < <(xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
    extents=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9]\+, [0-9]\+, [0-9]\+, [0-9]\+$') || true
    if [ -n "$extents" ]; then
      read -r left right top bottom < <(tr -d ',' <<<"$extents")
      echo "$((width + left + right)) $((height + top + bottom))"
      return 0
    fi
    sleep 0.1
  done
  echo "the window manager reported no frame for window $1" >&2
  return 1
}

# Saves the screen as $1 once two pictures of it agree.
x_screenshot() {
  local previous= current _
  for _ in $(seq 50); do
    import -window root -define png:exclude-chunks=date,time "$x_work/shot.png"
    current=$(md5sum <"$x_work/shot.png")
    [ "$current" = "$previous" ] && break
    previous=$current
    sleep 0.2
  done
  cp "$x_work/shot.png" "$1"
  echo "screenshot: $1"
}

# Closes window $1 as its title bar's close button does (with program
# $x_wmclose) and requires process $2 to end with exit status 0 within 10 s.
x_close_and_wait() {
  local window=$1 process=$2 status=0 _
  "$x_wmclose" "$window"
  for _ in $(seq 100); do
    kill -0 "$process" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$process" 2>/dev/null && x_fail "the program did not end after its window was closed"
  wait "$process" || status=$?
  echo "the program exited with $status"
  [ "$status" -eq 0 ]
}
