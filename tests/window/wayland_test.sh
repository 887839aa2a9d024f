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
# the game, named after this run (tavrimo-wl-<pid>), and removes it at the end; a user left by
# a run that was cut short goes at the next start, once its run is provably gone. As anyone
# else, it runs them as itself.
#
# Every step waits for what it needs, never for time: the game runs with WAYLAND_DEBUG=1, its
# side of the protocol goes to a log of its own (its other standard error stays separate and
# must stay empty), and a move, a click or a key returns once the event has reached the
# game's window and a frame of the game (a commit of the window's surface) has followed it,
# which is a frame that read it. The game reads the pointer where it is at the start of a
# frame, so a pointer moved on before that frame would take the click with it. An event that
# never arrives fails in one line that names it and the surface it was meant for. sway's headless backend has no input devices:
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
WL_USER=tavrimo-wl-$$   # this run's own; a second run beside it has another
# The user's comment names the run that made it and the run's folder, so that a later run can
# tell a user whose run is gone (pid no longer running this test) from one still in use.
WL_MARK_PREFIX="Tavrimo Wayland test run"
WL_AS=()          # the command that runs a program as the test's user; empty as ourselves
WL_SWAY_PID=""
WL_INPUT_PID=""
WL_ENV=()         # the environment of every program run for the test's user
WL_PARK_X=0       # a place on the second output, where the cursor is out of every picture
WL_CURSOR=""      # where the cursor was set last, "x y" in layout units
WL_TYPED=0        # keys tav_wl_input has typed so far

calc() { awk "BEGIN { printf \"%.6f\", $1 }"; }

# wl_run_alive <pid>: whether that process is still a run of this test.
wl_run_alive() {
    [ -r "/proc/$1/cmdline" ] && tr '\0' ' ' <"/proc/$1/cmdline" | grep -q "wayland_test.sh"
}

# wl_remove_user <name> <folder>: ends the user's processes and removes it and the run's
# folder (the one whose run/ it owns).
wl_remove_user() {
    local user=$1 folder=$2 i pids pid
    for i in $(seq 50); do
        pids=$(ps -o pid= -u "$user" 2>/dev/null)
        [ -z "$pids" ] && break
        for pid in $pids; do kill -9 "$pid" 2>/dev/null; done
        sleep 0.1
    done
    if [ -n "$folder" ] && [ -d "$folder/run" ] && [ "$(stat -c %U "$folder/run")" = "$user" ]; then
        rm -rf "$folder"
    fi
    userdel "$user" || tw_log "could not remove the user $user"
}

# Users left by runs that were cut short: marked as this test's, and their run is gone.
wl_remove_leftovers() {
    local name comment pid folder
    while IFS=: read -r name _ _ _ comment _; do
        case $comment in "$WL_MARK_PREFIX "*) ;; *) continue ;; esac
        read -r pid folder <<<"${comment#"$WL_MARK_PREFIX "}"
        wl_run_alive "$pid" && continue
        tw_log "removing $name, left by run $pid that was cut short"
        wl_remove_user "$name" "$folder"
    done < <(getent passwd)
}

wl_cleanup() {
    wl_stop_sway
    # A folder kept to be looked at becomes root's, so that it outlives the user.
    [ "$(id -u)" -eq 0 ] && [ -n "${TW_KEEP:-}" ] && [ -d "${TW_DIR:-}" ] && chown -R root: "$TW_DIR"
    tw_cleanup
    [ "$(id -u)" -eq 0 ] && [ -n "$WL_MADE_USER" ] && wl_remove_user "$WL_USER" "$TW_DIR"
}

# wl_as <command>...: runs it as the test's user, from /, in the session's environment only.
wl_as() { (cd / && exec "${WL_AS[@]}" env -i "${WL_ENV[@]}" "$@"); }
wl_msg() { wl_as timeout 10 swaymsg "$@"; }

# --- The folder, the user, the game's copy ----------------------------------------------
WL_MADE_USER=""
[ "$(id -u)" -eq 0 ] && wl_remove_leftovers
TW_DIR=$(mktemp -d /tmp/tavrimo-wayland.XXXXXX)  # /tmp: every user can reach it
trap wl_cleanup EXIT
if [ "$(id -u)" -eq 0 ]; then
    if getent passwd "$WL_USER" >/dev/null; then
        tw_log "FAIL: a user $WL_USER exists that this run did not make; it is left alone"
        exit 1
    fi
    useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
        --comment "$WL_MARK_PREFIX $$ $TW_DIR" "$WL_USER" || { tw_log "FAIL: useradd $WL_USER"; exit 1; }
    WL_MADE_USER=1
    WL_AS=(setpriv --reuid="$(id -u "$WL_USER")" --regid="$(id -g "$WL_USER")" --clear-groups)
