# Entry points. Every target installs missing Debian packages first.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_PARALLEL ?=
JOBS ?= $(shell nproc)

.PHONY: deps configure build test demo bench test-sanitize fuzz-build fuzz-smoke fuzz clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -G Ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

demo: build
	PYTHONPATH=$(BUILD)/python /usr/bin/python3 examples/demo.py

bench: build
	$(BUILD)/bench/maradune_bench

# Every test again, built with AddressSanitizer and UBSan.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DMARADUNE_SANITIZE=ON -DMARADUNE_PYTHON=ON -DMARADUNE_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS)

# The libFuzzer targets, built with clang, AddressSanitizer and UBSan.
fuzz-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DMARADUNE_FUZZ=ON \
	  -DMARADUNE_PYTHON=OFF -DMARADUNE_BENCH=OFF
	cmake --build $(FUZZ_BUILD) --target fuzz_targets -j $(JOBS)

# Every target for 45 seconds, in parallel: the CI run.
fuzz-smoke: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) 45

# A longer campaign: make fuzz FUZZ_SECONDS=1800 [FUZZ_PARALLEL=3]
fuzz: fuzz-build
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD)
