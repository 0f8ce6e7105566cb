# Two entry points from a fresh machine:
#   make test   install dependencies, build under ASan/UBSan, run every test
#   make demo   install dependencies, build what the demo runs, publish the
#               sample catalogue into DEMO_OUT (default build/release/demo-out)
# and the fuzzers (clang, libFuzzer, ASan/UBSan):
#   make fuzz         each harness for FUZZ_SECONDS (default 60), from an
#                     optimised build folder of their own (build/fuzz)
#   make fuzz-smoke   each harness for FUZZ_SMOKE_SECONDS (default 15), as CI runs them,
#                     with the new inputs drawn from FUZZ_SMOKE_SEED (default 1),
#                     from the test build (its harnesses share the tests' libraries)
# The test build is one clang build with ASan and UBSan, whose fuzzed
# libraries also carry libFuzzer's coverage instrumentation; it keeps line
# tables only (all the sanitizers' reports need) and links with lld. It is
# built at -O1, as AddressSanitizer advises (the tests' and benchmarks' own
# sources at -O0): its binaries take less than half the disk of -O0's and
# run the tests in a quarter of the time.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_DIR := build/test
DEMO_DIR := build/release
DEMO_OUT ?= $(DEMO_DIR)/demo-out
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_SMOKE_SEED ?= 1

.PHONY: test demo deps configure-test build-test configure-release build-release build-demo bench fuzz fuzz-smoke build-fuzz clean

deps:
	bash scripts/install-deps

configure-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=ON -DZX_FUZZ=ON -DZX_USE_LLD=ON \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only"

build-test: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

configure-release: deps
	cmake -S . -B $(DEMO_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release

# Only what the demo runs: the host, the plug-in and the stand-in server
# (with its sample fixture), not the tests and benchmarks.
build-demo: configure-release
	cmake --build $(DEMO_DIR) -j $(JOBS) --target layout-host Zantrix zantrix-server

build-release: configure-release
	cmake --build $(DEMO_DIR) -j $(JOBS)

demo: build-demo
	bash scripts/demo $(DEMO_DIR) $(DEMO_OUT)

bench: build-release
	bash scripts/bench $(DEMO_DIR)

build-fuzz: deps
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DZX_USE_LLD=ON \
	  -DZX_FUZZ=ON -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target zx_fuzzers

fuzz: build-fuzz
	bash scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-smoke: configure-test
	cmake --build $(TEST_DIR) -j $(JOBS) --target zx_fuzzers
	bash scripts/fuzz $(TEST_DIR) $(FUZZ_SMOKE_SECONDS) $(FUZZ_SMOKE_SEED)

clean:
	rm -rf build
