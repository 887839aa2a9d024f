#!/usr/bin/env bash
# The score and options files gone wrong, with the real program in a real X
# server: a damaged score file in each of its forms, an options byte of 7, a
# folder where either file should be, a Data folder that cannot be written
# when the game ends, and a full disk. The game always starts, says once on
# standard error what it could not use or save, keeps the old files whole and
# ends with status 0.
#
#   fault_files_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/fault_common.sh"
tw_init "$1" "$2" "$3"
fault_init
data="$TW_GAME/Data"
scores="$data/H.score"
opt="$data/OPT"
gfx="$data/gfx"

table=("ABC 900" "DEF 800" "GHI 700" "JKL 600" "MNO 500")

# start_damaged <what> <expected table...>: the game starts on the score file
# in place, is ended with Escape, and has written back the expected table.
start_damaged() {
    local what=$1
    shift
    tw_start
    tw_wait_frame "$what: the game runs" "$gfx/Exit.png" 0 32 32
    tw_key Escape
    fault_expect_end "$what" 1 "Data/H.score"
    tw_check "$what: the saved table keeps the whole records and fills up with defaults" \
        [ "$(tw_score_table "$scores")" = "$(fault_lines "$@")" ]
}

# --- A damaged score file, in each of its forms ------------------------------
fault_reset
fault_write_table "$scores" "${table[@]}"
head -c 30 "$scores" >"$scores.cut" && mv "$scores.cut" "$scores"   # in the third record
start_damaged "score file cut short" \
    "DDDDD 31500" "DDDDD 21000" "DDDDD 10500" "ABC 900" "DEF 800"

fault_reset
: >"$scores"
start_damaged "empty score file" \
    "DDDDD 52500" "DDDDD 42000" "DDDDD 31500" "DDDDD 21000" "DDDDD 10500"

fault_reset
{ fault_record ABC 900; fault_int32 -1; printf 'XYZW'; } >"$scores"
start_damaged "negative name length" \
    "DDDDD 42000" "DDDDD 31500" "DDDDD 21000" "DDDDD 10500" "ABC 900"

fault_reset
{
    fault_record ABC 900; fault_record DEF 800; fault_record GHI 700
    fault_int32 256; head -c 256 /dev/zero | tr '\0' 'A'; fault_int32 5; fault_record JKL 600
} >"$scores"
start_damaged "name length over 255" \
    "DDDDD 21000" "DDDDD 10500" "ABC 900" "DEF 800" "GHI 700"

# --- An options byte of 7 -----------------------------------------------------
fault_reset
printf '\x07' >"$opt"
tw_start
tw_wait_frame "options byte 7: the volume starts at level 1" "$gfx/snd.png" 1 864 32
tw_click 864 32
tw_move 600 600
tw_wait_frame "options byte 7: the volume button still steps" "$gfx/snd.png" 2 864 32
tw_key Escape
fault_expect_end "options byte 7" 1 "Data/OPT"
tw_check "options byte 7: the file now holds level 2" [ "$(fault_bytes "$opt")" = "2" ]

# --- A folder in place of each file -------------------------------------------
fault_reset
mkdir "$scores"
tw_start
tw_wait_frame "folder at Data/H.score: the game runs" "$gfx/Exit.png" 0 32 32
tw_key Escape
fault_expect_end "folder at Data/H.score" 2 "Data/H.score"
tw_check "folder at Data/H.score: still an empty folder" fault_empty_folder "$scores"
tw_check "folder at Data/H.score: the options file is written all the same" \
    [ "$(fault_bytes "$opt")" = "1" ]

fault_reset
mkdir "$opt"
tw_start
tw_wait_frame "folder at Data/OPT: the volume is level 1" "$gfx/snd.png" 1 864 32
tw_key Escape
fault_expect_end "folder at Data/OPT" 1 "Data/OPT"
tw_check "folder at Data/OPT: still an empty folder" fault_empty_folder "$opt"
tw_check "folder at Data/OPT: the score table is written all the same" \
    [ "$(tw_score_table "$scores" | wc -l)" = 5 ]

# --- Nothing can be written when the game ends --------------------------------
# end_unwritable <what> <make it so>: the game starts on a table and level 2,
# the player steps the volume to 3, the fault comes, Escape: both writes fail,
# both files stay as they were and Data/ gains nothing.
end_unwritable() {
    local what=$1 fault=$2 before
    fault_write_table "$scores" "${table[@]}"
    printf '\x02' >"$opt"
    tw_start
    tw_click 864 32
    tw_move 600 600
    tw_wait_frame "$what: volume stepped to 3" "$gfx/snd.png" 3 864 32
    if ! $fault; then
        tw_fail "$what: the fault could not be made"
        tw_key Escape
        fault_expect_end "$what (not made)" 0
        return
    fi
    before=$(fault_snapshot)
    tw_key Escape
    fault_expect_end "$what" 2 "Data/H.score" "Data/OPT"
    tw_check "$what: both files and the rest of Data/ are as they were" \
        [ "$(fault_snapshot)" = "$before" ]
    fault_undo
}

# Only a user who may make files immutable can make this fault; for one who may, a chattr
# that fails is a failure.
make_data_immutable() { chattr +i "$data"; }
fault_reset
if tw_capable LINUX_IMMUTABLE; then
    end_unwritable "Data/ cannot be written (immutable)" make_data_immutable
else
    tw_skip_case "Data/ cannot be written (immutable): no CAP_LINUX_IMMUTABLE (not root)"
fi

# A full disk: Data/ on a small memory file system that is filled up once the
# game has read everything.
fill_disk() {
    dd if=/dev/zero of="$data/filler" bs=4096 2>/dev/null
    [ "$(df --output=avail "$data" | tail -1 | tr -d ' ')" = 0 ]
}
fault_reset
if ! tw_capable SYS_ADMIN; then
    tw_skip_case "full disk: no CAP_SYS_ADMIN to mount a file system (not root)"
elif mount -t tmpfs -o size=2m tmpfs "$data"; then
    FAULT_MOUNTED="$data"
    cp -r "$FAULT_PRISTINE"/. "$data"
    end_unwritable "full disk" fill_disk
else
    tw_fail "full disk: no tmpfs could be mounted on Data/"
fi

tw_finish
