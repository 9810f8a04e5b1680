# The front door: `make run` and `make test` install what they miss, build, and go.
BUILD      ?= build
JOBS       ?= $(shell nproc)
BUILD_PKGS := g++ cmake ninja-build qt6-base-dev fonts-comic-neue
TEST_PKGS  := $(BUILD_PKGS) libgtest-dev xvfb xauth

.PHONY: all run test build deps-build deps-test clean

all: build

deps-build:
	@tools/ensure-packages $(BUILD_PKGS)

deps-test:
	@tools/ensure-packages $(TEST_PKGS)

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

build: deps-build $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/ui/quibrell

test: deps-test $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
