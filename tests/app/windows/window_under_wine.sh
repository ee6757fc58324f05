#!/bin/sh
# The window on Wine, driven from outside as a user would: slicewatcher.exe
# runs on the test display, xdotool moves the real pointer, window_probe.exe
# reads the window's controls back (WM_GETTEXT and friends).
#
#   window_under_wine.sh CASE WINE SLICEWATCHER_EXE PROBE_EXE WORK_DIR [LINUX_WINDOW]
#
# CASE: hover, win98, physical-drive, same-as-linux, unicode,
# messages-console, messages-box, device-change, contents-view.
set -eu
case_name=$1 wine=$2 exe=$3 probe=$4 work=$5 linux_window=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
img="$work/$case_name.img"
pid=""

fail() { echo "FAIL: $*" >&2; exit 1; }
probe() { "$wine" "$probe" "$@" | tr -d '\r'; }
cleanup() {
  set +e
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  "$wine" reg delete 'HKCU\Software\Wine\AppDefaults\slicewatcher.exe' /f >/dev/null 2>&1
}
trap cleanup EXIT

# The window ends with the close box's WM_CLOSE (Cancel): exit status 0.
close_window() {
  probe close "$1" >/dev/null
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "slicewatcher.exe exited with $status"
}

# The details box after the pointer moved to PERCENT of the bar's width.
details_at() {
  set -- "$1" "$2" $(probe rect "$1" 1000)
  x=$(($3 + ($5 - $3) * $2 / 100))
  y=$((($4 + $6) / 2))
  # Two moves: the first may only bring the pointer onto the window.
  xdotool mousemove "$x" "$y"
  sleep 0.3
  xdotool mousemove "$((x + 1))" "$y"
  sleep 0.3
  probe text "$1" 1004
}

# The box titled "Error" that is up now: its text (the static 0xFFFF of a
# message box), then it is answered with OK.
error_box_text() {
  box=$(probe wait Error 20) || fail "no error box"
  probe text "$box" 65535
  probe click "$box" 1 >/dev/null
}

# A window that opened none of the paths it was given says why in a box and
# offers the sample disk: the box must name the path with the system's
# reason, and not blame administrator rights (the window has them); No
# leaves the window empty.
decline_sample_disk() {
  box=$(probe wait Error 30) || fail "no box for the window without a drive"
  text=$(probe text "$box" 65535)
  printf "%s\n" "$text" | grep -qF 'No disk could be opened:' || fail "the box said: $text"
  printf "%s\n" "$text" | grep -qxF "$missing: $path_not_found" || fail "the box does not name the path: $text"
  ! printf "%s\n" "$text" | grep -qi 'administrator' || fail "the box blames administrator rights: $text"
  probe click "$box" 7 >/dev/null  # IDNO
}

# No box (title starting with $1) shows within a second. (probe's status
# is that of its pipe: an answer is what says a window is there.)
no_box() {
  box=$(probe wait "$1" 1)
  [ -z "$box" ] || fail "one box too many: $(probe text "$box" 65535)"
}

python3 "$here/bar_pixels.py" image "$img"

# Wine passes non-ASCII arguments only in a UTF-8 locale.
export LANG=C.UTF-8
# A path that does not exist, in Cyrillic ("Диск" = disk), as Windows names it.
missing='Z:\nowhere\Диск.img'
# The system's words for its error (ERROR_PATH_NOT_FOUND), as Wine has them:
# never the C library's "No such file or directory".
path_not_found='Path not found'

# What the program wrote to the terminal that script(1) gave it (Wine makes
# that its console, wide enough for a line not to wrap), without the
# terminal's control sequences and CRs.
typescript_text() {
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/typescript"
}
console_run() {
  script -qec "stty cols 250; $*" "$work/typescript" >/dev/null 2>&1 || true
  typescript_text
}

case "$case_name" in
hover)
  "$wine" "$exe" "$img" &
  pid=$!
  window=$(probe wait "Slicewatch 1.0.0" 30) || fail "the window did not show the drive"
  # The test disk: NTFS over the first 29 % of the bar, Linux from 29 % to 52 %.
  text=$(details_at "$window" 15)
  printf "%s\n" "$text"
  printf "%s\n" "$text" | grep -qxF 'System Name: Installable File System (NTFS, HPFS) [07]' || fail "not the NTFS partition"
  printf "%s\n" "$text" | grep -qxF 'LBA_START: 2048 / LBA_END: 602048' || fail "not its bounds"
  text=$(details_at "$window" 40)
  printf "%s\n" "$text"
  printf "%s\n" "$text" | grep -qxF 'System Name: Linux native file system (Ext2/3) [83]' || fail "not the Linux partition"
  close_window "$window"
  ;;