fi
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
    # Bounds, not waits: each loop ends as soon as what it waits for is there, and a busy
    # machine of two cores may take seconds.
    for i in $(seq $((TW_START_SECONDS * 30))); do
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
    for i in $(seq $((TW_START_SECONDS * 30))); do wl_msg -t get_version >/dev/null 2>&1 && break; sleep 0.1; done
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
    for i in $(seq $((TW_START_SECONDS * 30))); do
        grep -q ready "$TW_DIR/input.log" && break
        kill -0 "$WL_INPUT_PID" 2>/dev/null || break
        sleep 0.1
    done
    grep -q ready "$TW_DIR/input.log" || {
        tw_log "FAIL: no virtual devices (tav_wl_input $(kill -0 "$WL_INPUT_PID" 2>/dev/null && echo "still waiting" || echo "ended"))"
        cat "$TW_DIR/input.log"; exit 1; }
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
# --- What reached the game -------------------------------------------------------------
# The game's side of the protocol, one message a line, "[time] ... interface@id.message(args)"
# (libwayland 1.23 writes interface#id and may name the queue). Requests are marked "->".
WL_PROTO=""       # the running game's log
WL_SURFACE=""     # its window's surface, as "wl_surface" and the id: "wl_surface[@#]32"
WL_SPLIT_PID=""   # the process that sorts the game's standard error into the two logs

wl_proto_lines() { wc -l <"$WL_PROTO"; }
# An awk that handles each line as it comes: mawk, Debian's, reads a pipe in blocks unless told.
WL_LINE_AWK=(awk)
awk -W version 2>&1 | grep -q mawk && WL_LINE_AWK=(awk -W interactive)

# wl_await <what> <from line> <awk condition> [frames]: waits until a message after that line
# of the log meets the condition (an awk expression on the line, $0; `want` is the message
# sought), then until the game has shown that many frames after it (a buffer attached to the
# window's surface and the surface committed; 1
# unless given; 0 waits for the message alone). A game that ends, or a bound of
# TW_START_SECONDS, stops the test with one line: which message did not come, for which
# surface, and the last the pointer or keyboard received.
wl_await() {
    local what=$1 from=$2 condition=$3 frames=${4:-1} i state gone=""
    for i in $(seq $((TW_START_SECONDS * 50))); do
        # A game that has ended gets one last look, once all it wrote is in the log.
        kill -0 "$TW_GAME_PID" 2>/dev/null || { gone=1; wait "$WL_SPLIT_PID" 2>/dev/null; }
        state=$(tail -n +"$((from + 1))" "$WL_PROTO" | awk -v frames="$frames" -v surface="$WL_SURFACE" '
            function args(line,   s) {  # the arguments of the message, into A
                s = substr(line, index(line, "(") + 1)
                sub(/\)[^)]*$/, "", s)
                return split(s, A, /, */)
            }
            function near(x, y, px, py) { return (x - px) ^ 2 + (y - py) ^ 2 <= 1 }
            # A frame shown: a buffer attached to the surface, then the surface committed.
            BEGIN { attach = "-> " surface "\\.attach\\(wl_buffer"; commit = "-> " surface "\\.commit\\(\\)" }
            $0 ~ attach { attached = 1 }
            !seen && ('"$condition"') { seen = 1; if (frames == 0) exit; next }
            seen && attached && $0 ~ commit { attached = 0; if (++committed >= frames) exit }
            END { print seen ? (committed >= frames ? "answered" : "unanswered") : "missing" }')
        [ "$state" = answered ] && return 0
        [ -n "$gone" ] && break
        sleep 0.02
    done
    local last surface=${WL_SURFACE/\[@#\]/@}
    last=$(grep -E 'wl_(pointer|keyboard)[@#][0-9]+\.[a-z_]+\(' "$WL_PROTO" | grep -v -- '->' |
        tail -n1 | sed -E 's/^\[[^]]*\] *(\{[^}]*\} *)?//')
    case $state in
        missing) tw_fail "$what: never reached the game's window $surface (the last input event it had: ${last:-none})" ;;
        *) tw_fail "$what: reached the game's window $surface, but the game drew no frame after it" ;;
    esac
    # What follows would only fail for the same reason, picture by picture.
    tw_log "stopped: every later step needs it"
    TW_KEEP=1
    exit 1
}

