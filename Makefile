# The two commands of the README, and the checks CI runs.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build demo test screenshots test-asan test-tsan format-check bench fuzz-smoke fuzz-coverage bench-report clean

deps:
	@bash scripts/setup-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Unit and integration tests under AddressSanitizer and UBSan.
# System libraries' process-lifetime caches are suppressed (scripts/lsan.supp);
# the build runs sanitized generators too, so the options apply to it as well.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
test-asan: deps
	@cmake -S . -B build-asan $(CMAKE_FLAGS) -DORVANE_SANITIZE=address,undefined >/dev/null
	@$(SAN_ENV) cmake --build build-asan -j $(JOBS)
	@cd build-asan && $(SAN_ENV) ctest --output-on-failure -j $(JOBS)

# The port list, channel, store and spooler tests under ThreadSanitizer: only
# their test binaries (and what they load) are built.
TSAN_TARGETS = platform_store_tests platform_spooler_tests langmon_tests OvqNTL
test-tsan: deps
	@cmake -S . -B build-tsan $(CMAKE_FLAGS) -DORVANE_SANITIZE=thread >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS) -L tsan

# Every dialog rendered on the offscreen platform into docs/screenshots/.
screenshots: build
	@for s in $(BUILD)/bin/*-screenshots; do QT_QPA_PLATFORM=offscreen "$$s" docs/screenshots || exit 1; done

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done; true

# Every fuzz target built with clang and run for 20 seconds from its seeds.
fuzz-smoke: deps
	@bash fuzz/tools/smoke.sh

# How far each fuzz target gets over its seeds (clang source-based coverage).
fuzz-coverage: deps
	@bash fuzz/tools/coverage.sh

# Runs the benchmarks and writes docs/PERFORMANCE.md.
bench-report: build
	@bash scripts/bench-report.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-asan build-tsan
