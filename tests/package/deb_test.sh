#!/usr/bin/env bash
# The Debian package as a player meets it: installed with dpkg, the installed
# game started by an ordinary user (nobody, with a fresh HOME of its own and no
# XDG_DATA_HOME) in a private X server. Its score table and options land in
# that HOME, the shared data folder stays as installed, a finished game's name
# survives a restart; then dpkg -r takes every installed file away and leaves
# the player's scores. The package is removed again however the test ends, and
# one left behind by an earlier, cut-short run is removed first.
#
#   deb_test.sh <tavrimo_<version>_amd64.deb> <send_close program (tav_frames beside it)>
#
# The machine has one package database: two runs (another checkout, a second CI) cannot both
# have the package installed at once. A run holds a lock from start to end (run_alone,
# run_owner.sh), and a second run waits for it (15 minutes at most); so a package found
# installed while we hold it is no other run's.
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
deb=$(realpath "$1")
[ -f "$deb" ] || { tw_log "no package at $1"; exit 1; }
tw_tools "$(realpath "$2")"
[ "$(id -u)" -eq 0 ] || tw_skip "installing a package needs root"
tw_need setpriv flock

source "$(dirname "${BASH_SOURCE[0]}")/../window/run_owner.sh"
run_alone tavrimo-deb-test 15 "$0" "$@"

shared=/usr/share/games/tavrimo
player_home=""
installed_by_us=""

# dpkg waits for a lock that another apt or dpkg run holds (two minutes at most).
dpkg_quiet() {
    local i out
    for i in $(seq 60); do
        if out=$(dpkg "$@" 2>&1); then return 0; fi
        grep -q 'lock' <<<"$out" || { echo "$out"; return 1; }
        sleep 2
    done
    echo "$out"
    return 1
}

not() { ! "$@"; }
package_installed() {
    dpkg-query -W -f='${Status}' tavrimo 2>/dev/null | grep -q 'install ok installed'
}

deb_cleanup() {
    if [ -n "$installed_by_us" ] && package_installed; then
        tw_log "removing the package"
        dpkg_quiet -r tavrimo >/dev/null
    fi
    [ -n "$player_home" ] && rm -rf "$player_home"
    tw_cleanup
}

# Every file and folder below the shared data folder with its mode and checksum.
# Waits (10 s at most) for a screenshot that is mostly white, the first frame;
# puts the share of white pixels in `white` and the time since the start in
# first_frame_ms. Clicks before that frame would be lost.
wait_first_frame() {
    local i shot
    white=0
    for i in $(seq 50); do
        shot=$(tw_shot first-frame)
        white=$("$TW_CONVERT" "$shot" -alpha off -fuzz 1% -fill black +opaque white \
            -colorspace gray -format '%[fx:int(100*mean)]' info:)
        [ "${white:-0}" -ge 60 ] && break
        sleep 0.2
    done
    first_frame_ms=$((($(date +%s%N) - TW_START_NS) / 1000000))
}

shared_state() {
    (cd "$shared" && find . -printf '%p %y %m %U:%G\n' | sort &&
        find . -type f -print0 | sort -z | xargs -0 md5sum)
}

if package_installed; then
    tw_log "removing a tavrimo package left installed before this test"
    dpkg_quiet -r tavrimo || { tw_log "cannot remove it"; exit 1; }
fi

tw_init_x
trap deb_cleanup EXIT

# What the package holds, and which of its paths the machine had before.
mapfile -t paths < <(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' |
    grep -v '^$')
existed=()
for p in "${paths[@]}"; do [ -e "$p" ] && existed+=("$p"); done

installed_by_us=1
install_out=$(dpkg_quiet -i "$deb") || { tw_fail "dpkg -i: $install_out"; tw_finish; }
tw_check "dpkg -i installed the package" package_installed
mapfile -t listed < <(dpkg -L tavrimo)
tw_check "the program is /usr/games/tavrimo" [ -x /usr/games/tavrimo ]
tw_check "the data is in $shared/Data" [ -d "$shared/Data/gfx" ]
shared_before=$(shared_state)

# --- An ordinary user with a HOME of its own starts the installed game.
player_home=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-player.XXXXXX")
chown nobody:nogroup "$player_home"
tw_check "the user can read the shared data folder but not write it" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
    sh -c '[ -r "$1/gfx/TileSet.png" ] && [ ! -w "$1" ] && [ ! -w "$1/gfx" ]' sh "$shared/Data"
TW_LAUNCH=(setpriv --reuid=nobody --regid=nogroup --clear-groups
    env -i HOME="$player_home" USER=nobody LOGNAME=nobody PATH=/usr/bin:/bin DISPLAY="$DISPLAY")