# wl_frames <n>: waits until the game has drawn n more frames.
wl_frames() { wl_await "$1 more frame(s)" "$(wl_proto_lines)" '$0 ~ commit' "$(($1 - 1))"; }

# tw_settle [<what>]: scale_common.sh's wait for a frame that has read every input sent so far.
# Each input here has waited for its own frame already; this adds a few more, as looks apart.
tw_settle() { wl_frames 3; }

# wl_sized <from line> <width> <height>: waits for a frame drawn at that size in pixels after
# that line of the log (a buffer made at the size, and two frames shown after it).
wl_sized() {
    wl_await "a frame of $2 x $3 pixels" "$1" \
        "\$0 ~ /-> wl_shm_pool[@#][0-9]+\\.create_buffer\\(new id wl_buffer[@#][0-9]+, [0-9]+, $2, $3,/" 2
}

# Conditions on a message of the log, for wl_await: an event the pointer or keyboard received,
# and one that puts the pointer at (x, y) of the window's surface (its units, within one): an
# enter on the surface there, or a motion there.
wl_event() { echo "\$0 ~ /wl_$1[@#][0-9]+\\.$2\\(/ && \$0 !~ /->/"; }
wl_pointer_at() {
    echo "($(wl_event pointer enter) && \$0 ~ /$WL_SURFACE,/ && args(\$0) == 4 && near(A[3], A[4], $1, $2)) ||
          ($(wl_event pointer motion) && args(\$0) == 3 && near(A[2], A[3], $1, $2))"
}

# tw_move in game pixels, through the letterbox: the cursor is set there, and the step returns
# once the game has drawn a frame with the pointer there.
tw_move() {
    local x y from
    x=$(calc "$WL_OX + ($1 + 0.5) * $WL_FIT") y=$(calc "$WL_OY + ($2 + 0.5) * $WL_FIT")
    # Set where it already is, the cursor would send nothing: it leaves the window first.
    [ "$WL_CURSOR" = "$(calc "$WL_X + $x") $(calc "$WL_Y + $y")" ] && wl_park
    from=$(wl_proto_lines)
    wl_cursor "$(calc "$WL_X + $x")" "$(calc "$WL_Y + $y")"
    wl_await "the pointer's move to ($1, $2)" "$from" "$(wl_pointer_at "$x" "$y")"
}
tw_click() {
    tw_move "$1" "$2" && xdotool click 1
}
# The one xdotool step scale_common.sh takes itself, a click of a button where the pointer is:
# pressed and released, and answered by a frame before the pointer moves on.
xdotool() {
    if [ "$1" = click ] && [ $# = 2 ]; then
        local code from
        case $2 in 1) code=272 ;; 3) code=273 ;; *) tw_fail "no button $2"; return 1 ;; esac
        from=$(wl_proto_lines)
        wl_msg seat - cursor press "button$2" >/dev/null &&
            wl_msg seat - cursor release "button$2" >/dev/null
        wl_await "the release of button $2 (code $code)" "$from" \
            "$(wl_event pointer button) && \$0 ~ /, $code, 0\\)/"
        return
    fi
    tw_fail "xdotool $* has no counterpart on Wayland in this test"
    return 1
}
# tw_key <Escape|F11>: typed on the virtual keyboard (evdev codes) into the focused window;
# returns once the game has received the press (Escape ends it, so no frame need follow).
tw_key() {
    local code i from
    case $1 in Escape) code=1 ;; F11) code=87 ;; *) tw_fail "no key $1"; return 1 ;; esac
    wl_await "the keyboard's focus on the game's window" 0 \
        "$(wl_event keyboard enter) && \$0 ~ /$WL_SURFACE,/" 0
    from=$(wl_proto_lines)
    echo "key $code" >&7
    WL_TYPED=$((WL_TYPED + 1))
    wl_await "the key $1 (code $code)" "$from" \
        "$(wl_event keyboard key) && \$0 ~ /, $code, 1\\)/" 0
}
# tw_shot <name>: the window as the screen shows it, the cursor parked off it meanwhile (the
# game keeps the last place inside).
tw_shot() {
    local file="$TW_DIR/shots/$1.png"
    wl_park
    wl_as timeout 10 grim -g "$WL_X,$WL_Y ${WL_W}x$WL_H" "$file"
    [ -n "$WL_CURSOR" ] && wl_msg seat - cursor set $WL_CURSOR >/dev/null
    echo "$file"
}

