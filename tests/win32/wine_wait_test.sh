#!/usr/bin/env bash
# Runs wait_probe.exe (the Windows backend's frame-loop wait) under Wine in a
# private Xvfb with a prefix of its own.
#
#   wine_wait_test.sh WAIT_PROBE_EXE
set -uo pipefail
probe="$(realpath "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-wine-wait.XXXXXX")"
xvfb_pid=""
cleanup() {
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 300); do [[ -s "$work/display" ]] && break; sleep 0.1; done
[[ -s "$work/display" ]] || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(cat "$work/display")" WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
wineboot -i </dev/null >/dev/null 2>&1 || { echo "FAIL: wineboot failed"; exit 1; }
wine "$probe" </dev/null
