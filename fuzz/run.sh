#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour
# sanitizers) in build-fuzz/ and runs each for a bounded time.
#
#   bash fuzz/run.sh [seconds per target, default 60] [target ...]
#
# Targets: level scores options byte_reader png ogg glyphs samples (all when none named).
# Each run first replays the committed corpus fuzz/corpus/<target>/ (every
# input that reached new code in a long run, see fuzz/long_run.sh) and the
# seeds. New inputs are kept in build-fuzz/corpus/<target>/, inputs that break
# a check in build-fuzz/findings/. Exits non-zero when any target found one.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(level scores options byte_reader png ogg glyphs samples)
build="$root/build-fuzz"

cmake -S "$root" --preset fuzz >/dev/null  # build-fuzz/: clang, TAV_FUZZ=ON
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null

source "$root/fuzz/targets.sh"  # seeds_of, dict_of
# Each target starts from the committed corpus, then its seeds.
inputs_of() {
  [ -d "$root/fuzz/corpus/$1" ] && echo "$root/fuzz/corpus/$1"
  seeds_of "$1"
}

mkdir -p "$build/findings" "$build/logs"
failed=0
passed_targets=0 failed_targets=0
printf '%-12s %12s %10s %8s  %s\n' target executions per-second corpus result
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  log="$build/logs/$t.log"
  mkdir -p "$corpus"
  # Full stacks for the sound decoder, so that lsan.supp can name the call.
  unwind=1
  [ "$t" = ogg ] && unwind=0
  # shellcheck disable=SC2046
  if ASAN_OPTIONS="detect_leaks=1:fast_unwind_on_malloc=$unwind" UBSAN_OPTIONS=print_stacktrace=1 \
      LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0" \
      "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/findings/$t-" $(dict_of "$t") \
      "$corpus" $(inputs_of "$t") >"$log" 2>&1; then
    result=ok
    passed_targets=$((passed_targets + 1))
  else
    result="FOUND (see $log)"
    failed=1
    failed_targets=$((failed_targets + 1))
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  printf '%-12s %12s %10s %8s  %s\n' "$t" "${runs:-?}" "${rate:-?}" \
    "$(find "$corpus" -type f | wc -l)" "$result"
done
echo "fuzz: $passed_targets passed, $failed_targets failed"
exit $failed
