# GOL-T build entry points.
#   make check  - install what is missing, build, run the whole test suite
#                 (optimised build, then an ASan/UBSan build)
#   make demo   - install what is missing, build the optimised binary and
#                 run the bundled cavity deck in build/demo
#   make vessel - install what is missing, build golt and golt-gmsh, mesh
#                 the stenosed vessel of examples/vessel, run it in
#                 build/vessel and print its flow rates, pressure drop,
#                 RCR outlet pressure (plotted) and wall shear indices
#   make build  - optimised build only (build/release)
#   make bench  - build and run the benchmarks

JOBS ?= $(shell nproc)
RELEASE := build/release
SANITIZE := build/sanitize

.PHONY: deps deps-golt deps-vessel vessel build build-sanitize check check-release check-sanitize bench demo clean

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

DEMO_DIR := build/demo
DEMO_DECK := cavity.dat

# The demo runs golt alone: it installs what golt needs, not the packages
# of golt-mpi, golt-gmsh and the tests.
deps-golt:
	@bash scripts/install-deps.sh --golt-only

demo: deps-golt $(RELEASE)/build.ninja
	cmake --build $(RELEASE) -j $(JOBS) --target golt
	@rm -rf $(DEMO_DIR) && mkdir -p $(DEMO_DIR)
	@cp examples/$(DEMO_DECK) $(DEMO_DIR)/
	@cd $(DEMO_DIR) && ../release/golt $(DEMO_DECK) > console.txt; \
	  status=$$?; \
	  if [ $$status -ne 0 ]; then tail -n 5 console.txt; echo "golt stopped with status $$status (see $(DEMO_DIR)/console.txt)"; exit $$status; fi; \
	  echo; echo "Lid-driven cavity at Re 100 solved in $$(grep -c 'ITER=' console.txt) Newton iterations."; \
	  echo "Results in $(DEMO_DIR)/:"; \
	  echo "  cavity.lst    listing: input echo, memory report, nodal result tables"; \
	  echo "  cavity.unv    graphics file (I-DEAS universal file: mesh, constraints, stream function)"; \
	  for f in *.vtk; do [ -e "$$f" ] && echo "  $$f  VTK legacy result file of the step (opens in ParaView)"; done; \
	  for f in *.UNV; do [ -e "$$f" ] && echo "  $$f  universal result file of the step"; done; \
	  echo "  console.txt   the run's console output (iterations and convergence)"

# The vessel example: the packages of golt, golt-gmsh, gmsh's Python API and
# matplotlib only. The tree is configured again, so that a tree configured before
# Gmsh's API was installed (make demo) gains golt-gmsh.
VESSEL_DIR := build/vessel

deps-vessel:
	@bash scripts/install-deps.sh --vessel

vessel: deps-vessel
	@cmake -S . -B $(RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release > /dev/null
	cmake --build $(RELEASE) -j $(JOBS) --target golt golt-gmsh
	/usr/bin/python3 examples/vessel/vessel.py --golt $(RELEASE)/golt --golt-gmsh $(RELEASE)/golt-gmsh --dir $(VESSEL_DIR)

bench: build
	@for b in $(RELEASE)/bench/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build
