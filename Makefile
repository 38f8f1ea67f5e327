# GOL-T build entry points.
#   make check  - install what is missing, build, run the whole test suite
#                 (optimised build, then an ASan/UBSan build)
#   make build  - optimised build only (build/release)
#   make bench  - build and run the benchmarks

JOBS ?= $(shell nproc)
RELEASE := build/release
SANITIZE := build/sanitize

.PHONY: deps build build-sanitize check check-release check-sanitize bench clean

deps:
	@bash scripts/install-deps.sh

$(RELEASE)/build.ninja:
	cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release

$(SANITIZE)/build.ninja:
	cmake -S . -B $(SANITIZE) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGOLT_SANITIZE=ON -DGOLT_BENCH=OFF

build: deps $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS)

build-sanitize: deps $(SANITIZE)/build.ninja
	cmake --build $(SANITIZE) -j $(JOBS)

check-release: build
	cd $(RELEASE) && ctest --output-on-failure -j $(JOBS)

check-sanitize: build-sanitize
	cd $(SANITIZE) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

check: check-release check-sanitize

bench: build
	@for b in $(RELEASE)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
