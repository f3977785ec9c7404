#!/bin/sh
# Runs a Windows program of the cross-built game under Wine for CTest.
# Wine starts helper processes (its services, the desktop) that live on after
# the program and would keep CTest's output pipe open, so the program writes to
# a file that is shown when it ends. The Wine prefix (WINEPREFIX, by default
# one beside the build) is made once, under a lock, for tests running at once.
# Wine sees none of the machine's fonts (a font configuration without any
# font folder, also when the prefix is made, so that it lists none of them):
# the programs draw with the gothic shipped beside them, as on Windows.
set -u
FONTCONFIG_FILE="$(cd "$(dirname "$0")" && pwd)/no_host_fonts.conf"
export FONTCONFIG_FILE
: "${WINEPREFIX:=$(pwd)/wine-no-host-fonts}"
export WINEPREFIX
: "${WINEDEBUG:=-all}"
export WINEDEBUG
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i' </dev/null >/dev/null 2>&1
fi
out=$(mktemp)
wine "$@" </dev/null >"$out" 2>&1
status=$?
cat "$out"
rm -f "$out"
exit $status
