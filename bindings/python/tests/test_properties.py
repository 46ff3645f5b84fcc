"""Random arguments of every kind for the module's calls: each call returns a
well-formed result or raises the exception of its first bad argument, and
calls from several threads on one Analyzer agree with the same calls made one
by one. The seed is printed with a failure; MARADUNE_PROPERTY_SEED repeats it."""

import hashlib
import math
import os
import random
import threading
import time

import pytest

import maradune_rs

SEED = int(os.environ.get("MARADUNE_PROPERTY_SEED", random.randrange(2**32)))
ROUNDS = 1000

SAMPLES = [
    "4111 1111 1111 1111",
    "john.smith@example.com",
    "(212) 555-0123",
    "+44 20 7946 0958",
    "078-05-1120",
    "DE89 3704 0044 0532 0130 00",
    "192.168.10.254",
    "https://www.example.org/a?q=1",
]
WORDS = ["call", "phone", "card", "the", "report", "café", "東京", "Zoë", "😀", "e\u0301", "ΣΟΦΙΑΣ", "Ⅻ"]
SEPARATORS = [" ", " ", "\n", ", ", ". ", "\t", "\u00a0", "\u3000"]


class UserError(Exception):
    pass


class LyingStr(str):
    """A str whose methods all lie: the module must read its characters."""

    def __str__(self):
        return "lie"

    def __eq__(self, other):
        return False

    __hash__ = str.__hash__

    def encode(self, *args, **kwargs):
        return b"lie"

    def __len__(self):
        return 0

    def upper(self):
        return "LIE"


class RewrittenList(list):
    """A list that iterates over other items than it holds."""

    def __init__(self, held, iterated):
        super().__init__(held)
        self.iterated = iterated

    def __iter__(self):
        return iter(self.iterated)

    def __len__(self):
        return 10**6


