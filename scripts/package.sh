#!/usr/bin/env bash
# Builds the Linux and the Windows programs and writes the packages users
# install into dist/:
#   laprix2quorbel_<version>_amd64.deb         Debian package (CPack)
#   Laprix2Quorbel-<version>-win64.zip         portable zip
#   Laprix2Quorbel-<version>-win64-setup.exe   installer (NSIS)
#   Laprix2Quorbel-<version>-source.tar.gz     the source the programs are
#                                              built from (libquadmath's LGPL)
# then checks them (scripts/test-packages.sh). The programs come from the
# install rules, so that programs added later are packaged by themselves.
# Installs what is missing first (quiet when all is there).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-deps.sh --windows
scripts/install-deps.sh --package
started=$(date +%s)
scripts/quietly scripts/build.sh build
scripts/quietly scripts/build-windows.sh

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/CMakeCache.txt)
[ -n "$version" ] || { echo "no project version in build/CMakeCache.txt" >&2; exit 1; }
# The changelog's newest entry is the release being packaged.
changelog=$(sed -n '1s/^laprix2quorbel (\([^)]*\)).*/\1/p' packaging/changelog)
[ "$changelog" = "$version" ] || {
  echo "packaging/changelog starts at $changelog, the project is $version" >&2
  exit 1
}
dist=$PWD/dist
work=$PWD/build-windows/package
rm -rf "$dist" "$work"
mkdir -p "$dist" "$work"

# Debian.
rm -rf build/packages
(cd build && cpack -G DEB >/dev/null)
deb=laprix2quorbel_${version}_amd64.deb
cp "build/packages/$deb" "$dist/"

# The source, as it was built (uncommitted changes of tracked files too).
source=Laprix2Quorbel-$version-source.tar.gz
tree=$(git stash create)
git archive --format=tar.gz --prefix="Laprix2Quorbel-$version/" -o "$dist/$source" "${tree:-HEAD}"

# Windows: the installed programs, flat, with the texts a user needs, in
# Windows' line ends.
name=Laprix2Quorbel-$version-win64
stage=$work/$name
cmake --install build-windows --prefix "$work/install" >/dev/null
mkdir -p "$stage/licenses"
cp "$work/install/bin/"*.exe "$stage/"
gcc_package=$(dpkg-query -W -f='${Version}' gcc-mingw-w64-x86-64-posix)
gcc_version=${gcc_package%%-*}
text() {  # SOURCE TARGET: UTF-8 with a byte-order mark and CR LF
  printf '\xef\xbb\xbf' >"$2"
  sed -e "s/@VERSION@/$version/g" -e "s/@GCC_VERSION@/$gcc_version/g" \
    -e "s/@GCC_PACKAGE@/$gcc_package/g" -e 's/$/\r/' "$1" >>"$2"
}
text packaging/windows/README.txt "$stage/README.txt"
text LICENSE "$stage/LICENSE.txt"
text LICENSE "$stage/licenses/Laprix2Quorbel-MIT.txt"
text packaging/windows/NOTICE.txt "$stage/licenses/NOTICE.txt"
text /usr/share/doc/libcli11-dev/copyright "$stage/licenses/CLI11.txt"
text /usr/share/doc/mingw-w64-x86-64-dev/copyright "$stage/licenses/mingw-w64-runtime.txt"
text /usr/share/doc/gcc-mingw-w64-base/copyright "$stage/licenses/gcc-runtime.txt"
text /usr/share/common-licenses/GPL-3 "$stage/licenses/GPL-3.txt"
text /usr/share/common-licenses/LGPL-2.1 "$stage/licenses/LGPL-2.1.txt"
(cd "$work" && cmake -E tar cf "$dist/$name.zip" --format=zip "$name")

# The installer's lists, from what the stage holds: every file in, every
# file out again, a Start-menu shortcut for each window program.
nsis=$work/nsis
mkdir -p "$nsis"
: >"$nsis/files.nsh"
: >"$nsis/unfiles.nsh"
: >"$nsis/shortcuts.nsh"
(cd "$stage" && find . -type f | sort) | while read -r file; do
  file=${file#./}
  windows=${file//\//\\}
  dir=$(dirname "$file")
  echo "SetOutPath \"\$INSTDIR$([ "$dir" = . ] || echo "\\${dir//\//\\}")\"" >>"$nsis/files.nsh"
  echo "File \"$stage/$file\"" >>"$nsis/files.nsh"
  echo "Delete \"\$INSTDIR\\$windows\"" >>"$nsis/unfiles.nsh"
done
(cd "$stage" && find . -type d -mindepth 1 | sort -r) | while read -r dir; do
  dir=${dir#./}
  echo "RMDir \"\$INSTDIR\\${dir//\//\\}\"" >>"$nsis/unfiles.nsh"
done
for exe in "$stage"/*.exe; do
  # Subsystem 2: a window program. (grep reads to the end: no SIGPIPE.)
  if x86_64-w64-mingw32-objdump -p "$exe" | grep -E '^Subsystem[[:space:]]+0+2[[:space:]]' >/dev/null; then
    program=$(basename "$exe" .exe)
    echo "CreateShortCut \"\$SMPROGRAMS\\Laprix2Quorbel\\$program.lnk\" \"\$INSTDIR\\$program.exe\"" >>"$nsis/shortcuts.nsh"
    echo "Delete \"\$SMPROGRAMS\\Laprix2Quorbel\\$program.lnk\"" >>"$nsis/unfiles.nsh"
  fi
done
size=$(du -sk "$stage" | cut -f1)
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DLISTS="$nsis" \
  -DICON="$PWD/build-windows/packaging/icons/laprix2quorbel.ico" \
  -DOUT="$dist/$name-setup.exe" -DESTIMATED_SIZE="$size" packaging/windows/installer.nsi

echo "Packages of $version, made in $(($(date +%s) - started)) s:"
(cd "$dist" && ls -l --time-style=+ -- * | awk '{print "  " $5 "  " $NF}')
scripts/test-packages.sh "$dist" "$version"
