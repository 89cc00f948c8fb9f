#!/bin/bash
# Compares two builds on the figures of the goals in bench/README.md, run in turn so that both
# see the same stretch of a shared machine's speed: the bot over levels 1 to 3, a cold start to
# the first frame, the wave and map-load benchmarks and the physics benchmark. Prints the best and
# the median of each figure per build.
#   bench/compare.sh OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS]
# A build dir is a configured build with sealcast and the benchmarks built (`make build`, or
# cmake --build DIR --target sealcast bench_WaveBench bench_PhysicsBench generated).
set -euo pipefail
old=${1:?old build dir}
new=${2:?new build dir}
rounds=${3:-5}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

wall() {  # seconds of one run of the command
  local s e
  s=$(date +%s%N)
  "$@" >/dev/null 2>&1
  e=$(date +%s%N)
  awk -v n=$((e - s)) 'BEGIN { printf "%.4f\n", n / 1e9 }'
}

for ((r = 1; r <= rounds; ++r)); do
  echo "round $r of $rounds ($(cut -d' ' -f1-3 /proc/loadavg))" >&2
  for tag in old new; do
    b=$old
    [ "$tag" = new ] && b=$new
    for i in 1 2 3; do
      d=$(mktemp -d)
      wall "$b/apps/sealcast/sealcast" --headless --bot --levels 3 --seed 1 --data-dir "$d" >>"$out/bot-$tag"
      rm -rf "$d"
    done
    for i in 1 2 3; do
      d=$(mktemp -d)
      wall "$b/apps/sealcast/sealcast" --headless --frames 1 --data-dir "$d" >>"$out/cold-$tag"
      rm -rf "$d"
    done
    "$b/bench/bench_WaveBench" --benchmark_filter='WaveUnderSpells|MapLoad/1' 2>/dev/null >"$out/w"
    # Per enemy at 10 and 200, and their ratio within the same run.
    awk '/WaveUnderSpells\/10\// { for (i = 1; i <= NF; ++i) if ($i ~ /^us_per_enemy=/) { sub(/us_per_enemy=/, "", $i); sub(/us/, "", $i); a = $i } }
         /WaveUnderSpells\/200\// { for (i = 1; i <= NF; ++i) if ($i ~ /^us_per_enemy=/) { sub(/us_per_enemy=/, "", $i); sub(/us/, "", $i); b = $i }; f = $2 }
         /WaveUnderSpells\/10\// { t = $2 }
         /MapLoad\/1/ { m = $2 }
         END { printf "%s %s %s %.3f %s\n", t, f, m, b / a, "" }' "$out/w" >>"$out/wave-$tag"
    "$b/bench/bench_PhysicsBench" 2>/dev/null | awk '/ratio=/ { for (i = 1; i <= NF; ++i) if ($i ~ /^ratio=/) { sub(/ratio=/, "", $i); printf "%s ", $i } } END { print "" }' >>"$out/phys-$tag"
  done
done

# best (lowest) and median of column $2 of file $1
stat() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "best %-9s median %s", v[1], m }'; }

for tag in old new; do
  echo "== $tag"
  echo "  bot, levels 1-3 (s):           $(stat "$out/bot-$tag" 1)"
  echo "  cold start, --frames 1 (s):    $(stat "$out/cold-$tag" 1)"
  echo "  wave of 10, a frame (ms):      $(stat "$out/wave-$tag" 1)"
  echo "  wave of 200, a frame (ms):     $(stat "$out/wave-$tag" 2)"
  echo "  200 over 10, per enemy:        $(stat "$out/wave-$tag" 4)"
  echo "  map load, baked (ms):          $(stat "$out/wave-$tag" 3)"
  for c in 1 2 3; do
    echo "  physics ratio, case $c:         $(stat "$out/phys-$tag" $c)"
  done
done
