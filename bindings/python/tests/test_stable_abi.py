"""The built module uses only CPython's stable ABI as of 3.10, the oldest
interpreter it is tagged for (cp310-abi3), whichever interpreter runs this.

The reference is the interpreter's own Python.h read with Py_LIMITED_API set
to 3.10: the headers guard every later addition to the limited API by
version, so a name they still declare is one 3.10 exports."""

import os
import re
import shutil
import subprocess
import sysconfig
from pathlib import Path

import pytest

import maradune_rs

LIMIT = "0x030A0000"
MODULE = Path(maradune_rs.__file__)
COMPILER = os.environ.get("CXX") or shutil.which("c++") or shutil.which("g++")
PYTHON_H = Path(sysconfig.get_paths()["include"]) / "Python.h"

pytestmark = pytest.mark.skipif(
    not (COMPILER and shutil.which("nm") and shutil.which("objdump") and PYTHON_H.exists()),
    reason="needs a C++ compiler, binutils and Python.h")


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


@pytest.fixture(scope="module")
def limited_api_names():
    """Every Py-prefixed name that Python.h declares under the 3.10 limit."""
    text = run(COMPILER, "-E", "-P", "-x", "c++", f"-DPy_LIMITED_API={LIMIT}",
               f"-I{PYTHON_H.parent}", "-", input="#include <Python.h>\n")
    return set(re.findall(r"\b_?Py\w*", text))


def python_imports(shared_object):
    """The interpreter's symbols that a shared object needs at load time."""
    names = run("nm", "-D", "--undefined-only", shared_object).split()
    return {n.split("@")[0] for n in names if re.match(r"_?Py", n)}


def test_module_imports_only_the_310_limited_api(limited_api_names):
    imports = python_imports(MODULE)
    assert "PyModuleDef_Init" in imports  # the listing works at all
    assert imports - limited_api_names == set()


def test_check_refuses_a_later_addition(limited_api_names, tmp_path):
    # PyType_GetName joined the limited API in 3.11: a module calling it would
    # fail to load on 3.10, and the check above must see that.
    source = tmp_path / "later.cc"
    source.write_text('extern "C" void* PyType_GetName(void*);\n'
                      'extern "C" void* name_of(void* type) { return PyType_GetName(type); }\n')
    later = tmp_path / "later.so"
    run(COMPILER, "-shared", "-fPIC", "-o", later, source)
    assert python_imports(later) - limited_api_names == {"PyType_GetName"}


def test_module_exports_one_symbol_and_needs_no_libpython():
    exported = run("nm", "-D", "--defined-only", MODULE).split()[2::3]
    assert exported == ["PyInit_maradune_rs"]
    needed = re.findall(r"NEEDED\s+(\S+)", run("objdump", "-p", MODULE))
    assert needed and not [n for n in needed if n.startswith("libpython")]
