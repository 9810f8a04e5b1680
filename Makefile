# The front door: `make run` and `make test` install what they miss, build, and go.
BUILD        ?= build
JOBS         ?= $(shell nproc)
PREFIX       ?= /usr/local
BUILD_PKGS   := g++ cmake ninja-build qt6-base-dev libgtest-dev fonts-comic-neue
# dpkg-shlibdeps (dpkg-dev) works out the package's dependencies; CPack needs file to find the binaries.
PACKAGE_PKGS := $(BUILD_PKGS) dpkg-dev file
TEST_PKGS    := $(PACKAGE_PKGS) xvfb xauth desktop-file-utils appstream

.PHONY: all run test build install package deps-build deps-package deps-test clean

all: build

deps-build:
	@tools/ensure-packages $(BUILD_PKGS)

deps-package:
	@tools/ensure-packages $(PACKAGE_PKGS)

deps-test:
	@tools/ensure-packages $(TEST_PKGS)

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

clean:
	rm -rf $(BUILD)