class YieldingSequence:
    """A sequence that lets other threads run between its items."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return len(self.items)

    def __getitem__(self, index):
        return self.items[index]

    def __iter__(self):
        for item in self.items:
            time.sleep(0)
            yield item


class FloatLike:
    def __init__(self, value):
        self.value = value

    def __float__(self):
        return self.value


class Indexable:
    def __index__(self):
        return 1


class BrokenFloat:
    def __float__(self):
        raise UserError("no float")


# Every exception a call may raise for an argument; anything else (SystemError,
# the module's PanicException) is a fault.
ALLOWED = (TypeError, ValueError, UnicodeEncodeError, OverflowError, UserError)


class Args:
    """Random arguments, each with the exception its conversion raises (None
    when it converts) and, for a list, the items the module reads."""

    def __init__(self, rng):
        self.rng = rng

    def plain_text(self):
        rng = self.rng
        parts = []
        for _ in range(rng.randrange(0, 14)):
            parts.append(rng.choice(SAMPLES) if rng.random() < 0.5 else rng.choice(WORDS))
            parts.append(rng.choice(SEPARATORS))
        return "".join(parts)

    def text(self):
        """(argument, its stored characters or None, exception)"""
        roll = self.rng.randrange(10)
        text = self.plain_text()
        if roll == 0:
            return LyingStr(text), text, None
        if roll == 1:
            return text + "\ud800", None, UnicodeEncodeError
        if roll == 2:
            return self.rng.choice([None, text.encode(), 5, [text]]), None, TypeError
        return text, text, None

    def language(self):
        roll = self.rng.randrange(8)
        if roll == 0:
            return self.rng.choice([None, b"en", 1]), TypeError
        if roll == 1:
            return "\udc80", UnicodeEncodeError
        return self.rng.choice(["en", "de", "", "EN", "*", "zz", LyingStr("en")]), None

    def name(self):
        rng = self.rng
        return rng.choice(["phone_number", "EMAIL_ADDRESS", "Credit_Card", "us_ssn", "iban_code", "ß", "", "NOPE"])

    def names(self):
        """(argument, the items the module reads or None, exception)"""
        rng = self.rng
        items = [self.name() for _ in range(rng.randrange(0, 4))]
        roll = rng.randrange(16)
        if roll < 4:
            return None, None, None
        if roll == 4:
            return tuple(items), items, None
        if roll == 5:
            return RewrittenList(["IGNORED"], items), items, None
        if roll == 6:
            return YieldingSequence(items), items, None
        if roll == 7:
            return rng.choice([range(0), b""]), [], None
        if roll == 8:
            return rng.choice(["PHONE_NUMBER", LyingStr("x")]), None, TypeError
        if roll == 9:
            return rng.choice([set(items), {"a": 1}, (i for i in items), iter(items)]), None, TypeError
        if roll == 10:
            return items + [rng.choice([None, 3, b"x"])], None, TypeError
        if roll == 11:
            return items + ["\ud800"], None, UnicodeEncodeError
        if roll == 12:
            return [LyingStr(i) for i in items], items, None
        return items, items, None

    def threshold(self):
        """(argument, its float value or None, exception)"""
        rng = self.rng
        roll = rng.randrange(14)
        if roll < 3:
            return None, None, None
        if roll == 3:
            return 10**400, None, OverflowError
        if roll == 4:
            return rng.choice(["0.5", [0.5]]), None, TypeError
        if roll == 5:
            return BrokenFloat(), None, UserError
        if roll == 6:
            value = rng.uniform(-1, 2)
            return FloatLike(value), value, None
        if roll == 7:
            return Indexable(), 1.0, None
        if roll == 8:
            value = rng.choice([True, False, 0, 1])
            return value, float(value), None
        value = rng.choice([rng.random(), rng.uniform(-1, 2), 0.0, 1.0, 1e308, -1e308, math.inf, -math.inf, math.nan])
        return value, value, None

    def optional_text(self):
        roll = self.rng.randrange(8)
        if roll < 3:
            return None, None, None
        if roll == 3:
            return 3, None, TypeError
        if roll == 4:
            return "\ud800", None, UnicodeEncodeError
        value = self.rng.choice(["", "X", "ünï", "<>"])
        return (LyingStr(value) if roll == 5 else value), value, None

    def string(self, choices):
        roll = self.rng.randrange(10)
        if roll == 0:
            return self.rng.choice([None, 1, b"*"]), None, TypeError
        value = self.rng.choice(choices)
        return (LyingStr(value) if roll == 1 else value), value, None


def first_error(*errors):
    return next((e for e in errors if e is not None), None)


def outcome(call, *args, **kwargs):
    """What a call gave: ("ok", result) or ("raised", type, message)."""
    try:
        return ("ok", call(*args, **kwargs))
    except BaseException as error:  # noqa: B902 -- PanicException is a BaseException
        return ("raised", type(error), str(error))


def check_raised(got, expected):
    assert got[0] == "raised", f"expected {expected.__name__}, got {got}"
    assert got[1] is expected, got


def check_detections(result, text, wanted, threshold, supported):
    """A well-formed analysis of `text` (its stored characters)."""
    assert type(result) is list
    previous = None
    for d in result:
        assert type(d) is dict and list(d) == ["entity_type", "start", "end", "score"]
        kind, start, end, score = d["entity_type"], d["start"], d["end"], d["score"]
        assert type(kind) is str and type(start) is int and type(end) is int and type(score) is float
        assert 0 <= start < end <= len(text), d
        assert kind in supported and (wanted is None or kind in wanted), d
        assert 0.0 <= score <= 1.0
        if threshold is not None:
            assert score >= threshold, (d, threshold)
        if previous is not None:
            assert previous["end"] <= start, (previous, d)
        previous = d


def wanted_types(items):
    return None if items is None else {str.upper(str.__str__(i)) for i in items}


def test_analyze_and_method_take_any_arguments(rng, analyzer):
    print(f"seed {SEED}")
    args = Args(rng)
    supported = set(maradune_rs.supported_entities())
    for _ in range(ROUNDS):
        text, stored, text_error = args.text()
        language, language_error = args.language()
        entities, entity_items, entities_error = args.names()
        threshold, threshold_value, threshold_error = args.threshold()
        allow_list, allow_items, allow_error = args.names()
        context, _, context_error = args.names()
        kwargs = dict(language=language, entities=entities, score_threshold=threshold,
                      allow_list=allow_list, context=context)
        error = first_error(text_error, language_error, entities_error, threshold_error, allow_error, context_error)
        call = rng.choice([maradune_rs.analyze, analyzer.analyze])
        got = outcome(call, text, **kwargs)
        if error is not None:
            check_raised(got, error)
            continue
        assert got[0] == "ok", (got, text, kwargs)
        result = got[1]
        if threshold_value is not None and math.isnan(threshold_value):
            assert result == []
            continue
        check_detections(result, stored, wanted_types(entity_items), threshold_value, supported)
        allowed = {str.lower(str.__str__(i)) for i in allow_items or []}
        assert not any(stored[d["start"]:d["end"]].lower() in allowed for d in result)


def test_offsets_count_characters(rng, analyzer):
    """Characters of one to four bytes before a text shift its detections by
    their number, whatever their bytes."""
    print(f"seed {SEED}")
    args = Args(rng)
    for _ in range(ROUNDS):
        core = args.plain_text()
        prefix = "".join(rng.choice(["😀", "é", "東京", "Ω", "\u0301", "a"]) for _ in range(rng.randrange(1, 6))) + "\n"
        alone = analyzer.analyze(core)
        after = analyzer.analyze(prefix + core)
        shift = len(prefix)
        assert after == [dict(d, start=d["start"] + shift, end=d["end"] + shift) for d in alone], (prefix, core)
        for d in after:
            assert (prefix + core)[d["start"]:d["end"]] == core[d["start"] - shift:d["end"] - shift]


def replaced(operator, new_value, masking_char, kind, span):
    if operator == "replace":
        return new_value if new_value else f"<{kind}>"
    if operator == "redact":
        return ""
    if operator == "keep":
        return span
    if operator == "mask":
        return masking_char * len(span)
    return hashlib.sha256(span.encode()).hexdigest()


def test_anonymize_takes_any_arguments(rng, analyzer):
    print(f"seed {SEED}")
    args = Args(rng)
    operators = ["replace", "redact", "mask", "hash", "keep", "surrogate", "encrypt", "decrypt", "Replace", ""]
    for _ in range(ROUNDS):
        text, stored, text_error = args.text()
        language, language_error = args.language()
        operator, operator_value, operator_error = args.string(operators)
        new_value, new_text, new_value_error = args.optional_text()
        masking_char, mask_value, mask_error = args.string(["*", "", "ab", "€", "😀", "e\u0301"])
        entities, entity_items, entities_error = args.names()
        threshold, threshold_value, threshold_error = args.threshold()
        kwargs = dict(language=language, operator=operator, new_value=new_value, masking_char=masking_char,
                      entities=entities, score_threshold=threshold)
        error = first_error(text_error, language_error, operator_error, new_value_error, mask_error,
                            entities_error, threshold_error)
        got = outcome(maradune_rs.anonymize, text, **kwargs)
        if error is not None:
            check_raised(got, error)
            continue
        spans = analyzer.analyze(stored, language, entity_items, threshold_value)
        refusal = None
        if operator_value not in ("replace", "redact", "mask", "hash", "keep", "surrogate", "encrypt"):
            refusal = f"unknown anonymize operator `{operator_value}`"
        elif operator_value == "encrypt":
            refusal = "`key` is required"
        elif operator_value == "mask" and len(mask_value) != 1:
            refusal = "masking_char must be exactly one character"
        if spans and refusal:
            assert got[:2] == ("raised", ValueError) and got[2] == refusal, got
            continue
        assert got[0] == "ok" and type(got[1]) is str, got
        if not spans:
            assert got[1] == stored
            continue
        assert got[1].startswith(stored[:spans[0]["start"]]) and got[1].endswith(stored[spans[-1]["end"]:])
        if operator_value == "surrogate":
            assert maradune_rs.anonymize(text, **kwargs) == got[1]
            continue
        expected, at = [], 0
        for d in spans:
            span = stored[d["start"]:d["end"]]
            expected += [stored[at:d["start"]], replaced(operator_value, new_text, mask_value, d["entity_type"], span)]
            at = d["end"]
        assert got[1] == "".join(expected) + stored[at:]


def test_supported_entities_take_any_language(rng, analyzer):
    print(f"seed {SEED}")
    args = Args(rng)
    listed = maradune_rs.supported_entities()
    assert listed == sorted(set(listed), key=lambda s: s.encode())
    for _ in range(ROUNDS):
        language, error = args.language()
        for call in (maradune_rs.supported_entities, analyzer.supported_entities):
            got = outcome(call, language)
            if error is not None:
                check_raised(got, error)
            else:
                assert got == ("ok", listed)


def test_threads_on_one_analyzer_agree_with_serial_calls(rng):
    print(f"seed {SEED}")
    args = Args(rng)
    analyzer = maradune_rs.Analyzer()
    calls = []
    for _ in range(60):
        text, _, _ = args.text()
        entities, _, _ = args.names()
        context, _, _ = args.names()
        threshold, _, _ = args.threshold()
        language, _ = args.language()
        if rng.random() < 0.1:
            calls.append((analyzer.supported_entities, (language,), {}))
        else:
            calls.append((analyzer.analyze, (text,), dict(language=language, entities=entities,
                                                          score_threshold=threshold, context=context)))
    serial = [outcome(call, *a, **k) for call, a, k in calls]
    assert not any(o[0] == "raised" and not issubclass(o[1], ALLOWED) for o in serial), serial

    count = rng.randrange(4, 9)
    barrier = threading.Barrier(count)
    seen = [None] * count

    def run(slot):
        order = list(range(len(calls)))
        random.Random(f"{SEED}/{slot}").shuffle(order)
        barrier.wait()
        got = {}
        for i in order:
            call, a, k = calls[i]
            got[i] = outcome(call, *a, **k)
        seen[slot] = got

    threads = [threading.Thread(target=run, args=(slot,)) for slot in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for got in seen:
        assert [got[i] for i in range(len(calls))] == serial


@pytest.fixture
def rng(request):
    return random.Random(f"{SEED}/{request.node.name}")
