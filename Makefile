# The commands of the README. Each installs what it needs and the machine
# lacks first (scripts/install-deps.sh, one case per command).
.PHONY: run test test-asan bench deps build clean

JOBS ?= $(shell nproc)

deps:
	@scripts/install-deps.sh all

build:
	@scripts/install-deps.sh test
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

run:
	@scripts/install-deps.sh run
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	./build/release/app/valutrix

test: build
	ctest --preset dev -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/install-deps.sh test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench:
	@scripts/install-deps.sh bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	bench/run-bench.sh build/bench

clean:
	rm -rf build
