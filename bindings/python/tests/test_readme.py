"""The Python examples of README.md run as written and print what it shows.

Convention of the README: every ```python block runs on its own, top to
bottom; the comment lines directly under a statement hold the repr of its
value, wrapped over several lines by starting each further line with "#  "
(the lines are joined after dropping "# "). Statements without such lines
only run.
"""

import ast
import pathlib
import re

import pytest

README = pathlib.Path(__file__).resolve().parents[3] / "README.md"
FENCE = re.compile(r"^```python\n(.*?)^```$", re.MULTILINE | re.DOTALL)


def python_blocks():
    text = README.read_text(encoding="utf-8")
    return [(text.count("\n", 0, m.start()) + 2, m.group(1)) for m in FENCE.finditer(text)]


def shown_outputs(source):
    """Yields (statement node, shown repr) for each statement with output lines."""
    lines = source.splitlines()
    for node in ast.parse(source).body:
        shown = []
        for line in lines[node.end_lineno:]:
            if not line.startswith("#"):
                break
            shown.append(line[2:])
        yield node, "".join(shown) if shown else None


def test_readme_has_the_blocks_this_test_reads():
    # A change of fence or comment style must not leave the test checking nothing.
    blocks = python_blocks()
    assert len(blocks) >= 5
    for first_line, source in blocks:
        assert any(shown is not None for _, shown in shown_outputs(source)), (
            f"README.md line {first_line}: a block without a shown output")


@pytest.mark.parametrize("first_line,source", python_blocks(),
                         ids=[f"line{first_line}" for first_line, _ in python_blocks()])
def test_readme_block_prints_what_it_shows(first_line, source):
    namespace = {"__name__": "readme_example"}
    for node, shown in shown_outputs(source):
        where = f"README.md line {first_line + node.lineno - 1}"
        if shown is None:
            module = ast.Module(body=[node], type_ignores=[])
            exec(compile(module, where, "exec"), namespace)
            continue
        assert isinstance(node, ast.Expr), f"{where}: output shown under a statement with no value"
        value = eval(compile(ast.Expression(node.value), where, "eval"), namespace)
        assert repr(value) == shown, f"{where}: shows {shown}, gives {value!r}"
