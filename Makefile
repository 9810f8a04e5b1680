# The front door: `make run` and `make test` install what they miss, build, and go.
BUILD        ?= build
BENCH_BUILD  ?= build-release
JOBS         ?= $(shell nproc)
PREFIX       ?= /usr/local
BUILD_PKGS   := g++ cmake ninja-build qt6-base-dev libgtest-dev libbenchmark-dev libxcb-damage0-dev pkg-config \
                fonts-comic-neue
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; CPack needs file to find the binaries.
PACKAGE_PKGS := $(BUILD_PKGS) dpkg-dev file
TEST_PKGS    := $(PACKAGE_PKGS) xvfb xauth desktop-file-utils appstream
BENCH_PKGS   := $(BUILD_PKGS) xvfb xauth

.PHONY: all run test bench build install package deps-build deps-package deps-test deps-bench clean

all: build

deps-build:
	@tools/ensure-packages $(BUILD_PKGS)

deps-package:
	@tools/ensure-packages $(PACKAGE_PKGS)

deps-test:
	@tools/ensure-packages $(TEST_PKGS)

deps-bench:
	@tools/ensure-packages $(BENCH_PKGS)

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

clean:
	rm -rf $(BUILD) $(BENCH_BUILD)
