#!/usr/bin/env bash
# Writes the man page of lapcsv from the program's own help: the commands
# that `lapcsv --help` lists and, for each, the usage, options and
# arguments that `lapcsv COMMAND --help` gives, so that the page names
# every command the program has. The prose around them is written here.
# Usage: lapcsv-man.sh LAPCSV OUT
set -euo pipefail
lapcsv=$1 out=$2
export LC_ALL=C.UTF-8

version=$("$lapcsv" --version | awk '{print $NF}')
help=$("$lapcsv" --help)
commands=$(printf '%s\n' "$help" |
  awk '/^[^ ].*:$/ {section = $0; next} section == "Subcommands:" && /^  [^ ]/ {print $1}')
[ -n "$commands" ] || { echo "lapcsv --help lists no commands" >&2; exit 1; }

# The help text of one command as roff: its first line as a paragraph, the
# usage line, then each option or argument as a tagged paragraph.
roff_help() {
  awk '
    function esc(s) { gsub(/\\/, "\\e", s); gsub(/-/, "\\-", s); return s }
    function flush() {
      if (names == "") return
      print ".TP"
      n = split(names, words, " ")
      line = "\\fB" esc(words[1]) "\\fR"
      for (i = 2; i <= n; i++) line = line " \\fI" esc(words[i]) "\\fR"
      print line
      print (text == "" ? "\\&" : "\\&" esc(text))
      names = ""; text = ""
    }
    NR == 1 { print ".PP"; print "\\&" esc($0); next }
    /^Usage: / { sub(/^Usage: /, ""); print ".PP"; print "\\fB" esc($0) "\\fR"; next }
    /^[^ ].*:$/ { flush(); sub(/:$/, ""); if ($0 != "Subcommands") { print ".PP"; print "\\fI" esc($0) ":\\fR" }; skip = ($0 == "Subcommands"); next }
    skip { next }
    /^  [^ ]/ {
      flush()
      entry = substr($0, 3)
      if (match(entry, /  +/)) {
        names = substr(entry, 1, RSTART - 1); text = substr(entry, RSTART + RLENGTH)
      } else { names = entry; text = "" }
      next
    }
    /^   +[^ ]/ { sub(/^ +/, ""); text = (text == "" ? $0 : text " " $0); next }
    /^$/ { flush() }
    END { flush() }
  '
}

{
  cat <<ROFF
.TH LAPCSV 1 "" "lapcsv $version" "User Commands"
.\" Japanese help texts read badly when justified or hyphenated.
.ad l
.nh
.SH NAME
lapcsv \- Laprix lap files to CSV, SVG and GPX for the Quorbel video overlay
.SH SYNOPSIS
ROFF
  for command in $commands; do
    usage=$("$lapcsv" "$command" --help | awk '/^Usage: / {sub(/^Usage: /, ""); print; exit}')
    printf '.br\n\\fB%s\\fR\n' "${usage//-/\\-}"
  done
  cat <<'ROFF'
.br
\fBlapcsv \-\-help\fR | \fB\-\-version\fR
.SH DESCRIPTION
\fBlapcsv\fR reads the lap files (\fITemp????.dtb\fR) that the analysis
software of a Laprix GPS lap logger keeps, and writes what the window
programs \fBLaprix2QuorbelII\fR(1) and \fBLaprix2Quorbel\fR(1) write: the
lap list, the overlay CSV of a block of laps for Quorbel, the CSV of
hand-picked lap files, every field of one lap file, the racing line as SVG,
and GPX 1.1.
.PP
Without \fB\-\-dir\fR the lap files are looked for where version 2.0.0 of
the window program looks: \fI$WINEPREFIX/drive_c/ProgramData/Laprix/temp/\fR,
or below \fI~/.wine\fR without \fBWINEPREFIX\fR. \fB\-\-laps\fR takes data
numbers as the list shows them (\fB0003\fR, \fB0002\-0004\fR). The
extension of the output file is forced (\fB.csv\fR, \fB.svg\fR,
\fB.gpx\fR), and an existing file is replaced only with \fB\-f\fR.
.PP
The texts below are the program's own help, in Japanese as the program
gives them.
ROFF
  printf '%s\n' "$help" | roff_help
  echo '.SH COMMANDS'
  for command in $commands; do
    echo ".SS $command"
    "$lapcsv" "$command" --help | roff_help
  done
  cat <<'ROFF'
.SH EXIT STATUS
.TP
.B 0
The command did its job. Laps that could not be loaded are named on
standard error; the others are written.
.TP
.B 1
An error: the message goes to standard error as
\fBlapcsv: \fIpath\fB: \fImessage\fR, and no output file is left half
written. Also when not one of the selected laps could be loaded; then
nothing is written.
.TP
.B 2
The command line was not understood: the error and the command's help go
to standard error.
.SH ENVIRONMENT
.TP
.B WINEPREFIX
The Wine prefix the analysis software runs in; without it \fI~/.wine\fR.
.SH EXAMPLES
.TP
\fBlapcsv list\fR
The laps of the default folder, one line each, tab-separated.
.TP
\fBlapcsv overlay \-\-laps 0002\-0004 \-o session.csv\fR
Laps 2 to 4 as one overlay CSV for Quorbel.
.TP
\fBlapcsv map \-\-dir ~/laps \-\-laps 0003 \-o lap3 \-f\fR
The racing line of lap 3 as \fIlap3.svg\fR, replacing an existing file.
.TP
\fBlapcsv gpx \-\-laps 0001\-0005 \-o track \-\-utc\-offset +09:00\fR
Five laps as GPX, the logger's clock taken as Japan time.
.SH SEE ALSO
\fBLaprix2QuorbelII\fR(1), \fBLaprix2Quorbel\fR(1)
ROFF
} >"$out"
