#!/usr/bin/env bash
# Runs every libFuzzer program of a fuzz build for a set time, from the seed corpus kept in
# fuzz/corpus/<target>/ plus a working corpus in the build folder. An input that crashes is
# written to fuzz/crashes/<target>/, where the replay test (ctest FuzzReplay) keeps running it.
# Usage: scripts/fuzz.sh BUILD_DIR SECONDS_PER_TARGET PARALLEL_TARGETS
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build-fuzz}
SECONDS_EACH=${2:-600}
PARALLEL=${3:-2}
mkdir -p "$BUILD/fuzz-logs"

run_one() {
  local bin=$1 name=${1##*/fuzz_}
  local work="$BUILD/fuzz-corpus/$name" crashes="fuzz/crashes/$name"
  mkdir -p "$work" "$crashes" "fuzz/corpus/$name"
  local start=$SECONDS
  ASAN_OPTIONS=detect_leaks=0:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$bin" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=3072 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$crashes/" "$work" "fuzz/corpus/$name" \
    >"$BUILD/fuzz-logs/$name.log" 2>&1
  local rc=$? elapsed=$((SECONDS - start))
  local runs cov
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$BUILD/fuzz-logs/$name.log" | grep -o '[0-9]*$')
  cov=$(grep -o 'cov: [0-9]*' "$BUILD/fuzz-logs/$name.log" | tail -1)
  echo "fuzz $name: exit $rc, ${runs:-0} inputs in ${elapsed}s, $cov, crashes kept: $(ls "$crashes" | wc -l)"
  return $rc
}

status=0
pids=()
for bin in "$BUILD"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  run_one "$bin" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$PARALLEL" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
