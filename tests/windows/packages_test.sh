#!/usr/bin/env bash
# The Windows packages as a player uses them, under Wine (in the prefix tests/windows/run.sh
# made):
# - the zip unpacked into a folder whose name is not ASCII and started from another working
#   directory: the volume and the table land in its Data\;
# - the installer run with /S: the files in Program Files\Tavrimo, a Start-menu shortcut and
#   an entry in the list of installed apps; the game started from there keeps its files in
#   %APPDATA%\Tavrimo and leaves the install folder as it was; the uninstaller run with /S
#   removes every installed file, the shortcut and the entry, and leaves %APPDATA%\Tavrimo.
#
#   packages_test.sh <zip> <setup.exe> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
zip=$(realpath -m "$1") setup=$(realpath -m "$2")
# Asked to test the packages, a missing one is a failure (scripts/package.sh windows makes both).
for package in "$zip" "$setup"; do
    [ -f "$package" ] || { tw_log "FAIL: no package at $package"; exit 1; }
done
tw_need unzip
tw_tools "$4"
tw_init_x
drive_c="$WINEPREFIX/drive_c"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavrimo'

# play_and_save <program> <what> <gfx folder>: the volume stepped once (1 -> 2), then Escape.
play_and_save() {
    TW_PROGRAM=$1
    tw_start
    tw_wait_frame "$2: the volume button shows level 1" "$3/snd.png" 1 864 32
    tw_click 864 32
    tw_move 600 600
    tw_wait_frame "$2: one click, level 2" "$3/snd.png" 2 864 32
    tw_key Escape
    tw_expect_exit "$2: Escape"
}
listing() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }
# reg_gone <key>: Wine's reg says the key does not exist (its message for a missing key and
# status 1); a query that did not run, hung or failed otherwise is not taken for a gone key.
reg_gone() {
    local out status
    out=$(timeout 60 wine reg query "$1" 2>&1)
    status=$?
    [ "$status" -eq 1 ] && grep -q 'Unable to find the specified registry key' <<<"$out" && return 0
    tw_log "    reg query $1: status $status, said: $(echo $out | cut -c1-200)"
    return 1
}
# wait_gone <path>: up to 30 s for a path to disappear (the uninstaller runs from a copy).
wait_gone() {
    local i
    for i in $(seq 60); do
        [ -e "$1" ] || return 0
        sleep 0.5
    done
    return 1
}

# --- The zip, in C:\users\Zoë\Spiele.
folder="$drive_c/users/Zoë/Spiele"
mkdir -p "$folder"
unzip -q "$zip" -d "$folder"
portable=$(find "$folder" -mindepth 1 -maxdepth 1 -type d | head -n1)
tw_check "zip: the program in one folder" [ -f "$portable/tavrimo.exe" ]
tw_check "zip: Data\\gfx beside it" [ -d "$portable/Data/gfx" ]
tw_check "zip: no score table inside" [ ! -e "$portable/Data/H.score" ]
tw_check "zip: no options file inside" [ ! -e "$portable/Data/OPT" ]
play_and_save "$portable/tavrimo.exe" "zip" "$portable/Data/gfx"
tw_check "zip: Data\\OPT holds level 2" [ "$(od -An -tu1 "$portable/Data/OPT" 2>/dev/null | tr -d ' \n')" = 2 ]
tw_check "zip: Data\\H.score is the default table" tw_default_table "$portable/Data/H.score"

# --- The installer, silent.
cp "$setup" "$TW_DIR/setup.exe"
timeout 120 wine "$TW_DIR/setup.exe" /S
installed="$drive_c/Program Files/Tavrimo"
tw_check "installer: tavrimo.exe in Program Files\\Tavrimo" [ -f "$installed/tavrimo.exe" ]
tw_check "installer: the installed marker beside it" [ -f "$installed/tavrimo-installed.txt" ]
tw_check "installer: a Start-menu shortcut" \
    [ -n "$(find "$drive_c/ProgramData/Microsoft/Windows/Start Menu" -name 'Tavrimo.lnk' 2>/dev/null)" ]
tw_check "installer: an entry in the list of installed apps" \
    bash -c "timeout 60 wine reg query '$uninstall_key' /v UninstallString 2>/dev/null | grep -q uninstall.exe"
before=$(listing "$installed")
appdata=$(tw_wine_appdata)
rm -rf "$appdata/Tavrimo"
play_and_save "$installed/tavrimo.exe" "installed" "$installed/Data/gfx"
tw_check "installed: %APPDATA%\\Tavrimo\\OPT holds level 2" \
    [ "$(od -An -tu1 "$appdata/Tavrimo/OPT" 2>/dev/null | tr -d ' \n')" = 2 ]
tw_check "installed: %APPDATA%\\Tavrimo\\H.score is the default table" \
    tw_default_table "$appdata/Tavrimo/H.score"
tw_check "installed: the install folder is unchanged" [ "$(listing "$installed")" = "$before" ]

# --- The uninstaller, silent.
timeout 120 wine "$installed/uninstall.exe" /S
tw_check "uninstaller: the install folder is gone" wait_gone "$installed"
[ -e "$installed" ] && find "$installed" | sed 's/^/    left: /'
tw_check "uninstaller: the shortcut is gone" \
    [ -z "$(find "$drive_c/ProgramData/Microsoft/Windows/Start Menu" -name 'Tavrimo.lnk' 2>/dev/null)" ]
tw_check "uninstaller: the entry is gone" reg_gone "$uninstall_key"
tw_check "uninstaller: the player's %APPDATA%\\Tavrimo stays" [ -f "$appdata/Tavrimo/H.score" ]
tw_finish
