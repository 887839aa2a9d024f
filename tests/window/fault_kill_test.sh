#!/usr/bin/env bash
# Saves cut short, with the real program in a real X server: the game is
# asked to end (SIGTERM, which ends it the orderly way, saving its files) and
# then killed outright a random few milliseconds later, around the moment it
# writes Data/OPT and Data/H.score, many times over. The score table holds
# tied entries, which swap places at every save, so each save changes the
# file: after every kill it must be the old table or the new one, whole,
# never a mix or a part; the options file must be its one byte. One clean
# start and end afterwards removes the half-written files the kills left.
#
#   fault_kill_test.sh <program> <Data dir> <send_close program>
# FAULT_KILLS (default 200) and FAULT_KILL_SECONDS (default 140) bound the run.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"
tw_init "$1" "$2" "$3"
fault_init
data="$TW_GAME/Data"
scores="$data/H.score"
opt="$data/OPT"
kills=${FAULT_KILLS:-200}
budget=${FAULT_KILL_SECONDS:-140}

fault_write_table "$scores" "AAAAA 900" "BBBBB 900" "CCCCC 700" "DDDDD 700" "EEEEE 500"
printf '\x01' >"$opt"
even=$(tw_score_table "$scores")
odd=$(fault_lines "BBBBB 900" "AAAAA 900" "DDDDD 700" "CCCCC 700" "EEEEE 500")
touch -m "$scores"  # see start_quietly

# Starts the game from / and waits until it has read the score file, the
# last step of its start-up: the file's access time moves then (the file was
# changed after it was last read, so even relatime records the read). Where
# access times are not kept, a second stands in. 1 when the game ended.
start_quietly() {
    local before i
    before=$(stat -c %x "$scores")
    (cd / && exec "$TW_GAME/tavrimo") >/dev/null 2>>"$TW_DIR/kill-stderr.log" &
    TW_GAME_PID=$!
    for i in $(seq 2000); do
        [ "$(stat -c %x "$scores")" != "$before" ] && return 0
        kill -0 "$TW_GAME_PID" 2>/dev/null || return 1
        sleep 0.002
    done
    if [ -z "${ATIME_NOTED:-}" ]; then
        tw_log "the score file's access time does not move here; waiting a second instead"
        ATIME_NOTED=1
    fi
    sleep 1
    kill -0 "$TW_GAME_PID" 2>/dev/null
}

# The kill comes within 10 ms either side of a moment that follows the save:
# later after a kill that came before it, earlier after one that came after.
aim_us=30000
runs=0 before_save=0 during_save=0 after_save=0 finished=0 leftovers=0 stale=0
started=$SECONDS
previous=$even
# On a busy machine a run takes longer: the time allowed then stretches, up
# to a hard limit, until at least 50 runs have been made.
min_runs=50
more_time() {
    local spent=$((SECONDS - started))
    [ "$spent" -lt "$budget" ] || { [ "$runs" -lt "$min_runs" ] && [ "$spent" -lt $((budget + 100)) ]; }
}
while [ "$runs" -lt "$kills" ] && more_time; do
    opt_inode=$(stat -c %i "$opt")
    if ! start_quietly; then
        tw_fail "run $runs: the game ended during its start-up"
        sed 's/^/    stderr: /' "$TW_DIR/kill-stderr.log"
        break
    fi
    # Asked to end, the game does so after its next frame, saving its files.
    kill -TERM "$TW_GAME_PID"
    delay_us=$((aim_us - 10000 + RANDOM * 20000 / 32768))
    [ "$delay_us" -lt 0 ] && delay_us=0
    sleep "0.$(printf '%06d' "$delay_us")"
    kill -KILL "$TW_GAME_PID" 2>/dev/null
    wait "$TW_GAME_PID" 2>/dev/null
    status=$?
    killed_pid=$TW_GAME_PID
    TW_GAME_PID=""
    runs=$((runs + 1))
    [ "$status" -eq 0 ] && finished=$((finished + 1))

    # This run's own new files; those of earlier runs are the next start's to remove.
    temps=$(find "$data" -maxdepth 1 -name "*.new-$killed_pid-*" | wc -l)
    leftovers=$((leftovers + temps))
    # Those of earlier runs were gone before this run was killed: its start-up
    # had read the score file, and removing them comes before that.
    stale=$((stale + $(find "$data" -maxdepth 1 -name '*.new-*' ! -name "*.new-$killed_pid-*" | wc -l)))
    fault_check_killed "$runs" "$scores" "$opt" "$even" "$odd"
    now=$FAULT_NOW
    if [ "$now" != "$previous" ]; then
        after_save=$((after_save + 1))
        [ "$aim_us" -ge 2000 ] && aim_us=$((aim_us - 2000))
    elif [ "$temps" -gt 0 ] || [ "$(stat -c %i "$opt")" != "$opt_inode" ]; then
        during_save=$((during_save + 1))
    else
        before_save=$((before_save + 1))
        [ "$aim_us" -lt 900000 ] && aim_us=$((aim_us + 2000))
    fi
    previous=$now
    # Reading the file above moved its access time past its change time;
    # moving the change time on again lets the game's next read show.
    touch -m "$scores"
done

tw_log "$runs runs in $((SECONDS - started)) s: $before_save killed before saving, $during_save while saving" \
    "($leftovers half-written temporary files left behind), $after_save after the table was saved" \
    "($finished had already ended); kills aimed at $((aim_us / 1000)) ms at the end"
one_of() {
    local value=$1 choice
    shift
    for choice in "$@"; do [ "$value" = "$choice" ] && return 0; done
    return 1
}

tw_check "each start removed the half-written files of the runs before ($stale were still there)" \
    [ "$stale" -eq 0 ]
# One clean start and end: it removes what the killed saves left behind and
# saves the table once more, whole.
left_before=$(find "$data" -maxdepth 1 -name '*.new-*' | wc -l)
tw_start
tw_key Escape
tw_expect_exit "a clean run after the kills"
left_after=$(find "$data" -maxdepth 1 -name '*.new-*')
tw_log "$left_before half-written files were there before the clean run"
tw_check "the clean run left no *.new-* file${left_after:+: $left_after}" [ -z "$left_after" ]
final=$(tw_score_table "$scores")
tw_check "after the clean run Data/H.score is the old or the new table, whole" \
    one_of "$final" "$even" "$odd"
tw_check "at least $min_runs runs in the time allowed" [ "$runs" -ge "$min_runs" ]
tw_check "every run left whole files" [ "$FAULT_BROKEN" -eq 0 ]
tw_check "some kills came while the files were being saved" [ "$during_save" -gt 0 ]
tw_check "some saves went through" [ "$after_save" -gt 0 ]
tw_check "nothing on standard error" [ ! -s "$TW_DIR/kill-stderr.log" ]
tw_finish
