#!/usr/bin/env bash
# Soak: the play bot over many level attempts on fresh saves, for a sanitizer build. The
# attempts are split over parallel runs (each its own data folder and seed); reports crashes,
# sanitizer findings and memory (resident size sampled every 2 s: the first and last quarters
# of each run are compared, so a leak shows as growth).
# Usage: scripts/soak.sh GAME ATTEMPTS PARALLEL
set -uo pipefail
GAME=${1:?game binary}
ATTEMPTS=${2:-1000}
PARALLEL=${3:-2}
OUT=$(mktemp -d /tmp/sealcast-soak.XXXXXX)
per=$(( (ATTEMPTS + PARALLEL - 1) / PARALLEL ))
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
pids=()
for i in $(seq 1 "$PARALLEL"); do
  n=$per
  if [ $(( per * i )) -gt "$ATTEMPTS" ]; then n=$(( ATTEMPTS - per * (i - 1) )); fi
  [ "$n" -gt 0 ] || continue
  mkdir -p "$OUT/data$i"
  "$GAME" --headless --bot --levels "$n" --seed "$i" --data-dir "$OUT/data$i" >"$OUT/run$i.out" 2>"$OUT/run$i.err" &
  pid=$!
  pids+=("$pid")
  ( while kill -0 "$pid" 2>/dev/null; do
      awk '/VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null
      sleep 2
    done >"$OUT/rss$i.txt" ) &
done
status=0
for i in "${!pids[@]}"; do
  wait "${pids[$i]}"
  echo $? >"$OUT/rc$((i + 1))"
done
wait
echo "soak: $ATTEMPTS attempts in $PARALLEL runs, logs in $OUT"
total=0
for i in $(seq 1 "$PARALLEL"); do
  [ -f "$OUT/rc$i" ] || continue
  rc=$(cat "$OUT/rc$i")
  played=$(grep -c '^bot level' "$OUT/run$i.out")
  total=$((total + played))
  findings=$(grep -c -E 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:' "$OUT/run$i.err")
  crashes=$(grep -c -E 'terminate called|Aborted|Segmentation|SIGSEGV|SIGABRT' "$OUT/run$i.err")
  mapfile -t rss <"$OUT/rss$i.txt"
  q=$(( ${#rss[@]} / 4 )); [ "$q" -gt 0 ] || q=1
  first=$(printf '%s\n' "${rss[@]:0:$q}" | sort -n | tail -1)
  last=$(printf '%s\n' "${rss[@]: -$q}" | sort -n | tail -1)
  peak=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
  echo "run $i: exit $rc, attempts played $played, sanitizer findings $findings, crashes $crashes," \
       "resident KiB: peak ${peak:-?}, first quarter max ${first:-?}, last quarter max ${last:-?}"
  grep -h '^bot summary' "$OUT/run$i.out"
  if [ "$findings" -gt 0 ] || [ "$crashes" -gt 0 ] || { [ "$rc" -ne 0 ] && [ "$rc" -ne 1 ]; }; then status=1; fi
done
echo "soak: $total attempts played"
[ "$total" -ge "$ATTEMPTS" ] || status=1
exit $status
