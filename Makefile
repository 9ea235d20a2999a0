# Quick start: `make run` builds and starts the engine; `make test` builds and runs every test.
JOBS ?= $(shell nproc)

# Builds as testing frameworks and distributions run them: CXX=clang++ (or any compiler)
# builds in a folder of its own, and EXE=NAME also leaves the engine at NAME with the
# tablebase library beside it. Clang's builds take no profile.
ifneq ($(filter command line environment,$(origin CXX)),)
RELEASE_DIR = build/release-$(notdir $(CXX))
COMPILER_FLAGS = -DCMAKE_CXX_COMPILER=$(CXX)
else
RELEASE_DIR = build/release
endif
CLANG := $(shell $(CXX) --version 2>/dev/null | grep -qi clang && echo yes)
COMPILER_DEPS = $(if $(CLANG),clang,g++)

BUILD_DEPS = $(COMPILER_DEPS) cmake make libgtest-dev libgaviotatb-dev libfathom-dev
TEST_DEPS = $(BUILD_DEPS) g++ clang python3 gaviotatb fathom stockfish afl++
# The Windows build: MinGW-w64 with POSIX threads, Wine to run its tests, and the tools
# that unpack Debian's source packages of the two table readers.
WINDOWS_DEPS = g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine wine64 dpkg-dev
# The fuzzer: how long, and how many fuzzing processes (each waits on the engine's
# thread start-up much of the time, so they share cores well).
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 3

PREFIX ?= /usr/local

.PHONY: all deps test-deps release asan debug tsan run test test-release test-builds test-asan test-tsan install fuzz clean
.PHONY: windows windows-deps test-windows

all: release

deps:
	@tools/install-deps $(BUILD_DEPS)

test-deps:
	@tools/install-deps $(TEST_DEPS)

windows-deps:
	@tools/install-deps $(WINDOWS_DEPS)

# The Release build is optimised with a profile of the engine's own search: an
# instrumented build searches the benchmark positions, then the build proper reads the
# counts. The profile is taken again whenever a source is newer than it.
PROFILE_SOURCES := $(shell find src tools -name '*.cpp' -o -name '*.h') CMakeLists.txt tools/CMakeLists.txt
PROFILE_STAMP = $(RELEASE_DIR)/profile.stamp

$(PROFILE_STAMP): $(PROFILE_SOURCES) | deps
	cmake -S . -B $(RELEASE_DIR) $(COMPILER_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_PROFILE=generate >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target search_bench
	find $(RELEASE_DIR) -name '*.gcda' -delete
	$(RELEASE_DIR)/tools/search_bench 18 >/dev/null
	touch $@

# With EXE, the engine alone (and its library) is built: what a framework runs.
RELEASE_TARGETS = $(if $(EXE),--target tarnwick)
release: deps $(if $(CLANG),,$(PROFILE_STAMP))
	cmake -S . -B $(RELEASE_DIR) $(COMPILER_FLAGS) -DCMAKE_BUILD_TYPE=Release \
	  -DTARNWICK_PROFILE=$(if $(CLANG),,use) >/dev/null
	cmake --build $(RELEASE_DIR) -j $(JOBS) $(RELEASE_TARGETS)
ifneq ($(EXE),)
	cp $(RELEASE_DIR)/tarnwick $(EXE)
	cp $(RELEASE_DIR)/YorvexBaseLib.so $(dir $(EXE))
endif

# ASan+UBSan, with the assertions (no NDEBUG).
asan: deps
	cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON >/dev/null
	cmake --build build/asan -j $(JOBS)

# Unoptimised, with the assertions, for a debugger.
debug: deps
	cmake -S . -B build/debug -DCMAKE_BUILD_TYPE=Debug >/dev/null
	cmake --build build/debug -j $(JOBS)

# ThreadSanitizer, with the assertions.
tsan: deps
	cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_TSAN=ON >/dev/null
	cmake --build build/tsan -j $(JOBS)

run: release
	@./$(RELEASE_DIR)/tarnwick

test: test-deps windows-deps
	$(MAKE) test-release test-builds test-asan test-tsan fuzz test-windows

test-release: release
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)

# make EXE=NAME with GCC and with clang, and the same bench signature from both.
test-builds: test-deps
	tools/named_build_check

test-asan: asan
	cd build/asan && ctest --output-on-failure -j $(JOBS)

# Under ThreadSanitizer, the tests where threads meet: the split search, thread start and
# end, the locks and events, concurrent probes, and commands read while a search runs.
# A race stops the engine at once (halt_on_error), so the test that ran it fails.
TSAN_TESTS = ^(SplitTest|SpinLockTest|ThreadRestartTest|OneThreadTest\.TheSearch|ConcurrentProbeTest|AutoResetEvent|ParallelSlices|ExitPathDeathTest|Threads/ThreadedCommandsTest|DriverPipeTest|CommandDispatchTest\.WhileTheSearch)\.
test-tsan: tsan
	cd build/tsan && TSAN_OPTIONS="suppressions=$(CURDIR)/tools/tsan.supp halt_on_error=1" \
	  ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)'

# The engine and YorvexBaseLib.so go to $(PREFIX)/lib/tarnwick, with $(PREFIX)/bin/tarnwick
# linking to the engine; DESTDIR stages the files elsewhere.
install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# The command interpreter under AFL++ for FUZZ_SECONDS on the seed corpus; fails on a crash.
# FUZZ_SANITIZE=1 fuzzes an ASan+UBSan build instead (slower; the function-type check is
# left out, as it cannot match types across the library boundary).
ifeq ($(FUZZ_SANITIZE),1)
FUZZ_DIR = build/fuzz-asan
FUZZ_FLAGS = "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-sanitize=function -fno-sanitize-recover=all" \
             "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
             "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address,undefined"
else
FUZZ_DIR = build/fuzz
endif
fuzz: test-deps
	CC=afl-clang-fast CXX=afl-clang-fast++ cmake -S . -B $(FUZZ_DIR) -DCMAKE_BUILD_TYPE=Release -DTARNWICK_FUZZ=ON $(FUZZ_FLAGS) >/dev/null
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target tarnwick_fuzz YorvexBaseLib
	tools/fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# Windows: tarnwick.exe and YorvexBaseLib.dll in build/windows, cross-compiled with
# MinGW-w64; the library's readers are built from Debian's source packages of fathom and
# gaviotatb, unpacked beside the build.
WINDOWS_DIR = build/windows
WINDOWS_READERS = build/windows-sources
windows: windows-deps
	tools/fetch-sources $(WINDOWS_READERS) fathom gaviotatb
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
	  -DTARNWICK_READER_SOURCES=$(CURDIR)/$(WINDOWS_READERS) >/dev/null
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target tarnwick

# The test suite cross-built for Windows and run under Wine, each test in a process of its
# own as on Linux, in a Wine folder of the build's own; make test installs the cross
# compiler and Wine first.
test-windows: export WINEPREFIX := $(CURDIR)/build/wine
test-windows: export WINEDEBUG := -all
test-windows: export WINEDLLOVERRIDES := mscoree,mshtml=
test-windows: windows
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target tarnwick_tests
	cd $(WINDOWS_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 300

clean:
	rm -rf build
