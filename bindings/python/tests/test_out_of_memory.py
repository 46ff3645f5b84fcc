"""Running out of memory raises MemoryError from every call, never an error
that blames the caller's input or reports an internal fault, and writes
nothing to standard error. Each call runs in a child interpreter whose
address space is capped a little above what it already uses."""

import os
import subprocess
import sys

import pytest

# AddressSanitizer reserves far more address space than any cap allows.
pytestmark = pytest.mark.skipif("libasan" in os.environ.get("LD_PRELOAD", ""),
                                reason="an address-space cap cannot run under AddressSanitizer")

CAPPED = """
import resource, sys
import maradune_rs

analyzer = maradune_rs.Analyzer()
maradune_rs.anonymize("warm up at a@b.com")
# Two hundred spans each replaced by 8 MiB need 1.6 GB of output, built by
# the anonymizer alone: no Python object grows with it.
few_spans = " ".join(f"user{i}@example.com" for i in range(200))
value = "x" * (8 << 20)
# A million detections: more than the cap in either library.
many_spans = "mail a@b.co now " * (1 << 20)
call = {
    "anonymize, long output": lambda: maradune_rs.anonymize(few_spans, new_value=value),
    "anonymize, many spans": lambda: maradune_rs.anonymize(many_spans, operator="mask"),
    "analyze": lambda: maradune_rs.analyze(many_spans),
    "Analyzer.analyze": lambda: analyzer.analyze(many_spans),
}[sys.argv[1]]

# Everything the call takes is made before the cap.
with open("/proc/self/statm") as f:
    used = int(f.read().split()[0]) * resource.getpagesize()
soft, hard = resource.getrlimit(resource.RLIMIT_AS)
resource.setrlimit(resource.RLIMIT_AS, (used + (64 << 20), hard))
try:
    call()
    print("no error")
except BaseException as e:
    print(type(e).__name__ + ": " + str(e))
resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
# The module and the instance still work afterwards.
print(maradune_rs.anonymize("mail a@b.com", new_value="[x]"))
print(len(analyzer.analyze("mail a@b.com")))
"""


@pytest.mark.parametrize("call", [
    "anonymize, long output", "anonymize, many spans", "analyze", "Analyzer.analyze"])
def test_out_of_memory_is_memory_error(call):
    done = subprocess.run([sys.executable, "-c", CAPPED, call], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == ["MemoryError: ", "mail [x]", "1"], (
        done.stdout + done.stderr)
    assert done.stderr == ""


SWEPT = """
import resource, sys
import maradune_rs

analyzer = maradune_rs.Analyzer()
maradune_rs.anonymize("warm up at a@b.com")
# 200 spans each replaced by 256 KiB: 50 MiB of output, made into one str.
few_spans = " ".join(f"user{i}@example.com" for i in range(200))
value = "x" * (256 << 10)
# A hundred thousand detections, each a dict of the result.
many_spans = "mail a@b.co now " * 100_000
call, step, top = {
    "anonymize": (lambda: maradune_rs.anonymize(few_spans, new_value=value), 4096, 200 << 10),
    "analyze": (lambda: maradune_rs.analyze(many_spans), 512, 64 << 10),
    "Analyzer.analyze": (lambda: analyzer.analyze(many_spans), 512, 64 << 10),
}[sys.argv[1]]  # caps in KiB above what the process uses

soft, hard = resource.getrlimit(resource.RLIMIT_AS)
outcomes = []
for extra in range(step, top, step):
    with open("/proc/self/statm") as f:
        used = int(f.read().split()[0]) * resource.getpagesize()
    resource.setrlimit(resource.RLIMIT_AS, (used + (extra << 10), hard))
    try:
        call()
        outcomes.append("ok")
    except BaseException as e:
        outcomes.append(type(e).__name__)
    finally:
        resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
print(" ".join(outcomes))
print(maradune_rs.anonymize("mail a@b.com", new_value="[x]"))
print(len(analyzer.analyze("mail a@b.com")))
"""


@pytest.mark.parametrize("call", ["anonymize", "analyze", "Analyzer.analyze"])
def test_out_of_memory_at_any_point_of_a_call_is_memory_error(call):
    """Caps from a little above the call's start to above its peak stop it
    in every phase, the building of its result among them."""
    done = subprocess.run([sys.executable, "-c", SWEPT, call], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 0, done.stderr
    outcomes, *after = done.stdout.splitlines()
    outcomes = outcomes.split()
    # Memory the heap already holds can serve a call under a small cap, so
    # outcomes need not rise with the cap; the largest lets it through.
    assert set(outcomes) == {"MemoryError", "ok"}, outcomes
    assert outcomes[-1] == "ok"
    assert after == ["mail [x]", "1"]
    assert done.stderr == ""
