#!/usr/bin/env bash
# Two headless runs on a fresh data folder: the facade starts before the first scene and logs
# its start line once per run, and the save file holds launch count 2 after the second run.
# Usage: tests/game/services/launch_count.sh <path to sealcast>
set -euo pipefail
game=${1:?path to the sealcast program}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

for run in 1 2; do
  log=$("$game" --headless --frames 60 --data-dir "$dir/data" 2>&1)
  count=$(grep -c "\[Brisklib\] KXManager : Initialize !" <<<"$log" || true)
  if [[ $count -ne 1 ]]; then
    echo "run $run: expected the start line once, got $count"; exit 1
  fi
  first_scene=$(grep -n "scene '.*' loaded" <<<"$log" | head -1 | cut -d: -f1)
  facade=$(grep -n "KXManager : Initialize !" <<<"$log" | head -1 | cut -d: -f1)
  if [[ -z $first_scene || $facade -gt $first_scene ]]; then
    echo "run $run: the facade must start before the first scene"; exit 1
  fi
done

launches=$(sqlite3 "$dir/data/prefs.sqlite" "SELECT value FROM prefs WHERE key = 'KX_PLAYER_LAUNCH_COUNT1';")
if [[ $launches != 2 ]]; then
  echo "expected launch count 2 in the save file, got '$launches'"; exit 1
fi
echo "ok: facade started once per run before the first scene; launch count $launches"
