# make run   install what building and running needs and is missing, build, launch the app
# make test  install that and the test tools if missing, build with the test hooks, run every test layer
# make build build the release executable at build/tevarion without launching it
# make bench build the release executable and the benchmarks, run every benchmark
SHELL := /bin/bash
export NEXT_TELEMETRY_DISABLED := 1

BUILD_DIR := build
TEST_BUILD_DIR := build-test
CMAKE_FLAGS := -G Ninja -Wno-dev

.PHONY: all setup setup-test web web-test build run test test-host test-web test-e2e format bench
all: build

setup:
	@scripts/setup.sh run

setup-test:
	@scripts/setup.sh test

web: setup
	@scripts/build-web.sh

web-test: setup-test
	@scripts/build-web.sh

# The release build needs neither the test nor the benchmark libraries.
build: web
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTEVARION_TEST_HOOKS=OFF \
		-DTEVARION_TESTS=OFF -DTEVARION_BENCH=OFF >/dev/null
	@cmake --build $(BUILD_DIR) --target tevarion

# Ends with the app's own exit status, said in words when it is not 0.
run: build
	@status=0; ./$(BUILD_DIR)/tevarion || status=$$?; \
		if [ $$status -gt 128 ]; then echo "tevarion was ended by signal $$((status - 128))"; \
		elif [ $$status -ne 0 ]; then echo "tevarion exited with status $$status"; fi; \
		exit $$status

test: web-test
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

bench: web-test
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DTEVARION_TEST_HOOKS=OFF \
		-DTEVARION_TESTS=OFF -DTEVARION_BENCH=ON >/dev/null
	@cmake --build $(BUILD_DIR)
	@bench/run.sh $(BUILD_DIR)

format:
	@git ls-files -co --exclude-standard -- '*.cpp' '*.h' | grep -v '^tests/host/fixtures/' | xargs clang-format -i
