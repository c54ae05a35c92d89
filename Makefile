# The two commands of the README:
#   make play   install what is missing, build, start the game
#   make test   install what is missing, build, run every test
# (format check, normal build, then the same suite under ASan+UBSan and
# under ThreadSanitizer, then each fuzz target for FUZZ_SECONDS)
#   make fuzz   the fuzz targets only, for longer (FUZZ_LONG_SECONDS each)

JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_DIR ?= $(HOME)/.cache/oreworks-ccache

.PHONY: play test deps build build-asan build-tsan build-fuzz test-normal test-asan test-tsan test-fuzz test-web fuzz \
  bench clean format format-check web serve-web web-libs bench-web

FUZZ_SECONDS ?= 30
FUZZ_LONG_SECONDS ?= 1800

deps:
	@scripts/install-deps

$(BUILD)/release/build.ninja:
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/release/build.ninja
	cmake --build $(BUILD)/release -j $(JOBS)

play: build
	$(BUILD)/release/oreworks $(ARGS)

build-asan: deps
	@test -f $(BUILD)/asan/build.ninja || cmake -S . -B $(BUILD)/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DOREWORKS_SANITIZE=ON -DOREWORKS_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/asan -j $(JOBS)

build-tsan: deps
	@test -f $(BUILD)/tsan/build.ninja || cmake -S . -B $(BUILD)/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DOREWORKS_TSAN=ON -DOREWORKS_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/tsan -j $(JOBS) --target all_tests

# The libFuzzer targets of fuzz/, built with clang on their own.
build-fuzz: deps
	@test -f $(BUILD)/fuzz/build.ninja || CXX=clang++-14 cmake -S fuzz -B $(BUILD)/fuzz -G Ninja >/dev/null
	cmake --build $(BUILD)/fuzz -j $(JOBS)

test-normal: build
	ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)/asan --output-on-failure -j $(JOBS)

test-tsan: build-tsan
	TSAN_OPTIONS=halt_on_error=1:suppressions=$(CURDIR)/tests/tsan.supp ctest --test-dir $(BUILD)/tsan --output-on-failure -j $(JOBS)

test-fuzz: build-fuzz
	scripts/run-fuzz $(BUILD)/fuzz $(FUZZ_SECONDS)

fuzz: build-fuzz
	scripts/run-fuzz $(BUILD)/fuzz $(FUZZ_LONG_SECONDS)

# The browser build: build/web holds the page (index.html, oreworks.js/.wasm/.data).
# Its libraries are built once from Debian's sources into build/web-libs.
export NODE_PATH ?= /usr/share/nodejs
WEB_OUT = $(abspath $(BUILD))/web

web-libs: deps
	@scripts/build-web-libs $(BUILD)

web: web-libs
	@test -f $(BUILD)/web-cmake/build.ninja || emcmake cmake -S . -B $(BUILD)/web-cmake -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DOREWORKS_WEB_LIBS=$(abspath $(BUILD))/web-libs/prefix \
	  -DOREWORKS_WEB_OUT=$(WEB_OUT) $(CMAKE_FLAGS) >/dev/null
	cmake --build $(BUILD)/web-cmake -j $(JOBS)

serve-web: web
	@echo "serving $(WEB_OUT) on port 8000 (Ctrl-C stops)"
	cd $(WEB_OUT) && python3 -m http.server 8000

# Download size, first frame and frame times of the page beside the desktop window's.
bench-web: web build
	node bench/web_bench.mjs

# The page in headless chromium at a phone's size, over the DevTools protocol.
test-web: web
	OREWORKS_WEB=$(WEB_OUT) node --test --test-concurrency=1 tests/web/

# Every C++ file the repository tracks, as clang-format sees it.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.h' '*.hpp' '*.cc' 2>/dev/null)

format: deps
	@clang-format -i $(FORMAT_FILES)

format-check: deps
	@clang-format --dry-run -Werror $(FORMAT_FILES) && echo "format-check: $(words $(FORMAT_FILES)) files formatted"

test: format-check test-normal test-asan test-tsan test-fuzz test-web

bench: build
	@for b in $(BUILD)/release/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD)
