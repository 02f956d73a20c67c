# make run   install what is missing, build, launch the app
# make test  install what is missing, build with the test hooks, run every test layer
# make build build the release executable at build/tevarion without launching it
SHELL := /bin/bash
export NEXT_TELEMETRY_DISABLED := 1

BUILD_DIR := build
TEST_BUILD_DIR := build-test
CMAKE_FLAGS := -G Ninja -Wno-dev

.PHONY: all setup web build run test test-host test-web test-e2e format bench
all: build

setup:
	@scripts/setup.sh

web: setup
	@scripts/build-web.sh

build: web
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTEVARION_TEST_HOOKS=OFF >/dev/null
	@cmake --build $(BUILD_DIR) --target tevarion

run: build
	./$(BUILD_DIR)/tevarion

test: web
	@cmake -S . -B $(TEST_BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEVARION_TEST_HOOKS=ON >/dev/null
	@cmake --build $(TEST_BUILD_DIR)
	@scripts/check-format.sh
	@scripts/check-tidy.sh $(TEST_BUILD_DIR)
	@$(MAKE) --no-print-directory --keep-going test-host test-web test-e2e

test-host:
	@ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j $$(nproc)

test-web:
	@cd web && npm run lint --silent && npm test --silent && npm run typecheck --silent

test-e2e:
	@tests/e2e/web/run.sh
	@tests/e2e/desktop/run.sh $(TEST_BUILD_DIR)/tevarion

bench: build
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD_DIR)
	@bench/run.sh $(BUILD_DIR)

format:
	@git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v '^tests/host/fixtures/' | xargs clang-format -i