win98)
  # Wine answers GetVersion as Windows 98 does for this program only.
  "$wine" reg add 'HKCU\Software\Wine\AppDefaults\slicewatcher.exe' /v Version /d win98 /f >/dev/null 2>&1
  "$wine" "$exe" "$img" &
  pid=$!
  text=$(error_box_text)
  [ "$text" = "This program can only run on Windows NT" ] || fail "box said: $text"
  window=$(probe wait Slicewatcher 20) || fail "no window after the box"
  [ "$(probe enabled "$window" 1002)" = 0 ] || fail "the drive list is enabled"
  [ "$(probe enabled "$window" 1003)" = 0 ] || fail "Represent is enabled"
  [ "$(probe enabled "$window" 1)" = 1 ] || fail "Exit is disabled"
  [ "$(probe text "$window" 0)" = Slicewatcher ] || fail "a drive was represented"
  close_window "$window"
  ;;
physical-drive)
  # Under Wine \\.\PhysicalDrive0 opens but tells no length.
  "$wine" "$exe" '\\.\PhysicalDrive0' &
  pid=$!
  # The box gives the message, then the drive it is about.
  text=$(error_box_text)
  [ "$(printf '%s\n' "$text" | head -n 1)" = "Cannot determine the disk's capacity" ] || fail "box said: $text"
  case "$text" in
  *PhysicalDrive0*) ;;
  *) fail "the box does not name the drive: $text" ;;
  esac
  window=$(probe wait Slicewatcher 20) || fail "no window after the box"
  close_window "$window"
  ;;
same-as-linux)
  [ -x "$linux_window" ] || fail "no Linux window program to compare with"
  "$wine" "$exe" --screenshot "$work/wine.png" "$img" >/dev/null || fail "no screenshot on Wine"
  QT_QPA_PLATFORM=offscreen "$linux_window" --screenshot "$work/linux.png" "$img" >/dev/null 2>&1 ||
    fail "no screenshot on Linux"
  python3 "$here/bar_pixels.py" same "$work/wine.png" "$work/linux.png"
  ;;