# Starts the game as a Wayland client with its protocol logged, and waits for its window on
# the screen, the seat's pointer and keyboard in its hands, and a first frame drawn.
tw_start() {
    local i drawn="" n=$RANDOM
    wl_park
    WL_CURSOR=""
    TW_STDERR="$TW_DIR/stderr.$n"
    WL_PROTO="$TW_DIR/protocol.$n"
    : >"$TW_STDERR"
    : >"$WL_PROTO"
    rm -f "$TW_DIR/stderr.fifo"
    mkfifo "$TW_DIR/stderr.fifo"
    "${WL_LINE_AWK[@]}" -v proto="$WL_PROTO" -v err="$TW_STDERR" '
        /^\[ *[0-9]+\.[0-9]+\] / { print >> proto; fflush(proto); next }
        { print >> err; fflush(err) }' <"$TW_DIR/stderr.fifo" 7>&- &
    WL_SPLIT_PID=$!
    (cd / && exec "${WL_AS[@]}" env -i "${WL_ENV[@]}" XDG_SESSION_TYPE=wayland WAYLAND_DEBUG=1 \
        "$TW_GAME/tavrimo") >"$TW_DIR/stdout.log" 2>"$TW_DIR/stderr.fifo" 7>&- &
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
    for i in $(seq $((TW_START_SECONDS * 50))); do
        WL_SURFACE=$(grep -oE 'get_xdg_surface\(new id xdg_surface[@#][0-9]+, wl_surface[@#][0-9]+\)' \
            "$WL_PROTO" | head -n1 | grep -oE '[0-9]+\)$' | tr -d ')')
        [ -n "$WL_SURFACE" ] && break
        sleep 0.02
    done
    [ -n "$WL_SURFACE" ] || { tw_fail "the game's log shows no xdg_surface"; TW_KEEP=1; exit 1; }
    WL_SURFACE="wl_surface[@#]$WL_SURFACE"
    wl_await "the seat's pointer and keyboard" 0 \
        "\$0 ~ /wl_seat[@#][0-9]+\\.capabilities\\(/ && \$0 !~ /->/ &&
         substr(\$0, index(\$0, \"(\") + 1) % 4 == 3" 0 
    wl_await "the keyboard's focus on the game's window" 0 \
        "$(wl_event keyboard enter) && \$0 ~ /$WL_SURFACE,/" 0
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
    wl_read_window
}

# The end of a start: the game gone, and its standard error sorted to the last line.
eval "$(declare -f tw_wait_end | sed '1s/tw_wait_end/tw_wait_end_common/')"
tw_wait_end() {
    local status=0
    tw_wait_end_common "$@" || status=$?
    [ -n "$WL_SPLIT_PID" ] && wait "$WL_SPLIT_PID" 2>/dev/null
    WL_SPLIT_PID=""
    return $status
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
    tw_start
    check_window "$tag"
    sizes=$(grep -oE 'create_buffer\(new id wl_buffer[@#][0-9]*, [0-9]*, [0-9]*, [0-9]*' "$WL_PROTO" |
        awk -F', ' '{ print $3 "x" $4 }' | sort -u | tr '\n' ' ')
    tw_check "$tag: every buffer is $want_w x $want_h (are ${sizes:-none})" \
        [ "$sizes" = "${want_w}x$want_h " ]
    # At a whole scale the surface says so with its buffer scale, or (SDL 2.30 and later) with a
    # viewport onto 896 x 768 units; at another scale only a viewport can.
    if [ "$s" = "${s%.*}" ] &&
        grep -qE "$WL_SURFACE\.set_buffer_scale\($s\)" "$WL_PROTO"; then
        tw_log "ok: $tag: the surface's buffer scale is $s"
    else
        tw_check "$tag: the buffer is shown on 896 x 768 units (a viewport)" \
            grep -qE "wp_viewport[@#][0-9]*\.set_destination\(896, 768\)" "$WL_PROTO"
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
from=$(wl_proto_lines)
tw_key F11
for i in $(seq $((TW_START_SECONDS * 10))); do wl_read_window; [ "$WL_W x $WL_H" = "896 x 800" ] && break; sleep 0.1; done
tw_check "scale 2, F11: the window is the output, 896 x 800 units (is $WL_W x $WL_H)" \
    [ "$WL_W x $WL_H" = "896 x 800" ]
wl_sized "$from" 1792 1600
shot=$(tw_shot full-screen-2)
cp "$shot" "$TW_DIR/full-screen-2.png"
set_box "$(identify -format %w "$shot")" "$(identify -format %h "$shot")"
frame_at "scale 2, full screen: menu, start button" XOk.png 2 448 $((192 + BOX_Y / 2))
frame_at "scale 2, full screen: menu, high-score button" XOk.png 6 448 $((499 + BOX_Y / 2))
looks_boxed "scale 2, full screen: the menu" "$shot" "$TW_DIR/menu-200.png"
margins_plain "scale 2, full screen" "$shot"
tw_key F11
for i in $(seq $((TW_START_SECONDS * 10))); do wl_read_window; [ "$WL_W x $WL_H" = "896 x 768" ] && break; sleep 0.1; done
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
# wl_tiled <scale> <mode>: a tiled window on an output of 1400 x 700 units, lower than the
# window: the game's picture shows in the largest box of its shape that the output allows,
# 816 x 700 units, centred, and the menu there is the floating window's menu at that scale
# brought to the box's size, not that menu stretched over the window. Two compositors get
# there two ways, and either is right: sway 1.7 gives the window the whole output, and the
# game draws its frame in the box between black margins of its own; sway 1.10 keeps the size
# the game opened at (the largest of its shape that fits, as on any screen too small for it,
# which the game fixes), centred on the output, which shows its own background around it.
wl_tiled() {
    local scale=$1 mode=$2 tag="tiled at $1" shot reference area box aw ah
    wl_start_sway "$mode" "$scale" tiled
    tw_start
    tw_check "$tag: a Wayland window (is $WL_SHELL)" [ "$WL_SHELL" = xdg_shell ]
    # The size the compositor settled on, answered by frames drawn for it.
    wl_await "the compositor's size for the window" 0 \
        "\$0 ~ /xdg_toplevel[@#][0-9]+\\.configure\\([1-9][0-9]*, [1-9][0-9]*,/ && \$0 !~ /->/" 2
    wl_read_window
    area=$(wl_msg -t get_workspaces | jq -r '.[] | select(.focused) | .rect | "\(.x) \(.y) \(.width) \(.height)"')
    box=$(awk -v a="$area" -v x="$WL_X" -v y="$WL_Y" -v ox="$WL_OX" -v oy="$WL_OY" -v f="$WL_FIT" 'BEGIN {
        split(a, r, " "); fit = r[3] / 896 < r[4] / 768 ? r[3] / 896 : r[4] / 768
        # Where the box should be on the output, and where it is, within a unit.
        ex = r[1] + (r[3] - 896 * fit) / 2; ey = r[2] + (r[4] - 768 * fit) / 2
        off = (x + ox - ex) ^ 2 + (y + oy - ey) ^ 2 + (896 * (f - fit)) ^ 2
        printf "%.0f x %.0f at +%.0f+%.0f %s", 896 * f, 768 * f, x + ox, y + oy, off <= 2 ? "yes" : "no" }')
    read -r _ _ aw ah <<<"$area"
    tw_check "$tag: the picture is the largest box the $aw x $ah output allows, centred (is ${box% *}; window $WL_W x $WL_H)" \
        [ "${box##* }" = yes ]
    tw_click 448 720
    tw_move 860 700
    shot=$(tw_shot "menu-tiled-$scale")
    cp "$shot" "$TW_DIR/menu-tiled-$scale.png"
    set_box "$(identify -format %w "$shot")" "$(identify -format %h "$shot")"  # screen pixels
    reference="$TW_DIR/menu-$([ "$scale" = 2 ] && echo 200 || echo 100).png"
    looks_boxed "$tag: the menu" "$shot" "$reference"
    margins_plain "$tag" "$shot"   # the game's own, where its window is larger than the box
    tw_key Escape
    tw_expect_exit "$tag: Escape"
    wl_stop_sway
}
wl_tiled 1 1400x700
wl_tiled 2 2800x1400

tw_finish
