# The two commands of the README:
#   make run    builds MORV and starts it on the virtual PC (ARGS="..." passes options)
#   make test   builds the static program and everything else, runs the whole suite (with the
#               QEMU guest test), again under ASan/UBSan, then a short run of every fuzz
#               target, then builds the Release program and starts the Release and the
#               static one once
# and for developers:
#   make static       one self-contained, statically linked build-static/morv
#   make bench        the benchmarks
#   make fuzz-short   the fuzz build (build-fuzz) and a few seconds of each target
#   make fresh-check  the two README commands in a minimal Debian 12 root (needs root)
.PHONY: run test build deps bench clean static release fresh-check fuzz-short

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
RELEASE_BUILD ?= build-release
STATIC_BUILD ?= build-static
# The test command treats warnings as errors; a plain build only shows them.
CHECKED = -DMORV_WERROR=ON

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target morv
	$(BUILD)/morv $(ARGS)

# The QEMU test (label qemu) boots a Linux guest that runs the static program, so the static
# build comes first; it runs once, from the first suite: under the sanitizers only its driver
# would change, not the program in the guest.
test: deps
	@scripts/qemu-deps.sh
	$(MAKE) --no-print-directory static CHECKED=$(CHECKED)
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CHECKED)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && MORV_STATIC_BINARY=$(abspath $(STATIC_BUILD))/morv \
	  ctest -j $(JOBS) --output-on-failure
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON \
	  -DMORV_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++ $(CHECKED)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure -LE qemu
	$(MAKE) --no-print-directory fuzz-short CHECKED=$(CHECKED)
	$(MAKE) --no-print-directory release CHECKED=$(CHECKED)
	scripts/smoke-start.sh $(RELEASE_BUILD)/morv
	scripts/smoke-start.sh $(STATIC_BUILD)/morv

# The libFuzzer targets (clang, ASan/UBSan) and a few seconds of each (docs/fuzzing.md).
fuzz-short: deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_COMPILER=clang++ -DMORV_FUZZ=ON -DMORV_TESTS=OFF -DMORV_BENCH=OFF $(CHECKED)
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	cd $(FUZZ_BUILD) && ctest -j $(JOBS) --output-on-failure

# The program alone, as a user's plain Release build makes it.
release: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORV_TESTS=OFF \
	  -DMORV_BENCH=OFF $(CHECKED)
	cmake --build $(RELEASE_BUILD) -j $(JOBS)

static: deps
	cmake -S . -B $(STATIC_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORV_STATIC=ON \
	  -DMORV_TESTS=OFF -DMORV_BENCH=OFF $(CHECKED)
	cmake --build $(STATIC_BUILD) -j $(JOBS)
	@file $(STATIC_BUILD)/morv

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

fresh-check:
	scripts/fresh-check.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(RELEASE_BUILD) $(STATIC_BUILD)
