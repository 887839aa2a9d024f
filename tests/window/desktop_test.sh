#!/usr/bin/env bash
# How the desktop recognises the running game as the installed application: the window's
# class is the desktop entry's StartupWMClass even when the program file has another
# name, a class the player sets in SDL_VIDEO_X11_WMCLASS is kept, and the window carries
# the application icon (_NET_WM_ICON), pixel for pixel the 64 x 64 icon of the theme.
#
#   desktop_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_init "$1" "$2" "$3"
packaging="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../packaging" && pwd)"
desktop="$packaging/org.tavrimo.Tavrimo.desktop"
icon="$packaging/icons/hicolor/64x64/apps/org.tavrimo.Tavrimo.png"
tw_need xprop
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$wm_class" ] || { tw_log "no StartupWMClass in $desktop"; exit 1; }

# The file the game runs from has another name, so SDL's own choice (the program file's
# name) would not match; the link keeps the name the harness starts.
mv "$TW_GAME/tavrimo" "$TW_GAME/renamed-game"
ln -s renamed-game "$TW_GAME/tavrimo"

window_class() { timeout 10 xprop -id "$TW_WINDOW" WM_CLASS 2>/dev/null; }

# --- Run 1: the class and the icon ----------------------------------------------------
tw_start
class=$(window_class)
tw_log "$class"
tw_check "WM_CLASS class is the entry's StartupWMClass \"$wm_class\"" \
    grep -qE "^WM_CLASS\(STRING\) = \"[^\"]*\", \"$wm_class\"\$" <<<"$class"
tw_check "WM_CLASS instance is \"$wm_class\" too" \
    grep -qE "^WM_CLASS\(STRING\) = \"$wm_class\"," <<<"$class"

# _NET_WM_ICON: width, height, then one 0xAARRGGBB number per pixel, row by row.
timeout 10 xprop -id "$TW_WINDOW" -notype -f _NET_WM_ICON 32c '$0+\n' _NET_WM_ICON 2>/dev/null |
    sed 's/^_NET_WM_ICON//' | tr -d ' ' | tr ',' '\n' | grep -v '^$' >"$TW_DIR/window-icon.txt"
tw_check "the window has a 64 x 64 _NET_WM_ICON" \
    [ "$(head -n2 "$TW_DIR/window-icon.txt" | tr '\n' ' ')" = "64 64 " ]
"$TW_CONVERT" "$icon" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{8\}\).*/\1/p' |
    while read -r rgba; do
        echo $((16#${rgba:6:2} << 24 | 16#${rgba:0:2} << 16 | 16#${rgba:2:2} << 8 | 16#${rgba:4:2}))
    done >"$TW_DIR/theme-icon.txt"
tw_check "the theme's 64 x 64 icon has 4096 pixels" [ "$(wc -l <"$TW_DIR/theme-icon.txt")" = 4096 ]
tw_check "the window's icon is the theme's 64 x 64 icon" \
    cmp -s <(tail -n +3 "$TW_DIR/window-icon.txt") "$TW_DIR/theme-icon.txt"
tw_key Escape
tw_expect_exit "Escape"

# --- Run 2: a class the player chose wins ---------------------------------------------
export SDL_VIDEO_X11_WMCLASS=player-choice
tw_start
unset SDL_VIDEO_X11_WMCLASS
class=$(window_class)
tw_log "$class"
tw_check "WM_CLASS from SDL_VIDEO_X11_WMCLASS is kept" \
    grep -qE '^WM_CLASS\(STRING\) = "player-choice", "player-choice"$' <<<"$class"
tw_key Escape
tw_expect_exit "Escape with the player's class"

tw_finish
