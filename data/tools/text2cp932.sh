#!/bin/sh
# Converts one UTF-8 text source of the game (a member of "ta", or the kana
# table) to the CP932 bytes the game reads. Fails, naming the file and line,
# when a line holds a carriage return (the game's readers keep it as part of the
# last field) or a character that CP932 cannot encode.
#   text2cp932.sh SOURCE OUTPUT
set -u
src=$1
out=$2
status=0

LC_ALL=C awk -v name="$src" '/\r/ { print name ":" NR ": carriage return in line (use bare line feeds)"; bad = 1 }
    END { exit bad }' "$src" >&2 || status=1

if ! iconv -f UTF-8 -t CP932 "$src" > "$out.part" 2>/dev/null; then
    status=1
    n=0
    while IFS= read -r line || [ -n "$line" ]; do
        n=$((n + 1))
        if ! printf '%s\n' "$line" | iconv -f UTF-8 -t CP932 > /dev/null 2>&1; then
            echo "$src:$n: line cannot be encoded in CP932: $line" >&2
        fi
    done < "$src"
fi

if [ "$status" -ne 0 ]; then
    rm -f "$out.part"
    exit 1
fi
mv -f "$out.part" "$out"
