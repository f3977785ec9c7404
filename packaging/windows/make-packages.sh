#!/usr/bin/env bash
# Makes the Windows packages of the cross-built game in OUT_DIR:
#   tavine-VERSION-win64.zip        the portable game: unpack and run tavine.exe
#   tavine-VERSION-win64-setup.exe  the installer (NSIS)
#
#   make-packages.sh OUT_DIR VERSION EPOCH GAME_EXE LAUNCHER_EXE DATA_DIR FONT FONT_COPYRIGHT ICON [STRIP]
#
# DATA_DIR holds the built data (ga, wa, ta, type); FONT is the Japanese gothic
# shipped for Windows without a Japanese face, FONT_COPYRIGHT the Debian
# copyright file carrying its licence; ICON the game's icon file (the one the
# executables carry, every size of it), or its window icon as one PNG, which
# becomes the icon of the installer, its Start-menu entry and its Add/Remove
# Programs entry. Every file gets the time EPOCH (seconds)
# and fixed permissions, and the zip lists its files in byte order, so the same
# inputs make the same bytes.
set -euo pipefail

if [ $# -lt 9 ]; then
  sed -n '2,15p' "$0" >&2
  exit 2
fi
out=$1 version=$2 epoch=$3 game=$4 launcher=$5 data=$6 font=$7 font_copyright=$8 icon=$9 strip=${10:-}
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

# The icon file as it is, or one holding the PNG as its one picture (Windows
# reads PNG icons).
le_bytes() { # le_bytes N COUNT: N as COUNT little-endian bytes
  local n=$1 i
  for ((i = 0; i < $2; i++)); do
    printf "\\$(printf '%03o' $(((n >> (8 * i)) & 255)))"
  done
}
png_side() { # png_side OFFSET: a 32-bit big-endian field of the PNG header
  od -An -tu1 -j "$1" -N 4 "$icon" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}
magic=$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')
if [ "${magic:0:8}" = 00000100 ]; then
  cp "$icon" "$stage/installer/tavine.ico"
elif [ "$magic" = 89504e470d0a1a0a ]; then
  width=$(png_side 16) height=$(png_side 20)
  {
    le_bytes 0 2; le_bytes 1 2; le_bytes 1 2                       # an icon file of one picture
    le_bytes $((width % 256)) 1; le_bytes $((height % 256)) 1      # (256 is written 0)
    le_bytes 0 2; le_bytes 1 2; le_bytes 32 2                      # no palette, one plane, 32 bits
    le_bytes "$(stat -c %s "$icon")" 4; le_bytes 22 4              # the PNG's size and place
    cat "$icon"
  } >"$stage/installer/tavine.ico"
else
  echo "make-packages: $icon is neither an icon file nor a PNG" >&2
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
