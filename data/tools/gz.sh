#!/bin/sh
# Compresses one built file into an archive member: gzip without name or time
# stamp, so the same input always gives the same bytes.
#   gz.sh INPUT OUTPUT
set -eu
gzip -n -9 -c "$1" > "$2.part"
mv -f "$2.part" "$2"
