#!/bin/sh
# The window on Wine, driven from outside as a user would: slicewatcher.exe
# runs on the test display, xdotool moves the real pointer, window_probe.exe
# reads the window's controls back (WM_GETTEXT and friends).
#
#   window_under_wine.sh CASE WINE SLICEWATCHER_EXE PROBE_EXE WORK_DIR [LINUX_WINDOW]
#
# CASE: hover, win98, physical-drive, same-as-linux, resources.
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

python3 "$here/bar_pixels.py" image "$img"

case "$case_name" in
hover)
  "$wine" "$exe" "$img" &
  pid=$!
  window=$(probe wait "Slicewatch 1.0.0" 30) || fail "the window did not show the drive"
  # The test disk: NTFS over the first 29 % of the bar, Linux from 29 % to 52 %.
  text=$(details_at "$window" 15)
  echo "$text"
  echo "$text" | grep -qxF 'System Name: Installable File System (NTFS, HPFS) [07]' || fail "not the NTFS partition"
  echo "$text" | grep -qxF 'LBA_START: 2048 / LBA_END: 602048' || fail "not its bounds"
  text=$(details_at "$window" 40)
  echo "$text"
  echo "$text" | grep -qxF 'System Name: Linux native file system (Ext2/3) [83]' || fail "not the Linux partition"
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
  text=$(error_box_text)
  [ "$text" = "Cannot determine the disk's capacity" ] || fail "box said: $text"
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
*)
  fail "unknown case $case_name"
  ;;
esac
echo "ok: $case_name"
