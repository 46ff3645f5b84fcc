"""Long calls: Ctrl-C stops them, other threads run meanwhile, and reading a
text leaves the str as it was."""

import os
import random
import signal
import subprocess
import sys
import threading
import time

import pytest

import maradune_rs

WORDS = (
    "the meeting was moved to next week because several people could not attend "
    "please confirm your address before Friday and send the report café naïve "
    "Zürich über 東京 Москва"
).split()

SANITIZED = "libasan" in os.environ.get("LD_PRELOAD", "")

# How soon a signal must end a call, in processor time (so that a loaded
# machine, which deschedules the call, does not fail the test). Under the
# sanitizers the engine runs many times slower, and only the outcome is
# checked.
LATENCY = float("inf") if SANITIZED else 0.5

SAMPLE = (
    "Reach Marta at marta.quillane@example.com or (212) 555-0147; card "
    "4111 1111 1111 1111, from 192.168.14.7 on 2024-03-18."
)


def prose(size, seed):
    """Prose of about `size` bytes with an e-mail address and a few numbers in
    every few hundred words, so the engine has work but no quick way out."""
    rng = random.Random(seed)
    parts = []
    length = 0
    while length < size:
        numbers = " ".join(f"ref {rng.randrange(10**9, 10**10)}" for _ in range(8))
        chunk = (" ".join(rng.choices(WORDS, k=200)) + f" {numbers}"
                 f" mail {rng.choice(WORDS)}@example.com. ")
        parts.append(chunk)
        length += len(chunk.encode())
    return "".join(parts)


@pytest.fixture(scope="module")
def long_text():
    # Long enough that the call still runs when the signal comes, however
    # fast the engine gets; the lock is released for it.
    return prose(8_000_000, seed=1)


CALLS = {
    "Analyzer.analyze": lambda analyzer: analyzer.analyze,
    "analyze": lambda analyzer: maradune_rs.analyze,
    "anonymize": lambda analyzer: maradune_rs.anonymize,
}


def run_until_signal(call, text, send):
    """Calls call(text) and has another thread send a signal 50 ms later
    with send(). Returns the exception the call raised and the processor
    seconds from the signal to it; skips when the call ended before the
    signal came."""
    sent = []

    def fire():
        sent.append((time.monotonic(), time.process_time()))
        send()

    timer = threading.Timer(0.05, fire)
    done = False
    start = time.monotonic()
    timer.start()
    try:
        call(text)
        done = True
        time.sleep(1)  # a signal that comes after the call lands here
    except BaseException as error:  # noqa: B902 - KeyboardInterrupt is the point
        raised = time.process_time()
        timer.join()
        if not sent:
            raise
        # The sending thread must have run while the call held on.
        sent_at, sent_cpu = sent[0]
        assert sent_at - start < 0.3, f"the signal was sent only after {sent_at - start:.2f} s"
        if done:
            pytest.skip("the call ended before the signal came")
        return error, raised - sent_cpu
    pytest.fail("no signal came")


@pytest.mark.parametrize("name", CALLS)
def test_ctrl_c_stops_a_long_call_and_leaves_it_usable(name, analyzer, long_text):
    call = CALLS[name](analyzer)
    expected = analyzer.analyze(SAMPLE)
    error, delay = run_until_signal(call, long_text,
                                    lambda: os.kill(os.getpid(), signal.SIGINT))
    assert type(error) is KeyboardInterrupt
    assert delay < LATENCY
    # Nothing of the abandoned call is left behind.
    assert analyzer.analyze(SAMPLE) == expected
    assert maradune_rs.analyze(SAMPLE) == expected
    assert maradune_rs.Analyzer().analyze(SAMPLE) == expected


class Stop(Exception):
    pass


def test_signal_handlers_run_during_a_long_call(analyzer, long_text):
    """A handler's own exception ends the call; a handler that returns lets
    it finish with the result it gives without the signal."""
    def raising(signum, frame):
        raise Stop()

    calls = []
    previous = signal.signal(signal.SIGUSR1, raising)
    try:
        error, delay = run_until_signal(analyzer.analyze, long_text,
                                        lambda: os.kill(os.getpid(), signal.SIGUSR1))
        assert type(error) is Stop and delay < LATENCY

        signal.signal(signal.SIGUSR1, lambda signum, frame: calls.append(signum))
        text = long_text[:1_000_000]
        timer = threading.Timer(0.02, lambda: os.kill(os.getpid(), signal.SIGUSR1))
        timer.start()
        result = analyzer.analyze(text)
        timer.join()
        time.sleep(0.01)
    finally:
        signal.signal(signal.SIGUSR1, previous)
    assert calls == [signal.SIGUSR1]
    assert result == analyzer.analyze(text)


