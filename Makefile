# Entry points. Each target first makes sure what it needs is present
# (scripts/install-deps.sh installs only what is truly missing).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell nproc)
# The interpreter the module is built for and tested with: Debian's, which
# install-deps.sh equips with pytest, when it is there.
PYTHON ?= $(firstword $(wildcard /usr/bin/python3) python3)

# Extra CMake options, e.g. CMAKE_ARGS="-DBUILD_TESTING=OFF -DMARADUNE_BENCH=OFF"
# for a module-only build that needs no GoogleTest.
CMAKE_ARGS ?=
CONFIGURE = cmake -S . -G Ninja -DPython3_EXECUTABLE=$(PYTHON) $(CMAKE_ARGS)
DEPS = PYTHON=$(PYTHON) bash scripts/install-deps.sh

.PHONY: deps configure build test demo bench test-sanitize wheel clean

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

bench: configure
	cmake --build $(BUILD) -j $(JOBS) --target maradune_bench
	$(BUILD)/bench/maradune_bench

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

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) dist
