"""Per-call cost of the Python module on text it has never seen.

Run after `make build`:
    PYTHONPATH=build/python /usr/bin/python3 bench/python_bench.py [--seconds S]

Every figure is taken on paragraphs generated afresh for this run (seeded
from the clock), one call per paragraph.
"""

import argparse
import os
import random
import signal
import statistics
import subprocess
import sys
import threading
import time

import maradune_rs

WORDS = (
    "the meeting was moved to next week because several people could not attend "
    "please confirm your address before Friday and send report of in a with for on "
    "that this from by customer account office invoice delivery manager question "
    "answer project review we they will have been would about morning evening "
    "travel hotel contract signed today café naïve Zürich über 東京 Москва Ελλάδα "
    "straße façade Kraków São Paulo niño résumé"
).split()
ASCII_WORDS = [w for w in WORDS if w.isascii()]


# Calls measured from a process's very start, then calls spent only on
# warming up before the steady figures; each on paragraphs of its own.
FIRST_CALLS = 2000
WARM_UP_CALLS = 10000


class Corpus:
    """Fresh English-like prose; about one sentence in three carries PII."""

    def __init__(self, seed, words=WORDS):
        self.rng = random.Random(seed)
        self.words = words

    def digits(self, n):
        return "".join(self.rng.choice("0123456789") for _ in range(n))

    def card(self):
        body = "4" + self.digits(14)
        total = 0
        for i, c in enumerate(reversed(body)):
            d = int(c) * (2 if i % 2 == 0 else 1)
            total += d - 9 if d > 9 else d
        full = body + str((10 - total % 10) % 10)
        return "-".join(full[i:i + 4] for i in range(0, 16, 4))

    def pii(self):
        r = self.rng
        words = self.words
        kind = r.randrange(8)
        if kind == 0:
            return f"contact {r.choice(words)}.{r.choice(words)}@{r.choice(words)}.com"
        if kind == 1:
            return f"call ({r.randint(2, 9)}{self.digits(2)}) {r.randint(2, 9)}{self.digits(2)}-{self.digits(4)}"
        if kind == 2:
            return f"phone +44 20 {self.digits(4)} {self.digits(4)}"
        if kind == 3:
            return f"card {self.card()}"
        if kind == 4:
            return "server " + ".".join(str(r.randrange(256)) for _ in range(4))
        if kind == 5:
            return f"born {r.randint(1940, 2024)}-{r.randint(1, 12):02d}-{r.randint(1, 28):02d}"
        if kind == 6:
            return f"SSN {r.randint(1, 665):03d}-{r.randint(1, 99):02d}-{r.randint(1, 9999):04d}"
        return f"see https://www.{r.choice(words)}.com/{r.choice(words)}?id={self.digits(6)}"

    def paragraph(self, size):
        r = self.rng
        parts = []
        length = 0
        while length < size:
            words = r.choices(self.words, k=r.randint(6, 17))
            sentence = " ".join(words)
            if r.randrange(3) == 0:
                sentence += " " + self.pii()
            sentence += ". "
            parts.append(sentence)
            length += len(sentence.encode())
        return "".join(parts)


def per_call_us(fn, paragraphs):
    times = []
    for p in paragraphs:
        start = time.perf_counter()
        fn(p)
        times.append((time.perf_counter() - start) * 1e6)
    return times


def first_call_seconds():
    """Import plus first analyze in a new interpreter (start-up excluded)."""
    code = (
        "import time; t = time.perf_counter(); import maradune_rs; "
        "maradune_rs.analyze('Call 212-555-0147 or mail jo@example.com'); "
        "print(time.perf_counter() - t)"
    )
    out = subprocess.run([sys.executable, "-c", code], check=True, capture_output=True,
                         text=True, env=os.environ).stdout
    return float(out)


