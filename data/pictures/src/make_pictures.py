#!/usr/bin/env python3
"""Writes every SVG picture of the bundled game into data/pictures/ (run from anywhere)."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import screens  # noqa: E402


def main():
    screens.all_screens()
    here = os.path.dirname(os.path.abspath(__file__))
    if os.path.exists(os.path.join(here, "backgrounds.py")):
        import backgrounds
        backgrounds.all_backgrounds()
    if os.path.exists(os.path.join(here, "fighters.py")):
        import fighters
        fighters.all_fighters(sys.argv[1:])
    write_keys()


def write_keys():
    """keys.txt: pictures drawn with a key colour and how the pipeline stores them."""
    out_dir = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    names = sorted(n[:-4] for n in os.listdir(out_dir) if n.endswith(".svg"))
    lines = []
    for n in names:
        if n.endswith("_name") or n in ("winfont", "losefont", "spfont"):
            lines.append(f"{n} decoder")
        elif n.endswith("_wink") or n in ("fhigh", "flow", "notetip"):
            lines.append(f"{n} copy")
    with open(os.path.join(out_dir, "keys.txt"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
