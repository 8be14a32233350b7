# SPDX-FileCopyrightText: 2026 The Marovine developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The two commands of a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# Tests read the screen; under Xvfb they get a 1024 x 768 one.
XVFB_SCREEN ?= 1024x768x24

.PHONY: all deps run-deps configure build run test clean

all: build

# What building and running the program need.
run-deps:
	@./scripts/install-deps.sh run

# And the tools the tests start.
deps:
	@./scripts/install-deps.sh test

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DBUILD_TESTING=ON -DMAROVINE_BUILD_BENCH=ON

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

# Only the program: the tests and benchmarks, and the packages they need, wait for `make test`. A
# new build folder is made without them; one that `make test` made keeps them.
run: run-deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
		$$([ -f $(BUILD_DIR)/CMakeCache.txt ] || echo -DBUILD_TESTING=OFF -DMAROVINE_BUILD_BENCH=OFF)
	cmake --build $(BUILD_DIR) --target marovine --parallel $(JOBS)
	$(BUILD_DIR)/marovine

test: build
	@./scripts/run-tests.sh $(BUILD_DIR) $(XVFB_SCREEN)

clean:
	rm -rf $(BUILD_DIR)
