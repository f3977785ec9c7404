#!/usr/bin/env python3
"""The bundled game's word lists and extras list keep the rules data/README.md gives them.

Every opponent's list (ch1 ... ch7, the staff battle's ks03 and ミナト's s0a, fought in the
extras) holds at least 180 words, and no display text or reading twice; every extras entry shows
the fighter its episode has the player fight (the script's last #enemy). Reads the UTF-8 sources in data/text/; prints one line
per finding and exits 1 when there is any.
"""

import os
import sys

OPPONENTS = ["ch1", "ch2", "ch3", "ch4", "ch5", "ch6", "ch7", "ks03", "s0a"]
MIN_WORDS = 180


def lines_of(text_dir, name):
    with open(os.path.join(text_dir, name), encoding="utf-8") as fh:
        return fh.read().split("\n")


def words(lines):
    """(line number, display, reading) of every word line after #end."""
    out, after = [], False
    for n, line in enumerate(lines, 1):
        if line == "#end":
            after = True
            continue
        fields = line.split(",")
        if after and len(fields) == 2 and not line.startswith((";", "#")):
            out.append((n, fields[0], fields[1]))
    return out


def check_list(text_dir, name):
    found = []
    ws = words(lines_of(text_dir, name))
    if len(ws) < MIN_WORDS:
        found.append(f"{name}: {len(ws)} words, fewer than {MIN_WORDS}")
    for k, what in ((1, "display text"), (2, "reading")):
        first = {}
        for w in ws:
            if w[k] in first:
                found.append(f"{name}:{w[0]}: {what} {w[k]} already on line {first[w[k]]}")
            else:
                first[w[k]] = w[0]
    return found


def last_enemy(lines):
    enemy = None
    for line in lines:
        fields = line.split(",")
        if len(fields) == 2 and fields[0] == "#enemy":
            enemy = fields[1]
    return enemy


def check_extras(text_dir):
    found = []
    for n, line in enumerate(lines_of(text_dir, "kuso"), 1):
        fields = line.split(",")
        if len(fields) != 3:
            continue
        enemy = last_enemy(lines_of(text_dir, fields[2]))
        if fields[1] != enemy:
            found.append(f"kuso:{n}: {fields[0]} shows {fields[1]}, but {fields[2]} has the player fight {enemy}")
    return found


def main():
    text_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "data", "text")
    found = check_extras(text_dir)
    for name in OPPONENTS:
        found += check_list(text_dir, name)
    for line in found:
        print(line)
    print(f"{len(OPPONENTS)} word lists and the extras list checked, {len(found)} findings")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
