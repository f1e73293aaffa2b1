#!/usr/bin/env bash
# Renders the comparison of five laps of a generated 20 Hz session, as
# `lapcsv compare` draws it, to docs/compare.png: the picture in the README.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${BUILD_DIR:-build}
scripts/build.sh "$build" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/tools/gensession" --out "$work/laps" --laps 5 --hz 20 --seed 4
"$build/programs/lapcsv" compare --dir "$work/laps" -o "$work/compare.svg"
mkdir -p docs
rsvg-convert -o docs/compare.png "$work/compare.svg"
echo "docs/compare.png: $(stat -c %s docs/compare.png) bytes"
