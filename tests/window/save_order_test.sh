#!/usr/bin/env bash
# The order in which the game saves its files as it ends, seen in its system
# calls (strace): for Data/H.score and for Data/OPT, the new file is written,
# flushed to disk, renamed over the old one, and then the folder is flushed,
# so that neither a half-written file nor a lost rename survives a power cut.
#
#   save_order_test.sh <program> <Data dir> <send_close program>
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tw_init "$1" "$2" "$3"
tw_need strace
trace="$TW_DIR/trace.txt"
# -y names the file behind each descriptor.
TW_LAUNCH=(strace -f -qq -y -o "$trace"
    -e trace=write,fsync,fdatasync,rename,renameat,renameat2,openat)

tw_start
tw_key Escape
tw_expect_exit "Escape under strace"

# first_line <from line> <pattern>: the number of the first line of the trace
# after <from line> that matches the extended regular expression; 0 if none.
first_line() {
    PATTERN=$2 awk -v from="$1" 'NR > from && $0 ~ ENVIRON["PATTERN"] { print NR; found = 1; exit }
        END { if (!found) print 0 }' "$trace"
}

all_found() {
    local n
    for n in "$@"; do [ "$n" -gt 0 ] || return 1; done
}

for file in H.score OPT; do
    new="Data/${file//./\\.}\\.new-[0-9]+-[0-9]+"
    wrote=$(first_line 0 "write\\([0-9]+<[^>]*/$new>, .*\\) = [1-9]")
    flushed=$(first_line "$wrote" "f(data)?sync\\([0-9]+<[^>]*/$new>\\) = 0")
    renamed=$(first_line "$flushed" "rename(at2?)?\\(.*\"$new\", .*\"Data/${file//./\\.}\"(, [^)]*)?\\) = 0")
    folder=$(first_line "$renamed" "f(data)?sync\\([0-9]+<[^>]*/Data>\\) = 0")
    tw_log "$file: written at line $wrote, flushed at $flushed, renamed at $renamed, folder flushed at $folder"
    tw_check "$file: written, flushed, renamed, folder flushed, in that order" \
        all_found "$wrote" "$flushed" "$renamed" "$folder"
done
[ "$TW_FAILURES" -gt 0 ] && grep -E 'H\.score|OPT|Data>' "$trace" | sed 's/^/    trace: /'
tw_finish
