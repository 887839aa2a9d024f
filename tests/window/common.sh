# Shared steps of the real-window tests: the built program and a copy of Data/
# in a folder of their own, a private Xvfb, the game driven with xdotool and
# looked at with screenshots. Every wait is bounded; the EXIT trap ends the
# game and the X server and removes the folder.
#
# Usage in a test script:
#   source common.sh; tw_init <program> <Data dir> <send_close program>
#   tw_start; tw_click 864 32; tw_key Escape; tw_expect_exit; ...
#
# There is no window manager in the test X server, so the window has no frame:
# its geometry is the drawing area. The close box and Alt+F4 both make a window
# manager send WM_DELETE_WINDOW; tw_close sends that message itself.

set -uo pipefail

TW_SKIP=77
TW_FAILURES=0
TW_SKIPPED=()   # the cases left out, each with its reason (tw_skip_case)
TW_GAME_PID=""
TW_XVFB_PID=""
TW_WINDOW=""
TW_STATUS=""
TW_STDERR=""
TW_NAME=$(basename "$0" .sh)
TW_PROGRAM=""   # the program tw_start runs; when empty, $TW_GAME/$TW_PROGRAM_NAME
TW_LAUNCH=()    # a command that tw_start puts in front of it (another user, another environment)
# Set from outside, for another target's build (tests/windows/ runs these scripts under Wine):
# TW_LAUNCH_WITH, words put in front of the program; TW_PROGRAM_NAME, the program's file name
# in the game folder; TW_START_SECONDS and TW_END_SECONDS, how long a start and an end may take;
# TW_FONT_FILE, the machine's own copy of the game's font, which a test of a missing font hides;
# TW_LAUNCH_RESET, a command that ends what the launcher keeps between starts.
[ -n "${TW_LAUNCH_WITH:-}" ] && read -r -a TW_LAUNCH <<<"$TW_LAUNCH_WITH"
TW_PROGRAM_NAME=${TW_PROGRAM_NAME:-tavrimo}
TW_START_SECONDS=${TW_START_SECONDS:-10}
TW_END_SECONDS=${TW_END_SECONDS:-5}
TW_START_NS=""  # when tw_start launched the game (date +%s%N)
TW_FRAME_SECONDS=${TW_FRAME_SECONDS:-10}  # how long the frames that answer an input may take
TW_FRAMES_TOOL="" # tav_frames, next to send_close (tw_frames)
TW_WINDOW_MS="" # milliseconds from that launch until the window was found

# ImageMagick's own convert, wherever a wrapper of the same name comes first; ImageMagick 7's
# magick where it is there (7's convert no longer takes every option, -interpolative-resize
# among them). Both draw the same pictures from the same commands.
TW_CONVERT=convert
[ -x /usr/bin/convert ] && TW_CONVERT=/usr/bin/convert
[ -x /usr/bin/magick ] && TW_CONVERT=/usr/bin/magick

tw_log() { echo "[$TW_NAME] $*"; }

# X clients get 10 s at most: a stuck X server must not hang the test.
TW_XDOTOOL=$(command -v xdotool || true)
TW_IMPORT=$(command -v import || true)
xdotool() { timeout 10 "$TW_XDOTOOL" "$@"; }
import() { timeout 10 "$TW_IMPORT" "$@"; }

tw_fail() {
    tw_log "FAIL: $*"
    TW_FAILURES=$((TW_FAILURES + 1))
}

tw_check() {  # tw_check "what" command... : passes when the command succeeds
    local what=$1
    shift
    if "$@"; then tw_log "ok: $what"; else tw_fail "$what"; fi
}

tw_cleanup() {
    if [ -n "$TW_GAME_PID" ] && kill -0 "$TW_GAME_PID" 2>/dev/null; then
        kill -9 "$TW_GAME_PID" 2>/dev/null
    fi
    if [ -n "$TW_XVFB_PID" ]; then
        kill "$TW_XVFB_PID" 2>/dev/null
        wait "$TW_XVFB_PID" 2>/dev/null
    fi
    if [ -n "${TW_DIR:-}" ] && [ -z "${TW_KEEP:-}" ]; then rm -rf "$TW_DIR"; fi
    if [ -n "${TW_DIR:-}" ] && [ -n "${TW_KEEP:-}" ]; then echo "kept $TW_DIR"; fi
}

