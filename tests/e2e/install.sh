#!/usr/bin/env bash
# The setup program, end to end, in a Wine prefix of its own: a silent
# install into a chosen folder (files, machine values, shortcuts, the
# context-menu command, the uninstall entry), kiv.exe started as "Open with
# Kiv" starts it, an upgrade in place (one entry, the new files), setup and
# uninstaller refused while kiv.exe runs from the folder, an install through
# the pages ending in "Start Kiv", and a silent uninstall that leaves nothing
# of the install but the user's settings.
# Usage: install.sh KIV.EXE PREFIX-DIR   (needs DISPLAY and xdotool)
set -euo pipefail
kiv=$1
name=install
. "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/../.." && pwd)
built=$(dirname "$kiv")
work=$(mktemp -d)
export WINEPREFIX=$2
# No menu entries on the host for the shortcuts the setup makes.
export WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT

# Two releases: the built one (A) and one whose kiv.exe differs (B), so that
# an upgrade, or a refused one, shows in the installed file.
KIV_PACKAGE_FROM=$built "$root/scripts/package" "$work/a" >/dev/null || fail "scripts/package failed"
mkdir "$work/b-files"
cp "$built"/{kiv.exe,pelk.exe,kiv.chm,tips.txt} "$work/b-files/"
printf 'release B' >>"$work/b-files/kiv.exe"
KIV_PACKAGE_FROM=$work/b-files "$root/scripts/package" "$work/b" >/dev/null || fail "scripts/package (B) failed"
setup_a=$(ls "$work/a"/Kiv-*-setup.exe) || fail "no setup was made"
setup_b=$(ls "$work/b"/Kiv-*-setup.exe)
version=$(sed -n 's/^project(Kiv VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")

rm -rf "$WINEPREFIX"
mkdir -p "$WINEPREFIX"
wineboot -i >/dev/null 2>&1 || fail "the prefix was not made"
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
fresh_profile skip_tip
wine reg add 'HKCU\Software\Tovin\Kiv' /v Marker /t REG_SZ /d kept /f >/dev/null 2>&1

# setup SETUP ARGS: runs the setup through cmd, which hands it the command
# line as written (NSIS wants /D= last and unquoted); returns its exit code.
setup() {
  cp "$1" "$WINEPREFIX/drive_c/setup.exe"
  wine cmd /c "C:\\setup.exe $2" >/dev/null 2>&1
}
# value KEY NAME: the data of a 64-bit registry value ("" when missing).
value() {
  local which=(/v "$2")
  [ "$2" != '(Default)' ] || which=(/ve)
  { wine reg query "$1" "${which[@]}" /reg:64 2>/dev/null || true; } | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
expect_value() {
  local got
  got=$(value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 $2 is '$got', expected '$3'"
}
has_key() { wine reg query "$1" /reg:64 >/dev/null 2>&1; }

dir="$WINEPREFIX/drive_c/Kiv Test"
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kiv.lnk"
desktop="$WINEPREFIX/drive_c/users/Public/Desktop/Kiv.lnk"
machine='HKLM\Software\Tovin\Kiv'
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kiv'
context='HKLM\Software\Classes\*\shell\Kiv'
machine_version=$(sed -n 's/.*kMachineVersion = \([0-9]*\);.*/\1/p' "$root/shell/kivapp.h")

setup "$setup_a" '/S /D=C:\Kiv Test' || fail "the silent install failed"
for f in kiv.exe pelk.exe kiv.chm tips.txt; do
  cmp -s "$dir/$f" "$built/$f" || fail "$f was not installed"
done
[ -f "$dir/uninstall.exe" ] || fail "no uninstaller"
[ -f "$start_menu" ] || fail "no Start menu shortcut"
[ -f "$desktop" ] || fail "no desktop shortcut"
expect_value "$machine" InstallPath 'C:\Kiv Test'
expect_value "$machine" Version "$(printf '0x%x' "$machine_version")"
expect_value "$context" '(Default)' 'Open with Kiv'
expect_value "$context\\command" '(Default)' '"C:\Kiv Test\kiv.exe" "%1"'
expect_value "$uninstall" DisplayName "Kiv $version"
expect_value "$uninstall" DisplayVersion "$version"
expect_value "$uninstall" Publisher 'Tovin Software'
expect_value "$uninstall" DisplayIcon 'C:\Kiv Test\kiv.exe,0'
expect_value "$uninstall" InstallLocation 'C:\Kiv Test'
expect_value "$uninstall" UninstallString '"C:\Kiv Test\uninstall.exe"'
expect_value "$uninstall" QuietUninstallString '"C:\Kiv Test\uninstall.exe" /S'
expect_value "$uninstall" NoModify 0x1
expect_value "$uninstall" NoRepair 0x1
[ -n "$(value "$uninstall" URLInfoAbout)" ] || fail "no URLInfoAbout"
size=$(value "$uninstall" EstimatedSize)
[ $((size)) -ge $(($(du -sk "$dir" | cut -f1) / 2)) ] || fail "EstimatedSize $size is too small"

# The context-menu command on a file: its program with the file as argument.
command=$(value "$context\\command" '(Default)')
program=$(sed -n 's/^"\([^"]*\)" "%1"$/\1/p' <<<"$command")
printf 'installed' >"$work/sample.bin"
wine "$program" "$(winepath -w "$work/sample.bin")" &
pid=$!
win=$(wait_started '^FILE: sample.bin - Kiv$') || fail "the installed kiv.exe did not open the file"
sleep 2  # the first paint, as start_kiv waits for it
quit_program

# An upgrade without /D: the same folder, the new files, one entry.
setup "$setup_b" '/S' || fail "the upgrade failed"
cmp -s "$dir/kiv.exe" "$work/b-files/kiv.exe" || fail "the upgrade did not replace kiv.exe"
[ ! -e "$WINEPREFIX/drive_c/Program Files/Kiv" ] || fail "the upgrade went to the default folder"
entries=$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s /reg:64 2>/dev/null |
  tr -d '\r' | grep -c "DisplayName *REG_SZ *Kiv " || true)
[ "$entries" = 1 ] || fail "$entries uninstall entries after the upgrade"

# While kiv.exe runs from the folder, setup refuses and changes nothing.
wine "$dir/kiv.exe" &
pid=$!
win=$(wait_started '^Kiv$') || fail "the upgraded kiv.exe did not start"
sleep 2
if setup "$setup_a" '/S /D=C:\Kiv Test'; then fail "setup went on while kiv.exe ran"; fi
cmp -s "$dir/kiv.exe" "$work/b-files/kiv.exe" || fail "setup changed kiv.exe while it ran"
# So does the uninstaller (run in place, _?=, to see its exit code; from a
# batch file, since wine would quote the arguments that hold a space).
printf '@"C:\\Kiv Test\\uninstall.exe" /S _?=C:\\Kiv Test\r\n' >"$WINEPREFIX/drive_c/uninstall.bat"
if wine cmd /c 'C:\uninstall.bat' >/dev/null 2>&1; then
  fail "the uninstaller went on while kiv.exe ran"
fi
[ -f "$dir/pelk.exe" ] && has_key "$uninstall" || fail "the uninstaller removed files while kiv.exe ran"
quit_program

# Through the pages (Welcome, folder, components, install), back to A in the
# same folder; Finish with "Start Kiv" ticked starts the installed kiv.exe.
wine "$setup_a" &
pid=$!
pages=$(wait_started "^Kiv $version Setup\$") || fail "the setup's window did not appear"
for _ in 1 2 3; do
  sleep 1.5
  xdotool windowfocus "$pages" 2>/dev/null || true
  xdotool key Return
done
for _ in $(seq 100); do cmp -s "$dir/kiv.exe" "$built/kiv.exe" && break; sleep 0.2; done
cmp -s "$dir/kiv.exe" "$built/kiv.exe" || fail "the install through the pages did not replace kiv.exe"
sleep 1.5
xdotool windowfocus "$pages" 2>/dev/null || true
xdotool key Return
wait "$pid" || fail "the setup through the pages failed"
win=$(wait_window '^Kiv$' 150) || fail "Finish did not start Kiv"
sleep 2
wine taskkill /im kiv.exe >/dev/null 2>&1 || true
for _ in $(seq 100); do xdotool search --name '^Kiv$' >/dev/null 2>&1 || break; sleep 0.2; done
sleep 1

# The silent uninstall: it runs from a copy of itself, so the prefix's
# processes are waited for.
wine "$dir/uninstall.exe" /S >/dev/null 2>&1 || fail "the uninstaller failed"
wineserver -w
[ ! -e "$dir" ] || fail "the folder is left: $(ls "$dir" | tr '\n' ' ')"
[ ! -e "$start_menu" ] || fail "the Start menu shortcut is left"
[ ! -e "$desktop" ] || fail "the desktop shortcut is left"
! has_key "$context" || fail "the context-menu entry is left"
! has_key "$machine" || fail "$machine is left"
! has_key "$uninstall" || fail "the uninstall entry is left"
expect_value 'HKCU\Software\Tovin\Kiv' Marker kept
rm -rf "$WINEPREFIX"
echo "e2e install: installed, upgraded, refused while running, uninstalled"
