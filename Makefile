# The commands a user types, each a wrapper over the CMake presets
# (CMakePresets.json), CTest and dpkg-buildpackage. `make help` lists them.
# No target installs anything: only scripts/install-deps changes the machine
# (`program` for build, demo and install, `test` for the rest).
.PHONY: all build demo install test windows windows-package arm64 arm64-package asan clang fuzz bench package lint format clean help

# Where `make install` puts the program, its manual page, completions and the
# engine library; DESTDIR, when given, is prepended to every path (staging).
PREFIX ?= /usr/local
DESTDIR ?=
# A leading ~ means the home directory, as in the shell: bash expands
# PREFIX=~/.local on make's command line, but sh passes it on as it stands.
INSTALL_PREFIX = $(patsubst ~/%,$(HOME)/%,$(patsubst ~,$(HOME),$(PREFIX)))

# The release build serves the program and the tests alike: the program's
# targets build without the test framework, and `make test` turns the tests on
# in the same build tree, so nothing is compiled twice.
PROGRAM = build/release/src/main/talmaris-vexholt
# Warnings are errors only where WERROR=ON says so (CI does); a user's build
# warns and goes on. Every target passes the same value, so that alternating
# `make demo` and `make test` rebuilds nothing.
WERROR ?= OFF
PROGRAM_ONLY = -DTALMARIS_BUILD_TESTS=OFF -DTALMARIS_WERROR=$(WERROR)
WITH_TESTS = -DTALMARIS_BUILD_TESTS=ON -DTALMARIS_WERROR=$(WERROR)

# Configures, builds and tests the preset $(1), with the tests.
define build_and_test
	cmake --preset $(1) $(WITH_TESTS)
	cmake --build --preset $(1)
	ctest --preset $(1)
endef

all: build

## build     the program, its manual page and completions (the default)
build:
	cmake --preset release $(PROGRAM_ONLY)
	cmake --build --preset release

## demo      build the program alone and run its demonstration
demo:
	cmake --preset release $(PROGRAM_ONLY)
	cmake --build --preset release --target talmaris-vexholt
	$(PROGRAM) demo

## install   install under PREFIX (/usr/local), stripped; honours DESTDIR
install: build
	DESTDIR="$(DESTDIR)" cmake --install build/release --prefix "$(INSTALL_PREFIX)" --strip

# On amd64 `make test` also builds for the other platforms where this
# machine can run their tests: Windows (under wine, which Debian has for
# amd64 only) and arm64 (under qemu); an arm64 machine builds arm64 natively.
HOST_ARCH := $(shell dpkg --print-architecture 2>/dev/null)
TEST_PRESETS = release $(if $(filter amd64,$(HOST_ARCH)),windows arm64)
TEST_SUMMARY = build/test-summary.txt

## test      build everything and run every test, in parallel (ctest -L LABEL for one label),
##           then, on amd64, the Windows build's tests under wine and the arm64 build's under qemu;
##           every build runs even when one fails, and the last lines sum up each
test:
	@mkdir -p build && : > $(TEST_SUMMARY); status=0; \
	for preset in $(TEST_PRESETS); do \
	  results=$(CURDIR)/build/$$preset/tests.xml; rm -f $$results; \
	  cmake --preset $$preset $(WITH_TESTS) && cmake --build --preset $$preset && \
	    ctest --preset $$preset --output-junit $$results || status=1; \
	  if [ -f $$results ]; then \
	    sed -n 's/^\t\(tests\|failures\|skipped\)="\([0-9]*\)"$$/\2/p' $$results | { read all; read failed; read skipped; \
	      printf 'make test: %-8s %4d passed, %d failed, %d skipped\n' $$preset \
	        $$((all - failed - skipped)) $$failed $$skipped; } >> $(TEST_SUMMARY); \
	  else echo "make test: $$preset did not build" >> $(TEST_SUMMARY); fi; \
	done; \
	[ "$(HOST_ARCH)" = amd64 ] || echo "make test: skipped the Windows build, whose tests need wine (Debian's is" \
	  "for amd64 only), and the arm64 cross build: on $(HOST_ARCH) the release build is the native one" \
	  >> $(TEST_SUMMARY); \
	cat $(TEST_SUMMARY); exit $$status

