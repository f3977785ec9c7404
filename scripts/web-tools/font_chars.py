#!/usr/bin/env python3
"""Prints every character the game can draw, for the page's font subset:
printable ASCII and the yen sign, all kana and the punctuation and symbols of
JIS X 0208's first rows, and every character of the game's texts (the data
sources in data/, UTF-8) and of the texts in the code (UTF-8 literals and
Shift-JIS escapes in string literals)."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
chars = set(chr(c) for c in range(0x20, 0x7F))
chars.update("¥‾")
# JIS X 0208 rows 1 to 8: symbols, digits and letters, kana, Greek,
# Cyrillic, box drawing; and the half-width katakana of CP932.
for first in range(0x81, 0x85):
    for second in range(0x40, 0xFD):
        try:
            chars.update(bytes([first, second]).decode("cp932"))
        except UnicodeDecodeError:
            pass
chars.update(chr(c) for c in range(0xFF61, 0xFFA0))

def take_text(text):
    chars.update(ch for ch in text if ord(ch) >= 0x20)

for path in (root / "data").rglob("*"):
    if path.is_file() and path.suffix not in {".png", ".bmp", ".wav", ".mid", ".svg", ".ogg", ".cpp", ".sh"}:
        try:
            take_text(path.read_text("utf-8"))
        except UnicodeDecodeError:
            pass

escape = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
for path in list((root / "src").rglob("*.cpp")) + list((root / "src").rglob("*.h")):
    text = path.read_text("utf-8", errors="replace")
    take_text(text)
    for literal in escape.findall(text):
        raw = bytearray()
        i = 0
        while i < len(literal):
            if literal[i] == "\\" and i + 1 < len(literal) and literal[i + 1] == "x":
                m = re.match(r"[0-9A-Fa-f]{1,2}", literal[i + 2:])
                if m:
                    raw.append(int(m.group(0), 16))
                    i += 2 + len(m.group(0))
                    continue
            ch = literal[i]
            if ord(ch) < 0x80:
                raw.append(ord(ch))
            i += 1
        try:
            take_text(raw.decode("cp932"))
        except UnicodeDecodeError:
            pass

chars.discard("\ufffd")
sys.stdout.write("".join(sorted(chars)))
