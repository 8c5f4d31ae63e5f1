# Thin wrappers over the CMake presets; each target installs what it needs.
.PHONY: deps demo build test asan clang bench clean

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

clean:
	rm -rf build
