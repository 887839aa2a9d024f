#!/usr/bin/env bash
# The game as a Wayland client, under sway's headless backend with no X server anywhere (no
# DISPLAY, Xwayland off): the window is the desktop's own kind (xdg_shell, app id
# org.tavrimo.Tavrimo) and a game is played there with clicks, through name entry into the
# table, at output scale 1, 2 and 1.5.
# Floating, the window is 896 x 768 in the output's units whatever its scale; at 2 its buffer
# is 1792 x 1536 and the screen shows the 2x pictures texel for pixel, each screen shrunk to
# half the 100 % one, and F11 makes it sway's full screen and back; at 1.5 (a buffer of
# 1344 x 1152 through a viewport, the frame drawn at 2 and shrunk into it) each screen is near
# the 200 % one shrunk and far from the 100 % one stretched. Tiled, sway gives the window the
# whole output, 1400 x 700 units: the picture keeps its shape, centred between black margins,
# at scale 1 and 2.
#
# sway will not run as root: as root the test makes a user of its own for the compositor and
# the game (and removes it at the end, or at the next start after a run that was cut short);
# as anyone else, it runs them as itself. sway's headless backend has no input devices:
# tav_wl_input (built next to tav_send_close) makes a virtual pointer and keyboard, `swaymsg
# seat - cursor` moves and clicks, grim takes the screenshots. The cursor is parked on a
# second, small output while a screenshot is taken, as it is drawn into the picture.
#
#   wayland_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_need sway swaymsg grim jq setpriv

WL_INPUT="$(dirname "$3")/tav_wl_input"
[ -x "$WL_INPUT" ] || { tw_log "no tav_wl_input next to $3"; exit 1; }
WL_APP_ID=org.tavrimo.Tavrimo
WL_USER=tavrimo-wayland
WL_MARK="made by Tavrimo's Wayland test, which removes it"
WL_AS=()          # the command that runs a program as the test's user; empty as ourselves
WL_SWAY_PID=""
WL_INPUT_PID=""
WL_ENV=()         # the environment of every program run for the test's user
WL_GAME_ENV=()    # more of it for the game
WL_PARK_X=0       # a place on the second output, where the cursor is out of every picture
WL_CURSOR=""      # where the cursor was set last, "x y" in layout units
WL_TYPED=0        # keys tav_wl_input has typed so far

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# A user left by a run that was cut short is ours if it carries the mark: its processes end
# and it goes, with the folder it owned. A user of that name that is not ours stops the test.
wl_remove_user() {
    local entry pid i
    entry=$(getent passwd "$WL_USER") || return 0
    if [ "$(cut -d: -f5 <<<"$entry")" != "$WL_MARK" ]; then
        tw_log "FAIL: a user $WL_USER exists that this test did not make; it is left alone"
        exit 1
    fi
    for i in $(seq 50); do
        local pids
        pids=$(ps -o pid= -u "$WL_USER" 2>/dev/null)
        [ -z "$pids" ] && break
        for pid in $pids; do kill -9 "$pid" 2>/dev/null; done
        sleep 0.1
    done
    # The folder of that run: the one whose run/ the user owned.
    local run
    for run in /tmp/tavrimo-wayland.*/run; do
        [ -d "$run" ] && [ "$(stat -c %U "$run")" = "$WL_USER" ] && rm -rf "$(dirname "$run")"
    done
    userdel "$WL_USER" || tw_log "could not remove the user $WL_USER"
}

wl_cleanup() {
    wl_stop_sway
    # A folder kept to be looked at becomes root's, so that it outlives the user.
    [ "$(id -u)" -eq 0 ] && [ -n "${TW_KEEP:-}" ] && [ -d "${TW_DIR:-}" ] && chown -R root: "$TW_DIR"
    tw_cleanup
    [ "$(id -u)" -eq 0 ] && wl_remove_user
}

# wl_as <command>...: runs it as the test's user, from /, in the session's environment only.
wl_as() { (cd / && exec "${WL_AS[@]}" env -i "${WL_ENV[@]}" "$@"); }
wl_msg() { wl_as timeout 10 swaymsg "$@"; }

# --- The folder, the user, the game's copy ----------------------------------------------
if [ "$(id -u)" -eq 0 ]; then
    wl_remove_user