TW_PROGRAM=/usr/games/tavrimo
gfx=$shared/Data/gfx
saved=$player_home/.local/share/tavrimo

tw_start
tw_check "the game runs as nobody" [ "$(stat -c %U "/proc/$TW_GAME_PID")" = nobody ]
wait_first_frame
tw_check "the window is mostly white ($white% white pixels)" [ "${white:-0}" -ge 60 ]
tw_log "window after $TW_WINDOW_MS ms, the first white frame seen after $first_frame_ms ms"
tw_key Escape
tw_expect_exit "Escape"

hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
tw_check "H.score is in the player's ~/.local/share/tavrimo" [ -f "$saved/H.score" ]
tw_check "H.score holds the default table" tw_default_table "$saved/H.score"
tw_check "OPT is in the player's ~/.local/share/tavrimo" [ -f "$saved/OPT" ]
tw_check "the saved files belong to nobody" \
    [ "$(stat -c %U "$saved/H.score" "$saved/OPT" 2>/dev/null | sort -u)" = nobody ]
tw_check "the shared data folder is unchanged" [ "$(shared_state)" = "$shared_before" ]

play_and_restart() {
    # --- A finished game. The real levels are installed, so a quick game scores
    # little: the player's table is set to five low records first (negative
    # points), which an ended game of 0 points beats.
    local low_table="" p
    for p in -10 -20 -30 -40 -50; do
        low_table+=$(printf '\\x05\\x00\\x00\\x00EEEEE\\x%02x\\xff\\xff\\xff' $((p & 255)))
    done
    printf "$low_table" >"$saved/H.score"
    chown nobody:nogroup "$saved/H.score"

    tw_start
    wait_first_frame
    tw_click 448 720            # Title: OK
    tw_move 860 700
    tw_wait_frame "menu shown" "$gfx/XOk.png" 2 448 192
    tw_click 448 192            # Menu: start a game
    sleep 1
    tw_click 96 32              # end it
    tw_move 860 700
    tw_wait_frame "name entry shows the letter grid" "$gfx/TileSet.png" 0 340 345
    tw_type_letter 2            # C
    tw_type_letter 0            # A
    tw_type_letter 1            # B
    tw_click 448 720            # OK
    tw_move 860 700
    tw_wait_frame "the table's first place is C.." "$gfx/TileSet.png" 2 384 192
    tw_click 448 720            # back to the menu
    tw_move 860 700
    tw_wait_frame "back on the menu" "$gfx/XOk.png" 6 448 499
    tw_key Escape
    tw_expect_exit "Escape after the game"
    tw_check "the player's H.score starts with the name CAB" \
        [ "$(hex "$saved/H.score" | cut -c1-14)" = "03000000434142" ]

    tw_start
    wait_first_frame
    tw_click 448 720
    tw_move 860 700
    tw_wait_frame "menu shown again" "$gfx/XOk.png" 2 448 192
    tw_click 448 499            # Menu: high scores
    tw_move 860 700
    tw_wait_frame "after a restart the first place is still C.." "$gfx/TileSet.png" 2 384 192
    tw_wait_frame "after a restart the first place is still ..B" "$gfx/TileSet.png" 1 512 192
    tw_key Escape
    tw_expect_exit "Escape after the restart"
    tw_check "the shared data folder is still unchanged" [ "$(shared_state)" = "$shared_before" ]
}
if [ "$TW_FAILURES" -eq 0 ]; then
    play_and_restart
else
    tw_log "the first start failed: no game is played"
fi

# --- Removal: every installed file goes, folders the machine did not have go
# too, and the player's own files stay.
scores_before_removal=$(hex "$saved/H.score")
remove_out=$(dpkg_quiet -r tavrimo) || tw_fail "dpkg -r: $remove_out"
tw_check "dpkg -r removed the package" not package_installed
left=()
for p in "${listed[@]}"; do
    [ "$p" = /. ] && continue
    [ -e "$p" ] || [ -L "$p" ] || continue
    [ -d "$p" ] && [ ! -L "$p" ] && printf '%s\n' "${existed[@]}" | grep -qxF "$p" && continue
    left+=("$p")
done
tw_check "every file and new folder the package installed is gone (left: ${left[*]:-none})" \
    [ ${#left[@]} -eq 0 ]
tw_check "dpkg -L listed the installed files (${#listed[@]} paths)" [ ${#listed[@]} -gt 40 ]
tw_check "the player's scores stay after removal" \
    [ "$(hex "$saved/H.score" 2>/dev/null)" = "$scores_before_removal" ]
tw_finish
