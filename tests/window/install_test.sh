#!/usr/bin/env bash
# The installed layout, in a real X server: `cmake --install` into a temporary prefix, the
# game started from there (and through a link from elsewhere) with a temporary home. It reads
# its pictures from <prefix>/share/games/tavrimo/Data, keeps the score table and options in
# the player's folder ($XDG_DATA_HOME/tavrimo, else ~/.local/share/tavrimo) and never writes
# below the prefix. A player's folder that cannot be written costs the saves, not the game;
# no data at all stops the game at once with one line naming both places it looked.
#
#   install_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"
tw_init "$1" "$2" "$3"

build=$(dirname "$(realpath "$1")")
[ -f "$build/cmake_install.cmake" ] || { tw_log "no cmake_install.cmake in $build"; exit 1; }
tw_need cmake desktop-file-validate gio

# A prefix with a space and a dollar sign, as a home folder may have: the desktop entry must
# quote the program's path.
prefix="$TW_DIR/my \$games"
shared="$prefix/share/games/tavrimo/Data"
IMMUTABLE=""
trap 'if [ -n "$IMMUTABLE" ]; then chattr -i "$IMMUTABLE" 2>/dev/null; fi; tw_cleanup' EXIT

if ! cmake --install "$build" --prefix "$prefix" >"$TW_DIR/install.log" 2>&1; then
    tw_fail "cmake --install"
    cat "$TW_DIR/install.log"
    tw_finish
fi

# --- What the installation holds ------------------------------------------------
tw_check "the program is <prefix>/games/tavrimo" [ -x "$prefix/games/tavrimo" ]
tw_check "gfx, gfx-2x, sfx and Level are in <prefix>/share/games/tavrimo/Data, nothing else" \
    [ "$(LC_ALL=C ls "$shared" | tr '\n' ' ')" = "Level gfx gfx-2x sfx " ]
for folder in gfx gfx-2x sfx Level; do
    tw_check "Data/$folder installed as in the sources" diff -r "$2/$folder" "$shared/$folder"
done
tw_check "no score or options file is installed" \
    [ -z "$(find "$prefix" -name H.score -o -name OPT)" ]
tw_check "the installed program has no run path" \
    bash -c '! readelf -d "$1" | grep -qE "RPATH|RUNPATH"' _ "$prefix/games/tavrimo"

snapshot_prefix() {
    (cd "$prefix" && find . -printf '%y %m %p\n' | sort &&
        find . -type f -exec md5sum {} + | sort -k2)
}
before=$(snapshot_prefix)

# The game runs as the installed program, from / (tw_start), with a home of its own.
export HOME="$TW_DIR/home"
mkdir -p "$HOME"
unset XDG_DATA_HOME
TW_GAME="$prefix/games"
player="$HOME/.local/share/tavrimo"

# expect_saved <what> <folder>: the default table and options byte 1, and only them.
expect_saved() {
    local what=$1 folder=$2
    tw_check "$what: $folder holds H.score and OPT" \
        [ "$(ls -A "$folder" 2>/dev/null | tr '\n' ' ')" = "H.score OPT " ]
    tw_check "$what: H.score is the default table" tw_default_table "$folder/H.score"
    tw_check "$what: OPT holds the one byte 1" [ "$(fault_bytes "$folder/OPT")" = 1 ]
}

# --- XDG_DATA_HOME unset: ~/.local/share/tavrimo ----------------------------------
tw_start
tw_wait_frame "installed: the exit button from the shared pictures" "$shared/gfx/Exit.png" 0 32 32
shot=$(tw_shot installed-first-frame)
darkest=$("$TW_CONVERT" "$shot" -crop 200x20+348+0 +repage \
    -format '%[fx:minima.r*minima.g*minima.b]' info:)
tw_check "installed: the window is white at its top centre" [ "$darkest" = 1 ]
tw_check "installed: nothing is written before the game ends" [ ! -e "$HOME/.local" ]
tw_key Escape
tw_expect_exit "installed, Escape"
expect_saved "installed" "$player"
tw_check "installed: the player's folder is the player's alone" [ "$(stat -c %a "$player")" = 700 ]
tw_check "installed: nothing below the prefix changed" [ "$(snapshot_prefix)" = "$before" ]
# A second run reads the table back and writes the same bytes.
cp "$player/H.score" "$TW_DIR/first.score"
tw_start
tw_key Escape
tw_expect_exit "installed, second run"
tw_check "installed, second run: the same table" cmp -s "$TW_DIR/first.score" "$player/H.score"

# --- The desktop entry, launched as the desktop launches it -----------------------------
# Outside /usr, <prefix>/games is on no PATH: the entry names the program itself.
entry="$prefix/share/applications/org.tavrimo.Tavrimo.desktop"
tw_check "the desktop entry is valid" desktop-file-validate "$entry"
# In a quoted argument a dollar sign is written \$, and the backslash then once more.
exec_line="Exec=\"$(printf '%s' "$prefix/games/tavrimo" | sed 's/\$/\\\\$/g')\""
tw_check "the desktop entry starts the program by its quoted absolute path" \
    grep -qxF "$exec_line" "$entry"
