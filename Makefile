# Sealcast — the two commands a person needs are `make run` and `make test`.
# Both install what is missing (Debian packages), configure and build first.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_TIME  ?= 600
FUZZ_JOBS  ?= 2
SOAK_ATTEMPTS ?= 1000
SOAK_JOBS  ?= 2
TYPE       ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
GAME        = $(BUILD)/apps/sealcast/sealcast
ARGS       ?=
# Ninja when present (the deps script installs it): it starts faster than make and compiles a
# target's sources while the libraries it links are still being built.
GENERATOR  ?= $(if $(shell command -v ninja 2>/dev/null),Ninja,Unix Makefiles)
# Cache settings applied when a tree is configured, e.g. CMAKE_FLAGS="-DSC_UNITY=ON" (CI).
CMAKE_FLAGS ?=
# The generator is chosen only when a tree is first configured (CMake refuses to switch).
new_tree    = $(if $(wildcard $(1)/CMakeCache.txt),,-G "$(GENERATOR)")
# The sanitizer tree uses the normal tree's generated content and builds no generators. Its
# libraries compile at -O1 (tests stay at -O0), which runs the suite in a third of the time;
# line tables (-g1) are all the sanitizer reports need, and compile and link faster than -g.
ASAN_CONFIGURE = cmake -S . -B $(ASAN_BUILD) $(call new_tree,$(ASAN_BUILD)) -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DSC_SANITIZE=ON -DSC_BUILD_BENCH=OFF \
  -DSC_SHARED_GENERATED=$(abspath $(BUILD))/generated $(CMAKE_FLAGS)

.PHONY: all deps configure build run test bench asan fuzz soak check-content screenshot bot balance clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ -n '$(CMAKE_FLAGS)' ]; then \
	  echo cmake -S . -B $(BUILD) $(call new_tree,$(BUILD)) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS); \
	  cmake -S . -B $(BUILD) $(call new_tree,$(BUILD)) -DCMAKE_BUILD_TYPE=$(TYPE) $(CMAKE_FLAGS); fi

build: configure
	cmake --build $(BUILD) -j$(JOBS)

run: build
	$(GAME) $(ARGS)

test: build
	ctest --test-dir $(BUILD) -j$(JOBS) --output-on-failure

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

asan: configure
	cmake --build $(BUILD) -j$(JOBS) --target generated
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) -j$(JOBS) --output-on-failure

# Each fuzz target for FUZZ_TIME seconds (FUZZ_JOBS at once); crashes land in fuzz/crashes/.
fuzz:
	@bash scripts/install-deps.sh fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DSC_FUZZ=ON -DSC_BUILD_TESTS=OFF -DSC_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j$(JOBS)
	bash scripts/fuzz.sh $(FUZZ_BUILD) $(FUZZ_TIME) $(FUZZ_JOBS)

# The bot over SOAK_ATTEMPTS level attempts on fresh saves, under the sanitizers.
soak: configure
	cmake --build $(BUILD) -j$(JOBS) --target generated
	$(ASAN_CONFIGURE)
	cmake --build $(ASAN_BUILD) -j$(JOBS) --target sealcast
	bash scripts/soak.sh $(ASAN_BUILD)/apps/sealcast/sealcast $(SOAK_ATTEMPTS) $(SOAK_JOBS)

check-content: build
	$(GAME) --headless --check-content

screenshot: build
	xvfb-run -a -s '-screen 0 1280x1280x24' $(GAME) --screenshot $(BUILD)/screenshot.png --frames 30 $(ARGS)

bot: build
	$(GAME) --headless --bot --levels 3 --seed 1 $(ARGS)

# The bot on levels 1 to 20 at every difficulty and on SEEDS seeds, in parallel processes.
BALANCE_DIR ?= $(BUILD)/balance
SEEDS       ?= 10
balance: build
	$(GAME) --balance $(BALANCE_DIR) --seeds $(SEEDS) --jobs $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
