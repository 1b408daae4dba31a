# The four ways in: run the app, run the tests, run the benchmarks, run the fuzzers.
.PHONY: run test bench fuzz deps clean

JOBS ?= $(shell nproc)
# The compiler cache, when it is installed; the presets read it from the environment.
export ZAVRO_CCACHE := $(shell command -v ccache 2>/dev/null)
# Paths are hashed relative to the checkout, so a fresh clone elsewhere reuses what an earlier
# build of the same sources compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE := 20G
FUZZ_SECONDS ?= 60
# Inputs up to 1 MiB: deep nesting and the reader's size limits are out of reach of libFuzzer's
# default cap of 4 KB.
FUZZ_MAX_LEN ?= 1048576

deps:
	@scripts/install-deps

run: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	./build/release/host/zavro

test: deps
	@cmake --preset test >/dev/null
	@cmake --build --preset test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 300

bench: deps
	@cmake --preset bench >/dev/null
	@cmake --build --preset bench -j $(JOBS)
	@for b in build/bench/bench/*_bench; do echo "== $$b"; $$b || exit 1; done

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)
	@for f in build/fuzz/fuzz/*_fuzz; do \
	    name=$$(basename $$f); echo "== $$f"; mkdir -p build/fuzz/corpus/$$name; \
	    $$f -max_total_time=$(FUZZ_SECONDS) -timeout=10 -max_len=$(FUZZ_MAX_LEN) \
	        -dict=fuzz/crdt_json.dict build/fuzz/corpus/$$name fuzz/corpus/$$name || exit 1; \
	done

clean:
	rm -rf build
