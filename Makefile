# Two entry points from a fresh machine:
#   make test   install dependencies, build under ASan/UBSan, run every test
#   make demo   install dependencies, build what the demo runs, publish the
#               sample catalogue into DEMO_OUT (default build/release/demo-out)
# and the fuzzers (clang, libFuzzer, ASan/UBSan), in a build folder of their own:
#   make fuzz         each harness for FUZZ_SECONDS (default 60)
#   make fuzz-smoke   each harness for FUZZ_SMOKE_SECONDS (default 15), as CI runs them,
#                     with the new inputs drawn from FUZZ_SMOKE_SEED (default 1)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_DIR := build/test
DEMO_DIR := build/release
DEMO_OUT ?= $(DEMO_DIR)/demo-out
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 15
FUZZ_SMOKE_SEED ?= 1

.PHONY: test demo deps build-test configure-release build-release build-demo bench fuzz fuzz-smoke build-fuzz clean

deps:
	bash scripts/install-deps

build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=ON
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
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
	  -DZX_FUZZ=ON -DZX_BUILD_TESTS=OFF -DZX_BUILD_BENCH=OFF
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target zx_fuzzers

fuzz: build-fuzz
	bash scripts/fuzz $(FUZZ_DIR) $(FUZZ_SECONDS)

fuzz-smoke: build-fuzz
	bash scripts/fuzz $(FUZZ_DIR) $(FUZZ_SMOKE_SECONDS) $(FUZZ_SMOKE_SEED)

clean:
	rm -rf build
