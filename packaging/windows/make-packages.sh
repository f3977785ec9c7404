#!/usr/bin/env bash
# Makes the Windows packages of the cross-built game in OUT_DIR:
#   tavine-VERSION-win64.zip        the portable game: unpack and run tavine.exe
#   tavine-VERSION-win64-setup.exe  the installer (NSIS)
#
#   make-packages.sh OUT_DIR VERSION EPOCH GAME_EXE LAUNCHER_EXE DATA_DIR FONT FONT_COPYRIGHT [STRIP]
#
# DATA_DIR holds the built data (ga, wa, ta, type); FONT is the Japanese gothic
# shipped for Windows without a Japanese face, FONT_COPYRIGHT the Debian
# copyright file carrying its licence. Every file gets the time EPOCH (seconds)
# and fixed permissions, and the zip lists its files in byte order, so the same
# inputs make the same bytes.
set -euo pipefail

if [ $# -lt 8 ]; then
  sed -n '2,12p' "$0" >&2
  exit 2
fi
out=$1 version=$2 epoch=$3 game=$4 launcher=$5 data=$6 font=$7 font_copyright=$8 strip=${9:-}
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
export TZ=UTC LC_ALL=C

mkdir -p "$out"
out=$(cd "$out" && pwd)
stage=$out/stage
rm -rf "$stage"
mkdir -p "$stage/Tavine/fonts" "$stage/installer"
tree=$stage/Tavine

# Text for Notepad: UTF-8 with a byte-order mark and CR LF line ends.
windows_text() {
  printf '\357\273\277'
  sed -e 's/\r$//' -e 's/$/\r/'
}

cp "$game" "$tree/tavine.exe"
cp "$launcher" "$stage/installer/tavine-launcher.exe"
if [ -n "$strip" ]; then
  # The linker and strip stamp a PE file with SOURCE_DATE_EPOCH when it is set.
  SOURCE_DATE_EPOCH=$epoch "$strip" --strip-all "$tree/tavine.exe" "$stage/installer/tavine-launcher.exe"
fi
for member in ga wa ta type; do
  cp "$data/$member" "$tree/$member"
done
cp "$font" "$tree/fonts/ipag.ttf"
sed "s/@TAVINE_VERSION@/$version/" "$here/README.txt" | windows_text >"$tree/README.txt"
windows_text <"$source_dir/LICENSE" >"$tree/LICENSE.txt"
windows_text <"$source_dir/data/LICENSE" >"$tree/LICENSE-data.txt"
# The licence paragraph of the Debian copyright file (the one that starts
# with its "License:" line, not the field of the files' paragraph): its lines
# lose their leading space, and " ." stands for an empty line.
awk 'inside && /^[^ ]/ { exit }
     inside { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }
     /^License: IPA-1$/ && previous == "" { inside = 1 }
     { previous = $0 }' "$font_copyright" |
  windows_text >"$tree/fonts/IPA_Font_License_Agreement_v1.0.txt"
if [ "$(wc -l <"$tree/fonts/IPA_Font_License_Agreement_v1.0.txt")" -lt 100 ]; then
  echo "make-packages: no IPA font licence in $font_copyright" >&2
  exit 1
fi

chmod -R u=rwX,go=rX "$stage"
chmod 755 "$tree/tavine.exe" "$stage/installer/tavine-launcher.exe"
find "$stage" -exec touch -h -d "@$epoch" {} +

zip=$out/tavine-$version-win64.zip
rm -f "$zip"
(cd "$stage" && find Tavine -type f | sort | zip -X -D -9 -q "$zip" -@)

setup=$out/tavine-$version-win64-setup.exe
rm -f "$setup"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$setup" \
  "$here/tavine.nsi" >"$out/makensis.log" 2>&1 || {
  cat "$out/makensis.log" >&2
  exit 1
}
echo "$zip"
echo "$setup"
