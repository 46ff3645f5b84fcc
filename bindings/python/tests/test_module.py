import importlib
import inspect
import sys

import maradune_rs

FUNCTIONS = ["analyze", "anonymize", "supported_entities"]


def test_module_attributes():
    assert maradune_rs.__all__ == [
        "__version__", "analyze", "anonymize", "supported_entities", "Analyzer"]
    assert maradune_rs.__version__ == "0.1.11"
    assert maradune_rs.__doc__ == ""
    for name in FUNCTIONS:
        function = getattr(maradune_rs, name)
        assert function.__name__ == name
        assert function.__module__ == "maradune_rs"


def test_docstrings_and_signatures():
    analyze = maradune_rs.analyze
    assert analyze.__text_signature__ == (
        '(text, language="en", entities=None, score_threshold=None, '
        'allow_list=None, context=None)')
    assert analyze.__doc__ == (
        "Detect PII entities. Returns a list of dicts with\n"
        "`entity_type`, `start`, `end`, `score`.")
    assert maradune_rs.anonymize.__doc__ == (
        "Detect PII and return anonymized text.\n\n"
        "`operator` is one of `replace | redact | mask | hash | keep`. `new_value`\n"
        "customizes `replace`; `masking_char` customizes `mask`.")
    assert maradune_rs.supported_entities.__doc__ == (
        "List the entity types the analyzer can detect for `language`.")
    assert maradune_rs.Analyzer.analyze.__doc__ == (
        "Detect PII. Same return shape as the module-level `analyze`.")
    assert maradune_rs.Analyzer.supported_entities.__doc__ == (
        "Entity types this analyzer can detect for `language`.")

    expected = {
        maradune_rs.analyze: "(text, language='en', entities=None, score_threshold=None, "
                             "allow_list=None, context=None)",
        maradune_rs.anonymize: "(text, language='en', operator='replace', new_value=None, "
                               "masking_char='*', entities=None, score_threshold=None)",
        maradune_rs.supported_entities: "(language='en')",
        maradune_rs.Analyzer().analyze: "(text, language='en', entities=None, "
                                        "score_threshold=None, allow_list=None, context=None)",
        maradune_rs.Analyzer().supported_entities: "(language='en')",
        maradune_rs.Analyzer: "()",
    }
    for callable_, signature in expected.items():
        assert str(inspect.signature(callable_)) == signature


def test_class_docstring():
    doc = maradune_rs.Analyzer.__doc__
    assert doc.startswith(
        "A persistent analyzer. Builds the engine \u2014 and loads any compiled-in\n"
        "gazetteers (names/cities/orgs, feature `gazetteers`) \u2014 **once**, then reuses\n")
    assert doc.endswith(
        'az.analyze("Tova Quillane lives in Turin", entities=["FIRST_NAME", "LOCATION"])\n'
        "```")
    assert maradune_rs.Analyzer.__text_signature__ == "()"


def test_reimport_keeps_the_class_and_makes_new_functions():
    first = sys.modules.pop("maradune_rs")
    try:
        second = importlib.import_module("maradune_rs")
        assert second is not first
        assert second.Analyzer is first.Analyzer
        assert second.analyze is not first.analyze
        assert second.__all__ == first.__all__
        assert second.analyze("a@example.com") == first.analyze("a@example.com")
    finally:
        sys.modules["maradune_rs"] = first
