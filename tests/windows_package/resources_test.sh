#!/usr/bin/env bash
# The resources a Windows program carries, in each executable given: the
# application manifest (per-monitor DPI awareness v2, common controls 6, the
# supported Windows versions, run as the player), the version information
# (product, version, copyright) and the icon group 200 with every size from
# 16 to 256 pixels. Read with wrestool and icotool (icoutils), as a Windows
# tool would list them. Last, the resource script compiles to the same bytes
# twice (windres puts no time or path in them). An EXE given as icon:EXE (the
# installer, whose other resources are NSIS's) is checked for its icon group's
# sizes alone.
#
#   resources_test.sh VERSION WINDRES RC EXE|icon:EXE...
set -uo pipefail
version=$1 windres=$2 rc=$3
shift 3
work="$(mktemp -d "${TMPDIR:-/tmp}/tavine-resources.XXXXXX")"
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }
pass() { echo "ok: $*"; }
for tool in wrestool icotool iconv; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (icoutils)"; exit 1; }
done

# icon_sizes NAME ICO: the sizes of an icon file's 32-bit pictures, checked.
icon_sizes() {
  local sizes
  sizes="$(icotool -l "$2" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=32.*/\1x\2/p' | sort -n | tr '\n' ' ')"
  [[ "$sizes" == "16x16 24x24 32x32 48x48 64x64 128x128 256x256 " ]] &&
    pass "$1's icon has 32-bit pictures of $sizes" || fail "$1's icon has the sizes '$sizes'"
}

for exe in "$@"; do
  if [[ "$exe" == icon:* ]]; then
    exe=${exe#icon:}
    wrestool -x --type=14 "$exe" >"$work/icon.ico" 2>/dev/null
    icon_sizes "$(basename "$exe")" "$work/icon.ico"
    continue
  fi
  name=$(basename "$exe")
  listed="$(wrestool -l "$exe" 2>&1)" || { fail "$name: wrestool cannot read it: $listed"; continue; }
  grep -q -- '--type=24 --name=1 ' <<<"$listed" && pass "$name has an application manifest" ||
    fail "$name has no manifest: $listed"
  grep -q -- '--type=16 --name=1 ' <<<"$listed" && pass "$name has version information" ||
    fail "$name has no version information"
  grep -q -- '--type=14 --name=200 ' <<<"$listed" && pass "$name has the icon group 200" ||
    fail "$name has no icon group 200"

  wrestool -x --raw --type=24 --name=1 "$exe" >"$work/manifest.xml" 2>/dev/null
  for want in '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2' \
              '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>' \
              'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
              'requestedExecutionLevel level="asInvoker"' \
              '{e2011457-1546-43c5-a5fe-008deee3d3f0}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
              '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
              '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}'; do
    grep -qF "$want" "$work/manifest.xml" || fail "$name's manifest lacks $want"
  done
  pass "$name's manifest: per-monitor DPI v2, common controls 6, runs as the player, Vista to 11"

  # The version block's texts are UTF-16.
  wrestool -x --raw --type=16 --name=1 "$exe" 2>/dev/null | iconv -f UTF-16LE -t UTF-8 2>/dev/null | tr -c '[:print:]' '\n' >"$work/version.txt"
  for want in ProductName Tavine FileVersion "$version" LegalCopyright "The Tavine project" "$name"; do
    grep -qF "$want" "$work/version.txt" || fail "$name's version information lacks \"$want\""
  done
  pass "$name's version information names Tavine $version, its copyright and its file name"

  wrestool -x --type=14 --name=200 "$exe" >"$work/icon.ico" 2>/dev/null
  icon_sizes "$name" "$work/icon.ico"
  icotool -x -o "$work" "$work/icon.ico" 2>/dev/null || fail "$name's icon pictures cannot be read"
done

"$windres" -O coff -i "$rc" -o "$work/first.res" && sleep 1 && "$windres" -O coff -i "$rc" -o "$work/second.res" &&
  cmp -s "$work/first.res" "$work/second.res" && pass "the resources compile to the same bytes twice" ||
  fail "the resources do not compile to the same bytes twice"
exit $failed
