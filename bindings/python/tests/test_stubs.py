"""The type stubs against the module they describe, and through a type checker."""

import ast
import inspect
import os
import sys
import textwrap
from pathlib import Path

import pytest

import maradune_rs

# The stub-only package that sits beside the module, in the build tree and
# once installed.
STUB = Path(maradune_rs.__file__).with_name("maradune_rs-stubs") / "__init__.pyi"
CALLABLES = ["analyze", "anonymize", "supported_entities",
             "Analyzer.analyze", "Analyzer.supported_entities"]


@pytest.fixture(scope="module")
def stub():
    return ast.parse(STUB.read_text(encoding="utf-8"))


def stub_definitions(tree):
    """Every def and class of the stub by qualified name."""
    found = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            found[node.name] = node
        if isinstance(node, ast.ClassDef):
            for member in node.body:
                if isinstance(member, ast.FunctionDef):
                    found[f"{node.name}.{member.name}"] = member
    return found


def stub_parameters(function):
    """(name, default) for each parameter, `self` left out; every parameter
    of this module is positional-or-keyword, so the stub may use no other kind."""
    args = function.args
    assert not (args.posonlyargs or args.kwonlyargs or args.vararg or args.kwarg)
    names = [a.arg for a in args.args]
    defaults = [inspect.Parameter.empty] * (len(names) - len(args.defaults))
    defaults += [ast.literal_eval(d) for d in args.defaults]
    pairs = list(zip(names, defaults))
    return pairs[1:] if names[:1] == ["self"] else pairs


def runtime_parameters(obj):
    parameters = inspect.signature(obj).parameters.values()
    assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD for p in parameters)
    return [(p.name, p.default) for p in parameters]


def runtime_object(qualified_name):
    """The function, or for a method the method bound to an instance, whose
    signature leaves the instance out as the stub's does."""
    owner, _, name = qualified_name.rpartition(".")
    return getattr(maradune_rs.Analyzer() if owner else maradune_rs, name)


@pytest.mark.parametrize("name", CALLABLES)
def test_signature_and_docstring_match_the_module(stub, name):
    definition = stub_definitions(stub)[name]
    runtime = runtime_object(name)
    assert stub_parameters(definition) == runtime_parameters(runtime)
    assert ast.get_docstring(definition) == runtime.__doc__


def test_constructor_takes_no_arguments(stub):
    init = stub_definitions(stub)["Analyzer.__init__"]
    assert stub_parameters(init) == runtime_parameters(maradune_rs.Analyzer) == []


def test_public_names_match_the_module(stub):
    declared_all = next(
        ast.literal_eval(node.value) for node in stub.body
        if isinstance(node, ast.Assign) and node.targets[0].id == "__all__")
    assert declared_all == maradune_rs.__all__
    public = {n for n in stub_definitions(stub) if "." not in n and not n.startswith("_")}
    public |= {node.target.id for node in stub.body if isinstance(node, ast.AnnAssign)}
    assert public == set(maradune_rs.__all__)


def test_detection_type_matches_a_real_detection(stub):
    detection_class = stub_definitions(stub)["_Detection"]
    declared = {f.target.id: ast.unparse(f.annotation) for f in detection_class.body
                if isinstance(f, ast.AnnAssign)}
    [detection] = maradune_rs.analyze("mail jane@example.com")
    assert declared == {key: type(value).__name__ for key, value in detection.items()}
    assert list(declared) == list(detection)


# Calls the stubs must accept. The same code also runs, so the stubs accept
# nothing here that the module refuses.
GOOD_USAGE = """\
import maradune_rs
from maradune_rs import Analyzer

def spans(text: str) -> list[tuple[str, int, int, float]]:
    found = maradune_rs.analyze(text, "en", entities=("EMAIL_ADDRESS",),
                                score_threshold=1, allow_list=[], context=None)
    return [(d["entity_type"], d["start"], d["end"], d["score"]) for d in found]

az = Analyzer()
kinds: list[str] = [d["entity_type"] for d in az.analyze("x", score_threshold=0.5)]
kinds += maradune_rs.supported_entities() + az.supported_entities(language="de")
masked: str = maradune_rs.anonymize("jane@example.com", operator="mask",
                                    masking_char="#", new_value=None)
version: str = maradune_rs.__version__
spans("mail jane@example.com")
"""

# Each line is one misuse and the mypy error code it must draw, on that line.
MISUSES = [
    ('maradune_rs.analyze(b"bytes")', "arg-type"),
    ('maradune_rs.analyze("x", lang="en")', "call-arg"),
    ('maradune_rs.analyze("x", score_threshold="0.5")', "arg-type"),
    ('maradune_rs.analyze("x", "en", None, None, None, None, None)', "call-arg"),
    ('maradune_rs.anonymize("x", masking_char=None)', "arg-type"),
    ('count: int = maradune_rs.anonymize("x")', "assignment"),
    ('maradune_rs.analyze("x")[0]["text"]', "typeddict-item"),
    ('maradune_rs.supported_entities(None)', "arg-type"),
    ('maradune_rs.Analyzer("x")', "call-arg"),
    ('maradune_rs.Analyzer().analyze()', "call-arg"),
    ('class Mine(maradune_rs.Analyzer): pass', "misc"),
]


def run_mypy(directory, *files):
    api = pytest.importorskip("mypy.api")
    # The stubs are found the way a user's checker finds them: as the
    # stub-only package on this interpreter's path (PYTHONPATH in the build
    # tree, site-packages once installed).
    stdout, stderr, _ = api.run([
        "--python-executable", sys.executable, "--strict", "--cache-dir", os.devnull,
        "--no-error-summary", "--show-error-codes", *[str(directory / f) for f in files]])
    assert stderr == ""
    return stdout.splitlines()


def test_type_checker_accepts_usage_and_rejects_misuse(tmp_path):
    (tmp_path / "good.py").write_text(GOOD_USAGE)
    (tmp_path / "bad.py").write_text(
        "import maradune_rs\n" + "".join(line + "\n" for line, _ in MISUSES))
    exec(compile(GOOD_USAGE, "good.py", "exec"), {})

    report = run_mypy(tmp_path, "good.py", "bad.py")
    assert not [line for line in report if "good.py" in line]
    errors = {}
    for line in report:
        if ": error: " in line:
            location, _, message = line.partition(": error: ")
            errors.setdefault(int(location.split(":")[1]), set()).add(message.rsplit("[", 1)[1][:-1])
    expected = {number: {code} for number, (_, code) in enumerate(MISUSES, start=2)}
    assert errors == expected, textwrap.indent("\n".join(report), "  ")