## windows   the Windows build, cross-compiled with MinGW-w64, and its tests under wine
windows:
	$(call build_and_test,windows)

## arm64     the Linux arm64 build, cross-compiled with aarch64 g++, and its tests under qemu
arm64:
	$(call build_and_test,arm64)

## package   the Debian packages talmaris-vexholt and libtalmaris-dev, in build/release/debian-packages/
package: build
	cmake --build --preset release --target debian-packages

## arm64-package  the arm64 Debian packages, in build/arm64/debian-packages/, without the tests
arm64-package:
	cmake --preset arm64 $(PROGRAM_ONLY)
	cmake --build --preset arm64 --target debian-packages

## windows-package  the .zip for Windows users, in build/windows/, without the tests
windows-package:
	cmake --preset windows $(PROGRAM_ONLY)
	cmake --build --preset windows --target package

## asan      the tests under AddressSanitizer and UndefinedBehaviorSanitizer
asan:
	$(call build_and_test,asan)

## clang     the build and tests with clang 14
clang:
	$(call build_and_test,clang)

# QUICK=1 runs each benchmark briefly, which shows that it still runs (CI);
# its figures then mean nothing.
ENGINES_BENCH_OPTIONS = $(if $(QUICK),--benchmark_min_time=0.01)
WHOLE_RUN_SETTINGS = $(if $(QUICK),RUNS=40 ROUNDS=2 WARMUP=1 FAULT_RUNS=1)

## bench     engine throughput, then whole runs against a process's floor (idle machine only);
##           QUICK=1 runs each briefly, to show it still runs
bench: build
	cmake --preset bench
	cmake --build --preset bench
	./build/bench/bench/engines_bench $(ENGINES_BENCH_OPTIONS)
	$(WHOLE_RUN_SETTINGS) ./bench/whole-run $(PROGRAM)

# The C++ sources of the project, wherever they are.
SOURCES = find src tests bench fuzz tools examples -name '*.cc' -o -name '*.h'
# A configuration for the analysers only: clang 14's view of every source,
# benchmarks and fuzz targets included. Nothing is built.
LINT_DIR = build/lint
LINT_OPTIONS = -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug -DTALMARIS_WERROR=ON \
	-DTALMARIS_BUILD_BENCH=ON -DTALMARIS_BUILD_FUZZ=ON

# The files only the Windows build compiles (its platform files, its tests,
# and the corpus replay's main, which the Linux lint's fuzz build leaves out),
# analysed as that build sees them: a cross configuration, equally unbuilt.
# Both analysers find what the cross compiler's -Wall -Wextra do not:
# clang-tidy a use after move or a string constructor's arguments swapped,
# cppcheck a member a constructor leaves uninitialised. The paths are
# absolute: cppcheck matches a filter against the path as the project names
# the file, absolute, as the project is given.
LINT_WINDOWS_DIR = $(CURDIR)/build/lint-windows
LINT_WINDOWS_OPTIONS = --toolchain $(CURDIR)/cmake/toolchains/x86_64-w64-mingw32.cmake -DCMAKE_BUILD_TYPE=Debug \
	-DTALMARIS_WERROR=ON
