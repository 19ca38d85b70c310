#!/usr/bin/env python3
"""Builds app/quorvel.dic, the dictionary of interface texts that ships with the program.

The translations live in this folder in batches (batch-*.tsv): one row a line, English, Chinese
and Malay separated by a TAB, the English without its accelerator "&" and trailing "...", lines
beginning with "#" ignored. The English texts come from the program itself: run the dictionary
test in English with QUORVEL_DICTIONARY_OUT set,

    QUORVEL_DICTIONARY_OUT=/tmp/collected.dic build/tests/app/tst_app coverage
    scripts/dictionary/build.py --collected /tmp/collected.dic

(scripts/dictionary/regenerate.sh, or `cmake --build build --target dictionary`, does both) and
every text a window showed that no batch translates is listed (and written to --todo) so it
can be added to a batch. The script refuses a row translated twice, an accelerator or "..." in a
translation and an empty one, and reports rows whose translation strays from the glossary below.
"""
import argparse
import glob
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
HEADER = "QUORVEL DICTIONARY 1"

# The words a school office uses, one choice each: an English word in a text asks for this
# Chinese and this Malay word in its translation (any of the alternatives given).
GLOSSARY = [
    ("student", ["学生", "新生"], ["murid"]),
    ("teacher", ["教师", "老师"], ["guru"]),
    ("attendance", ["出席", "考勤", "点名"], ["kehadiran"]),
    ("visitor", ["访客"], ["pelawat"]),
    ("co-curriculum", ["课外活动"], ["kokurikulum"]),
    ("ranking", ["排名", "名次"], ["kedudukan"]),
    ("fees", ["费"], ["yuran"]),
    ("holiday", ["假"], ["cuti"]),
    ("subject", ["科"], ["mata pelajaran", "subjek", "mp"]),
    ("password", ["密码"], ["kata laluan"]),
    ("standard", ["年级"], ["tahun"]),
    ("semester", ["学期"], ["penggal"]),
    ("analys", ["分析"], ["analisis"]),
    ("nationality", ["国籍", "公民"], ["kewarganegaraan"]),
    ("below satisfy", ["欠佳"], ["kurang memuaskan"]),
]


def unescape(s):
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            n = s[i + 1]
            out.append({"t": "\t", "n": "\n", "\\": "\\"}.get(n, "\\" + n))
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)


def escape(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "")


def read_rows(path, header):
    with open(path, encoding="utf-8") as f:
        return read_rows_text(f.read(), path, header)


