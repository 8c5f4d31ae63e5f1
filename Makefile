# Thin wrappers over the CMake presets; each target installs what it needs.
.PHONY: deps demo build test asan clang clean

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

clean:
	rm -rf build
