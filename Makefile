# Entry points. Each target first makes sure what it needs is present
# (scripts/install-deps.sh installs only what is truly missing).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?=
JOBS ?= $(shell nproc)
# The interpreter the module is built for and tested with: Debian's, which
# install-deps.sh equips with pytest, when it is there.
PYTHON ?= $(firstword $(wildcard /usr/bin/python3) python3)

# Extra CMake options, e.g. CMAKE_ARGS="-DBUILD_TESTING=OFF -DMARADUNE_BENCH=OFF"
# for a module-only build that needs no GoogleTest.
CMAKE_ARGS ?=
CONFIGURE = cmake -S . -G Ninja -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_ARGS)
DEPS = PYTHON=$(PYTHON) bash scripts/install-deps.sh

.PHONY: deps configure build test demo bench test-sanitize wheel fuzz-build fuzz-smoke fuzz clean

deps:
	$(DEPS) build test

configure: deps
	$(CONFIGURE) -B $(BUILD)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Only the module: the demo needs neither the tests nor the benchmark.
demo: configure
	cmake --build $(BUILD) -j $(JOBS) --target maradune_python
	PYTHONPATH=$(BUILD)/python $(PYTHON) examples/demo.py

# Throughput, per-call time and memory on text generated afresh for the
# run: the engine from C++, then the module from Python.
bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target maradune_bench maradune_python
	$(BUILD)/bench/maradune_bench
	PYTHONPATH=$(BUILD)/python $(PYTHON) bench/python_bench.py

# Every test again, built with AddressSanitizer and UBSan.
test-sanitize:
	$(DEPS) build test
	$(CONFIGURE) -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DMARADUNE_SANITIZE=ON -DMARADUNE_PYTHON=ON -DMARADUNE_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The wheel in dist/, built as pip builds it (no package index needed).
wheel:
	$(DEPS) build wheel
	$(PYTHON) -m pip wheel --no-build-isolation --no-deps -w dist .

# The libFuzzer targets, built with clang, AddressSanitizer and UBSan.
fuzz-build:
	$(DEPS) build fuzz
	CC=clang CXX=clang++ $(CONFIGURE) -B $(FUZZ_BUILD) -DMARADUNE_FUZZ=ON \
	  -DMARADUNE_PYTHON=OFF -DMARADUNE_BENCH=OFF -DBUILD_TESTING=OFF
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)

# Every target for 45 seconds, in parallel, exploring the same way each
# time: the CI run.
fuzz-smoke: fuzz-build
	FUZZ_SEED=1 fuzz/run.sh $(FUZZ_BUILD) 45

# A longer campaign: make fuzz FUZZ_SECONDS=1800 [FUZZ_PARALLEL=3]
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) dist
