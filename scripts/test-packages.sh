#!/usr/bin/env bash
# Checks the packages of scripts/package.sh as users get them.
# Debian: lintian, desktop-file-validate and appstreamcli on what the
# package installs, the man page against lapcsv's own help; then installed
# with apt-get (as root; else unpacked into a scratch root), lapcsv and the
# window program run from the installed place, and removed again: no file of
# it may be left. Windows, under Wine in a fresh prefix: the zip's lapcsv.exe
# runs; the installer run silently installs every file, the Start-menu
# shortcuts and the uninstall entry, for the user (default, and with /D=)
# and for all users (/AllUsers); the installed programs carry the icon and
# run, the window shows it in its title bar; the silent uninstaller leaves
# nothing behind. Screenshots go to build-windows/screenshots/.
# Usage: test-packages.sh DIST VERSION
set -euo pipefail
cd "$(dirname "$0")/.."
dist=$(realpath "$1") version=$2
deb=$dist/laprix2quorbel_${version}_amd64.deb
zip=$dist/Laprix2Quorbel-$version-win64.zip
setup=$dist/Laprix2Quorbel-$version-win64-setup.exe
source=$dist/Laprix2Quorbel-$version-source.tar.gz
caption="Laprix to CSV for Quorbel Ver2.0.0"
work=$PWD/build-windows/package-test
shots=$PWD/build-windows/screenshots
gensession=$PWD/build/tools/gensession
wmclose=$PWD/build/tests/wmclose
rm -rf "$work"
mkdir -p "$work/home" "$work/runtime" "$shots"
chmod 700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
clock=$(date +%s%N)
lap() {  # prints how long the step before took
  local now
  now=$(date +%s%N)
  echo "   ($1: $(((now - clock) / 1000000)) ms)"
  clock=$now
}

# Everything this script starts goes on every way out, and a package it
# installed is purged, so that the machine stays as it was.
source tests/xsession.sh
pid= installed=
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
  if [ -n "$installed" ] && dpkg-query -W -f='${Status}' laprix2quorbel 2>/dev/null | grep installed >/dev/null; then
    dpkg --purge laprix2quorbel >/dev/null 2>&1 || true
  fi
}
x_on_exit cleanup

for file in "$deb" "$zip" "$setup" "$source"; do
  [ -s "$file" ] || fail "missing: $file"
done
[ "$failures" -eq 0 ] || exit 1

# ---- Debian package -------------------------------------------------------
echo "== lintian $(basename "$deb")"
status=0
lintian -I --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || status=$?
sed -e '/root privileges/d' -e 's/^/   /' "$work/lintian.log"
[ "$status" -eq 0 ] || fail "lintian reports an error or a warning"
writable=$(dpkg-deb -c "$deb" | awk 'substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w" {print $NF}')
[ -z "$writable" ] || fail "group- or world-writable in the package: $writable"
lap lintian

