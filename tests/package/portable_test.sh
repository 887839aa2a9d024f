#!/usr/bin/env bash
# The portable archive as a player uses it: one folder with the program and
# Data/ beside it, nothing else at the top, no score table or options inside.
# Unpacked into a temporary folder and started from another working folder (/),
# the game keeps its table and options in that Data/, not in the player's HOME.
#
#   portable_test.sh <tavrimo-<version>-linux-x86_64.tar.gz> <send_close program (tav_frames beside it)>
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
archive=$(realpath "$1")
[ -f "$archive" ] || { tw_log "no archive at $1"; exit 1; }
tw_tools "$(realpath "$2")"
name=$(basename "$archive" .tar.gz)

tw_init_x
listing=$(tar -tzvf "$archive" --numeric-owner)
tw_check "every entry is in the folder $name/" \
    [ -z "$(tar -tzf "$archive" | grep -v "^$name/")" ]
tw_check "every entry belongs to 0/0" [ -z "$(awk '$2 != "0/0"' <<<"$listing")" ]
tw_check "no score table or options inside" \
    [ -z "$(tar -tzf "$archive" | grep -E '/(H\.score|OPT)$')" ]

mkdir -p "$TW_DIR/unpacked" "$TW_DIR/home"
tar -xzf "$archive" -C "$TW_DIR/unpacked"
game=$TW_DIR/unpacked/$name
tw_check "the program is executable" [ -x "$game/tavrimo" ]
for part in gfx sfx Level; do
    tw_check "Data/$part is beside the program" [ -d "$game/Data/$part" ]
done

# tw_start starts it from /, with a HOME of its own here.
TW_LAUNCH=(env -u XDG_DATA_HOME HOME="$TW_DIR/home")
TW_PROGRAM=$game/tavrimo
tw_start
tw_log "window after $TW_WINDOW_MS ms"
tw_key Escape
tw_expect_exit "Escape"
tw_check "H.score in the archive's Data/ is the default table" tw_default_table "$game/Data/H.score"
tw_check "OPT is in the archive's Data/" [ -f "$game/Data/OPT" ]
tw_check "no score table, options or tavrimo folder in the HOME" \
    [ -z "$(find "$TW_DIR/home" -name H.score -o -name OPT -o -name tavrimo)" ]
tw_finish
