# Thin wrappers over the CMake presets; each target installs what it needs.
.PHONY: deps demo build test asan clang fuzz clean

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
