#!/usr/bin/env bash
# Saves cut short on Windows (under Wine, in the prefix tests/windows/run.sh made): the game is
# asked to close (the window's close request, after which it saves its files) and its process
# killed outright a moment later, around the save, a few dozen times. The score table holds
# tied entries that swap places at every save, so each save changes the file: after every kill
# it must be the old table or the new one, whole, and the options file its one byte. A clean
# start and end afterwards removes the half-written files the kills left.
#
#   kill_test.sh <tavrimo.exe> <linux tavrimo> <Data dir> <send_close program>
# FAULT_KILLS (default 30) bounds the number of runs.
source "$(dirname "${BASH_SOURCE[0]}")/../window/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../window/fault_common.sh"
tw_init "$1" "$3" "$4"
fault_init
data="$TW_GAME/Data"
scores="$data/H.score"
opt="$data/OPT"
kills=${FAULT_KILLS:-30}

fault_write_table "$scores" "AAAAA 900" "BBBBB 900" "CCCCC 700" "DDDDD 700" "EEEEE 500"
printf '\x01' >"$opt"
even=$(tw_score_table "$scores")
odd=$(fault_lines "BBBBB 900" "AAAAA 900" "DDDDD 700" "CCCCC 700" "EEEEE 500")

# How long after the close request the save comes: one run that is left to end by itself.
tw_start
sleep 0.3
asked=$(date +%s%N)
tw_close
tw_expect_exit "a first run, closed"
saved_ms=$(($(date -r "$scores" +%s%3N) - asked / 1000000))
[ "$saved_ms" -gt 0 ] && [ "$saved_ms" -lt 5000 ] || saved_ms=300
tw_log "the table was saved $saved_ms ms after the close request"
fault_write_table "$scores" "AAAAA 900" "BBBBB 900" "CCCCC 700" "DDDDD 700" "EEEEE 500"

# The kill comes up to 40 ms either side of a moment near the save: later after a kill that
# came before the save, earlier after one that came after it.
aim_ms=$saved_ms
runs=0 before_save=0 during_save=0 after_save=0
previous=$even
while [ "$runs" -lt "$kills" ]; do
    tw_start
    sleep 0.3  # past the start-up's reads
    tw_close
    delay_ms=$((aim_ms - 40 + RANDOM % 81))
    [ "$delay_ms" -lt 0 ] && delay_ms=0
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    kill -KILL "$TW_GAME_PID" 2>/dev/null
    wait "$TW_GAME_PID" 2>/dev/null
    TW_GAME_PID=""
    runs=$((runs + 1))

    temps=$(find "$data" -maxdepth 1 -name '*.new-*' -newer "$TW_DIR/shots" | wc -l)
    fault_check_killed "$runs" "$scores" "$opt" "$even" "$odd"
    now=$FAULT_NOW
    if [ "$now" != "$previous" ]; then
        after_save=$((after_save + 1))
        [ "$aim_ms" -ge 20 ] && aim_ms=$((aim_ms - 20))
    elif [ "$temps" -gt 0 ]; then
        during_save=$((during_save + 1))
    else
        before_save=$((before_save + 1))
        [ "$aim_ms" -lt 3000 ] && aim_ms=$((aim_ms + 20))
    fi
    touch "$TW_DIR/shots"  # the next run's own half-written files are newer than this
    previous=$now
done
tw_log "$runs runs: $before_save killed before saving, $during_save while saving," \
    "$after_save after the table was saved; kills aimed at $aim_ms ms at the end"
tw_check "no run left a broken file" [ "$FAULT_BROKEN" -eq 0 ]
tw_check "some saves went through" [ "$after_save" -gt 0 ]
tw_check "some kills came before a save finished" [ $((before_save + during_save)) -gt 0 ]

left_before=$(find "$data" -maxdepth 1 -name '*.new-*' | wc -l)
tw_start
tw_key Escape
tw_expect_exit "a clean run after the kills"
left_after=$(find "$data" -maxdepth 1 -name '*.new-*')
tw_log "$left_before half-written files were there before the clean run"
tw_check "the clean run left no *.new-* file${left_after:+: $left_after}" [ -z "$left_after" ]
final=$(tw_score_table "$scores")
tw_check "after the clean run Data/H.score is the old or the new table, whole" \
    bash -c '[ "$1" = "$2" ] || [ "$1" = "$3" ]' _ "$final" "$even" "$odd"
tw_finish
