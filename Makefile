# Nuvel: `make run` starts the app, `make test` builds and runs every test.
# Both install what is missing first (Debian packages, npm ci).
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test test-native test-ui run serve bench clean

all: build

deps:
	@bash scripts/deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	bash scripts/test.sh $(BUILD)

run: build
	bash scripts/run.sh $(BUILD)

serve: build
	mkdir -p $(BUILD)/serve-data
	$(BUILD)/src/devhost/nuvel-devhost --data-dir $(BUILD)/serve-data --port 1420

bench: build
	bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)
