# Nuvel: `make run` starts the app, `make test` builds and runs every test.
# Both install what is missing first (Debian packages, npm ci).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell bash scripts/jobs.sh)
CMAKE_FLAGS ?=

.PHONY: all deps configure build test run serve bench check-sanitize clean

all: build

deps:
	@bash scripts/deps.sh

# Order-only: the install steps finish before CMake looks for what they
# install, also under make -j.
$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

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

# The native tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own.
$(SANITIZE_BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNUVEL_SANITIZE=ON $(CMAKE_FLAGS)

check-sanitize: $(SANITIZE_BUILD)/build.ninja
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	bash scripts/test.sh $(SANITIZE_BUILD) --native

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
