import pytest

import maradune_rs
from conftest import FloatSpy, assert_raises

SEVEN = ("text", "en", None, None, None, None, None)


def shape_cases():
    az = maradune_rs.Analyzer()
    cases = []
    for name, analyze in [("analyze()", maradune_rs.analyze),
                          ("Analyzer.analyze()", az.analyze)]:
        cases += [
            (analyze, (), {}, f"{name} missing 1 required positional argument: 'text'"),
            (analyze, (), {"language": "en"},
             f"{name} missing 1 required positional argument: 'text'"),
            (analyze, SEVEN, {},
             f"{name} takes from 1 to 6 positional arguments but 7 were given"),
            # Too many positionals is reported before any keyword is looked at.
            (analyze, SEVEN, {"bogus": 1},
             f"{name} takes from 1 to 6 positional arguments but 7 were given"),
            (analyze, ("x",), {"text": "y"}, f"{name} got multiple values for argument 'text'"),
            (analyze, ("x",), {"lang": "en"}, f"{name} got an unexpected keyword argument 'lang'"),
            (analyze, ("x",), {"Text": "y"}, f"{name} got an unexpected keyword argument 'Text'"),
            # Keywords are mapped before the missing-argument check.
            (analyze, (), {"lang": "en"}, f"{name} got an unexpected keyword argument 'lang'"),
            # The first offending keyword decides.
            (analyze, ("x",), {"bad": 1, "text": "y"},
             f"{name} got an unexpected keyword argument 'bad'"),
            (analyze, ("x",), {"text": "y", "bad": 1},
             f"{name} got multiple values for argument 'text'"),
        ]
    for name, supported in [("supported_entities()", maradune_rs.supported_entities),
                            ("Analyzer.supported_entities()", az.supported_entities)]:
        cases += [
            (supported, ("en", "x"), {},
             f"{name} takes from 0 to 1 positional arguments but 2 were given"),
            (supported, ("en",), {"language": "en"},
             f"{name} got multiple values for argument 'language'"),
            (supported, (), {"lang": "en"}, f"{name} got an unexpected keyword argument 'lang'"),
        ]
    anonymize = maradune_rs.anonymize
    cases += [
        (anonymize, (), {}, "anonymize() missing 1 required positional argument: 'text'"),
        (anonymize, SEVEN + (None,), {},
         "anonymize() takes from 1 to 7 positional arguments but 8 were given"),
        (anonymize, ("x",), {"context": []},
         "anonymize() got an unexpected keyword argument 'context'"),
        (anonymize, ("x", "en"), {"language": "en"},
         "anonymize() got multiple values for argument 'language'"),
    ]
    new = maradune_rs.Analyzer
    cases += [
        (new, (1,), {}, "Analyzer.__new__() takes 0 positional arguments but 1 was given"),
        (new, (1, 2), {}, "Analyzer.__new__() takes 0 positional arguments but 2 were given"),
        (new, (), {"x": 1}, "Analyzer.__new__() got an unexpected keyword argument 'x'"),
    ]
    return cases


@pytest.mark.parametrize("call,args,kwargs,message", shape_cases())
def test_call_shape_errors(call, args, kwargs, message):
    assert_raises(TypeError, message, None, call, *args, **kwargs)


def test_shape_is_checked_before_any_conversion():
    spy = FloatSpy()
    assert_raises(TypeError, "analyze() got an unexpected keyword argument 'bogus'", None,
                  maradune_rs.analyze, None, score_threshold=spy, bogus=1)
    assert not spy.converted


def test_keyword_that_is_not_utf8_is_unexpected():
    with pytest.raises(TypeError) as info:
        maradune_rs.analyze("x", **{"\ud800": 1})
    assert str(info.value).startswith("analyze() got an unexpected keyword argument '")


def test_unbound_method_needs_an_instance():
    with pytest.raises(TypeError):
        maradune_rs.Analyzer.analyze("not an analyzer", "text")
