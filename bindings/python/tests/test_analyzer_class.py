import gc
import os
import subprocess
import sys
import threading
import time
import weakref

import pytest

import maradune_rs
from maradune_rs import Analyzer

Py_TPFLAGS_HEAPTYPE = 1 << 9
Py_TPFLAGS_BASETYPE = 1 << 10
Py_TPFLAGS_HAVE_GC = 1 << 14


def test_type_identity():
    assert Analyzer.__name__ == "Analyzer"
    assert Analyzer.__qualname__ == "Analyzer"
    assert Analyzer.__module__ == "builtins"
    assert repr(Analyzer) == "<class 'builtins.Analyzer'>"
    assert Analyzer.__bases__ == (object,)
    assert Analyzer.__flags__ & Py_TPFLAGS_HEAPTYPE
    assert not Analyzer.__flags__ & (Py_TPFLAGS_BASETYPE | Py_TPFLAGS_HAVE_GC)


def test_cannot_be_subclassed():
    with pytest.raises(TypeError):
        type("Sub", (Analyzer,), {})


def test_instances_are_closed():
    az = Analyzer()
    assert not hasattr(az, "__dict__")
    with pytest.raises(AttributeError):
        az.extra = 1
    with pytest.raises(TypeError):
        weakref.ref(az)
    assert not gc.is_tracked(az)


def test_type_reference_count_is_stable():
    for _ in range(3):
        Analyzer()
    before = sys.getrefcount(Analyzer)
    instances = [Analyzer() for _ in range(50)]
    assert sys.getrefcount(Analyzer) == before + 50
    del instances
    for _ in range(50):
        Analyzer().analyze("x")
    assert sys.getrefcount(Analyzer) == before


def test_argument_error_leaves_the_instance_usable(analyzer):
    with pytest.raises(TypeError):
        analyzer.analyze("x", entities="EMAIL_ADDRESS")
    with pytest.raises(TypeError):
        analyzer.analyze()
    assert analyzer.analyze("a@example.com") == maradune_rs.analyze("a@example.com")


def test_concurrent_calls_on_one_instance(analyzer):
    text = "Mail a@example.com or b@example.org"
    expected = analyzer.analyze(text)

    class SlowContext:
        """Lets other threads run while the argument is converted."""

        def __len__(self):
            return 1

        def __getitem__(self, index):
            if index > 0:
                raise IndexError
            time.sleep(0.001)
            return "mail"

    results = []

    def worker():
        for _ in range(20):
            results.append(analyzer.analyze(text, context=SlowContext()))

    threads = [threading.Thread(target=worker) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(results) == 80
    assert all(r == expected for r in results)


PANIC_SCRIPT = r"""
import sys
sys.modules["collections.abc"] = None  # makes the one-time import fail
import maradune_rs
kinds = []
for _ in range(2):
    try:
        maradune_rs.analyze("x", entities={"A"})
    except BaseException as e:
        kinds.append(type(e))
        message = str(e)
t = kinds[0]
assert kinds[1] is t, "created once"
print(t.__module__ + "." + t.__qualname__, issubclass(t, BaseException),
      issubclass(t, Exception), message, getattr(kinds[0], "__notes__", None), sep="|")
"""


def test_internal_fault_raises_panic_exception():
    done = subprocess.run([sys.executable, "-c", PANIC_SCRIPT], capture_output=True, text=True,
                          timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == (
        "pyo3_runtime.PanicException|True|False|cannot import collections.abc.Sequence|None")
    assert "internal fault" in done.stderr


def test_sequence_is_imported_only_at_first_refusal():
    script = r"""
import sys
if "collections.abc" in sys.modules:
    print("preloaded")
else:
    sys.path.insert(0, sys.argv[1])  # -S leaves site-packages off the path
    import maradune_rs
    maradune_rs.analyze("a@example.com", entities=["EMAIL_ADDRESS"], context=("x",))
    before = "collections.abc" in sys.modules
    try:
        maradune_rs.analyze("x", entities={"A"})
    except TypeError:
        pass
    print(before, "collections.abc" in sys.modules)
"""
    module_dir = os.path.dirname(maradune_rs.__file__)
    done = subprocess.run([sys.executable, "-S", "-c", script, module_dir], capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    if done.stdout.strip() == "preloaded":
        pytest.skip("the interpreter imports collections.abc at start-up")
    assert done.stdout.strip() == "False True"
