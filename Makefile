BUILD ?= build
JOBS ?= $(shell nproc)

# What the demo runs: the runner and the add-on module it loads (the host layer comes with them).
DEMO_TARGETS = quillmark quillmark_addon

.PHONY: setup configure build demo demo-targets test bench fuzz clean

setup:
	@bash scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DEMO_TARGETS)
	@bash scripts/demo.sh $(BUILD)

demo-targets:
	@echo $(DEMO_TARGETS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# BENCH=REGEX runs only the benchmarks whose names match (docs/benchmarks.md).
bench: build
	@$(BUILD)/bin/quillmark_bench $(if $(BENCH),--benchmark_filter='$(BENCH)')

# FUZZ_SECONDS, FUZZ_TARGETS and FUZZ_JOBS given to make reach the script (docs/fuzzing.md).
fuzz:
	@bash scripts/fuzz.sh

clean:
	rm -rf $(BUILD)
