# The two commands of the README: `make run` and `make test`.
# Both install what is missing (tools/install-deps.sh), configure and build, then run.

BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DKELTO_WERROR=ON $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The main job: load the sample part and print its status line.
run: build
	$(BUILD)/kelto --info $(BUILD)/sample/sample-part.stl

# Every test; the ones that open windows get their own Xvfb display.
test: build
	@bash tools/with-xvfb.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
