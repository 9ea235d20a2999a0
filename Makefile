# Quick start: `make run` builds and starts the engine; `make test` builds and runs every test.
JOBS ?= $(shell nproc)
BUILD_DEPS = g++ cmake make libgtest-dev
TEST_DEPS = $(BUILD_DEPS) python3 gaviotatb libgaviotatb-dev libfathom-dev fathom stockfish

PREFIX ?= /usr/local

.PHONY: all deps test-deps release asan run test test-release test-asan install clean

all: release

deps:
	@tools/install-deps $(BUILD_DEPS)

test-deps:
	@tools/install-deps $(TEST_DEPS)

release: deps
	cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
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

# The engine and YorvexBaseLib.so go to $(PREFIX)/lib/tarnwick, with $(PREFIX)/bin/tarnwick
# linking to the engine; DESTDIR stages the files elsewhere.
install: release
	cmake --install build/release --prefix $(PREFIX)

clean:
	rm -rf build
