#!/usr/bin/env python3
"""Checks translated catalogue files against l10n/locales/en.json.

Usage: scripts/check_locale_files.py [locale ...]   (default: every locale file)

For each locale: same key set as en.json, every text non-empty, the same
{placeholders} as the English text (each exactly once), no stray braces,
and the same number of line breaks. Exits non-zero on the first bad file set.
"""
import json
import re
import sys
from collections import Counter
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
LOCALES = ROOT / "l10n" / "locales"
PLACEHOLDER = re.compile(r"\{([A-Za-z_][A-Za-z0-9_]*)\}")


def load(path):
    with open(path, encoding="utf-8") as fh:
        data = json.load(fh)
    if not isinstance(data, dict):
        raise ValueError(f"{path}: not a JSON object")
    return data


def placeholders(text):
    return Counter(PLACEHOLDER.findall(text))


def check(locale, en, schema):
    problems = []
    data = load(LOCALES / f"{locale}.json")
    for key in sorted(en.keys() - data.keys()):
        problems.append(f"missing key {key}")
    for key in sorted(data.keys() - en.keys()):
        problems.append(f"unknown key {key}")
    for key, text in data.items():
        if key not in en:
            continue
        if not isinstance(text, str) or not text.strip():
            problems.append(f"{key}: empty or not a text")
            continue
        want = placeholders(en[key])
        declared = Counter(v["name"] for v in schema.get(key, {}).get("values", []))
        if want != declared:
            problems.append(f"{key}: en.json placeholders {dict(want)} differ from schema {dict(declared)}")
        got = placeholders(text)
        if got != want:
            problems.append(f"{key}: placeholders {dict(got)}, expected {dict(want)}")
        rest = PLACEHOLDER.sub("", text)
        if "{" in rest or "}" in rest:
            problems.append(f"{key}: stray brace in {text!r}")
        if text.count("\n") != en[key].count("\n"):
            problems.append(f"{key}: {text.count(chr(10))} line breaks, English has {en[key].count(chr(10))}")
    return problems


def main(argv):
    en = load(LOCALES / "en.json")
    schema = load(ROOT / "l10n" / "schema.json")
    locales = argv or sorted(p.stem for p in LOCALES.glob("*.json") if p.stem != "en")
    failed = False
    for locale in locales:
        problems = check(locale, en, schema)
        status = "ok" if not problems else f"{len(problems)} problem(s)"
        print(f"{locale}: {status}")
        for p in problems:
            print(f"  {p}")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
