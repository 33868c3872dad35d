BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build demo test bench fuzz clean

setup:
	@bash scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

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
