# Quick start: `make run` builds and starts the engine; `make test` builds and runs every test.
JOBS ?= $(shell nproc)
BUILD_DEPS = g++ cmake make libgtest-dev
TEST_DEPS = $(BUILD_DEPS) python3 gaviotatb libgaviotatb-dev libfathom-dev fathom stockfish

.PHONY: all deps test-deps release asan run test test-release test-asan clean

all: release

deps:
	@tools/install-deps $(BUILD_DEPS)

test-deps:
	@tools/install-deps $(TEST_DEPS)

# The Release build is optimised with a profile of the engine's own search: an
# instrumented build searches the benchmark positions, then the build proper reads the
# counts. The profile is taken again whenever a source is newer than it.
PROFILE_SOURCES := $(shell find src tools -name '*.cpp' -o -name '*.h') CMakeLists.txt tools/CMakeLists.txt
PROFILE_STAMP = build/release/profile.stamp

$(PROFILE_STAMP): $(PROFILE_SOURCES) | deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNWICK_PROFILE=generate >/dev/null
	cmake --build build/release -j $(JOBS) --target search_bench
	find build/release -name '*.gcda' -delete
	build/release/tools/search_bench 18 >/dev/null
	touch $@

release: deps $(PROFILE_STAMP)
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTARNWICK_PROFILE=use >/dev/null
	cmake --build build/release -j $(JOBS)

asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON >/dev/null
	cmake --build build/asan -j $(JOBS)

run: release
	@./build/release/tarnwick

test: test-deps
	$(MAKE) test-release test-asan

test-release: release
	cd build/release && ctest --output-on-failure -j $(JOBS)

test-asan: asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf build
