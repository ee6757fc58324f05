#!/bin/sh
# slicewatcher-list.exe on a console: started in a terminal of its own
# (script(1); Wine makes that its console), its lines reach the terminal
# exactly, in any script, however the console's code page would take bytes;
# and its help names what holds on Windows.
#
#   list_on_console.sh WINE LIST_EXE GPT_IMAGE_PY WORK_DIR
set -eu
wine=$1 exe=$2 gpt_image=$3 work=$4
mkdir -p "$work"
fail() { printf 'FAIL: %s\n' "$*" >&2; exit 1; }
# Wine passes non-ASCII arguments only in a UTF-8 locale.
export LANG=C.UTF-8

# What the program wrote to the terminal, wide enough for no line to wrap,
# without the terminal's control sequences and CRs.
on_console() {
  script -qec "stty cols 250; $*" "$work/typescript" >/dev/null 2>&1 || true
  sed -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' -e 's/\r//g' "$work/typescript"
}

# script(1) needs a pseudo-terminal; without one this cannot run here.
if ! script -qec true /dev/null >/dev/null 2>&1; then
  [ -z "${CI:-}" ] || fail "script(1) cannot open a pseudo-terminal"
  echo "SKIP: script(1) cannot open a pseudo-terminal on this machine"
  exit 77
fi

text=$(on_console "'$wine' '$exe' --help")
printf '%s\n' "$text" | grep -qF 'administrator' || fail "no Windows help: $text"
printf '%s\n' "$text" | grep -qF '\\.\PhysicalDrive0' || fail "the help names no physical drive: $text"
! printf '%s\n' "$text" | grep -qiE 'root|disk group|udisks|block device' || fail "the help names Linux's ways in: $text"

# A GPT name on stdout, a path in Cyrillic on stderr.
python3 "$gpt_image" "$work/disk.img" 'Linux root Ünïcødé'
missing='Z:\nowhere\Диск.img'
text=$(on_console "'$wine' '$exe' --gpt '$work/disk.img' '$missing'")
printf '%s\n' "$text"
printf '%s\n' "$text" | grep -qxF 'Name: Linux root Ünïcødé' || fail "the GPT name did not reach the console as it is"
printf '%s\n' "$text" | grep -qF "$missing: " || fail "the path did not reach the console as it is"
echo "ok"
