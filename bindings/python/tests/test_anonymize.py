import hashlib
import random
import time

import pytest

import maradune_rs
from conftest import assert_raises

TEXT = ("Zoë 😀 wrote from zoe.quillane@example.com; card 4111 1111 1111 1111, "
        "SSN 078-05-1120.")
CLEAN = "Nothing personal in this sentence, just words."


def rebuild(text, replace):
    """`text` with every detected span replaced by replace(detection, span)."""
    out, cursor = [], 0
    for d in maradune_rs.analyze(text):
        out.append(text[cursor:d["start"]])
        out.append(replace(d, text[d["start"]:d["end"]]))
        cursor = d["end"]
    out.append(text[cursor:])
    return "".join(out)


def test_text_holds_detections():
    assert len(maradune_rs.analyze(TEXT)) >= 3


@pytest.mark.parametrize("kwargs,replace", [
    ({}, lambda d, span: f"<{d['entity_type']}>"),
    ({"operator": "replace"}, lambda d, span: f"<{d['entity_type']}>"),
    ({"operator": "replace", "new_value": "[x]"}, lambda d, span: "[x]"),
    # An empty new_value counts as none.
    ({"operator": "replace", "new_value": ""}, lambda d, span: f"<{d['entity_type']}>"),
    ({"operator": "redact"}, lambda d, span: ""),
    ({"operator": "redact", "new_value": "ignored"}, lambda d, span: ""),
    ({"operator": "keep"}, lambda d, span: span),
    ({"operator": "mask"}, lambda d, span: "*" * len(span)),
    ({"operator": "mask", "masking_char": "€"}, lambda d, span: "€" * len(span)),
    ({"operator": "mask", "masking_char": "#", "new_value": "ignored"},
     lambda d, span: "#" * len(span)),
    ({"operator": "hash"}, lambda d, span: hashlib.sha256(span.encode()).hexdigest()),
])
def test_operators(kwargs, replace):
    assert maradune_rs.anonymize(TEXT, **kwargs) == rebuild(TEXT, replace)


def test_masking_char_is_ignored_by_other_operators():
    assert maradune_rs.anonymize(TEXT, masking_char="") == rebuild(
        TEXT, lambda d, span: f"<{d['entity_type']}>")


def test_surrogate_is_deterministic():
    first = maradune_rs.anonymize(TEXT, operator="surrogate")
    assert first == maradune_rs.anonymize(TEXT, operator="surrogate")
    assert "zoe.quillane@example.com" not in first
    assert "078-05-1120" not in first
    assert first.startswith("Zoë 😀 wrote from ")


def test_entities_and_threshold_select_spans():
    only_email = maradune_rs.anonymize(TEXT, entities=["email_address"])
    assert only_email == TEXT.replace("zoe.quillane@example.com", "<EMAIL_ADDRESS>")
    assert maradune_rs.anonymize(TEXT, entities=[]) == TEXT
    assert maradune_rs.anonymize(TEXT, score_threshold=1.01) == TEXT


@pytest.mark.parametrize("kwargs,message", [
    ({"operator": "decrypt"}, "unknown anonymize operator `decrypt`"),
    ({"operator": "REPLACE"}, "unknown anonymize operator `REPLACE`"),
    ({"operator": ""}, "unknown anonymize operator ``"),
    ({"operator": " mask"}, "unknown anonymize operator ` mask`"),
    ({"operator": "encrypt"}, "`key` is required"),
    ({"operator": "mask", "masking_char": ""}, "masking_char must be exactly one character"),
    ({"operator": "mask", "masking_char": "##"}, "masking_char must be exactly one character"),
    ({"operator": "mask", "masking_char": "e\u0301"},
     "masking_char must be exactly one character"),
])
def test_operator_errors(kwargs, message):
    error = assert_raises(ValueError, message, None, maradune_rs.anonymize, TEXT, **kwargs)
    assert error.args == (message,)
    # Without a detected span no operator is consulted.
    assert maradune_rs.anonymize(CLEAN, **kwargs) == CLEAN


@pytest.mark.parametrize("operator,replace", [
    ("hash", lambda d, span: hashlib.sha256(span.encode()).hexdigest()),
    ("mask", lambda d, span: "*" * len(span)),
])
def test_long_outputs_match_span_by_span_rebuilding(operator, replace):
    # Tens of megabytes of output, made into a str in pieces whose ends fall
    # among characters of one to four bytes.
    rng = random.Random(time.monotonic_ns())
    fillers = ["é", "東京", "😀", "ß ", " "]
    text = "".join(f"u{i}@example.com {rng.choice(fillers) * rng.randint(1, 5)} "
                   for i in range(300_000))
    assert maradune_rs.anonymize(text, operator=operator) == rebuild(text, replace)
