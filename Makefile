# The two commands of the README: `make run` and `make test`.
# Both install what is missing (tools/install-deps.sh), configure and build, then run.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build build-run run test test-sanitize fuzz clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DKELTO_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# What `make run` starts and reads: the three programs and the sample part, not the tests
# and benchmarks (`make test` builds those).
RUN_TARGETS = kelto kelto-viewer kelto-offscreen sample_part

build-run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(RUN_TARGETS)

# The main job: the viewer on the sample part; without a display, its status line.
run: build-run
	@if [ -n "$$DISPLAY" ]; then $(BUILD)/kelto $(BUILD)/sample/sample-part.stl; \
	else echo "make run: no DISPLAY, so the sample's --info lines instead of the window" >&2; \
	$(BUILD)/kelto --info $(BUILD)/sample/sample-part.stl; fi

# Every test; the ones that open windows get their own Xvfb display. Then the trace-order test
# of a second build with the step trace on (the program's trace lines, in order, at start-up).
TRACE_BUILD ?= $(BUILD)-trace
test: build
	@bash tools/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@cmake -S . -B $(TRACE_BUILD) -DKELTO_WERROR=ON -DKELTO_TRACE=ON -DKELTO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TRACE_BUILD) -j $(JOBS) --target kelto_process_test
	@bash tools/with-xvfb.sh ctest --test-dir $(TRACE_BUILD) --output-on-failure -R 'KeltoProcess\.TraceBuild'

# The tests that need no Vulkan device, once more under AddressSanitizer and UBSan.
test-sanitize: deps
	@cmake -S . -B $(BUILD)-sanitize -DKELTO_WERROR=ON -DKELTO_SANITIZE=ON -DKELTO_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-sanitize -j $(JOBS) --target kelto_pure_tests
	@ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS) -L pure

# The libFuzzer harnesses of fuzz/, built with clang (installed by the install script when
# asked for) and run FUZZ_TIME seconds each; everything they write goes to a temporary folder.
FUZZ_TIME ?= 60
fuzz:
	@bash tools/install-deps.sh --fuzz
	@cmake -S . -B $(BUILD)-fuzz -DKELTO_FUZZ=ON -DKELTO_TESTS=OFF -DKELTO_BENCH=OFF \
	  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)-fuzz -j $(JOBS) --target store_fuzz options_fuzz analyses_fuzz text_fuzz ply_fuzz off_fuzz obj_fuzz threemf_fuzz
	@bash tools/run-fuzz.sh $(BUILD)-fuzz $(FUZZ_TIME) store options analyses text ply off obj threemf

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-fuzz $(BUILD)-trace
