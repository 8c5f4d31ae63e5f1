# Thin wrappers over the CMake presets; each target installs what it needs.
.PHONY: deps demo build test asan clang bench package lint format clean

deps:
	./scripts/install-deps

build: deps
	cmake --preset release
	cmake --build --preset release

demo: build
	./build/release/src/main/talmaris-vexholt demo

test: build
	ctest --preset release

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

clean:
	rm -rf build
