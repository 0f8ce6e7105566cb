# Two entry points from a fresh machine:
#   make test   install dependencies, build under ASan/UBSan, run every test
#   make demo   install dependencies, build, run the headless host's demo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_DIR := build/test
DEMO_DIR := build/release

.PHONY: test demo deps build-test build-demo bench clean

deps:
	bash scripts/install-deps

build-test: deps
	cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZX_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

build-demo: deps
	cmake -S . -B $(DEMO_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(DEMO_DIR) -j $(JOBS)

demo: build-demo
	bash scripts/demo $(DEMO_DIR)

bench: build-demo
	bash scripts/bench $(DEMO_DIR)

clean:
	rm -rf build