# gio reads the Exec line as every desktop does; its PATH lacks the prefix.
(cd / && exec env PATH=/usr/bin:/bin timeout 20 gio launch "$entry") \
    >"$TW_DIR/gio.log" 2>&1
launched=""
for _ in $(seq 100); do
    launched=$(xdotool search --onlyvisible --name '^Tavrimo$' 2>/dev/null | head -n1)
    [ -n "$launched" ] && break
    sleep 0.1
done
tw_check "the desktop entry's Exec line starts the game" [ -n "$launched" ]
if [ -n "$launched" ]; then
    pid=$(xdotool getwindowpid "$launched")
    tw_check "the game it starts is the installed program" \
        [ "$(readlink "/proc/$pid/exe")" = "$prefix/games/tavrimo" ]
    timeout 10 "$TW_SEND_CLOSE" "$launched"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    tw_check "the game started from the entry ends when closed" \
        bash -c '! kill -0 "$1" 2>/dev/null' _ "$pid"
    kill -9 "$pid" 2>/dev/null
else
    sed 's/^/    gio: /' "$TW_DIR/gio.log"
fi

# --- XDG_DATA_HOME set; the program started through a link from elsewhere ---------
mkdir -p "$TW_DIR/bin"
ln -s "$prefix/games/tavrimo" "$TW_DIR/bin/tavrimo"
TW_GAME="$TW_DIR/bin"
export XDG_DATA_HOME="$TW_DIR/xdg"
tw_start
tw_wait_frame "through a link: the shared pictures are found" "$shared/gfx/Exit.png" 0 32 32
tw_key Escape
tw_expect_exit "XDG_DATA_HOME set, Escape"
expect_saved "XDG_DATA_HOME set" "$XDG_DATA_HOME/tavrimo"
tw_check "XDG_DATA_HOME set: the home's table is untouched" \
    cmp -s "$TW_DIR/first.score" "$player/H.score"
TW_GAME="$prefix/games"

# --- A player's folder that cannot be made or written -----------------------------
# A file stands where a folder above the player's folder should be.
: >"$TW_DIR/blocked"
export XDG_DATA_HOME="$TW_DIR/blocked"
tw_start
tw_wait_frame "player's folder cannot be made: the game runs" "$shared/gfx/Exit.png" 0 32 32
tw_key Escape
fault_expect_end "player's folder cannot be made" 2 "$TW_DIR/blocked/tavrimo/H.score" \
    "$TW_DIR/blocked/tavrimo/OPT" "cannot make the folder $TW_DIR/blocked/tavrimo"
tw_check "player's folder cannot be made: the blocking file stays empty" [ ! -s "$TW_DIR/blocked" ]

# The player's folder exists but is immutable (unwritable even for root). Only a user who may
# make files immutable can make it so; for one who may, a chattr that fails is a failure.
export XDG_DATA_HOME="$TW_DIR/xdg"
if ! tw_capable LINUX_IMMUTABLE; then
    tw_skip_case "player's folder unwritable: no CAP_LINUX_IMMUTABLE (not root)"
elif chattr +i "$XDG_DATA_HOME/tavrimo"; then
    IMMUTABLE="$XDG_DATA_HOME/tavrimo"
    cp -p "$IMMUTABLE/H.score" "$TW_DIR/kept.score"
    tw_start
    tw_key Escape
    fault_expect_end "player's folder unwritable" 2 "$IMMUTABLE/H.score" "$IMMUTABLE/OPT"
    tw_check "player's folder unwritable: the old table is kept" \
        cmp -s "$TW_DIR/kept.score" "$IMMUTABLE/H.score"
    chattr -i "$IMMUTABLE"
    IMMUTABLE=""
else
    tw_fail "player's folder unwritable: chattr +i failed"
fi
tw_check "nothing below the prefix changed" [ "$(snapshot_prefix)" = "$before" ]

# --- No data at all -----------------------------------------------------------------
mv "$shared" "$TW_DIR/moved-data"
err="$TW_DIR/no-data.err"
(cd / && exec timeout 20 "$prefix/games/tavrimo") >/dev/null 2>"$err"
status=$?
tw_check "no data: ends by itself with a non-zero status (was $status)" fault_failed "$status"
tw_check "no data: exactly one line on standard error" [ "$(fault_count_lines "$err")" = 1 ]
tw_check "no data: the line names the place beside the program" \
    grep -qF "$prefix/games/Data/gfx" "$err"
tw_check "no data: the line names the installed place" grep -qF "$shared/gfx" "$err"
sed 's/^/    stderr: /' "$err"

tw_finish
