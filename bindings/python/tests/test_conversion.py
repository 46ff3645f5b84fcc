import sys

import pytest

import maradune_rs
from conftest import FloatSpy, assert_raises

EMAIL_TEXT = "Write to jane.doe@example.com today."


class Unsequenced:
    pass


class LyingLength:
    """A sequence whose __len__ claims an enormous size."""

    def __init__(self, items):
        self.items = items

    def __len__(self):
        return sys.maxsize

    def __getitem__(self, index):
        return self.items[index]


class FailingLength(LyingLength):
    def __len__(self):
        raise ValueError("no length")


class UserError(Exception):
    pass


class FailingIter(LyingLength):
    error = None

    def __iter__(self):
        error = UserError("iteration refused")
        error.add_note("raised by the test")
        FailingIter.error = error
        raise error


class FailingFloat:
    def __float__(self):
        raise UserError("no float")


class Indexable:
    def __index__(self):
        return 1


def none_text(name):
    return ("'None' is not an instance of 'str'", name)


TYPE_CASES = [
    # (keyword arguments, exception type, message, parameter in the note)
    ({"text": None}, TypeError, "'None' is not an instance of 'str'", "text"),
    ({"text": b"x"}, TypeError, "'bytes' object is not an instance of 'str'", "text"),
    ({"text": 1}, TypeError, "'int' object is not an instance of 'str'", "text"),
    ({"language": None}, TypeError, "'None' is not an instance of 'str'", "language"),
    ({"language": 1.5}, TypeError, "'float' object is not an instance of 'str'", "language"),
    ({"entities": "PHONE_NUMBER"}, TypeError, "Can't extract `str` to `Vec`", "entities"),
    ({"entities": {"A"}}, TypeError, "'set' object is not an instance of 'Sequence'", "entities"),
    ({"entities": {"A": 1}}, TypeError, "'dict' object is not an instance of 'Sequence'",
     "entities"),
    ({"entities": (x for x in ["A"])}, TypeError,
     "'generator' object is not an instance of 'Sequence'", "entities"),
    ({"entities": iter(["A"])}, TypeError,
     "'list_iterator' object is not an instance of 'Sequence'", "entities"),
    ({"entities": 5}, TypeError, "'int' object is not an instance of 'Sequence'", "entities"),
    ({"entities": Unsequenced()}, TypeError,
     "'Unsequenced' object is not an instance of 'Sequence'", "entities"),
    ({"entities": ["A", None]}, TypeError, "'None' is not an instance of 'str'", "entities"),
    ({"entities": ["A", 1]}, TypeError, "'int' object is not an instance of 'str'", "entities"),
    ({"entities": b"AB"}, TypeError, "'int' object is not an instance of 'str'", "entities"),
    ({"entities": range(2)}, TypeError, "'int' object is not an instance of 'str'", "entities"),
    ({"allow_list": "x"}, TypeError, "Can't extract `str` to `Vec`", "allow_list"),
    ({"allow_list": [b"x"]}, TypeError, "'bytes' object is not an instance of 'str'",
     "allow_list"),
    ({"context": frozenset()}, TypeError, "'frozenset' object is not an instance of 'Sequence'",
     "context"),
    ({"context": ["\ud800"]}, UnicodeEncodeError, None, "context"),
    ({"score_threshold": "0.5"}, TypeError, "must be real number, not str", "score_threshold"),
    ({"score_threshold": 10 ** 400}, OverflowError, "int too large to convert to float",
     "score_threshold"),
    ({"score_threshold": []}, TypeError, "must be real number, not list", "score_threshold"),
    ({"score_threshold": FailingFloat()}, UserError, "no float", "score_threshold"),
    ({"text": "\ud800"}, UnicodeEncodeError, None, "text"),
]


def call_analyze(target, kwargs):
    kwargs = dict(kwargs)
    text = kwargs.pop("text", EMAIL_TEXT)
    return target(text, **kwargs)


@pytest.mark.parametrize("kwargs,exc_type,message,note", TYPE_CASES)
def test_argument_errors(kwargs, exc_type, message, note):
    az = maradune_rs.Analyzer()
    for target in (maradune_rs.analyze, az.analyze):
        assert_raises(exc_type, message, f"while processing '{note}'",
                      call_analyze, target, kwargs)


@pytest.mark.parametrize("kwargs,message,note", [
    ({"language": None}, "'None' is not an instance of 'str'", "language"),
    ({"operator": None}, "'None' is not an instance of 'str'", "operator"),
    ({"operator": b"mask"}, "'bytes' object is not an instance of 'str'", "operator"),
    ({"new_value": 1}, "'int' object is not an instance of 'str'", "new_value"),
    ({"masking_char": None}, "'None' is not an instance of 'str'", "masking_char"),
    ({"entities": "EMAIL_ADDRESS"}, "Can't extract `str` to `Vec`", "entities"),
    ({"score_threshold": "high"}, "must be real number, not str", "score_threshold"),
])
def test_anonymize_argument_errors(kwargs, message, note):
    assert_raises(TypeError, message, f"while processing '{note}'",
                  maradune_rs.anonymize, EMAIL_TEXT, **kwargs)


