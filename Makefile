# The ways in: run the app, try it against the demo world, run the tests, run the benchmarks, run
# the fuzzers.
.PHONY: run demo test bench fuzz deps clean

JOBS ?= $(shell nproc)
# A test waits for its peers, players and timers about half of its time, so one test more than
# there are cores keeps them busy: on two cores the run took 10 minutes instead of 14.
TEST_JOBS ?= $(shell echo $$(( $(JOBS) + 1 )))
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

# The App against its peers faked on 127.0.0.1 (tests/fakes/demo_world), in a scratch profile
# that goes when the App quits; so does the demo world. Built in the test tree, which already
# has the fakes.
DEMO_WORLD := build/test/tests/fakes/demo_world/zavro-demo-world
# The world's first start makes the 90-minute match videos with ffmpeg (some seconds, cached in
# build/test/demo_video), so the wait for its settings allows for a slow machine.
demo: deps
	@cmake --preset test >/dev/null
	@cmake --build --preset test -j $(JOBS) --target zavro zavro-demo-world
	@profile=$$(mktemp -d "$${TMPDIR:-/tmp}/zavro-demo.XXXXXX") || exit 1; \
	$(DEMO_WORLD) --settings "$$profile/demo.env" \
	    --downloads "$$profile/data/Zavro/Zavro/media_downloads" & world=$$!; \
	trap 'kill $$world 2>/dev/null; wait $$world 2>/dev/null; rm -rf "$$profile"' EXIT; \
	trap 'exit 130' INT TERM; \
	for i in $$(seq 1800); do \
	    [ -s "$$profile/demo.env" ] && break; kill -0 $$world 2>/dev/null || break; sleep 0.1; \
	done; \
	[ -s "$$profile/demo.env" ] || { echo "The demo world did not start." >&2; exit 1; }; \
	set -a; . "$$profile/demo.env"; set +a; \
	XDG_CONFIG_HOME="$$profile/config" XDG_DATA_HOME="$$profile/data" \
	XDG_CACHE_HOME="$$profile/cache" XDG_STATE_HOME="$$profile/state" \
	ASAN_OPTIONS="$${ASAN_OPTIONS:-detect_leaks=0}" ./build/test/host/zavro

test: deps
	@cmake --preset test >/dev/null
	@cmake --build --preset test -j $(JOBS)
	cd build/test && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(TEST_JOBS) --timeout 300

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
