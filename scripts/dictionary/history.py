#!/usr/bin/env python3
"""Writes app/DictionaryHistory.txt: every earlier translation the shipped dictionary gave.

A user's own dictionary copy (quorvel.dic in his configuration folder) holds the rows of the
dictionary that came with the program when the copy was made. When a newer program brings a
corrected word, the translator replaces a row of the user's copy that still holds a word an
earlier shipped dictionary gave (the user never changed it) and keeps a row he changed himself.
This file tells the program those earlier words; it is compiled into the program.

    scripts/dictionary/history.py [commit]      (every version of app/quorvel.dic up to commit)

build.py adds the rows it replaces when it writes app/quorvel.dic, so the history grows with
every regeneration; this script rebuilds it from the git history and keeps the rows already there.
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
from build import HEADER, escape, read_rows_text  # noqa: E402

HISTORY = os.path.join(ROOT, "app", "DictionaryHistory.txt")
HISTORY_HEADER = [
    HEADER,
    "# Earlier translations of the shipped dictionary (scripts/dictionary/history.py): English, Chinese, Malay.",
    "# A user's copy still holding one of them takes the current translation; an English text may repeat.",
]


def read_history():
    if not os.path.exists(HISTORY):
        return set()
    with open(HISTORY, encoding="utf-8") as f:
        return set(read_rows_text(f.read(), HISTORY, header=True))


def write_history(rows, current):
    """Writes the history: rows (English, Chinese, Malay) whose translation differs from the
    current dictionary's row of that English (current: casefolded English -> row)."""
    kept = set()
    for en, zh, ms in rows:
        now = current.get(en.casefold())
        if now is None or (zh, ms) != (now[1], now[2]):
            kept.add((en, zh, ms))
    with open(HISTORY, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(HISTORY_HEADER) + "\n")
        for row in sorted(kept, key=lambda r: (r[0].casefold(), r)):
            f.write("\t".join(escape(c) for c in row) + "\n")
    return len(kept)


def main():
    upto = sys.argv[1] if len(sys.argv) > 1 else "HEAD"
    commits = subprocess.run(["git", "rev-list", upto, "--", "app/quorvel.dic"], cwd=ROOT, check=True,
                             capture_output=True, text=True).stdout.split()
    rows = read_history()
    for c in commits:
        text = subprocess.run(["git", "show", f"{c}:app/quorvel.dic"], cwd=ROOT, check=True,
                              capture_output=True).stdout.decode("utf-8")
        rows |= set(read_rows_text(text, f"{c}:app/quorvel.dic", header=True))
    with open(os.path.join(ROOT, "app", "quorvel.dic"), encoding="utf-8") as f:
        current = {r[0].casefold(): r for r in read_rows_text(f.read(), "app/quorvel.dic", header=True)}
    n = write_history(rows, current)
    print(f"{n} earlier translations in {os.path.relpath(HISTORY, ROOT)}")


if __name__ == "__main__":
    main()