def test_supported_entities_argument_errors(analyzer):
    for target in (maradune_rs.supported_entities, analyzer.supported_entities):
        assert_raises(TypeError, "'None' is not an instance of 'str'",
                      "while processing 'language'", target, None)
        assert_raises(TypeError, "'bytes' object is not an instance of 'str'",
                      "while processing 'language'", target, language=b"en")


def test_lone_surrogate_raises_the_interpreters_error():
    error = assert_raises(UnicodeEncodeError, None, "while processing 'text'",
                          maradune_rs.analyze, "caf\ud800")
    assert error.encoding == "utf-8"


def test_first_failure_in_parameter_order_wins():
    spy = FloatSpy()
    assert_raises(TypeError, "Can't extract `str` to `Vec`", "while processing 'entities'",
                  maradune_rs.analyze, EMAIL_TEXT, entities="EMAIL_ADDRESS",
                  score_threshold=spy)
    assert not spy.converted
    assert_raises(TypeError, "must be real number, not str",
                  "while processing 'score_threshold'",
                  maradune_rs.analyze, EMAIL_TEXT, score_threshold="x", allow_list="y")


@pytest.mark.skipif(not hasattr(BaseException, "add_note"), reason="no exception notes before 3.11")
def test_user_exception_is_raised_unchanged_with_one_more_note():
    with pytest.raises(UserError) as info:
        maradune_rs.analyze(EMAIL_TEXT, context=FailingIter([]))
    assert info.value is FailingIter.error
    assert info.value.__notes__ == ["raised by the test", "while processing 'context'"]
    assert str(info.value) == "iteration refused"


def test_exception_without_add_note_is_raised_without_note():
    class NoNotes(Exception):
        def __getattribute__(self, name):
            if name == "add_note":
                raise AttributeError(name)
            return super().__getattribute__(name)

    class Raising:
        def __float__(self):
            raise NoNotes("plain")

    with pytest.raises(NoNotes) as info:
        maradune_rs.analyze(EMAIL_TEXT, score_threshold=Raising())
    assert not hasattr(info.value, "__notes__")


def test_failing_add_note_is_discarded():
    class BadNotes(Exception):
        def add_note(self, note):
            raise RuntimeError("refused")

    class Raising:
        def __float__(self):
            raise BadNotes("kept")

    with pytest.raises(BadNotes) as info:
        maradune_rs.analyze(EMAIL_TEXT, score_threshold=Raising())
    assert str(info.value) == "kept"


@pytest.mark.parametrize("entities", [
    ["EMAIL_ADDRESS"],
    ("EMAIL_ADDRESS",),
    LyingLength(["EMAIL_ADDRESS"]),
    FailingLength(["EMAIL_ADDRESS"]),
    ["email_address"],
    [type("Name", (str,), {"__str__": lambda self: "nothing"})("EMAIL_ADDRESS")],
])
def test_accepted_entity_lists(entities):
    result = maradune_rs.analyze(EMAIL_TEXT, entities=entities)
    assert [d["entity_type"] for d in result] == ["EMAIL_ADDRESS"]


@pytest.mark.parametrize("entities", [[], (), range(0), b"", LyingLength([])])
def test_empty_sequences_request_nothing(entities):
    assert maradune_rs.analyze(EMAIL_TEXT, entities=entities) == []


@pytest.mark.parametrize("value", [None, [], (), LyingLength([])])
def test_empty_allow_list_and_context_change_nothing(value):
    expected = maradune_rs.analyze(EMAIL_TEXT)
    assert maradune_rs.analyze(EMAIL_TEXT, allow_list=value, context=value) == expected


def test_numbers_accepted_as_threshold():
    text = "Card 4111 1111 1111 1111, mail jane.doe@example.com."
    everything = maradune_rs.analyze(text)
    one = maradune_rs.analyze(text, score_threshold=1.0)
    assert 0 < len(one) < len(everything)
    for value in (1, True, Indexable()):
        assert maradune_rs.analyze(text, score_threshold=value) == one
    for value in (-1.0, float("-inf"), 0, False):
        assert maradune_rs.analyze(text, score_threshold=value) == everything
    for value in (1.5, float("inf"), float("nan")):
        assert maradune_rs.analyze(text, score_threshold=value) == []


def test_str_subclass_text_is_read_by_its_characters():
    class Text(str):
        def __str__(self):
            return "nothing here"

        def encode(self, *args, **kwargs):
            return b"nothing here"

    assert maradune_rs.analyze(Text(EMAIL_TEXT)) == maradune_rs.analyze(EMAIL_TEXT)


def test_str_subclass_cannot_lie_about_its_characters():
    class Claims(str):
        def isascii(self):
            return not str.isascii(self)

    for text in ("Zürich: jo@example.com", "Zurich: jo@example.com"):
        expected = maradune_rs.analyze(text)
        assert expected and text[expected[0]["start"]:expected[0]["end"]] == "jo@example.com"
        assert maradune_rs.analyze(Claims(text)) == expected
        assert maradune_rs.analyze(text, allow_list=[Claims("JO@example.com")]) == []
        assert maradune_rs.anonymize(Claims(text)) == text.replace("jo@example.com",
                                                                   "<EMAIL_ADDRESS>")
