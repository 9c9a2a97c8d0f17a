# The two commands of the README:
#   make run    builds MORV and starts it on the virtual PC (ARGS="..." passes options)
#   make test   builds everything and runs the whole suite, then again under ASan/UBSan
.PHONY: run test build deps bench clean

JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan

deps:
	@scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target morv
	$(BUILD)/morv $(ARGS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORV_SANITIZE=ON \
	  -DMORV_BENCH=OFF -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest -j $(JOBS) --output-on-failure

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
