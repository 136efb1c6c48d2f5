# SPDX-License-Identifier: GPL-3.0-or-later
# Set up, build, run and test Kelvoran. Each target installs what is missing first.
.PHONY: setup build run test bench fuzz soak clean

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

# 10,000 headless quizzes of random play, checked after every step (SOAK_QUIZZES, SOAK_SEED).
soak: build
	./build/soak/kelvoran-soak $(or $(SOAK_QUIZZES),10000) $(or $(SOAK_SEED),20261222)

# Builds the libFuzzer programs with clang++-16 and runs each for FUZZ_SECONDS (default 60).
fuzz:
	bash scripts/setup.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash fuzz/run.sh

clean:
	rm -rf build build-asan build-fuzz
