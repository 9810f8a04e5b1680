# The front door: `make run` and `make test` install what they miss, build, and go.
BUILD        ?= build
BENCH_BUILD  ?= build-release
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 180
JOBS         ?= $(shell nproc)
PREFIX       ?= /usr/local
BUILD_PKGS   := g++ cmake ninja-build qt6-base-dev libgtest-dev libbenchmark-dev libxcb-damage0-dev pkg-config \
                fonts-comic-neue
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; CPack needs file to find the binaries.
PACKAGE_PKGS := $(BUILD_PKGS) dpkg-dev file
TEST_PKGS    := $(PACKAGE_PKGS) xvfb xauth desktop-file-utils appstream
BENCH_PKGS   := $(BUILD_PKGS) xvfb xauth
# libFuzzer's runtime is only a recommendation of clang's.
FUZZ_PKGS    := clang libclang-rt-14-dev cmake ninja-build

.PHONY: all run test bench fuzz build install package deps-build deps-package deps-test deps-bench deps-fuzz clean

all: build

deps-build:
	@tools/ensure-packages $(BUILD_PKGS)

deps-package:
	@tools/ensure-packages $(PACKAGE_PKGS)

deps-test:
	@tools/ensure-packages $(TEST_PKGS)

deps-bench:
	@tools/ensure-packages $(BENCH_PKGS)

deps-fuzz:
	@tools/ensure-packages $(FUZZ_PKGS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/ui/quibrell

# DESTDIR, when set, stages the installation below it.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

package: deps-package build
	cmake --build $(BUILD) --target package

test: deps-test $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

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

clean:
	rm -rf $(BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
