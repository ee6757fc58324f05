#!/bin/sh
# The Windows programs as files: x86-64, importing system DLLs only, with
# the manifest, the version block and (the window) the icon and string
# table their resource scripts give them; and the zip's README.txt.
#
#   resources_test.sh OBJDUMP WINDRES SLICEWATCHER_EXE LIST_EXE ICON_DIR ICON_PNG ICON_SVG README_TXT
#
# ICON_DIR holds the two .ico files the build made: slicewatcher.ico (the
# program's) and main-icon-32.ico (the dialogs').
set -eu
objdump=$1 windres=$2 window=$3 list=$4 icons=$5 png=$6 svg=$7 readme=$8
fail() { echo "FAIL: $*" >&2; exit 1; }

for exe in "$window" "$list"; do
  "$objdump" -f "$exe" | grep -q 'file format pei-x86-64' || fail "$exe is not x86-64"
  # -static: no C++ runtime, libgcc or winpthread DLL beside the system's.
  imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u)
  echo "$exe imports:" $imports
  for dll in $imports; do
    case "$dll" in
    # OLEACC and OLEAUT32: the window's answer to screen readers (MSAA);
    # COMDLG32: the Open dialog.
    KERNEL32.DLL | USER32.DLL | GDI32.DLL | COMCTL32.DLL | COMDLG32.DLL | OLE32.DLL | MSVCRT.DLL | ADVAPI32.DLL | \
      SHELL32.DLL | OLEACC.DLL | OLEAUT32.DLL) ;;
    *) fail "$exe imports $dll" ;;
    esac
  done
done

# The window imports only what its first frame needs: Wine loads and starts
# every imported DLL before the program's first line. The Open dialog's,
# the dropped files' and the screen readers' DLLs are loaded when first used.
for dll in $("$objdump" -p "$window" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'a-z' 'A-Z' | sort -u); do
  case "$dll" in
  KERNEL32.DLL | USER32.DLL | GDI32.DLL | MSVCRT.DLL) ;;
  *) fail "the window imports $dll, loaded before its first line runs" ;;
  esac
done

# The resources as windres reads them back.
rc_window=$("$windres" -O rc "$window")
rc_list=$("$windres" -O rc "$list")
has() { printf '%s\n' "$1" | grep -qF -- "$2" || fail "no $2 in $3"; }

has "$rc_window" 'level=""requireAdministrator"" uiAccess=""false""' "the window's manifest"
has "$rc_list" 'level=""asInvoker"" uiAccess=""false""' "the console tool's manifest"
[ "$(printf '%s\n' "$rc_window" | grep -c 'requestedExecutionLevel')" = 1 ] || fail "a second execution level"
# Both: the Windows versions they were made for (7, 8, 8.1, 10). The window:
# its own drawing at each monitor's DPI (per-monitor v2, per-monitor on 8.1).
for os_id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
  1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
  has "$rc_window" "<supportedOS Id=\"\"{$os_id}\"\"/>" "the window's manifest"
  has "$rc_list" "<supportedOS Id=\"\"{$os_id}\"\"/>" "the console tool's manifest"
done
has "$rc_window" 'PerMonitorV2, PerMonitor</dpiAwareness>' "the window's manifest"
has "$rc_window" '>true/pm</dpiAware>' "the window's manifest"
printf '%s\n' "$rc_list" | grep -q 'dpiAware' && fail "a DPI setting in the console tool's manifest"
printf '%s\n' "$rc_window" | grep -q 'dependentAssembly' && fail "a dependent assembly in the window's manifest"

for pair in "$window:Slicewatcher.exe" "$list:slicewatcher-list.exe"; do
  exe=${pair%%:*} name=${pair#*:}
  rc=$("$windres" -O rc "$exe")
  has "$rc" '1 VERSIONINFO' "$exe"
  has "$rc" 'FILEVERSION 1, 0, 0, 1' "$exe"
  has "$rc" 'PRODUCTVERSION 1, 0, 0, 1' "$exe"
  has "$rc" 'BLOCK "040904e4"' "$exe"
  has "$rc" "VALUE \"InternalName\", \"$name\"" "$exe"
  has "$rc" "VALUE \"OriginalFilename\", \"$name\"" "$exe"
  has "$rc" 'VALUE "FileVersion", "1.0.0.1"' "$exe"
  has "$rc" 'FILEOS 0x4' "$exe"
  has "$rc" 'FILETYPE 0x1' "$exe"
  has "$rc" 'VALUE "LegalCopyright", "Copyright (C) 2026 The Slicewatcher developers"' "$exe"
done

has "$rc_window" '101, "&About Slicewatcher..."' "the string table"
has "$rc_window" '103, "Show &GPT Partitions"' "the string table"
has "$rc_window" '104, "Chec&k Disk..."' "the string table"
has "$rc_window" '105, "&Open Image..."' "the string table"
has "$rc_window" '106, "Show Con&tents"' "the string table"
# The program's icon comes first (Explorer shows the first group), in five
# sizes of 32 bits; the dialogs' keeps its one 32 x 32 image in 16 colours.
has "$rc_window" '128 14 /* RT_GROUP_ICON */' "the icon group IDR_MAINFRAME"
has "$rc_window" '107, "Close &Image"' "the string table"
has "$rc_window" '129 14 /* RT_GROUP_ICON */' "the icon group IDI_MAIN"
groups=$(printf '%s\n' "$rc_window" | sed -n 's/^\([0-9]*\) 14 .*/\1/p' | tr '\n' ' ')
[ "$groups" = "128 129 " ] || fail "icon groups $groups, not 128 then 129"
for entry in '"\020\020\000\000", 1, 32' '"\030\030\000\000", 1, 32' '"\040\040\000\000", 1, 32' \
  '"\060\060\000\000", 1, 32' '"\000\000\000\000", 1, 32' '"\040\040\020\000", 1, 4'; do
  has "$rc_window" "$entry" "the icon groups"
done

# The dialogs' icon is the pixel map the window icon is made from, pixel for
# pixel; each size of the program's icon is the drawing as rsvg-convert
# renders it for the Linux desktop, alpha and all.
differing=$(compare -metric AE "$icons/main-icon-32.ico" "$png" /dev/null 2>&1 || true)
[ "$differing" = 0 ] || fail "the dialogs' icon differs from $png in $differing pixels"
frame=0
for size in 16 24 32 48 256; do
  [ "$(identify -format '%w %h' "$icons/slicewatcher.ico[$frame]")" = "$size $size" ] ||
    fail "image $frame of the program's icon is not $size pixels"
  rsvg-convert --width=$size --height=$size --output="$icons/rendered-$size.png" "$svg"
  differing=$(compare -metric AE "$icons/slicewatcher.ico[$frame]" "$icons/rendered-$size.png" /dev/null 2>&1 || true)
  [ "$differing" = 0 ] || fail "the $size-pixel program icon differs from the drawing in $differing pixels"
  frame=$((frame + 1))
done
# The zip's README.txt: CR LF at the end of every line, and what the window
# asks for when it starts.
[ "$(grep -c . "$readme")" -gt 10 ] || fail "$readme is nearly empty"
! LC_ALL=C grep -qv "$(printf '\r')\$" "$readme" || fail "a line of $readme does not end in CR LF"
tr -d '\r' <"$readme" | tr '\n' ' ' | grep -qF 'slicewatcher.exe asks for them when it starts' ||
  fail "$readme does not say that slicewatcher.exe asks for administrator rights when it starts"
echo "ok: resources"
