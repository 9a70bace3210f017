# Nuvel: `make run` starts the app, `make test` builds and runs every test.
# Both install what is missing first (Debian packages, npm ci): `make run`
# only what building and running the app needs, `make test` what the tests
# need as well (scripts/packages-run.txt, scripts/packages-test.txt).
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
JOBS ?= $(shell bash scripts/jobs.sh)
CMAKE_FLAGS ?=

# Everything the tests and benchmarks need: `make build`, `make test`,
# `make bench` and `.ci/run` configure with these.
TEST_OPTIONS := -DNUVEL_BUILD_TESTS=ON -DNUVEL_BUILD_BENCHMARKS=ON -DNUVEL_WINDOW_TESTS=ON
# The sanitizer run covers the native tests only: no benchmarks, no windows.
SANITIZE_OPTIONS := -DCMAKE_BUILD_TYPE=Debug -DNUVEL_SANITIZE=ON -DNUVEL_BUILD_TESTS=ON

.PHONY: all deps build test run serve bench check-sanitize clean FORCE

all: build

# The install step runs only when a package list (or the lock file) is newer
# than the stamp of the last install that worked, or the npm packages are gone.
NPM_STAMP := ui/node_modules/.nuvel-lock-stamp
NPM_GONE := $(if $(wildcard $(NPM_STAMP)),,FORCE)
DEPS_RUN := $(BUILD)/.deps-run.stamp
DEPS_TEST := $(BUILD)/.deps-test.stamp

$(DEPS_RUN): scripts/packages-run.txt scripts/deps.sh ui/package-lock.json $(NPM_GONE)
	bash scripts/deps.sh run
	@mkdir -p $(@D) && touch $@

$(DEPS_TEST): scripts/packages-run.txt scripts/packages-test.txt scripts/deps.sh ui/package-lock.json $(NPM_GONE)
	bash scripts/deps.sh test
	@mkdir -p $(@D) && touch $@ $(DEPS_RUN)

deps: $(DEPS_TEST)

build: $(DEPS_TEST)
	bash scripts/configure.sh $(BUILD) $(TEST_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	bash scripts/test.sh $(BUILD)

# The app alone; a tree already configured for the tests keeps its options.
run: $(DEPS_RUN)
	bash scripts/configure.sh --keep $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target nuvel
	bash scripts/run.sh $(BUILD)

serve: $(DEPS_RUN)
	bash scripts/configure.sh --keep $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target nuvel-devhost
	mkdir -p $(BUILD)/serve-data
	$(BUILD)/src/devhost/nuvel-devhost --data-dir $(BUILD)/serve-data --port 1420

bench: build
	bash bench/run.sh $(BUILD)

# The native tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own.
check-sanitize: $(DEPS_TEST)
	bash scripts/configure.sh $(SANITIZE_BUILD) $(SANITIZE_OPTIONS) $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	bash scripts/test.sh $(SANITIZE_BUILD) --native

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