def test_other_threads_run_during_a_long_call(analyzer, long_text):
    ticks = []
    stop = threading.Event()

    def spin():
        while not stop.is_set():
            ticks.append(time.monotonic())

    spinner = threading.Thread(target=spin)
    spinner.start()
    try:
        time.sleep(0.01)
        start = time.monotonic()
        analyzer.analyze(long_text)
        end = time.monotonic()
    finally:
        stop.set()
        spinner.join()
    if end - start < 0.06:
        pytest.skip("the call was too short to tell")
    # Only the middle third counts: around the call the spinner may run for
    # up to a switch interval even while the call holds the lock.
    third = (end - start) / 3
    assert sum(start + third < t < end - third for t in ticks) > 100


def dense_mail(size, seed):
    """About `size` bytes of short e-mail addresses, one every seven bytes:
    a detection for every few bytes of text."""
    rng = random.Random(seed)
    return "".join(f"{rng.choice('abcdefgh')}@b.co " for _ in range(size // 7))


def stop_with_alarm(call, at):
    """Calls call() with SIGALRM raising KeyboardInterrupt `at` seconds after
    it starts (the kernel sends it: no Python thread has to run for it).
    Returns the seconds from the alarm to the raise; skips when the call
    ended before the alarm."""
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    finished = False
    try:
        start = time.monotonic()
        signal.setitimer(signal.ITIMER_REAL, at)
        call()
        finished = True
        signal.setitimer(signal.ITIMER_REAL, 0)
    except KeyboardInterrupt:
        raised = time.monotonic()
        signal.setitimer(signal.ITIMER_REAL, 0)
        if not finished:
            return raised - start - at
    finally:
        signal.signal(signal.SIGALRM, previous)
    pytest.skip("the call ended before the alarm")


def timed(call):
    start = time.monotonic()
    call()
    return time.monotonic() - start


# How soon, as a share of the uninterrupted call, a signal must end it.
SHARE = float("inf") if SANITIZED else 0.15
# The same as a share of the time a long result takes to build.
BUILDING_SHARE = float("inf") if SANITIZED else 0.5


def test_dense_anonymize_lets_threads_run_and_stops_on_a_signal():
    """Past the analysis, the spans, the operators and the output are worked
    on with the lock released and between signal checks too."""
    text = dense_mail(4 << 20, seed=time.monotonic_ns())
    expected = maradune_rs.anonymize(SAMPLE, operator="hash")
    ticks = []
    stop = threading.Event()

    def tick():
        while not stop.is_set():
            ticks.append(time.monotonic())
            time.sleep(0.001)

    ticker = threading.Thread(target=tick)
    ticker.start()
    try:
        start = time.monotonic()
        maradune_rs.anonymize(text, operator="hash")
        end = time.monotonic()
    finally:
        stop.set()
        ticker.join()
    duration = end - start
    # From well after the analysis to near the end, the other thread ticks.
    assert sum(start + 0.4 * duration < t < end - 0.1 * duration for t in ticks) > 100
    duration = min(duration, timed(lambda: maradune_rs.anonymize(text, operator="hash")))
    for share in (0.6, 0.8):
        delay = stop_with_alarm(lambda: maradune_rs.anonymize(text, operator="hash"),
                                share * duration)
        assert delay < SHARE * duration, (share, delay, duration)
    assert maradune_rs.anonymize(SAMPLE, operator="hash") == expected


@pytest.mark.parametrize("name", CALLS)
def test_building_a_long_result_stops_on_a_signal(name, analyzer):
    """A signal while hundreds of thousands of result dicts are built ends
    the call long before the rest would have been built."""
    call = CALLS[name](analyzer)
    if name == "anonymize":
        pytest.skip("its result is one str")
    text = dense_mail(3 << 20, seed=time.monotonic_ns())
    expected = call(SAMPLE)
    whole = min(timed(lambda: call(text)) for _ in range(2))
    # The same analysis with every detection under the threshold: no dicts.
    bare = min(timed(lambda: call(text, score_threshold=2.0)) for _ in range(2))
    building = whole - bare
    assert building > 0.2 * whole
    # Early in the building, so that the rest would take long: the delay
    # allows for the release of the dicts already built.
    delay = stop_with_alarm(lambda: call(text), bare + 0.3 * building)
    assert delay < BUILDING_SHARE * building, (delay, building)
    assert call(SAMPLE) == expected


@pytest.mark.parametrize("call", [
    lambda text: maradune_rs.analyze(text),
    lambda text: maradune_rs.Analyzer().analyze(text),
    lambda text: maradune_rs.anonymize(text),
    lambda text: maradune_rs.analyze("mail jo@example.com", language=text),
    lambda text: maradune_rs.analyze("mail jo@example.com", allow_list=[text], context=[text]),
    lambda text: maradune_rs.anonymize("mail jo@example.com", operator="replace", new_value=text),
    lambda text: pytest.raises(TypeError, maradune_rs.analyze, "jo@example.com", **{text: 1}),
])
@pytest.mark.parametrize("kind", [str, type("Text", (str,), {})])
@pytest.mark.parametrize("head", ["Zürich 東京 ", "Zurich ", "😀 "])
def test_reading_a_text_leaves_the_str_as_it_was(call, kind, head):
    # A fresh str: the interpreter would cache the UTF-8 form of a non-ASCII
    # one in the object for good if it were read in place (an ASCII one is
    # its own UTF-8 form).
    text = kind("".join([head, str(time.monotonic_ns()), " jo@example.com"]))
    size = sys.getsizeof(text)
    call(text)
    assert sys.getsizeof(text) == size


def test_threads_share_the_engine_with_the_lock_released(analyzer):
    """Long texts from several threads at once, through the shared engine
    and one instance, give what one thread alone gets."""
    rng = random.Random(7)

    def document(seed):
        lines = []
        while sum(map(len, lines)) < 100_000:
            lines.append(prose(300, seed + len(lines)))
            lines.append(f"call ({rng.randint(200, 999)}) 555-{rng.randint(0, 9999):04d}, "
                         f"SSN {rng.randint(100, 665)}-{rng.randint(10, 99)}-{rng.randint(1000, 9999)}, "
                         f"card 4111 1111 1111 1111 on 2024-0{rng.randint(1, 9)}-1{rng.randint(0, 9)}. ")
        return "".join(lines)

    texts = [document(seed) for seed in range(4)]
    expected = [analyzer.analyze(text) for text in texts]
    results = [None] * (2 * len(texts))

    def work(i):
        call = maradune_rs.analyze if i % 2 else analyzer.analyze
        results[i] = call(texts[i // 2])

    threads = [threading.Thread(target=work, args=(i,)) for i in range(len(results))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert results == [e for e in expected for _ in range(2)]


def test_calls_import_nothing():
    code = ("import sys\n"
            "sys.path.insert(0, sys.argv[1])  # -S leaves site-packages off the path\n"
            "import maradune_rs\n"
            "maradune_rs.analyze('mail jo@example.com ' * 10000)\n"
            "print('threading' in sys.modules)\n")
    module_dir = os.path.dirname(maradune_rs.__file__)
    done = subprocess.run([sys.executable, "-S", "-c", code, module_dir], capture_output=True,
                          text=True, timeout=60)
    assert done.stdout == "False\n", done.stderr


@pytest.mark.skipif(SANITIZED, reason="the address sanitizer's runtime cannot follow a thread "
                    "that the interpreter unwinds while the process exits")
def test_exit_while_a_daemon_thread_analyses():
    """The interpreter ends a daemon thread that wants the lock back after
    shutdown has begun; the process must still exit cleanly."""
    code = (
        "import threading, time, maradune_rs\n"
        "from test_long_calls import prose\n"
        "text = prose(2_000_000, 1)\n"
        "junk = [[i] for i in range(8_000_000)]  # makes shutdown take a while\n"
        "threading.Thread(target=maradune_rs.analyze, args=(text,), daemon=True).start()\n"
        "time.sleep(0.05)\n"
    )
    env = dict(os.environ)
    env["PYTHONPATH"] = os.pathsep.join([os.path.dirname(__file__), env.get("PYTHONPATH", "")])
    done = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                          timeout=120)
    assert done.returncode == 0, done.stderr
