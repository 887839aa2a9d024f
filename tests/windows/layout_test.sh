#!/usr/bin/env bash
# Where tavrimo.exe keeps the scores, under Wine (in the prefix tests/windows/run.sh made):
# - portable, unpacked into a folder whose name is not ASCII (C:\users\Zoë\Spiele\Tavrimo)
#   and started from another working directory: the volume and the table land in its Data\;
# - installed (the installer's marker beside the program, in C:\Program Files\Tavrimo): they
#   land in %APPDATA%\Tavrimo, made on the first save, and the install folder is unchanged.
#
#   layout_test.sh <tavrimo.exe> <linux tavrimo> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
tw_init "$1" "$3" "$4"
gfx="$TW_GAME/Data/gfx"
drive_c="$WINEPREFIX/drive_c"

# play_and_save <program>: the volume stepped once (level 1 -> 2), then Escape.
play_and_save() {
    TW_PROGRAM=$1
    tw_start
    tw_wait_frame "$2: the volume button shows level 1" "$gfx/snd.png" 1 864 32
    tw_click 864 32
    tw_move 600 600
    tw_wait_frame "$2: one click, level 2" "$gfx/snd.png" 2 864 32
    tw_key Escape
    tw_expect_exit "$2: Escape"
}

# A listing of a folder's files with their checksums.
listing() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0 md5sum); }

# --- Portable, in a folder with a non-ASCII name.
portable="$drive_c/users/Zoë/Spiele/Tavrimo"
mkdir -p "$portable"
cp -r "$TW_GAME/." "$portable/"
play_and_save "$portable/tavrimo.exe" "portable"
tw_check "portable: Data\\OPT in the non-ASCII folder holds level 2" \
    [ "$(od -An -tu1 "$portable/Data/OPT" 2>/dev/null | tr -d ' \n')" = 2 ]
tw_check "portable: Data\\H.score in the non-ASCII folder is the default table" \
    tw_default_table "$portable/Data/H.score"
tw_check "portable: no save is left half-done" \
    [ -z "$(find "$portable/Data" -maxdepth 1 -name '*.new-*')" ]

# --- Installed: the marker the installer writes beside the program.
installed="$drive_c/Program Files/Tavrimo"
mkdir -p "$installed"
cp -r "$TW_GAME/." "$installed/"
echo "Installed by the Tavrimo installer." >"$installed/tavrimo-installed.txt"
before=$(listing "$installed")
appdata=$(tw_wine_appdata)
tw_check "the prefix has an application data folder" [ -n "$appdata" ]
rm -rf "$appdata/Tavrimo"
play_and_save "$installed/tavrimo.exe" "installed"
tw_check "installed: %APPDATA%\\Tavrimo\\OPT holds level 2" \
    [ "$(od -An -tu1 "$appdata/Tavrimo/OPT" 2>/dev/null | tr -d ' \n')" = 2 ]
tw_check "installed: %APPDATA%\\Tavrimo\\H.score is the default table" \
    tw_default_table "$appdata/Tavrimo/H.score"
tw_check "installed: the install folder is unchanged" [ "$(listing "$installed")" = "$before" ]

# A second start of the installed copy reads the volume back from %APPDATA%.
TW_PROGRAM="$installed/tavrimo.exe"
tw_start
tw_wait_frame "installed: the saved level 2 comes back" "$gfx/snd.png" 2 864 32
tw_key Escape
tw_expect_exit "installed: Escape again"
tw_finish
