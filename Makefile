# SPDX-License-Identifier: GPL-3.0-or-later
# Set up, build, run, test and package Kelvoran. Each target installs what is missing first.
.PHONY: help setup setup-test build run test bench deb clean

help:
	@echo "make run    build the program alone and play the bundled bank (installs what building needs)"
	@echo "make test   build everything and run every test (installs the test tools too)"
	@echo "make build  build everything into build/ without running anything"
	@echo "make bench  print the benchmarks' figures"
	@echo "make deb    build the Debian package into build-deb/"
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

deb: setup-test
	bash scripts/deb.sh build-deb

clean:
	rm -rf build build-ci build-asan build-deb
