#!/usr/bin/env python3
"""Validates documents of mosaiker-update --format json against the schema in README.md.

Usage: check_json.py [--find-blocks] README.md FILE...  (exit status 0 when every file is valid)
With --find-blocks, the schema of mosaiker-update --find-blocks --format json.
"""
import json
import sys

import jsonschema

MARK = "<!-- The schema of --format json"
FIND_BLOCKS_MARK = "<!-- The schema of --find-blocks --format json"


def schema_of(readme, mark):
    text = open(readme, encoding="utf-8").read()
    at = text.index(mark)
    start = text.index("```json\n", at) + len("```json\n")
    end = text.index("```", start)
    return json.loads(text[start:end])


def main():
    args = sys.argv[1:]
    mark = MARK
    if args and args[0] == "--find-blocks":
        mark = FIND_BLOCKS_MARK
        args = args[1:]
    schema = schema_of(args[0], mark)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    bad = 0
    for path in args[1:]:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        for error in validator.iter_errors(document):
            print(f"{path}: {error.json_path}: {error.message}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
