# Thin wrappers over the CMake presets; each target installs what it needs.
.PHONY: deps demo build test windows asan clang fuzz bench package lint format clean

deps:
	./scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

demo: build
	./build/release/src/main/talmaris-vexholt demo

test: build
	ctest --preset release
	$(MAKE) windows

# The Windows build, cross-compiled with MinGW-w64, and its tests under wine
# (scripts/wine-run). `make test` runs it too.
windows:
	./scripts/install-deps windows
	cmake --preset windows
	cmake --build --preset windows
	ctest --preset windows

asan: deps
	cmake --preset asan
	cmake --build --preset asan
	ctest --preset asan

clang: deps
	cmake --preset clang
	cmake --build --preset clang
	ctest --preset clang

# Engine throughput (Google Benchmark), then whole runs against /bin/true
# (hyperfine). Timings are only meaningful on an otherwise idle machine.
bench: build
	cmake --preset bench
	cmake --build --preset bench
	./build/bench/bench/engines_bench
	./bench/whole-run build/release/src/main/talmaris-vexholt

# The Debian packages talmaris-vexholt and libtalmaris-dev, in build/release/.
package: build
	cmake --build --preset release --target package

# The C++ sources of the project, wherever they are.
SOURCES = find src tests $(wildcard bench fuzz) -name '*.cc' -o -name '*.h'
# A configuration for the analysers only: clang 14's view of every source,
# benchmarks and fuzz targets included when present. Nothing is built.
LINT_DIR = build/lint
LINT_OPTIONS = -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_BUILD_TYPE=Debug \
	$(if $(wildcard bench/CMakeLists.txt),-DTALMARIS_BUILD_BENCH=ON) \
	$(if $(wildcard fuzz/CMakeLists.txt),-DTALMARIS_BUILD_FUZZ=ON)

# What CI runs: the formatting is checked, never rewritten (`make format`
# rewrites it), then clang-tidy (.clang-tidy) and cppcheck look for faults.
lint: deps
	$(SOURCES) | xargs clang-format-14 --dry-run --Werror
	cmake -S . -B $(LINT_DIR) -G Ninja $(LINT_OPTIONS) > /dev/null
	run-clang-tidy-14 -quiet -p $(LINT_DIR) '$(CURDIR)/(src|tests|bench|fuzz)/'
	cppcheck --project=$(LINT_DIR)/compile_commands.json --std=c++20 --library=googletest,posix \
		--enable=warning,performance,portability --inline-suppr --suppress=missingIncludeSystem \
		--error-exitcode=1 --quiet -j 2

format: deps
	$(SOURCES) | xargs clang-format-14 -i

# Each fuzz target in turn for FUZZ_SECONDS, on one core, after a replay of
# the committed corpus. New inputs go to build/fuzz/corpus/<target>/ and
# findings to build/fuzz/findings/; copy a finding into fuzz/corpus/<target>/
# once it is fixed, so that every test run replays it.
FUZZ_TARGETS := cli_grammar waf_inspect quarantine_intercept html_minify lower_case escape_controls
FUZZ_SECONDS ?= 60

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	ctest --preset fuzz
	mkdir -p build/fuzz/findings
	for target in $(FUZZ_TARGETS); do \
	  mkdir -p build/fuzz/corpus/$$target && \
	  build/fuzz/fuzz/$${target}_fuzz build/fuzz/corpus/$$target fuzz/corpus/$$target \
	    -dict=fuzz/dict/$$target.dict -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=build/fuzz/findings/$$target- || exit 1; \
	done

clean:
	rm -rf build