fi
TW_DIR=$(mktemp -d /tmp/tavrimo-wayland.XXXXXX)
if [ "$(id -u)" -eq 0 ]; then
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        --comment "$WL_MARK" "$WL_USER" || { tw_log "FAIL: useradd $WL_USER"; exit 1; }
    WL_AS=(setpriv --reuid="$(id -u "$WL_USER")" --regid="$(id -g "$WL_USER")" --clear-groups)
fi
trap wl_cleanup EXIT
trap 'exit 130' INT TERM HUP
chmod 755 "$TW_DIR"
mkdir -p "$TW_DIR/shots" "$TW_DIR/run" "$TW_DIR/game"
chmod 700 "$TW_DIR/run"
cp "$1" "$TW_DIR/game/tavrimo"
cp -r "$2" "$TW_DIR/game/Data"
rm -f "$TW_DIR/game/Data/OPT" "$TW_DIR/game/Data/H.score"
cp "$WL_INPUT" "$TW_DIR/tav_wl_input"
TW_GAME="$TW_DIR/game"
[ ${#WL_AS[@]} -gt 0 ] && chown -R "$WL_USER:" "$TW_DIR/shots" "$TW_DIR/run" "$TW_DIR/game"
WL_ENV=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$TW_DIR/run" XDG_RUNTIME_DIR="$TW_DIR/run")
unset DISPLAY

# --- The compositor --------------------------------------------------------------------
# wl_start_sway <pixels WxH> <scale> <floating|tiled>: sway on one headless output of that
# mode and scale, a second small one beside it for the parked cursor, the virtual devices.
wl_start_sway() {
    local mode=$1 scale=$2 layout=$3 conf="$TW_DIR/sway-$RANDOM.conf" i socket="" display=""
    {
        echo "xwayland disable"
        echo "default_border none"
        echo "default_floating_border none"
        echo "focus_follows_mouse no"
        echo "mouse_warping none"
        echo "output HEADLESS-1 mode $mode position 0 0 scale $scale"
        [ "$layout" = floating ] && echo "for_window [app_id=\"$WL_APP_ID\"] floating enable"
    } >"$conf"
    chmod 644 "$conf"
    rm -f "$TW_DIR"/run/sway-ipc.* "$TW_DIR"/run/wayland-*
    (cd / && exec "${WL_AS[@]}" env -i "${WL_ENV[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        sway -c "$conf") >"$TW_DIR/sway.log" 2>&1 &
    WL_SWAY_PID=$!
    for i in $(seq 100); do
        socket=$(ls "$TW_DIR"/run/sway-ipc.*.sock 2>/dev/null | head -n1)
        display=$(ls "$TW_DIR"/run/ 2>/dev/null | grep -E '^wayland-[0-9]+$' | head -n1)
        [ -n "$socket" ] && [ -n "$display" ] && break
        kill -0 "$WL_SWAY_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$socket" ] || [ -z "$display" ]; then
        tw_log "FAIL: sway did not start"
        cat "$TW_DIR/sway.log"
        exit 1
    fi
    WL_ENV=(PATH=/usr/local/bin:/usr/bin:/bin HOME="$TW_DIR/run" XDG_RUNTIME_DIR="$TW_DIR/run"
        WAYLAND_DISPLAY="$display" SWAYSOCK="$socket")
    for i in $(seq 50); do wl_msg -t get_version >/dev/null 2>&1 && break; sleep 0.1; done
    wl_msg create_output >/dev/null
    WL_PARK_X=$(($(wl_msg -t get_outputs | jq '[.[].rect | .x + .width] | max') + 100))
    wl_msg output HEADLESS-2 mode 64x64 position "$WL_PARK_X" 0 scale 1 >/dev/null
    wl_msg focus output HEADLESS-1 >/dev/null
    WL_PARK_X=$((WL_PARK_X + 32))
    tw_log "sway: $mode at scale $scale, $layout, on $display"

    rm -f "$TW_DIR/keys"
    mkfifo "$TW_DIR/keys"
    [ ${#WL_AS[@]} -gt 0 ] && chown "$WL_USER:" "$TW_DIR/keys"
    exec 7<>"$TW_DIR/keys"  # held open: tav_wl_input reads it until it is closed
    (cd / && exec "${WL_AS[@]}" env -i "${WL_ENV[@]}" "$TW_DIR/tav_wl_input") <"$TW_DIR/keys" \
        >"$TW_DIR/input.log" 2>&1 7>&- &
    WL_INPUT_PID=$!
    WL_TYPED=0
    for i in $(seq 50); do grep -q ready "$TW_DIR/input.log" && break; sleep 0.1; done
    grep -q ready "$TW_DIR/input.log" || { tw_log "FAIL: no virtual devices"; cat "$TW_DIR/input.log"; exit 1; }
    WL_CURSOR=""
}

wl_stop_sway() {
    if [ -n "$TW_GAME_PID" ] && kill -0 "$TW_GAME_PID" 2>/dev/null; then kill -9 "$TW_GAME_PID"; fi
    exec 7>&-
    local pid
    for pid in "$WL_INPUT_PID" "$WL_SWAY_PID"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    WL_INPUT_PID=""
    WL_SWAY_PID=""
}

# --- The game's window, driven --------------------------------------------------------
# The window's place and size in layout units, its shell, and how game pixels map onto it:
# WL_FIT layout units per game pixel and the drawing area's corner (WL_OX, WL_OY) in the
# window, the frame as large as fits, aspect kept, centred.
wl_read_window() {
    local line
    line=$(wl_msg -t get_tree | jq -r --arg id "$WL_APP_ID" \
        '[.. | objects | select(.app_id? == $id)] | first // empty |
         "\(.shell) \(.rect.x + .window_rect.x) \(.rect.y + .window_rect.y) \(.window_rect.width) \(.window_rect.height)"')
    [ -n "$line" ] || return 1
    read -r WL_SHELL WL_X WL_Y WL_W WL_H <<<"$line"
    WL_FIT=$(calc "($WL_W / 896 < $WL_H / 768) ? $WL_W / 896 : $WL_H / 768")
    WL_OX=$(calc "($WL_W - 896 * $WL_FIT) / 2")
    WL_OY=$(calc "($WL_H - 768 * $WL_FIT) / 2")
}

wl_cursor() {
    WL_CURSOR="$1 $2"
    wl_msg seat - cursor set "$1" "$2" >/dev/null
}
wl_park() { wl_msg seat - cursor set "$WL_PARK_X" 32 >/dev/null; }

# The window tests' steps in game pixels, in place of the X server's (scale_common.sh drives the
# game through them).
source "$(dirname "${BASH_SOURCE[0]}")/scale_common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/letterbox_common.sh"
tw_move() {
    wl_cursor "$(calc "$WL_X + $WL_OX + ($1 + 0.5) * $WL_FIT")" \
        "$(calc "$WL_Y + $WL_OY + ($2 + 0.5) * $WL_FIT")"
}
tw_click() {
    tw_move "$1" "$2"
    sleep 0.1
    xdotool click 1
}
# The one xdotool step scale_common.sh takes itself, a click of a button where the pointer is.
xdotool() {
    if [ "$1" = click ] && [ $# = 2 ]; then
        wl_msg seat - cursor press "button$2" >/dev/null &&
            wl_msg seat - cursor release "button$2" >/dev/null
        return
    fi
    tw_fail "xdotool $* has no counterpart on Wayland in this test"
    return 1
}
# tw_key <Escape|F11>: typed on the virtual keyboard (evdev codes).
tw_key() {
    local code i
    case $1 in Escape) code=1 ;; F11) code=87 ;; *) tw_fail "no key $1"; return 1 ;; esac
    echo "key $code" >&7
    WL_TYPED=$((WL_TYPED + 1))
    for i in $(seq 50); do
        [ "$(grep -c typed "$TW_DIR/input.log")" -ge "$WL_TYPED" ] && return 0
        sleep 0.1
    done
    tw_fail "the key $1 was not typed"
}
# tw_shot <name>: the window as the screen shows it, the cursor parked off it meanwhile.
tw_shot() {
    local file="$TW_DIR/shots/$1.png"
    wl_park
    sleep 0.05
    wl_as timeout 10 grim -g "$WL_X,$WL_Y ${WL_W}x$WL_H" "$file"
    [ -n "$WL_CURSOR" ] && wl_msg seat - cursor set $WL_CURSOR >/dev/null
    echo "$file"
}

# Starts the game as a Wayland client and waits for its window and first frame.
tw_start() {
    local i drawn=""
    wl_park
    WL_CURSOR=""
    TW_STDERR="$TW_DIR/stderr.$RANDOM"
    (cd / && exec "${WL_AS[@]}" env -i "${WL_ENV[@]}" XDG_SESSION_TYPE=wayland \
        "${WL_GAME_ENV[@]}" "$TW_GAME/tavrimo") >"$TW_DIR/stdout.log" 2>"$TW_STDERR" 7>&- &
    TW_GAME_PID=$!
    for i in $(seq $((TW_START_SECONDS * 10))); do
        wl_read_window && break
        kill -0 "$TW_GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    if ! wl_read_window; then
        tw_fail "no window with the app id $WL_APP_ID appeared"
        head -c 2000 "$TW_STDERR"
        exit 1
    fi
    for i in $(seq $((TW_START_SECONDS * 5))); do
        wl_read_window
        if [ "$(identify -format %k "$(tw_shot start)" 2>/dev/null)" -gt 1 ] 2>/dev/null; then
            drawn=1
            break
        fi
        kill -0 "$TW_GAME_PID" 2>/dev/null || break
        sleep 0.2
    done
    [ -n "$drawn" ] || { tw_fail "the window showed no picture within $TW_START_SECONDS s"; exit 1; }
    sleep 0.5
    wl_read_window
}

# play_game's look at the window: the desktop's own kind, 896 x 768 units, floating.
check_window() {
    tw_check "$1: a Wayland window (xdg_shell, not xwayland; is $WL_SHELL)" [ "$WL_SHELL" = xdg_shell ]
    tw_check "$1: the window is 896 x 768 units (is $WL_W x $WL_H)" [ "$WL_W x $WL_H" = "896 x 768" ]
}

# wl_buffer <tag> <scale>: a start with the client's side of the protocol logged: the buffers
# it hands the compositor have the window's size in the screen's pixels, and the surface says
# so (a buffer scale at a whole scale, a viewport of 896 x 768 units at another). Ended with
# Escape.
wl_buffer() {
    local tag=$1 s=$2 sizes want_w want_h
    want_w=$(calc "int(896 * $s + 0.5)") want_h=$(calc "int(768 * $s + 0.5)")
    want_w=${want_w%.*} want_h=${want_h%.*}
    WL_GAME_ENV=(WAYLAND_DEBUG=1)
    tw_start
    WL_GAME_ENV=()
    check_window "$tag"
    sizes=$(grep -o 'create_buffer(new id wl_buffer@[0-9]*, [0-9]*, [0-9]*, [0-9]*' "$TW_STDERR" |
        awk -F', ' '{ print $3 "x" $4 }' | sort -u | tr '\n' ' ')
    tw_check "$tag: every buffer is $want_w x $want_h (are ${sizes:-none})" \
        [ "$sizes" = "${want_w}x$want_h " ]
    if [ "$s" = "${s%.*}" ]; then
        tw_check "$tag: the surface's buffer scale is $s" \
            grep -q "wl_surface@[0-9]*\.set_buffer_scale($s)" "$TW_STDERR"
    else
        tw_check "$tag: the buffer is shown on 896 x 768 units (a viewport)" \
            grep -q "wp_viewport@[0-9]*\.set_destination(896, 768)" "$TW_STDERR"
    fi
    tw_key Escape
    tw_wait_end "$tag: Escape"
    tw_check "$tag: Escape ends the game with status 0 (was $TW_STATUS)" [ "$TW_STATUS" = 0 ]
}

# --- Floating at 1, 2 and 1.5 -------------------------------------------------------------
wl_start_sway 1200x1000 1 floating
SCALE=1
wl_buffer "scale 1" 1
play_game 100
wl_stop_sway

wl_start_sway 1792x1600 2 floating
SCALE=2
wl_buffer "scale 2" 2
play_game 200
for screen in menu table; do
    drawn_for_200 "the $screen" "$TW_DIR/$screen-200.png" "$TW_DIR/$screen-100.png" 0.03 0.006
done
# F11: sway's full screen, the output's 896 x 800 units, the menu in a 1792 x 1536 box between
# black margins above and below, the 2x pictures texel for pixel; F11 again, the floating
# 896 x 768 window.
tw_start
tw_click 448 720
tw_move 860 700
tw_key F11
for i in $(seq 30); do wl_read_window; [ "$WL_W x $WL_H" = "896 x 800" ] && break; sleep 0.1; done
tw_check "scale 2, F11: the window is the output, 896 x 800 units (is $WL_W x $WL_H)" \
    [ "$WL_W x $WL_H" = "896 x 800" ]
sleep 1
shot=$(tw_shot full-screen-2)
cp "$shot" "$TW_DIR/full-screen-2.png"
set_box "$(identify -format %w "$shot")" "$(identify -format %h "$shot")"
frame_at "scale 2, full screen: menu, start button" XOk.png 2 448 $((192 + BOX_Y / 2))
frame_at "scale 2, full screen: menu, high-score button" XOk.png 6 448 $((499 + BOX_Y / 2))
looks_boxed "scale 2, full screen: the menu" "$shot" "$TW_DIR/menu-200.png"
margins_plain "scale 2, full screen" "$shot"
tw_key F11
for i in $(seq 30); do wl_read_window; [ "$WL_W x $WL_H" = "896 x 768" ] && break; sleep 0.1; done
tw_check "scale 2, F11 again: the window is 896 x 768 units (is $WL_W x $WL_H)" \
    [ "$WL_W x $WL_H" = "896 x 768" ]
tw_key Escape
tw_expect_exit "scale 2, full screen: Escape"
wl_stop_sway

# At 1.5 SDL sizes the buffer in the screen's pixels and shows it through a viewport; the game
# draws at 2 and shrinks the frame into it.
wl_start_sway 1500x1290 1.5 floating
SCALE=1.5
wl_buffer "scale 1.5" 1.5
play_game 150
for screen in menu table; do
    "$TW_CONVERT" "$TW_DIR/$screen-200.png" -filter triangle -resize 75% "$TW_DIR/$screen-200-shrunk.png"
    "$TW_CONVERT" "$TW_DIR/$screen-100.png" -filter triangle -resize 150% "$TW_DIR/$screen-100-stretched.png"
    near=$(rmse "$TW_DIR/$screen-150.png" "$TW_DIR/$screen-200-shrunk.png")
    far=$(rmse "$TW_DIR/$screen-150.png" "$TW_DIR/$screen-100-stretched.png")
    tw_check "$screen at 150 % is the 200 % screen shrunk, not the 100 % one stretched (RMSE $near < half of $far)" \
        below "$near" "$(calc "$far / 2")"
done
wl_stop_sway

# --- Tiled: the whole output, the picture in its own shape ---------------------------------
# wl_tiled <scale> <mode>: the window given the output's 1400 x 700 units; the menu in the
# largest box of the frame's shape, centred between black margins, is the floating window's
# menu at that scale brought to the box's size, not that menu stretched over the window.
wl_tiled() {
    local scale=$1 mode=$2 tag="tiled at $1" shot reference
    wl_start_sway "$mode" "$scale" tiled
    tw_start
    tw_check "$tag: a Wayland window (is $WL_SHELL)" [ "$WL_SHELL" = xdg_shell ]
    tw_check "$tag: sway gives it the output, 1400 x 700 units (is $WL_W x $WL_H)" \
        [ "$WL_W x $WL_H" = "1400 x 700" ]
    tw_click 448 720
    tw_move 860 700
    sleep 1
    shot=$(tw_shot "menu-tiled-$scale")
    cp "$shot" "$TW_DIR/menu-tiled-$scale.png"
    set_box "$(identify -format %w "$shot")" "$(identify -format %h "$shot")"  # screen pixels
    reference="$TW_DIR/menu-$([ "$scale" = 2 ] && echo 200 || echo 100).png"
    looks_boxed "$tag: the menu" "$shot" "$reference"
    margins_plain "$tag" "$shot"
    tw_key Escape
    tw_expect_exit "$tag: Escape"
    wl_stop_sway
}
wl_tiled 1 1400x700
wl_tiled 2 2800x1400

tw_finish
