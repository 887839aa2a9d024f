# Steps the fault tests share, on top of common.sh: score files written and
# read byte by byte, a pristine Data/ to go back to between cases, runs that
# must fail at start-up, and ends that may report on standard error.
#
# Usage: source common.sh; source fault_common.sh; tw_init ...; fault_init

# fault_init: keeps a pristine copy of the game's Data/ and undoes every
# fault (immutable flags, mounts) before common.sh's clean-up runs.
fault_init() {
    FAULT_PRISTINE="$TW_DIR/pristine"
    cp -r "$TW_GAME/Data" "$FAULT_PRISTINE"
    FAULT_MOUNTED=""
    trap 'fault_undo; tw_cleanup' EXIT
}

fault_undo() {
    chattr -R -i "$TW_GAME/Data" 2>/dev/null
    if [ -n "$FAULT_MOUNTED" ]; then
        umount "$FAULT_MOUNTED" 2>/dev/null || umount -l "$FAULT_MOUNTED" 2>/dev/null
        FAULT_MOUNTED=""
    fi
}

# fault_reset: Data/ as shipped again, without score or options file.
fault_reset() {
    fault_undo
    rm -rf "$TW_GAME/Data"
    cp -r "$FAULT_PRISTINE" "$TW_GAME/Data"
}

# fault_int32 <n>: four bytes, little-endian, two's complement.
fault_int32() {
    local v=$(($1 & 0xFFFFFFFF))
    printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((v & 255)) $((v >> 8 & 255)) \
        $((v >> 16 & 255)) $((v >> 24 & 255)))"
}

# fault_record <name> <points>: one record of the score file.
fault_record() {
    fault_int32 "${#1}"
    printf '%s' "$1"
    fault_int32 "$2"
}

# fault_write_table <file> "NAME points"...: a score file of these records.
fault_write_table() {
    local file=$1 entry name points
    shift
    : >"$file"
    for entry in "$@"; do
        read -r name points <<<"$entry"
        fault_record "$name" "$points" >>"$file"
    done
}

# fault_lines <lines...>: the same lines joined, for comparing tables.
fault_lines() { printf '%s\n' "$@"; }

# fault_bytes <file>: the file's bytes as decimal numbers separated by spaces.
fault_bytes() { od -An -v -tu1 "$1" 2>/dev/null | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'; }

fault_empty_folder() { [ -d "$1" ] && [ -z "$(ls -A "$1")" ]; }

# fault_snapshot: every name in Data/ with its kind and the checksum of each file.
fault_snapshot() {
    (cd "$TW_GAME/Data" && find . -printf '%y %p\n' | sort && find . -type f -exec md5sum {} + | sort -k2)
}

# fault_count_lines <file>: number of lines in it.
fault_count_lines() { wc -l <"$1" | tr -d ' '; }

# A status of a run that failed on its own: not 0, not timeout's 124.
fault_failed() { [ "$1" -ne 0 ] && [ "$1" -ne 124 ]; }

# fault_expect_start_failure <what> <needle>: the game, started from /, ends
# by itself within 20 s (twice TW_START_SECONDS) with a non-zero status and exactly one line on
# standard error that names <needle>, and Data/ is exactly as before.
fault_expect_start_failure() {
    local what=$1 needle=$2 before after status
    before=$(fault_snapshot)
    local err="$TW_DIR/start-failure.$RANDOM"
    (cd / && exec timeout $((TW_START_SECONDS * 2)) "${TW_LAUNCH[@]}" "$TW_GAME/$TW_PROGRAM_NAME") \
        >/dev/null 2>"$err"
    status=$?
    after=$(fault_snapshot)
    tw_check "$what: ends by itself with a non-zero status (was $status)" fault_failed "$status"
    tw_check "$what: exactly one line on standard error" [ "$(fault_count_lines "$err")" = 1 ]
    tw_check "$what: the line names $needle" fault_names "$needle" "$err"
    tw_check "$what: nothing in Data/ was touched" [ "$before" = "$after" ]
    sed 's/^/    stderr: /' "$err"
}

# fault_names <path> <file>: the file names the path, with either separator (on Windows the
# game names Data\H.score).
fault_names() { tr '\\' / <"$2" | grep -qF "$1"; }

# fault_expect_end <what> <lines> [needle...]: the game ends within 5 s with
# status 0 after writing <lines> lines to standard error over the whole run,
# each needle on one of them.
fault_expect_end() {
    local what=$1 lines=$2 needle
    shift 2
    tw_wait_end "$what" || return 1
    tw_check "$what: exit status 0 (was $TW_STATUS)" [ "$TW_STATUS" -eq 0 ]
    tw_check "$what: $lines line(s) on standard error" [ "$(fault_count_lines "$TW_STDERR")" = "$lines" ]
    for needle in "$@"; do
        tw_check "$what: standard error names $needle" fault_names "$needle" "$TW_STDERR"
    done
    sed 's/^/    stderr: /' "$TW_STDERR"
}

# fault_check_killed <run> <H.score> <OPT> <table a> <table b>: after a run killed around its
# save, the score file must hold one of the two whole tables and OPT the one byte 1. Anything
# else fails, is counted in FAULT_BROKEN, kept as broken-<run>.score and put back to table a.
# FAULT_NOW is the table the next run starts from.
FAULT_BROKEN=0
fault_check_killed() {
    local run=$1 scores=$2 opt=$3 even=$4 odd=$5
    FAULT_NOW=$(tw_score_table "$scores")
    if [ "$FAULT_NOW" != "$even" ] && [ "$FAULT_NOW" != "$odd" ]; then
        FAULT_BROKEN=$((FAULT_BROKEN + 1))
        tw_fail "run $run: Data/H.score is neither table: $(fault_bytes "$scores")"
        cp "$scores" "$TW_DIR/broken-$run.score"
        fault_write_table "$scores" "AAAAA 900" "BBBBB 900" "CCCCC 700" "DDDDD 700" "EEEEE 500"
        FAULT_NOW=$even
    fi
    if [ "$(fault_bytes "$opt")" != 1 ]; then
        FAULT_BROKEN=$((FAULT_BROKEN + 1))
        tw_fail "run $run: Data/OPT is not the one byte 1: $(fault_bytes "$opt")"
        printf '\x01' >"$opt"
    fi
}
