"""Analysis and anonymization of texts stitched at random from PII fragments
and characters of several scripts: results keep their invariants and every
operator rebuilds the text around the same spans."""

import random

import maradune_rs

PIECES = [
    "4111 1111 1111 1111", "GB82 WEST 1234 5698 7654 32", "jane.doe@example.com",
    "(212) 555-0147", "+44 20 7946 0958", "192.168.0.1", "2024-01-31", "078-05-1120",
    "1HGCM82633A004352", "https://example.org/a?b=c", "943 476 5919", "١٢٣", "１２３",
    "号", "д", "é", "e\u0301", "ß", "İ", "\u200d", "\u00a0", "\n", " ", "-", ".", "(",
    "+", "_", "phone", "card", "\U0001F600", "x",
]


def stitched(rng):
    return "".join(rng.choice(PIECES) for _ in range(rng.randrange(1, 40)))


def replaced(text, spans):
    """`text` with each span, in characters, replaced as the default
    operator does."""
    parts = []
    cursor = 0
    for d in spans:
        parts.append(text[cursor:d["start"]])
        parts.append("<" + d["entity_type"] + ">")
        cursor = d["end"]
    parts.append(text[cursor:])
    return "".join(parts)


def test_results_keep_their_invariants(analyzer):
    rng = random.Random(7)
    for _ in range(120):
        text = stitched(rng)
        result = analyzer.analyze(text, context=["card"])
        assert result == maradune_rs.analyze(text, context=["card"])
        previous_end = 0
        for d in result:
            assert list(d) == ["entity_type", "start", "end", "score"]
            assert previous_end <= d["start"] < d["end"] <= len(text)
            assert 0.0 <= d["score"] <= 1.0
            previous_end = d["end"]


def test_operators_rebuild_the_text_around_the_spans():
    rng = random.Random(11)
    for _ in range(60):
        text = stitched(rng)
        spans = maradune_rs.analyze(text)
        assert maradune_rs.anonymize(text) == replaced(text, spans)
        assert maradune_rs.anonymize(text, operator="keep") == text
        masked = maradune_rs.anonymize(text, operator="mask", masking_char="€")
        assert len(masked) == len(text)
        redacted = maradune_rs.anonymize(text, operator="redact")
        assert len(redacted) == len(text) - sum(d["end"] - d["start"] for d in spans)


def test_many_spans_in_ascii_and_other_texts_index_the_str():
    # Enough detections to leave any small fixed buffer, in texts that are
    # all ASCII and texts that are not: the spans that analyze reports in
    # characters are the ones anonymize replaces in bytes.
    rng = random.Random(13)
    ascii_pieces = [p for p in PIECES if p.isascii()]
    for pieces in (ascii_pieces, PIECES):
        for _ in range(3):
            text = "".join(rng.choice(pieces) for _ in range(600))
            spans = maradune_rs.analyze(text)
            assert len(spans) > 40
            assert maradune_rs.anonymize(text) == replaced(text, spans)
