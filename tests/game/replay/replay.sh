#!/usr/bin/env bash
# A level played by the bot is recorded and replayed: same report and save. A changed input
# ends differently; a cut, foreign or other-build recording is refused with one line, exit 2.
set -u
GAME="$1"
W="$(mktemp -d)"
trap 'rm -rf "$W"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$GAME" --headless --bot --levels 1 --seed 3 --data-dir "$W/rec" --record "$W/run.json" >"$W/rec.out" 2>/dev/null \
  || fail "recording run failed: $(tail -3 "$W/rec.out")"
grep -q '^bot level 1 (attempt 1)' "$W/rec.out" || fail "the recorded run played no level"
grep -q 'ADVERTISING_ID' "$W/run.json" && fail "the recording carries the advertising identifier"

"$GAME" --headless --replay "$W/run.json" >"$W/rep.out" 2>/dev/null
rc=$?
[ $rc -eq 0 ] || fail "replay exit $rc: $(tail -2 "$W/rep.out")"
grep -q '^replay: same report and save as recorded$' "$W/rep.out" || fail "replay did not confirm the match"
diff <(grep '^bot ' "$W/rec.out") <(grep '^bot ' "$W/rep.out") >/dev/null || fail "replayed report differs"

# One input changed: the first press (Play on the home screen) lands in a corner instead.
sed -E '0,/,"d",[-0-9.e+]+,[-0-9.e+]+\]/s//,"d",2.0,2.0]/' "$W/run.json" >"$W/changed.json"
cmp -s "$W/run.json" "$W/changed.json" && fail "the test could not change an input"
"$GAME" --headless --replay "$W/changed.json" >"$W/changed.out" 2>/dev/null
rc=$?
[ $rc -eq 1 ] || fail "a changed input gave exit $rc"
grep -q '^replay: differs from the recording: ' "$W/changed.out" || fail "a changed input was not reported as different"

# Refused recordings: one line on the error stream, exit code 2, nothing played.
head -c 3000 "$W/run.json" >"$W/cut.json"
echo '{"format":"something-else","frames":3}' >"$W/foreign.json"
sed -E 's/"version":"[^"]*"/"version":"0.9.0+other"/' "$W/run.json" >"$W/other.json"
for f in cut foreign other missing; do
  "$GAME" --headless --replay "$W/$f.json" >"$W/$f.out" 2>"$W/$f.err"
  rc=$?
  [ $rc -eq 2 ] || fail "$f recording: exit $rc"
  [ "$(wc -l <"$W/$f.err")" -eq 1 ] || fail "$f recording: expected one error line, got: $(cat "$W/$f.err")"
  grep -q '^replay: ' "$W/$f.err" || fail "$f recording: the line does not say it is the replay: $(cat "$W/$f.err")"
  [ -s "$W/$f.out" ] && fail "$f recording: the run started anyway"
done
grep -q 'recorded by build 0.9.0+other' "$W/other.err" || fail "other build not named: $(cat "$W/other.err")"
echo "record and replay: every check passed"