def ctrl_c_delay(call, text):
    """Seconds from a Ctrl-C (SIGINT) pressed 50 ms into call(text) to the
    KeyboardInterrupt, wherever it is raised; None when the call ended
    before. (A call that holds the interpreter lock keeps the sending
    thread from running: its KeyboardInterrupt comes only after it.)"""
    timer = threading.Timer(0.05, os.kill, (os.getpid(), signal.SIGINT))
    start = time.perf_counter()
    returned = None
    timer.start()
    try:
        call(text)
        returned = time.perf_counter()
        time.sleep(1)
    except KeyboardInterrupt:
        raised = time.perf_counter()
        timer.join()
        if returned is not None and returned - start < 0.05:
            return None
        return raised - (start + 0.05)
    return None


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--seconds", type=float, default=2.0,
                        help="time spent on each figure (default 2)")
    args = parser.parse_args()
    seed = time.time_ns() ^ os.getpid()
    corpus = Corpus(seed)
    # The same kind of prose without a character outside ASCII, which the
    # module reads without copying.
    ascii_corpus = Corpus(seed + 1, ASCII_WORDS)
    print(f"python_bench: seed {seed:#x}, fresh text throughout")

    print(f"{'first call in a fresh process':46} {first_call_seconds() * 1e3:9.1f} ms")

    analyzer = maradune_rs.Analyzer()

    # A new process builds the shared automata as text arrives: the sets'
    # programs on first use, then their states, most of them within the
    # first few megabytes of text. That cost is shown on its own; the
    # figures after it are those of a process that has been running.
    opening = per_call_us(analyzer.analyze, [corpus.paragraph(500) for _ in range(FIRST_CALLS)])
    print(f"{f'Analyzer.analyze, first {FIRST_CALLS:,} paragraphs':46} {statistics.mean(opening):9.1f} us"
          f"  (median {statistics.median(opening):.1f}; the process's first text)")
    warm_up = [corpus.paragraph(500) for _ in range(WARM_UP_CALLS)]
    for p in warm_up:
        analyzer.analyze(p)
    print(f"{'warm-up on other fresh paragraphs':46} {sum(len(p.encode()) for p in warm_up) / 1e6:9.1f} MB")

    # Enough paragraphs to fill the time once the per-call cost is known
    # (and few enough that writing them does not take longer than that).
    probe = per_call_us(analyzer.analyze, [corpus.paragraph(500) for _ in range(50)])
    count = min(20000, max(50, int(args.seconds * 1e6 / max(statistics.mean(probe), 1.0))))

    # The calls take turns, so that drifts of the machine (and anything the
    # engine might learn) weigh on all of them alike.
    calls = ((analyzer.analyze, corpus), (maradune_rs.analyze, corpus),
             (maradune_rs.anonymize, corpus), (analyzer.analyze, ascii_corpus))
    times = tuple([] for _ in calls)
    for i in range(len(calls) * count):
        call, source = calls[i % len(calls)]
        paragraph = source.paragraph(500)
        start = time.perf_counter()
        call(paragraph)
        times[i % len(calls)].append((time.perf_counter() - start) * 1e6)
    method, module, anonymize, method_ascii = times
    m_method = statistics.mean(method)
    m_module = statistics.mean(module)
    print(f"{'Analyzer.analyze, 500-byte paragraph':46} {m_method:9.1f} us"
          f"  (median {statistics.median(method):.1f}, {count} calls)")
    ratio = statistics.median(module) / statistics.median(method)
    print(f"{'analyze (module level), 500-byte paragraph':46} {m_module:9.1f} us"
          f"  (median {statistics.median(module):.1f}: {ratio:.2f}x Analyzer.analyze)")
    print(f"{'anonymize (module level), 500-byte paragraph':46} {statistics.mean(anonymize):9.1f} us")
    m_ascii = statistics.mean(method_ascii)
    print(f"{'Analyzer.analyze, 500-byte ASCII paragraph':46} {m_ascii:9.1f} us"
          f"  (median {statistics.median(method_ascii):.1f})")

    # The cost of the call itself, engine work aside.
    empty = [""] * 20000
    m_empty_method = statistics.median(per_call_us(analyzer.analyze, empty))
    m_empty_module = statistics.median(per_call_us(maradune_rs.analyze, empty))
    print(f"{'empty text (median): Analyzer.analyze / analyze':46} {m_empty_method:9.2f} us / {m_empty_module:.2f} us")

    documents = []
    total = 0
    while total < args.seconds * 1e6 / max(m_method, 1.0) * 500:
        d = corpus.paragraph(corpus.rng.randint(300, 3000))
        documents.append(d)
        total += len(d.encode())
    start = time.perf_counter()
    for d in documents:
        analyzer.analyze(d)
    elapsed = time.perf_counter() - start
    print(f"{'Analyzer.analyze, mixed prose':46} {total / 1e6 / elapsed:9.2f} MB/s")

    long_text = corpus.paragraph(16_000_000)
    delay = ctrl_c_delay(analyzer.analyze, long_text)
    shown = "n/a (the call ended first)" if delay is None else f"{delay * 1e3:9.1f} ms"
    print(f"{'Ctrl-C during a 16 MB call, answered in':46} {shown}")
    del long_text

    repeat = [corpus.paragraph(500) for _ in range(min(count, 2000))]
    first = sum(per_call_us(analyzer.analyze, repeat))
    second = sum(per_call_us(analyzer.analyze, repeat))
    verdict = "ok" if second / first > 0.8 else "FASTER: something learned from the text was kept"
    print(f"{'repeated paragraphs, second pass / first':46} {second / first:9.2f}   {verdict}")


if __name__ == "__main__":
    main()
