#!/usr/bin/env bash
# The real program against what a careless user or an attacker does: bad command-line values,
# a content check over content with files missing, SIGTERM and SIGINT, identifiers in the logs of
# a store build, and saves it cannot write (those cases as an unprivileged user, because file
# permissions do not stop root).
# Usage: tests/game/services/hardening.sh <sealcast> <content dir> <development build: ON|OFF>
set -uo pipefail
game=${1:?path to the sealcast program}
content=${2:?content folder}
development=${3:-OFF}
dir=$(mktemp -d)
trap 'chmod -R u+w "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
launches() { sqlite3 "$1/prefs.sqlite" "SELECT value FROM prefs WHERE key = 'KX_PLAYER_LAUNCH_COUNT1';"; }

# 1. Bad values: one line, exit code 2, nothing created.
while read -r args; do
  out=$("$game" --headless $args --data-dir "$dir/cli" 2>&1)
  rc=$?
  [[ $rc -eq 2 ]] || fail "'$args': exit code $rc, expected 2"
  [[ $(wc -l <<<"$out") -eq 1 ]] || fail "'$args': expected one line, got: $out"
done <<'CASES'
--frames -1
--frames 99999999999
--seed -1
--seed 18446744073709551616
--seed 12x
--seed=
--width 5
--bogus
CASES
[[ ! -e $dir/cli ]] || fail "a refused command line created the data folder"

# 2. The content check passes on the repository, writes nothing, and fails on absent files.
"$game" --headless --check-content --data-dir "$dir/check" >"$dir/check.log" 2>&1 || fail "content check: $(tail -5 "$dir/check.log")"
[[ ! -e $dir/check ]] || fail "the content check wrote into the data folder"
cp -r "$content" "$dir/content"
rm "$dir/content/Maps/Map1.json" "$dir/content/Characters/Chara0.json"
out=$("$game" --headless --check-content --content "$dir/content" 2>&1)
[[ $? -eq 1 ]] || fail "the content check passed with a map and a character missing"
for f in Maps/Map1 Characters/Chara0; do grep -q "missing file $f " <<<"$out" || fail "no problem reported for $f"; done

# A level whose enemies all failed to load is cleared wave by wave, never played without end.
cp -r "$content" "$dir/noenemies"
rm "$dir/noenemies/Enemies/"*.json
timeout 120 "$game" --headless --bot --levels 1 --seed 1 --content "$dir/noenemies" --data-dir "$dir/noenemies-data" >"$dir/noenemies.log" 2>&1
rc=$?
[[ $rc -eq 0 ]] || fail "level without enemies: exit code $rc (124: it never ended)"
grep -q "counts as cleared" "$dir/noenemies.log" || fail "level without enemies: the empty waves were not reported"
grep -q "bot level 1 (attempt 1): won" "$dir/noenemies.log" || fail "level without enemies: not won"

# 3. SIGTERM and SIGINT end a headless run through the quit path (the session record is posted).
for sig in TERM INT; do
  d="$dir/sig$sig"
  "$game" --headless --data-dir "$d" >"$dir/sig.log" 2>&1 &
  pid=$!
  for _ in $(seq 200); do grep -q "scene 'Game' loaded" "$dir/sig.log" && break; sleep 0.05; done
  sleep 0.3
  kill -s "$sig" "$pid"
  wait "$pid"
  grep -q "received; quitting" "$dir/sig.log" || fail "SIG$sig: no quit"
  grep -q "analytics/session" "$dir/sig.log" || fail "SIG$sig: the session record was not closed"
  [[ $(launches "$d") == 1 ]] || fail "SIG$sig: the save lacks the launch"
done

# 4. A store build logs no identifier; --dev makes a development build that may.
"$game" --headless --frames 30 --data-dir "$dir/ids" >"$dir/ids.log" 2>&1
id=$(sed -n 's/.*"deviceId": *"\([^"]*\)".*/\1/p' "$dir/ids/device.json")
[[ -n $id ]] || fail "no device identifier stored"
if [[ $development == OFF ]]; then
  ! grep -q "$id" "$dir/ids.log" || fail "a store build logged the device identifier"
fi
"$game" --headless --frames 30 --dev --data-dir "$dir/ids" >"$dir/dev.log" 2>&1
grep -q "$id" "$dir/dev.log" || fail "--dev did not make a development build (no request log)"

# 5. Saves that cannot be written, as an unprivileged user.
if [[ $(id -u) -eq 0 ]]; then
  command -v runuser >/dev/null || { echo "ok (save permission cases skipped: no runuser)"; exit 0; }
  as() { runuser -u nobody -- "$@"; }
  chown nobody "$dir"
  if ! as test -x "$game" || ! as test -r "$content/KXManager.json"; then
    echo "ok (save permission cases skipped: the program is not reachable by an unprivileged user)"
    exit 0
  fi
else
  as() { "$@"; }
fi
d="$dir/ro"
as "$game" --headless --frames 20 --data-dir "$d" >/dev/null 2>&1
[[ $(launches "$d") == 1 ]] || fail "first run did not save"
chmod 444 "$d/prefs.sqlite"
as "$game" --headless --frames 20 --data-dir "$d" >"$dir/ro.log" 2>&1
[[ $(grep -c "prefs: .* is not writable" "$dir/ro.log") -eq 1 ]] || fail "read-only save: expected one line"
grep -q "with its stored values" "$dir/ro.log" || fail "read-only save: stored values not read"
for side in "$d/prefs.sqlite-wal" "$d/prefs.sqlite-shm"; do
  [[ ! -e $side ]] || as test -w "$side" || fail "read-only save left $side behind unwritable"
done
chmod 644 "$d/prefs.sqlite"
# A run of an older build may have left its journal files read-only: they are made writable.
as sh -c ": >'$d/prefs.sqlite-wal'; : >'$d/prefs.sqlite-shm'; chmod 444 '$d/prefs.sqlite-wal' '$d/prefs.sqlite-shm'"
as "$game" --headless --frames 20 --data-dir "$d" >"$dir/rw.log" 2>&1
! grep -qE "became read-only|running read-only" "$dir/rw.log" || fail "writable again, but: $(grep read-only "$dir/rw.log")"
[[ $(launches "$d") == 2 ]] || fail "writable again: the launch was not saved"
chmod 555 "$d"
as "$game" --headless --frames 20 --data-dir "$d" >"$dir/rofolder.log" 2>&1
grep -q "with its stored values" "$dir/rofolder.log" || fail "read-only folder: the readable save was ignored"
dups=$(grep -E "^\[(warning|error)\]" "$dir/rofolder.log" | sort | uniq -d)
[[ -z $dups ]] || fail "read-only folder: problems said more than once: $dups"
chmod 755 "$d"
: >"$d/prefs.sqlite"
rm -f "$d/prefs.sqlite-wal" "$d/prefs.sqlite-shm"
out=$(as "$game" --headless --frames 20 --data-dir "$d" 2>&1)
grep -q "is damaged (the file is empty" <<<"$out" || fail "a zero-byte save was reused without a word"
echo "ok: bad values, content check, signals, identifiers and unwritable saves"