root=$work/deb-root
dpkg-deb -x "$deb" "$root"
echo "== desktop-file-validate, appstreamcli validate --no-net"
for desktop in "$root"/usr/share/applications/*.desktop; do
  out=$(desktop-file-validate "$desktop" 2>&1) || true
  [ -z "$out" ] || fail "desktop-file-validate $(basename "$desktop"): $out"
done
[ "$(ls "$root"/usr/share/applications/*.desktop | wc -l)" -eq 2 ] || fail "not two desktop entries"
for metainfo in "$root"/usr/share/metainfo/*.xml; do
  out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli: $out"
  if grep -Eq '^[EWI]:' <<<"$out"; then fail "appstreamcli $(basename "$metainfo"): $out"; fi
done
out=$(appstreamcli validate-tree --no-net --no-color "$root" 2>&1) || fail "appstreamcli validate-tree: $out"
if grep -Eq '^[EWI]:' <<<"$out"; then fail "appstreamcli validate-tree: $out"; fi
for size in 16 24 32 48 64 128 256; do
  icon=$root/usr/share/icons/hicolor/${size}x$size/apps/org.laprix2quorbel.Laprix2Quorbel.png
  [ "$(identify -format %wx%h "$icon" 2>/dev/null)" = "${size}x$size" ] || fail "no $size px icon"
done
lap "desktop entries, AppStream, icons"

# The man page names every command lapcsv has and each of its options.
echo "== lapcsv.1 against lapcsv --help"
page=$(zcat "$root/usr/share/man/man1/lapcsv.1.gz" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g')
lapcsv=$root/usr/bin/lapcsv
commands=$("$lapcsv" --help | awk '/^[^ ].*:$/ {s = $0; next} s == "Subcommands:" && /^  [^ ]/ {print $1}')
[ -n "$commands" ] || fail "lapcsv --help lists no commands"
for command in $commands; do
  grep -q "^\.SS $command\$" <<<"$page" || fail "lapcsv.1 has no section for $command"
  for option in $("$lapcsv" "$command" --help | grep -oE '(^|[ ,])--?[A-Za-z][-A-Za-z0-9]*' | tr -d ' ,' | sort -u); do
    grep -qe "$option" <<<"$page" || fail "lapcsv.1 does not name $command $option"
  done
done
echo "   $(wc -w <<<"$commands") commands: $(echo $commands)"
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/lapcsv.1.gz" >"$work/lapcsv.1.txt" 2>"$work/man.log" || fail "man lapcsv.1"
[ ! -s "$work/man.log" ] || fail "man lapcsv.1: $(cat "$work/man.log")"
lap "man page"

# Installed as a user would, where this machine allows it.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W laprix2quorbel >/dev/null 2>&1; then
  echo "== apt-get install ./$(basename "$deb")"
  installed=yes
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    -o DPkg::Lock::Timeout=300 "$deb" >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get install"; exit 1; }
  dpkg-query -L laprix2quorbel | sort >"$work/deb-files"
  usr=/usr
else
  echo "== no apt-get install here (not root, or installed already): unpacked into $root"
  usr=$root/usr
fi
lap install
[ "$("$usr/bin/lapcsv" --version)" = "lapcsv $version" ] || fail "lapcsv --version"
"$gensession" --out "$work/session" --laps 5 --hz 10 >/dev/null
"$usr/bin/lapcsv" list --dir "$work/session" >"$work/list" || fail "installed lapcsv list"
build/programs/lapcsv list --dir "$work/session" | cmp -s - "$work/list" || fail "installed lapcsv lists otherwise"
echo "   $usr/bin/lapcsv list: $(($(wc -l <"$work/list"))) lines"

# One X server with a window manager for the window programs of both systems.
x_start "$work/x"

# Starts a window program ($@), checks that its window carries an icon,
# takes a screenshot ($shot) and closes it by its close button.
window_test() {
  local window
  "$@" >"$work/window.log" 2>&1 &
  pid=$!
  window=$(x_find_window "^$caption\$" 150) || true
  if [ -z "$window" ]; then
    fail "no window from $*"
    kill "$pid" 2>/dev/null || true
  else
    # The icons' pixels are long: grep reads them all, so xprop gets no SIGPIPE.
    xprop -id "$window" _NET_WM_ICON | grep -F 'Icon (16 x 16)' >/dev/null || fail "the window of $1 has no 16 px icon"
    x_screenshot "$shot"
    "$wmclose" "$window"
  fi
  local status=0
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "$1 exited with $status"
}

echo "== $usr/bin/Laprix2QuorbelII"
prefix=$work/linux-prefix
"$gensession" --out "$prefix/drive_c/ProgramData/Laprix/temp" --laps 5 --hz 10 >/dev/null
shot=$shots/installed-Laprix2QuorbelII-linux.png
HOME=$work/home WINEPREFIX=$prefix LANG=ja_JP.UTF-8 window_test "$usr/bin/Laprix2QuorbelII"
lap "Linux window"

if [ -n "$installed" ]; then
  echo "== apt-get purge laprix2quorbel"
  DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq -o DPkg::Lock::Timeout=300 laprix2quorbel \
    >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get purge"; }
  installed=
  left=0
  while read -r file; do
    # Folders the system owns stay; everything of the package goes.
    if [ -e "$file" ] && ! [ -d "$file" ]; then fail "left after removal: $file"; left=$((left + 1)); fi
  done <"$work/deb-files"
  [ -e /usr/share/doc/laprix2quorbel ] && fail "left: /usr/share/doc/laprix2quorbel"
  echo "   $(wc -l <"$work/deb-files") paths installed, $left files left"
  lap removal
fi

# ---- Windows --------------------------------------------------------------
echo "== Wine: a fresh prefix"
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all
locale=$PWD/build-windows/locale
if [ ! -d "$locale/ja_JP.UTF-8" ]; then
  mkdir -p "$locale"
  localedef -i ja_JP -f UTF-8 "$locale/ja_JP.UTF-8"
fi
export LOCPATH=$locale LANG=ja_JP.UTF-8
# Without Mono and Gecko, which nothing here needs and which could ask.
WINEDLLOVERRIDES="mscoree,mshtml=" wineboot -i >/dev/null 2>&1
wineserver -w
lap "wineboot -i"
# A Windows program whose start failed before its own code (status not 0,
# nothing printed, about one start in 2,000 here) is started once more.
wine_run() {
  local out status=0
  out=$(wine "$@" 2>&1) || status=$?
  if [ "$status" -ne 0 ] && [ -z "$out" ]; then
    status=0
    out=$(wine "$@" 2>&1) || status=$?
  fi
  [ -z "$out" ] || printf '%s\n' "$out" | tr -d '\r'
  return "$status"
}
drive=$WINEPREFIX/drive_c
user=$(find "$drive/users" -mindepth 1 -maxdepth 1 ! -name Public -printf '%f\n' | head -n 1)
key='Software\Microsoft\Windows\CurrentVersion\Uninstall\Laprix2Quorbel'

echo "== the zip"
cmake -E chdir "$work" cmake -E tar xf "$zip"
zipped=$work/Laprix2Quorbel-$version-win64
for file in lapcsv.exe Laprix2Quorbel.exe Laprix2QuorbelII.exe README.txt LICENSE.txt \
  licenses/NOTICE.txt licenses/LGPL-2.1.txt; do
  [ -f "$zipped/$file" ] || fail "the zip has no $file"
done
(cd "$zipped" && find . -type f | sort) >"$work/zip-files"
out=$(wine_run "$zipped/lapcsv.exe" --version) || true
[ "$out" = "lapcsv $version" ] || fail "lapcsv.exe --version of the zip: $out"
tar -tzf "$source" | grep -x "Laprix2Quorbel-$version/scripts/build-windows.sh" >/dev/null ||
  fail "the source archive has no scripts/build-windows.sh"
wineserver -w
lap zip

# The installer speaks the system's language: its first page, captioned
# $2, under the locale $1; screenshot, then every program of the prefix ends.
installer_language_test() {
  local window
  echo "== setup under $1"
  LANG=$1 wine "$setup" >/dev/null 2>&1 &
  pid=$!
  window=$(x_find_window "^$2\$" 150) || true
  if [ -n "$window" ]; then x_screenshot "$shots/installer-$3.png"; else fail "no installer window \"$2\" under $1"; fi
  wineserver -k 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
  wineserver -w
}
installer_language_test ja_JP.UTF-8 "Laprix2Quorbel $version セットアップ" ja
installer_language_test C.UTF-8 "Laprix2Quorbel $version Setup" en
wrestool -l "$setup" | grep -- '--type=16 ' >/dev/null || fail "the installer carries no version"
lap "installer languages"

# Installs with the arguments $2...; $1 is the program folder it should use
# (Unix), $start the Start-menu programs folder, $root the registry root.
install_test() {
  local dir=$1
  shift
  echo "== setup $*"
  wine_run "$setup" "$@" || fail "setup $* exited with $?"
  wineserver -w
  (cd "$dir" 2>/dev/null && find . -type f ! -name uninstall.exe | sort) >"$work/installed-files" || true
  cmp -s "$work/zip-files" "$work/installed-files" ||
    fail "setup $* installed otherwise than the zip holds: $(diff "$work/zip-files" "$work/installed-files" | head -5)"
  [ -f "$dir/uninstall.exe" ] || fail "setup $*: no uninstall.exe"
  for program in Laprix2QuorbelII Laprix2Quorbel; do
    [ -f "$start/Laprix2Quorbel/$program.lnk" ] || fail "setup $*: no Start-menu shortcut $program"
  done
  wine_run reg query "$root\\$key" >"$work/entry" || true
  for value in DisplayName DisplayVersion Publisher DisplayIcon UninstallString \
    QuietUninstallString EstimatedSize NoModify NoRepair; do
    grep -q "^    $value " "$work/entry" || fail "setup $*: no $value in the uninstall entry"
  done
  grep -Eq "^    DisplayVersion +REG_SZ +$version\$" "$work/entry" || fail "setup $*: DisplayVersion"
  for exe in "$dir"/*.exe; do
    [ "$(basename "$exe")" = uninstall.exe ] && continue
    wrestool -l "$exe" | grep -- '--type=14 --name=1 ' >/dev/null || fail "$(basename "$exe") has no icon"
  done
  out=$(wine_run "$dir/lapcsv.exe" --version) || true
  [ "$out" = "lapcsv $version" ] || fail "installed lapcsv.exe --version: $out"
}
# Uninstalls silently with the arguments $2... and checks nothing is left.
uninstall_test() {
  local dir=$1
  shift
  echo "== uninstall.exe $*"
  wine_run "$dir/uninstall.exe" "$@" || fail "uninstall $* exited with $?"
  # The uninstaller runs on from a copy of itself: wait for every program.
  wineserver -w
  [ ! -e "$dir" ] || fail "uninstall $*: left $(find "$dir" | head -5)"
  [ ! -e "$start/Laprix2Quorbel" ] || fail "uninstall $*: left the Start-menu folder"
  if wine_run reg query "$root\\$key" >/dev/null; then fail "uninstall $*: left the uninstall entry"; fi
  wineserver -w
}

local_programs=$drive/users/$user/AppData/Local/Programs/Laprix2Quorbel
start="$drive/users/$user/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
root=HKCU
install_test "$local_programs" /S
shot=$shots/installed-Laprix2QuorbelII-wine.png
"$gensession" --out "$drive/ProgramData/Laprix/temp" --laps 5 --hz 10 >/dev/null
wineserver -w
window_test wine "$local_programs/Laprix2QuorbelII.exe"
wineserver -w
uninstall_test "$local_programs" /S
lap "for the user"

# NSIS takes /D= only unquoted, and Wine quotes an argument with a space.
install_test "$drive/Apps/L2Q" /S '/D=C:\Apps\L2Q'
uninstall_test "$drive/Apps/L2Q" /S
lap "for the user, /D="

start="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs"
root=HKLM
install_test "$drive/Program Files/Laprix2Quorbel" /S /AllUsers
uninstall_test "$drive/Program Files/Laprix2Quorbel" /S /AllUsers
lap "for all users"

if [ "$failures" -ne 0 ]; then
  echo "$failures package checks failed" >&2
  exit 1
fi
echo "All package checks passed."
