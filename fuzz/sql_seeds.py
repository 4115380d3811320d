#!/usr/bin/env python3
"""Writes the SQL texts the system holds into a folder, one file each, as seeds for fuzz_sql.

    fuzz/sql_seeds.py FOLDER

- the statements of the screens, the label engine and the framework: runs of C++ string literals
  (lines of a QStringList, or literals joined by + or <<) whose first line starts with an SQL word;
- the layouts' SQL of the demo plant (the $sql$ ... $sql$ texts of server/demo/planta.sql);
- the Oracle texts of the translator's tests (the first text of each case and the texts translated).
"""
import hashlib
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
SQL_START = re.compile(r"\s*(/\*.*?\*/\s*)*(SELECT|INSERT|UPDATE|DELETE|BEGIN|DECLARE|WITH|MERGE|SET|CALL|LOCK)\b",
                       re.I | re.S)
LITERAL = re.compile(r'R"([^(]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)
# What may stand between two literals of one statement.
JOINER = re.compile(r"^(\s|,|\+|<<|\(|\)|\{|QStringLiteral|QLatin1String(View)?|u8|u|//[^\n]*)*$")


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t", "\\": "\\", '"': '"', "'": "'"}.get(m.group(1), m.group(1)),
                  text)


def literals(source):
    for m in LITERAL.finditer(source):
        text = m.group(2) if m.group(2) is not None else unescape(m.group(3))
        yield m.start(), m.end(), text


def statements_in(source):
    out, run, last_end = [], None, 0
    for start, end, text in literals(source):
        if run is not None and JOINER.match(source[last_end:start]):
            run.append(text)
        else:
            if run:
                out.append("\n".join(run))
            run = [text] if SQL_START.match(text) else None
        last_end = end
    if run:
        out.append("\n".join(run))
    return out


def main():
    folder = pathlib.Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    texts = set()
    for sub in ("ph", "labels", "framework", "host", "session", "devices", "platform/db"):
        for path in sorted((root / sub).rglob("*.cpp")):
            texts.update(statements_in(path.read_text(encoding="utf-8")))
    demo = (root / "server/demo/planta.sql").read_text(encoding="utf-8")
    texts.update(re.findall(r"\$sql\$(.*?)\$sql\$", demo, re.S))
    tests = (root / "tests/platform/db/OracleDialectTest.cpp").read_text(encoding="utf-8")
    for _, _, text in literals(tests):
        if SQL_START.match(text) or "(+)" in text:
            texts.add(text)
    texts = {t for t in texts if t.strip()}
    for text in sorted(texts):
        data = text.encode("utf-8")
        (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)
    print(f"{len(texts)} texts written to {folder}")


if __name__ == "__main__":
    main()