unicode)
  # A GPT name with letters beyond ASCII, read back by another program
  # through WM_GETTEXT in UTF-16.
  python3 "$here/gpt_image.py" "$img" 'Linux root Ünïcødé'
  "$wine" "$exe" --gpt "$img" &
  pid=$!
  window=$(probe wait "Slicewatch 1.0.0" 30) || fail "the window did not show the drive"
  text=$(details_at "$window" 50)
  printf "%s\n" "$text"
  printf "%s\n" "$text" | grep -qxF 'Name: Linux root Ünïcødé' || fail "the name did not read back as it is"
  close_window "$window"
  # A picture's name in Cyrillic ("Снимок" = snapshot) is the file written.
  rm -f "$work"/*.png
  "$wine" "$exe" --screenshot "$work/Снимок.png" --gpt "$img" >/dev/null 2>&1 </dev/null ||
    fail "no screenshot under a Cyrillic name"
  [ -s "$work/Снимок.png" ] || fail "not the file named: $(ls "$work")"
  [ "$(ls "$work" | grep -c '\.png$')" = 1 ] || fail "another file written: $(ls "$work")"
  ;;
contents-view)
  # A GPT image made by sfdisk: an EFI system partition over 2 % to 14 % of
  # the bar, 11 MiB unallocated to 31 %, Linux to the end.
  rm -f "$img"
  truncate -s 64M "$img"
  printf 'label: gpt\nstart=2048, size=16384, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B\nstart=40960, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n' |
    sfdisk -q "$img" || fail "sfdisk could not lay out the image"
  # The screenshot: the partition light grey, the gap white.
  "$wine" "$exe" --screenshot "$work/contents.png" --gpt --contents "$img" >/dev/null || fail "no screenshot on Wine"
  python3 "$here/bar_pixels.py" contents "$work/contents.png"
  # The pointer over the gap shows its details; the partition's end with
  # what Windows knows of an image file's contents.
  "$wine" "$exe" --gpt --contents "$img" &
  pid=$!
  window=$(probe wait "Slicewatch 1.0.0" 30) || fail "the window did not show the drive"
  text=$(details_at "$window" 22)
  printf "%s\n" "$text"
  [ "$text" = "$(printf 'Unallocated space\nLBA_START: 18432 / LBA_END: 40960\nNumber of Sectors: 22528\nSize: 11 MB')" ] ||
    fail "not the gap's details"
  text=$(details_at "$window" 8)
  printf "%s\n" "$text"
  [ "$(printf "%s\n" "$text" | tail -n 1)" = "Contents: unknown" ] || fail "not the partition's contents line"
  close_window "$window"
  ;;
messages-console)
  # Started from a terminal, the window program writes there: help, usage
  # errors, and a path it cannot open (before the window opens). script(1)
  # needs a pseudo-terminal; without one this cannot run here.
  if ! script -qec true /dev/null >/dev/null 2>&1; then
    [ -z "${CI:-}" ] || fail "script(1) cannot open a pseudo-terminal"
    echo "SKIP: script(1) cannot open a pseudo-terminal on this machine"
    exit 77
  fi
  text=$(console_run "'$wine' '$exe' --help")
  printf "%s\n" "$text" | grep -qF 'administrator rights' || fail "no Windows help on the console: $text"
  ! printf "%s\n" "$text" | grep -qiE 'root|disk group|udisks|block device' || fail "the help names Linux's ways in: $text"
  text=$(console_run "'$wine' '$exe' --frobnicate")
  printf "%s\n" "$text" | grep -qxF "slicewatcher: unknown option '--frobnicate'" || fail "no usage error on the console: $text"
  script -qec "stty cols 250; '$wine' '$exe' '$missing'" "$work/typescript" >/dev/null 2>&1 &
  pid=$!
  decline_sample_disk
  window=$(probe wait Slicewatcher 30) || fail "no window after the message"
  close_window "$window"
  text=$(typescript_text)
  printf "%s\n" "$text"
  printf "%s\n" "$text" | grep -qxF "slicewatcher: $missing: not listed, it cannot be opened ($path_not_found)" ||
    fail "the path did not reach the console as it is"
  ;;
device-change)
  # Started without paths, the window lists the machine's disks (Wine's
  # PhysicalDrive0, which opens but tells no length). A disk's arrival,
  # sent from another process as the system sends it, makes it read them
  # again; the drive shown is still there, so it is not read again: no box.
  "$wine" "$exe" &
  pid=$!
  box=$(probe wait Error 30) || fail "no box at start"
  text=$(probe text "$box" 65535)
  case "$text" in
  *"No disk could be opened"*) probe click "$box" 7 >/dev/null ;;  # IDNO
  *) probe click "$box" 1 >/dev/null ;;
  esac
  # The box is gone before the notice, so that a box after it is a new one.
  for _ in $(seq 100); do
    # (probe's status is that of its pipe: an answer is what says it is there)
    [ -n "$(probe enabled "$box" 0)" ] || break
    sleep 0.1
  done
  window=$(probe wait Slicewatcher 20) || fail "no window after the box"
  before=$(probe text "$window" 1002)
  [ "$(probe arrival "$window")" = 1 ] || fail "WM_DEVICECHANGE was not answered TRUE"
  box=$(probe wait Error 3)
  [ -z "$box" ] || fail "the notice brought a box ($(probe text "$box" 65535)): the drive shown was read again"
  [ "$(probe text "$window" 1002)" = "$before" ] || fail "the drive shown changed"
  close_window "$window"
  ;;
messages-box)
  # Started with no console and its output going nowhere (as from
  # Explorer), the window program shows its words in a box: the help...
  "$wine" "$exe" --help </dev/null >/dev/null 2>&1 &
  pid=$!
  box=$(probe wait slicewatcher 20) || fail "no box for --help"
  text=$(probe text "$box" 65535)
  printf "%s\n" "$text" | grep -qF 'administrator rights' || fail "box said: $text"
  probe click "$box" 1 >/dev/null
  wait "$pid" || fail "--help exited with $?"
  pid=""
  # ... /? as --help ...
  "$wine" "$exe" --help </dev/null >"$work/help.txt" 2>&1 || fail "--help exited with $?"
  "$wine" "$exe" '/?' </dev/null >"$work/slash-help.txt" 2>&1 || fail "/? exited with $?"
  grep -qF '  --help, /?' "$work/help.txt" || fail "the help does not offer /?: $(cat "$work/help.txt")"
  cmp -s "$work/help.txt" "$work/slash-help.txt" || fail "/? is not the help: $(cat "$work/slash-help.txt")"
  # ... one box for a path that does not open: the window's own ...
  "$wine" "$exe" "$missing" </dev/null >/dev/null 2>&1 &
  pid=$!
  decline_sample_disk
  window=$(probe wait Slicewatcher 20) || fail "no window after the box"
  no_box slicewatcher
  no_box Error
  close_window "$window"
  # ... and where others open, a box for each path that does not, before
  # the window shows the one that opened.
  "$wine" "$exe" "$missing" 'Z:\nowhere\second.img' "$img" </dev/null >/dev/null 2>&1 &
  pid=$!
  for path in "$missing" 'Z:\nowhere\second.img'; do
    box=$(probe wait slicewatcher 20) || fail "no box for $path"
    text=$(probe text "$box" 65535)
    printf "%s\n" "$text"
    [ "$text" = "slicewatcher: $path: not listed, it cannot be opened ($path_not_found)" ] ||
      fail "not the box of $path alone"
    probe click "$box" 1 >/dev/null
    # Gone before the next one is looked for.
    for _ in $(seq 100); do
      [ -n "$(probe enabled "$box" 0)" ] || break
      sleep 0.1
    done
  done
  window=$(probe wait "Slicewatch 1.0.0" 30) || fail "the window did not show the image"
  no_box slicewatcher
  no_box Error
  close_window "$window"
  # ... and a picture that could not be written, with exit status 1.
  "$wine" "$exe" --screenshot 'Z:\nowhere\Снимок.png' "$img" </dev/null >/dev/null 2>&1 &
  pid=$!
  box=$(probe wait slicewatcher 30) || fail "no box for the picture not written"
  text=$(probe text "$box" 65535)
  [ "$text" = 'slicewatcher: could not write Z:\nowhere\Снимок.png' ] || fail "box said: $text"
  probe click "$box" 1 >/dev/null
  status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" = 1 ] || fail "exit status $status for a picture not written"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
