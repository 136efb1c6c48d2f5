# SPDX-License-Identifier: GPL-3.0-or-later
# Set up, build, run and test Kelvoran. Each target installs what is missing first.
.PHONY: setup build run test bench fuzz clean

setup:
	bash scripts/setup.sh

build: setup
	cmake --preset default
	cmake --build --preset default

run: build
	./build/kelvoran build/Quiz.sqlite

test: build
	ctest --preset default

bench: build
	bash bench/run.sh

# Builds the libFuzzer programs with clang++-16 and runs each for FUZZ_SECONDS (default 60).
fuzz:
	bash scripts/setup.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash fuzz/run.sh

clean:
	rm -rf build build-asan build-fuzz
