#!/usr/bin/env python3
"""Validates documents of mosaiker-update --format json against the schema in README.md.

Usage: check_json.py README.md FILE...  (exit status 0 when every file is valid)
"""
import json
import sys

import jsonschema

MARK = "<!-- The schema of --format json"


def schema_of(readme):
    text = open(readme, encoding="utf-8").read()
    at = text.index(MARK)
    start = text.index("```json\n", at) + len("```json\n")
    end = text.index("```", start)
    return json.loads(text[start:end])


def main():
    schema = schema_of(sys.argv[1])
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    bad = 0
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            document = json.load(f)
        for error in validator.iter_errors(document):
            print(f"{path}: {error.json_path}: {error.message}")
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
