# The two commands of the README, and the checks CI runs.
BUILD ?= build
JOBS ?= $(shell nproc)
# The developers' build: warnings are errors here and in CI, not in a plain
# configure.
CMAKE_FLAGS ?= -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_WERROR=ON
# Sanitized builds need neither the benchmarks nor their timings.
SAN_FLAGS = $(CMAKE_FLAGS) -DORVANE_BENCH=OFF

.PHONY: deps build build-release configure-asan demo test screenshots test-asan test-tsan format-check bench fuzz-smoke fuzz-coverage bench-report clean

deps:
	@bash scripts/setup-deps.sh

build: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	@cmake --build $(BUILD) -j $(JOBS)

# What a distribution builds: Release, no tests, with GCC; warnings are still
# errors here, as in CI.
build-release: deps
	@cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_WERROR=ON -DBUILD_TESTING=OFF
	@cmake --build build-release -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD)

# Every test. The set-up installed every tool the tests drive: a missing one
# fails. Tests labelled waits (orvane_test's WAITS) mostly wait for the
# programs, the device model or a browser they drive, so they run WAIT_JOBS
# at once; the rest run JOBS at once. Both passes always run, and either one
# failing fails the target.
WAIT_JOBS ?= $(shell echo $$(( 3 * $(JOBS) )))
CTEST = ORVANE_REQUIRE_TOOLS=1 ctest --output-on-failure --no-tests=error
RUN_TESTS = $(CTEST) -j $(JOBS) -LE waits; a=$$?; $(CTEST) -j $(WAIT_JOBS) -L waits && exit $$a
test: build
	@cd $(BUILD) && $(RUN_TESTS)

# The clang build: every source through clang's warnings (errors here too),
# with AddressSanitizer and UBSan, and the fuzz targets beside the tests so
# fuzz-smoke reuses its libraries. Clang's warnings come from its front end,
# not its optimiser, so one clang build at -O1 covers them.
configure-asan: deps
	@CC=clang CXX=clang++ cmake -S . -B build-asan $(SAN_FLAGS) \
		-DORVANE_SANITIZE=address,undefined -DORVANE_FUZZ=ON

# Unit and integration tests under AddressSanitizer and UBSan.
# System libraries' process-lifetime caches are suppressed (scripts/lsan.supp);
# the build runs sanitized generators too, so the options apply to it as well.
SAN_ENV = ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
test-asan: configure-asan
	@$(SAN_ENV) cmake --build build-asan -j $(JOBS)
	@cd build-asan && export $(SAN_ENV) && $(RUN_TESTS)

# The port list, channel, store and spooler tests under ThreadSanitizer: only
# their test binaries (and what they load) are built.
TSAN_TARGETS = platform_store_tests platform_spooler_tests langmon_tests OvqNTL
test-tsan: deps
	@cmake -S . -B build-tsan $(SAN_FLAGS) -DORVANE_SANITIZE=thread
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TARGETS)
	@cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure --no-tests=error -j $(JOBS) -L tsan

# Every dialog rendered on the offscreen platform into docs/screenshots/.
screenshots: build
	@for s in $(BUILD)/bin/*-screenshots; do QT_QPA_PLATFORM=offscreen "$$s" docs/screenshots || exit 1; done

format-check:
	@git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

# Every benchmark program; build/bench also holds CMake's folders.
bench: build
	@export ORVANE_BUILD_DIR=$(abspath $(BUILD)); for b in $(BUILD)/bench/bench_*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; "$$b" || exit 1; done

# Every fuzz target, built in the clang sanitizer build, run for 20 seconds
# from its seeds.
fuzz-smoke: configure-asan
	@$(SAN_ENV) FUZZ_BUILD=$(CURDIR)/build-asan bash fuzz/tools/smoke.sh

# How far each fuzz target gets over its seeds (clang source-based coverage).
fuzz-coverage: deps
	@bash fuzz/tools/coverage.sh

# Runs the benchmarks and writes docs/PERFORMANCE.md.
bench-report: build
	@bash scripts/bench-report.sh $(BUILD)

clean:
	rm -rf $(BUILD) build-release build-asan build-tsan build-fuzz