WINDOWS_FILES = $(wildcard $(CURDIR)/src/main/platform/*windows*.cc $(CURDIR)/tests/windows/*.cc) \
	$(CURDIR)/fuzz/replay_main.cc
# clang-tidy analyses for the cross compiler's target. clang 14 finds no C++
# library in Debian's MinGW-w64 layout (its directory, 12-posix, names the
# thread model), so it is given the cross compiler's own C++ library headers
# ahead of clang's own headers, and MinGW-w64's C headers after them, in the
# order the cross compiler searches them.
MINGW_CXX_HEADERS = $(shell x86_64-w64-mingw32-g++-posix -print-file-name=include/c++)
WINDOWS_TIDY_OPTIONS = --target=x86_64-w64-mingw32 -nostdinc++ -nostdlibinc -isystem$(MINGW_CXX_HEADERS) \
	-isystem$(MINGW_CXX_HEADERS)/x86_64-w64-mingw32 -isystem$(MINGW_CXX_HEADERS)/backward \
	-idirafter/usr/x86_64-w64-mingw32/include
CPPCHECK = cppcheck --std=c++20 --enable=warning,performance,portability --inline-suppr \
	--suppress=missingIncludeSystem --error-exitcode=1 --quiet -j 2

## lint      check formatting (never rewrites), then clang-tidy and cppcheck, for Linux
##           and for the Windows-only files; CI runs it
lint:
	$(SOURCES) | xargs clang-format-14 --dry-run --Werror
	cmake -S . -B $(LINT_DIR) -G Ninja $(LINT_OPTIONS) > /dev/null
	run-clang-tidy-14 -quiet -p $(LINT_DIR) '$(CURDIR)/(src|tests|bench|fuzz|tools)/'
	$(CPPCHECK) --project=$(LINT_DIR)/compile_commands.json --library=googletest,posix
	cmake -S . -B $(LINT_WINDOWS_DIR) -G Ninja $(LINT_WINDOWS_OPTIONS) > /dev/null
	run-clang-tidy-14 -quiet -p $(LINT_WINDOWS_DIR) $(addprefix -extra-arg=,$(WINDOWS_TIDY_OPTIONS)) $(WINDOWS_FILES)
	$(CPPCHECK) --project=$(LINT_WINDOWS_DIR)/compile_commands.json $(addprefix --file-filter=,$(WINDOWS_FILES)) \
	  --library=googletest,windows --platform=win64

## format    rewrite the sources in place with clang-format
format:
	$(SOURCES) | xargs clang-format-14 -i

# Each fuzz target for FUZZ_SECONDS, FUZZ_JOBS of them at a time (one core
# each; the number of processors by default), after a replay of the
# committed corpus. The targets are those the build found (every
# fuzz/<target>_fuzz.cc), listed in FUZZ_LIST; fuzz/dict/<target>.dict, when
# present, guides the fuzzer. Each target's output goes to
# build/fuzz/<target>.log, whose last lines are shown. New inputs go to
# build/fuzz/corpus/<target>/ and findings to build/fuzz/findings/; a finding
# fails the run, its log is shown and the finding printed in base64, so that
# a CI log keeps it. Copy a finding into fuzz/corpus/<target>/ once it is
# fixed, so that every test run replays it.
FUZZ_LIST = build/fuzz/fuzz/fuzz_targets.txt
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(shell nproc)
# One target, named by TARGET (xargs puts it in); exits 255 on a finding, which
# stops xargs from starting more.
FUZZ_ONE = dict=fuzz/dict/TARGET.dict; log=build/fuzz/TARGET.log; mkdir -p build/fuzz/corpus/TARGET; \
  if build/fuzz/fuzz/TARGET_fuzz build/fuzz/corpus/TARGET fuzz/corpus/TARGET \
      $$([ -f $$dict ] && echo -dict=$$dict) -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
      -artifact_prefix=build/fuzz/findings/TARGET- > $$log 2>&1; then \
    echo "fuzz: TARGET:"; tail -n 12 $$log; \
  else \
    cat $$log; \
    for finding in build/fuzz/findings/TARGET-*; do echo "fuzz: $$finding, in base64:"; base64 "$$finding"; done; \
    exit 255; \
  fi

## fuzz      replay the fuzz corpus, then fuzz each target for FUZZ_SECONDS (60), FUZZ_JOBS at a time
fuzz:
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz
	mkdir -p build/fuzz/findings
	xargs -P $(FUZZ_JOBS) -I TARGET sh -c '$(FUZZ_ONE)' < $(FUZZ_LIST)

## clean     remove every build tree
clean:
	rm -rf build

## help      this list
help:
	@echo "make TARGET, where TARGET is one of:"
	@sed -n 's/^## //p' $(MAKEFILE_LIST)