# tw_capable <capability>: whether this script holds a capability (the names of
# capabilities(7), without CAP_) in the machine's own user namespace: root in a namespace of
# its own holds every one there, yet cannot make a file immutable.
tw_capable() {
    local bit eff map
    case $1 in
        LINUX_IMMUTABLE) bit=9 ;;
        SYS_ADMIN) bit=21 ;;
        *) tw_log "FAIL: tw_capable knows no capability $1"; exit 1 ;;
    esac
    eff=$(sed -n 's/^CapEff:[[:space:]]*//p' "/proc/$$/status")
    [ -n "$eff" ] && (((16#$eff >> bit) & 1)) || return 1
    map=$(tr -s ' \t' ' ' </proc/self/uid_map | sed 's/^ //')
    [ "$map" = "0 0 4294967295" ]
}

# tw_skip_case <why>: a case left out because the machine truly lacks what it needs (a
# capability this user does not hold); never for a tool or a step that failed, which is a
# failure. The script then ends with status 77 (TW_SKIP) and the reason, which the test
# command's stage table shows, in the file STAGE_SKIPS names (scripts/stages.sh).
tw_skip_case() {
    tw_log "skipped: $*"
    TW_SKIPPED+=("$*")
}

# tw_skip <why>: the whole test left out, for the same kind of reason; ends the script.
tw_skip() {
    tw_skip_case "$@"
    tw_finish
}

# tw_need <tool>...: each tool is installed, or the test fails at once (scripts/setup.sh
# installs every one of them, so a missing tool is a broken machine, not a reason to skip).
tw_need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            tw_log "FAIL: $tool is not installed (bash scripts/setup.sh installs it)"
            exit 1
        fi
    done
}

# tw_init_x: the tools, the temporary folder with its EXIT trap, and the X server; no copy
# of the game.
tw_init_x() {
    tw_need Xvfb xdotool import "$TW_CONVERT" compare identify timeout
    TW_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tavrimo-window.XXXXXX")
    trap tw_cleanup EXIT
    mkdir -p "$TW_DIR/shots"
    tw_start_x
    # A launcher that keeps a session between starts (Wine's) begins a new one on this test's
    # own X server: the old session keeps the screen size it first saw.
    if [ -n "${TW_LAUNCH_RESET:-}" ]; then $TW_LAUNCH_RESET; fi
}

# tw_tools <send_close>: the test tools of a build, send_close and tav_frames beside it, which
# tw_start and every wait for a frame use; a test that starts the game without tw_init
# (a package's program) names them here.
tw_tools() {
    TW_SEND_CLOSE=$1
    [ -x "$TW_SEND_CLOSE" ] || { tw_log "no send_close at $TW_SEND_CLOSE"; exit 1; }
    TW_FRAMES_TOOL=$(dirname "$TW_SEND_CLOSE")/tav_frames
    [ -x "$TW_FRAMES_TOOL" ] || { tw_log "no tav_frames next to $TW_SEND_CLOSE"; exit 1; }
}

# tw_init <program> <Data dir> <send_close>: tw_init_x, then a copy of the
# program and its data in a folder of their own, which tw_start runs.
tw_init() {
    local program=$1 data=$2
    tw_tools "$3"
    tw_init_x
    [ -x "$program" ] || { tw_log "no program at $program"; exit 1; }
    [ -d "$data/gfx" ] || { tw_log "no assets in $data"; exit 1; }

    mkdir -p "$TW_DIR/game"
    cp "$program" "$TW_DIR/game/$TW_PROGRAM_NAME"
    cp -r "$data" "$TW_DIR/game/Data"
    rm -f "$TW_DIR/game/Data/OPT" "$TW_DIR/game/Data/H.score"  # start from the defaults
    TW_GAME="$TW_DIR/game"
}

# A private X server on the first free display (Xvfb picks it and tells us), with a screen of
# TW_SCREEN pixels (1280x1024 unless set).
tw_start_x() {
    local fifo="$TW_DIR/display"
    # A server started before (fullscreen_test.sh starts one per screen) left its number here;
    # the new one's file is made by the background job, maybe after the first look below.
    rm -f "$fifo"
    # -noreset: when its last client goes, Xvfb would otherwise reset itself and
    # turn away a game started in that moment.
    Xvfb -displayfd 3 -screen 0 "${TW_SCREEN:-1280x1024}x24" -nolisten tcp -noreset 3>"$fifo" \
        2>"$TW_DIR/xvfb.log" &
    TW_XVFB_PID=$!
    local i
    for i in $(seq 100); do
        # The number is written, then its newline: a whole line is the whole number.
        if [ "$(wc -l <"$fifo" 2>/dev/null)" = 1 ]; then break; fi
        sleep 0.1
    done
    [ "$(wc -l <"$fifo" 2>/dev/null)" = 1 ] || { tw_log "Xvfb did not start"; cat "$TW_DIR/xvfb.log"; exit 1; }
    export DISPLAY=":$(head -n1 "$fifo")"
    tw_log "X server on $DISPLAY"
}

# Starts the game from an unrelated folder (it must find its own) and waits
# for its window. The pointer is parked outside the window first.
tw_start() {
    xdotool mousemove 5 5
    TW_STDERR="$TW_DIR/stderr.$RANDOM"
    TW_START_NS=$(date +%s%N)
    (cd / && exec "${TW_LAUNCH[@]}" "${TW_PROGRAM:-$TW_GAME/$TW_PROGRAM_NAME}") \
        >"$TW_DIR/stdout.log" 2>"$TW_STDERR" &
    TW_GAME_PID=$!
    TW_WINDOW=""
    local i
    for i in $(seq $((TW_START_SECONDS * 10))); do
        TW_WINDOW=$(xdotool search --onlyvisible --name '^Tavrimo$' 2>/dev/null | head -n1)
        if [ -n "$TW_WINDOW" ]; then
            TW_WINDOW_MS=$((($(date +%s%N) - TW_START_NS) / 1000000))
            break
        fi
        kill -0 "$TW_GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    if [ -z "$TW_WINDOW" ]; then
        tw_fail "no window titled Tavrimo appeared"
        cat "$TW_STDERR"
        exit 1
    fi
    xdotool windowfocus "$TW_WINDOW"
    # A player clicks on a picture: wait for the first frame (an empty window is one colour).
    # Under Wine it comes a second or two after the window; a click before it can be lost.
    # A window that shows no picture in time, or a game that ends before it draws, is a failed
    # start.
    # TW_BLANK_NS: when the last look that found the window blank began (or the start), so
    # the first frame came after it. With TW_BLANK_TOOL (tav_window_blank) a look takes a few
    # milliseconds whatever the window's size; without it, a screenshot and its colours.
    local drawn="" look_ns
    TW_BLANK_NS=$TW_START_NS
    for i in $(seq $((TW_START_SECONDS * 5))); do
        look_ns=$(date +%s%N)
        if [ -n "${TW_BLANK_TOOL:-}" ]; then
            local seen=0
            "$TW_BLANK_TOOL" "$TW_WINDOW" || seen=$?
            if [ "$seen" = 1 ]; then drawn=1; fi
        elif [ "$(identify -format %k "$(tw_shot start)" 2>/dev/null)" -gt 1 ] 2>/dev/null; then
            drawn=1
        fi
        [ -n "$drawn" ] && break
        TW_BLANK_NS=$look_ns
        kill -0 "$TW_GAME_PID" 2>/dev/null || break
        sleep 0.2
    done
    if [ -z "$drawn" ]; then
        if kill -0 "$TW_GAME_PID" 2>/dev/null; then
            tw_fail "the window showed no picture within $TW_START_SECONDS s"
        else
            tw_fail "the game ended before it drew its first frame"
        fi
        cat "$TW_STDERR"
        TW_KEEP=1
        exit 1
    fi
    tw_settle "the focus given to the window"
}

# The game reads, at the start of each frame, where the pointer last was and the presses
# counted since the frame before; a press is judged where the pointer is then. So a click
# followed at once by a move elsewhere can be judged at the moved-to place, when both reach
# the game before its next frame (a slow frame, a busy machine): each input waits for the
# frame that answers it. The game presents every frame, even when nothing in it changed, and
# the X server's Damage extension reports each present (tav_frames).
#
# tw_frames <count> <what>: waits until the window has shown <count> more frames, all
# presented after every input sent so far reached the X server (xdotool ends only once the
# server has its requests); a window that goes (the game ended) answers too. A window that
# shows fewer within TW_FRAME_SECONDS fails the test there, in one line.
tw_frames() {
    local count=$1 what=$2 seen rc=0
    [ -n "$TW_FRAMES_TOOL" ] || { tw_log "FAIL: no tav_frames named (tw_init or tw_tools)"; exit 1; }
    seen=$("$TW_FRAMES_TOOL" "$TW_WINDOW" "$count" "$TW_FRAME_SECONDS") || rc=$?
    [ "$rc" = 0 ] && return 0
    if [ "$rc" = 1 ]; then
        tw_fail "$what was not answered: window $TW_WINDOW showed $seen of the $count frames awaited within $TW_FRAME_SECONDS s"
    else
        tw_fail "$what: cannot watch the frames of window $TW_WINDOW"
    fi
    tw_finish
}
# tw_settle [<what>]: waits until the game has shown a frame that read every input sent so far.
# The frame that reads an input is the second present after it at the latest: after each
# present SDL waits for the server (a reply, which comes after the events the server queued
# before it), and the frame after that reads them. A third leaves room for a present that
# does not wait.
tw_settle() { tw_frames 3 "${1:-the input}"; }

tw_move() { xdotool mousemove --window "$TW_WINDOW" "$1" "$2"; }
# The pointer over the target for a frame before the press, as a player's is (the hover).
tw_click() {
    tw_move "$1" "$2"
    tw_settle "the move to ($1, $2) before the click there"
    xdotool click 1
    tw_settle "the click at ($1, $2)"
}
tw_key() {
    xdotool key "$1"
    tw_settle "the key $1"
}
# tw_type_letter <i>: clicks letter tile i (A = 0) of the name-entry grid,
# centred at (340 + 72c, 345 + 72r).
tw_type_letter() {
    tw_click $((340 + 72 * ($1 % 4))) $((345 + 72 * ($1 / 4)))
}
tw_close() { timeout 10 "$TW_SEND_CLOSE" "$TW_WINDOW"; }

# tw_shot <name>: a screenshot of the window; prints its path.
tw_shot() {
    local file="$TW_DIR/shots/$1.png"
    import -window "$TW_WINDOW" "$file" 2>/dev/null
    echo "$file"
}

# tw_expected_frame <picture> <frame> <out>: frame n of a sheet of 64 x 64
# cells (or the whole picture for n = -1) as the game shows it on white.
tw_expected_frame() {
    local picture=$1 frame=$2 out=$3
    local width alpha
    width=$(identify -format '%w' "$picture")
    alpha=$(identify -format '%A' "$picture")
    # A picture that cannot be read would make the crop's arithmetic divide by zero, which
    # ends the caller's whole command without a word: the test would pass what it never looked at.
    if ! [ "${width:-0}" -ge 64 ] 2>/dev/null; then
        tw_fail "no picture of at least 64 pixels at $picture (width '${width}')"
        TW_KEEP=1
        exit 1
    fi
    local crop=()
    if [ "$frame" -ge 0 ]; then
        local columns=$((width / 64))
        crop=(-crop "64x64+$(((frame % columns) * 64))+$(((frame / columns) * 64))" +repage)
    fi
    local mask=()
    if [ "$alpha" = "False" ] || [ "$alpha" = "Undefined" ]; then mask=(-transparent '#000000'); fi
    "$TW_CONVERT" "$picture" "${crop[@]}" "${mask[@]}" -background white -flatten \
        -alpha off "PNG24:$out"
}

# tw_differing <shot> <x> <y> <w> <h> <expected>: pixels of the region that
# differ from the expected picture by more than blending's rounding.
tw_differing() {
    local shot=$1 x=$2 y=$3 w=$4 h=$5 expected=$6
    local region="$TW_DIR/region.png"
    "$TW_CONVERT" "$shot" -crop "${w}x${h}+${x}+${y}" +repage -alpha off "PNG24:$region"
    compare -metric AE -fuzz 2% "$region" "$expected" null: 2>&1 | cut -d' ' -f1
}

# tw_wait_frame <what> <picture> <frame> <centre x> <centre y>: polls
# screenshots until the frame shows centred there (5 s at most).
tw_wait_frame() {
    local what=$1 picture=$2 frame=$3 cx=$4 cy=$5
    local expected="$TW_DIR/expected.png"
    tw_expected_frame "$picture" "$frame" "$expected"
    local w h
    w=$(identify -format '%w' "$expected")
    h=$(identify -format '%h' "$expected")
    local differing="" i shot
    for i in $(seq 25); do
        shot=$(tw_shot "poll")
        differing=$(tw_differing "$shot" $((cx - w / 2)) $((cy - h / 2)) "$w" "$h" "$expected")
        if [ "$differing" = "0" ]; then
            tw_log "ok: $what"
            return 0
        fi
        sleep 0.2
    done
    cp "$shot" "$TW_DIR/shots/failed-$RANDOM.png"
    tw_fail "$what ($differing pixels differ)"
    return 1
}

# tw_wait_end <what>: waits 5 s (TW_END_SECONDS) at most for the game to end and puts its
# exit status in TW_STATUS; a game still running then fails the check and is killed.
tw_wait_end() {
    local what=$1 i
    for i in $(seq $((TW_END_SECONDS * 10))); do
        kill -0 "$TW_GAME_PID" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$TW_GAME_PID" 2>/dev/null; then
        tw_fail "$what: the game is still running"
        kill -9 "$TW_GAME_PID"
        wait "$TW_GAME_PID" 2>/dev/null
        TW_GAME_PID=""
        return 1
    fi
    wait "$TW_GAME_PID"
    TW_STATUS=$?
    TW_GAME_PID=""
}

# tw_expect_exit <what>: the game ends within 5 s with status 0 and prints nothing.
tw_expect_exit() {
    local what=$1
    tw_wait_end "$what" || return 1
    tw_check "$what: exit status 0 (was $TW_STATUS)" [ "$TW_STATUS" -eq 0 ]
    tw_check "$what: nothing on standard error" [ ! -s "$TW_STDERR" ]
    [ -s "$TW_STDERR" ] && sed 's/^/    stderr: /' "$TW_STDERR"
    return 0
}

# tw_score_table <file>: the records of a score file as "NAME points" lines, one a line;
# fails unless the file is exactly five whole records (a 32-bit little-endian name length,
# the name, 32-bit little-endian signed points).
tw_score_table() {
    local bytes
    bytes=($(od -An -v -tu1 "$1" 2>/dev/null)) || return 1
    local n=${#bytes[@]} at=0 record length points name i hex char
    for record in 1 2 3 4 5; do
        [ $((n - at)) -ge 4 ] || return 1
        length=$((bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24))
        [ "$length" -le 255 ] || return 1
        [ $((n - at - 4)) -ge $((length + 4)) ] || return 1
        name=""
        for ((i = at + 4; i < at + 4 + length; i++)); do
            printf -v hex '%02x' "${bytes[i]}"
            printf -v char "\\x$hex"
            name+=$char
        done
        at=$((at + 4 + length))
        points=$((bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24))
        [ "$points" -ge 2147483648 ] && points=$((points - 4294967296))
        at=$((at + 4))
        echo "$name $points"
    done
    [ "$at" -eq "$n" ]
}

# The table a game starts from when it finds no score file, and writes back unchanged when
# nobody entered it: DDDDD five times, 52500 down to 10500 in steps of 10500.
TW_DEFAULT_TABLE=$(printf 'DDDDD %s\n' 52500 42000 31500 21000 10500)

# tw_default_table <file>: the file holds exactly the default table, record by record.
tw_default_table() {
    local table
    table=$(tw_score_table "$1") || { tw_log "    $1 is not five whole records"; return 1; }
    [ "$table" = "$TW_DEFAULT_TABLE" ] && return 0
    tw_log "    $1 holds: $(echo $table)"
    return 1
}

# Under Wine: the prefix's %APPDATA% (C:\users\<user>\AppData\Roaming, the user Wine made
# for this login), as a path here; nothing when there is none. The layout test's own folder
# C:\users\Zoë is left out by its whole path: the prefix's path is random and may hold
# any two letters.
tw_wine_appdata() {
    local users="$WINEPREFIX/drive_c/users"
    find "$users" -mindepth 3 -maxdepth 3 -type d -path '*/AppData/Roaming' \
        ! -path "$users/Zoë/*" | head -n1
}

# The result line and exit status of a test script.
tw_finish() {
    if [ "$TW_FAILURES" -gt 0 ]; then
        tw_log "$TW_FAILURES check(s) failed"
        TW_KEEP=1
        exit 1
    fi
    if [ ${#TW_SKIPPED[@]} -gt 0 ]; then
        local why
        for why in "${TW_SKIPPED[@]}"; do
            echo "$TW_NAME: $why" >>"${STAGE_SKIPS:-/dev/null}"
        done
        tw_log "the other checks passed; ${#TW_SKIPPED[@]} case(s) skipped"
        exit "$TW_SKIP"
    fi
    tw_log "all checks passed"
    exit 0
}
