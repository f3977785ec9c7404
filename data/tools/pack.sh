#!/bin/sh
# Packs the members listed in LIST (one name a line, sorted; each line taken as
# a name, never as an option) from DIRECTORY into the tar archive OUTPUT, with
# everything that could differ between two builds fixed: names sorted, time,
# owner, group and mode.
#   pack.sh OUTPUT DIRECTORY LIST
set -eu
out=$1
dir=$2
list=$3
LC_ALL=C tar --format=ustar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
    --mode=0644 --no-recursion --verbatim-files-from -cf "$out.part" -C "$dir" -T "$list"
mv -f "$out.part" "$out"
