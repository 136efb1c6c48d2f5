# SPDX-License-Identifier: GPL-3.0-or-later
# Set up, build, run, test and package Kelvoran. Each target installs what is missing first.
.PHONY: help setup setup-test build run test bench deb fuzz soak soak-gui clean

help:
	@echo "make run    build the program alone and play the bundled bank (installs what building needs)"
	@echo "make test   build everything and run every test (installs the test tools too)"
	@echo "make build  build everything into build/ without running anything"
	@echo "make bench  print the benchmarks' figures"
	@echo "make deb    build the Debian package into build-deb/"
	@echo "make soak   play 10,000 headless quizzes at random and check each (SOAK_QUIZZES, SOAK_SEED)"
	@echo "make soak-gui  random clicks and keys on the real windows under Xvfb (SOAK_SECONDS, SOAK_SEED)"
	@echo "make fuzz   build the fuzz programs with clang++-16 and run each for FUZZ_SECONDS (60)"
	@echo "make clean  remove the build folders"

setup:
	bash scripts/setup.sh

setup-test:
	bash scripts/setup.sh --test

build: setup
	cmake --preset default
	cmake --build --preset default

# Only the program and what it plays with (its cues and the bundled bank); no test, no benchmark.
run: setup
	cmake --preset default
	cmake --build --preset default --target kelvoran
	./build/kelvoran

test: setup-test
	cmake --preset default
	cmake --build --preset default
	ctest --preset default

bench: setup-test build
	bash bench/run.sh

# 10,000 headless quizzes of random play, checked after every step (SOAK_QUIZZES, SOAK_SEED).
soak: setup-test build
	./build/soak/kelvoran-soak $(or $(SOAK_QUIZZES),10000) $(or $(SOAK_SEED),20261222)

soak-gui: setup-test build
	/usr/bin/python3 soak/gui.py build/kelvoran build/Quiz.sqlite $(or $(SOAK_SECONDS),180) $(if $(SOAK_SEED),--seed $(SOAK_SEED))

deb: setup-test
	bash scripts/deb.sh build-deb

# Builds the libFuzzer programs with clang++-16 and runs each for FUZZ_SECONDS (default 60).
fuzz:
	bash scripts/setup.sh --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz
	bash fuzz/run.sh

clean:
	rm -rf build build-ci build-asan build-fuzz build-deb
