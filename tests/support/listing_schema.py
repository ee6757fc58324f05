"""Validates what slicewatcher-list --json writes against
docs/slicewatcher-list.schema.json: every test that reads the tool's JSON
goes through load_listing, so that each document a test makes is checked."""

import json
import os

import jsonschema

SCHEMA_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                           "slicewatcher-list.schema.json")

_validator = None


def _schema_validator():
    global _validator
    if _validator is None:
        with open(SCHEMA_PATH, encoding="utf-8") as f:
            schema = json.load(f)
        jsonschema.Draft202012Validator.check_schema(schema)
        _validator = jsonschema.Draft202012Validator(schema)
    return _validator


def validate_listing(document):
    """Raises jsonschema.ValidationError, naming the first key that breaks
    the schema, unless the parsed document follows it."""
    _schema_validator().validate(document)
    return document


def load_listing(text):
    """The parsed JSON of slicewatcher-list --json (bytes or str), validated."""
    if isinstance(text, bytes):
        text = text.decode("utf-8", "surrogateescape")
    return validate_listing(json.loads(text))
