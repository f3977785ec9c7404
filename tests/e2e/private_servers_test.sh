#!/usr/bin/env bash
# X servers started side by side through tests/support/xvfb.sh are private:
# each script gets a display of its own, however many start at the same
# moment, and never a server another script (or another user of the
# machine) started. Each of COUNT scripts starts its server at once, writes
# its own mark on the root window and reads it back after all have written:
# a shared server would show a foreign mark. (The servers do not reset when
# their last client leaves, so the mark stays.)
#
#   private_servers_test.sh [COUNT]
set -uo pipefail

count="${1:-6}"
top="$(mktemp -d "${TMPDIR:-/tmp}/tavine-servers.XXXXXX")"
trap 'rm -rf "$top"' EXIT
helpers="$(dirname "${BASH_SOURCE[0]}")/../support/xvfb.sh"

one_script() { # one_script N: the life of one test script
  local n=$1
  work="$top/$n"
  mkdir -p "$work"
  xvfb_pid=""
  game_pid=""
  source "$helpers"
  trap end_game_and_xvfb EXIT
  x_test_begin 120
  start_xvfb || { echo "script $n: no server" >"$work/result"; return; }
  xprop -root -f _TAVINE_MARK 8s -set _TAVINE_MARK "script-$n"
  echo "$DISPLAY" >"$work/display"
  # Every script has written its mark before any reads it back.
  all_written() { [[ "$(ls "$top"/*/display 2>/dev/null | wc -l)" -ge "$count" ]]; }
  wait_for all_written
  local seen
  seen="$(xprop -root _TAVINE_MARK 2>&1)"
  echo "script $n on $DISPLAY: $seen" >"$work/result"
}

for n in $(seq "$count"); do
  (one_script "$n") &
done
wait

failures=0
for n in $(seq "$count"); do
  result="$(cat "$top/$n/result" 2>/dev/null)"
  echo "$result"
  [[ "$result" == *"_TAVINE_MARK(STRING) = \"script-$n\""* ]] || failures=$((failures + 1))
done
displays="$(cat "$top"/*/display 2>/dev/null | sort -u | wc -l)"
if [[ "$failures" -eq 0 && "$displays" -eq "$count" ]]; then
  echo "ok: $count servers started at once, each private ($displays displays)"
else
  echo "FAIL: $failures of $count scripts did not have a server of their own ($displays displays)" >&2
  exit 1
fi