def read_rows_text(text, path, header):
    rows = []
    lines = text.split("\n")
    if header and (not lines or lines[0].strip() != HEADER):
        sys.exit(f"{path}: not a dictionary file")
    for n, line in enumerate(lines[1:] if header else lines, 2 if header else 1):
        line = line.rstrip("\r")
        if not line or line.startswith("#"):
            continue
        parts = line.split("\t")
        if len(parts) != 3:
            sys.exit(f"{path}:{n}: not three columns: {line!r}")
        rows.append(tuple(unescape(p) for p in parts))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--collected", help="the dictionary the English test run grew")
    ap.add_argument("--todo", default="/tmp/dictionary-todo.txt", help="texts without translation")
    ap.add_argument("--out", default=os.path.join(ROOT, "app", "quorvel.dic"))
    ap.add_argument("--verbose", action="store_true", help="also list shared translations")
    args = ap.parse_args()

    errors, warnings = [], []
    table = {}
    for path in sorted(glob.glob(os.path.join(HERE, "batch-*.tsv"))):
        for en, zh, ms in read_rows(path, header=False):
            key = en.casefold()
            if key in table:
                errors.append(f"{os.path.basename(path)}: {en!r} translated twice")
                continue
            if re.search(r"&(?!&)", (zh + ms).replace("&&", "")) or zh.endswith("...") or ms.endswith("..."):
                errors.append(f"{en!r}: a translation holds an accelerator or '...'")
            if not zh or not ms:
                errors.append(f"{en!r}: an empty translation")
            if max(len(en), len(zh), len(ms)) > 255:
                errors.append(f"{en!r}: longer than 255 characters")
            table[key] = (en, zh, ms)

    # The texts the same in every language, as the dictionary test lists them.
    with open(os.path.join(ROOT, "tests", "app", "SameEverywhere.inc"), encoding="utf-8") as f:
        for line in f:
            if line.lstrip().startswith("//"):
                continue
            for en in re.findall(r'"((?:[^"\\]|\\.)*)"', line):
                if en.casefold() in table:
                    errors.append(f"{en!r} is the same everywhere and translated in a batch")
                table[en.casefold()] = (en, en, en)

    missing = []
    if args.collected:
        seen_file = args.collected + ".seen"
        seen = []
        if os.path.exists(seen_file):
            with open(seen_file, encoding="utf-8") as f:
                seen = [unescape(l) for l in f.read().split("\n") if l]
        known = {r[0].casefold() for r in read_rows(args.collected, header=True)}
        for en in sorted(set(seen), key=str.casefold):
            if en.casefold() not in table and en not in missing:
                missing.append(en)
        unseen = [v[0] for k, v in table.items() if k not in known and k not in {s.casefold() for s in seen}]
        if unseen:
            warnings.append(f"{len(unseen)} translated texts no window showed (kept)")

    # Shared translations are fine for the windows (each control keeps its English), but a
    # text only the dictionary knows goes back to the first of them: listed for a look.
    for col, name in ((1, "Chinese"), (2, "Malay")):
        owner = {}
        for key, row in table.items():
            k = row[col].casefold()
            if k in owner and owner[k] != key and args.verbose:
                warnings.append(f"{name} {row[col]!r} translates both {table[owner[k]][0]!r} and {row[0]!r}")
            owner.setdefault(k, key)

    for key, (en, zh, ms) in table.items():
        words = en.casefold()
        for term, zhs, mss in GLOSSARY:
            if term in words.replace("co-curricular", "co-curriculum"):
                if not any(z in zh for z in zhs) and zh != en:
                    warnings.append(f"glossary: {en!r} -> Chinese {zh!r} lacks {zhs[0]}")
                if not any(m in ms.casefold() for m in mss) and ms != en:
                    warnings.append(f"glossary: {en!r} -> Malay {ms!r} lacks {mss[0]}")

    for w in warnings:
        print("warning:", w, file=sys.stderr)
    if missing:
        with open(args.todo, "w", encoding="utf-8") as f:
            f.write("\n".join(missing) + "\n")
        print(f"{len(missing)} texts without translation, listed in {args.todo}", file=sys.stderr)
    elif args.collected and os.path.exists(args.todo):
        os.remove(args.todo)  # the list of an earlier run
    if errors:
        for e in errors:
            print("error:", e, file=sys.stderr)
        sys.exit(1)

    rows = sorted(table.values(), key=lambda r: r[0].casefold())
    rows += [(en, en, en) for en in missing]
    rows.sort(key=lambda r: r[0].casefold())
    if os.path.abspath(args.out) == os.path.join(ROOT, "app", "quorvel.dic"):
        # The words this run replaces go into the history, so that users' copies holding them
        # take the new ones (scripts/dictionary/history.py).
        import history
        earlier = read_rows(args.out, header=True) if os.path.exists(args.out) else []
        history.write_history(history.read_history() | set(earlier), {r[0].casefold(): r for r in rows})
    with open(args.out, "w", encoding="utf-8", newline="\n") as f:
        f.write(HEADER + "\n# English\tChinese\tMalay\n")
        for r in rows:
            f.write("\t".join(escape(c) for c in r) + "\n")
    print(f"{args.out}: {len(rows)} rows, {len(missing)} without translation")


if __name__ == "__main__":
    main()
