# The front door: `make run` and `make test` install what they miss, build, and go.
BUILD        ?= build
RUN_BUILD    ?= build-run
BENCH_BUILD  ?= build-release
ASAN_BUILD   ?= build-asan
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 180
SOAK_ROUNDS  ?= 30
JOBS         ?= $(shell nproc)
PREFIX       ?= /usr/local
FORMAT_PKGS  := clang-format-14 git
RUN_PKGS     := g++ cmake ninja-build qt6-base-dev libfontconfig-dev libicu-dev fonts-comic-neue qt6-translations-l10n
# The default configure builds the tests and the benchmarks too; the GUI tests reach Qt's platform layer
# (qt6-base-private-dev) to listen as a screen reader does.
BUILD_PKGS   := $(RUN_PKGS) qt6-base-private-dev libgtest-dev libbenchmark-dev libxcb-damage0-dev pkg-config
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; CPack needs file to find the binaries.
PACKAGE_PKGS := $(BUILD_PKGS) dpkg-dev file
# dbus-x11 brings dbus-launch, which a test needs to see that the program starts no session bus of its own.
TEST_PKGS    := $(PACKAGE_PKGS) $(FORMAT_PKGS) xvfb xauth desktop-file-utils appstream dbus-x11
BENCH_PKGS   := $(BUILD_PKGS) xvfb xauth
MEMCHECK_PKGS := $(BUILD_PKGS) valgrind
SCREENREADER_PKGS := $(BUILD_PKGS) orca speech-dispatcher speech-dispatcher-espeak-ng espeak-ng xvfb xdotool openbox \
                     dbus at-spi2-core python3-pyatspi
# libFuzzer's runtime is only a recommendation of clang's.
FUZZ_PKGS    := clang libclang-rt-14-dev cmake ninja-build libicu-dev
# What `make format` compares against: only the lines changed since then are formatted.
FORMAT_BASE  ?= main

# What the sanitized run tests; the program and the packaging are the same code as in $(BUILD).
ASAN_TARGETS := core_tests ui_tests fuzz-replay

# Every report, a leak included, fails its test.
SANITIZER_ENV := ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
                 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: all run test check format-check soak bench memcheck fuzz format screenreader build install package deps-run deps-build \
        deps-package deps-test deps-bench deps-memcheck deps-fuzz deps-format deps-screenreader clean

all: build

deps-run:
	@tools/ensure-packages $(RUN_PKGS)

deps-build:
	@tools/ensure-packages $(BUILD_PKGS)

deps-package:
	@tools/ensure-packages $(PACKAGE_PKGS)

deps-test:
	@tools/ensure-packages $(TEST_PKGS)

deps-bench:
	@tools/ensure-packages $(BENCH_PKGS)

deps-memcheck:
	@tools/ensure-packages $(MEMCHECK_PKGS)

deps-fuzz:
	@tools/ensure-packages $(FUZZ_PKGS)

deps-screenreader:
	@tools/ensure-packages $(SCREENREADER_PKGS)

deps-format:
	@tools/ensure-packages $(FORMAT_PKGS)

# A folder of its own, so that `make test` and `make run` never reconfigure each other's build.
$(RUN_BUILD)/build.ninja:
	cmake -S . -B $(RUN_BUILD) -G Ninja -DQUIBRELL_TESTS=OFF -DQUIBRELL_BENCH=OFF

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DQUIBRELL_SANITIZE=ON -DQUIBRELL_BENCH=OFF

build: deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The program alone: no tests, benchmarks or fuzzing to build or install first.
run: deps-run $(RUN_BUILD)/build.ninja
	cmake --build $(RUN_BUILD) -j $(JOBS) --target quibrell
	$(RUN_BUILD)/ui/quibrell

# DESTDIR, when set, stages the installation below it.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: deps-package build
	cmake --build $(BUILD) --target package

# The whole suite twice: as built for users, then under AddressSanitizer and UndefinedBehaviorSanitizer, where
# only the test programs are built.
test: deps-test format-check $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target $(ASAN_TARGETS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE packaging

# The quick loop while working: everything built in $(BUILD), every test run but those labelled slow.
check: deps-test $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE slow

# Not part of `make test`: the core and GUI tests but the slow ones, SOAK_ROUNDS times in a row in both builds,
# counting the rounds that pass, to catch a test that fails only now and then.
soak: deps-test $(BUILD)/build.ninja $(ASAN_BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target core_tests ui_tests
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target core_tests ui_tests
	$(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen tools/soak $(SOAK_ROUNDS) $(JOBS) $(BUILD) $(ASAN_BUILD)

# Not part of `make test`: valgrind makes the core tests many times slower. The memory-limit tests are left out:
# under a limit a failed allocation must throw, and valgrind aborts the program instead.
MEMCHECK_SKIP := HostileFileTest.UnderAMemoryLimitALoadEndsInATableOrAMessage:HostileFileTest.RunningShortOfMemoryAfterALoadLeavesOutTheLinesThatNeedIt
memcheck: deps-memcheck build
	valgrind --leak-check=full --errors-for-leak-kinds=definite --error-exitcode=1 \
	    $(BUILD)/tests/core_tests --gtest_brief=1 --gtest_filter=-$(MEMCHECK_SKIP)

# Release build of its own; the figures are printed as one table.
bench: deps-bench
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUIBRELL_TESTS=OFF
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	$(BENCH_BUILD)/bench/quibrell-bench

# A clang build of its own with libFuzzer, AddressSanitizer and UBSan; runs FUZZ_SECONDS on one core.
fuzz: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DQUIBRELL_FUZZ=ON \
	      -DQUIBRELL_UI=OFF -DQUIBRELL_TESTS=OFF -DQUIBRELL_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	fuzz/run $(FUZZ_BUILD)/fuzz/vocab-fuzzer $(FUZZ_SECONDS) $(FUZZ_BUILD)

# Not part of `make test`: a whole check and exam typed under the Orca screen reader, headless, in about
# a minute and a half; fails when a question, a solution and the answer typed, or the end is not said
# once at its step.
screenreader: deps-screenreader build
	/usr/bin/python3 tools/screenreader/drill.py $(BUILD)/ui/quibrell $(BUILD)/screenreader

# .clang-format on the lines changed in the working tree since FORMAT_BASE (new files once `git add`ed);
# older code keeps its hand-made layout.
format: deps-format
	git clang-format-14 --binary clang-format-14 --force $(FORMAT_BASE)

# Fails on any line of the tree's C++ that .clang-format would change; `make format` mends changed lines.
format-check: deps-format
	clang-format-14 --dry-run -Werror $(shell git ls-files '*.h' '*.cpp')

clean:
	rm -rf $(BUILD) $(RUN_BUILD) $(BENCH_BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
