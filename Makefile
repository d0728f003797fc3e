# The two commands of the README, the contributor's inner loop, and the
# benchmarks. The trees are those of CMakePresets.json.
JOBS ?= $(shell nproc)
RELEASE := build/release
TESTS := build/test
# A second tree built by clang with AddressSanitizer and UndefinedBehaviorSanitizer:
# the whole test suite again, and the bounded fuzz runs.
CHECKED := build/checked
# A third, with ThreadSanitizer, for the tests that run threads.
THREADS := build/threads

.PHONY: all deps deps-play play test check check-threads references bench bench-web package \
  clean format web serve-web

all: $(RELEASE)/quinta

# Playing needs only the build tools and libraries; the tests need everything.
deps:
	@scripts/install-deps.sh test

deps-play:
	@scripts/install-deps.sh play

$(RELEASE)/Makefile:
	cmake --preset release

$(RELEASE)/quinta: deps-play $(RELEASE)/Makefile
	cmake --build --preset release -j $(JOBS)

play: $(RELEASE)/quinta
	$(RELEASE)/quinta --drive data

test: deps
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS)
	cmake --preset checked
	cmake --build --preset checked -j $(JOBS)
	ctest --preset checked -j $(JOBS)
	$(MAKE) --no-print-directory check-threads

# The inner loop: the dev tree, and the tests that take seconds (no window,
# browser, package or kill runs).
check:
	@cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)
	ctest --preset check -j $(JOBS)

# The solver's search threads and the window's sound under ThreadSanitizer.
check-threads:
	cmake --preset threads
	cmake --build --preset threads -j $(JOBS)
	ctest --preset threads -j $(JOBS)

# Rewrites the reference screens (and their docs pictures) that a run shows otherwise.
references: deps
	cmake --preset dev
	cmake --build $(TESTS) -j $(JOBS) --target quinta test_reference
	cd $(TESTS) && QUINTA_UPDATE_REFERENCES=1 ctest --output-on-failure -j $(JOBS) -R Reference

# The game as a page: build/web/ holds everything it loads. Built for size:
# the code is most of what a first visit downloads.
WEB := build/web
WEB_TREE := build/web-tree
web: deps
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS)

serve-web: web
	scripts/serve-web.py --port 8000 $(WEB)

# The page's figures in headless Chromium, beside the page as it was at
# commit $(OLD_PAGE), built once into a scratch folder; the browser packages go
# into the web tree, never beside the sources.
OLD_PAGE := 3740fcc
OLD_WEB := build/bench-web/$(OLD_PAGE)
EMENV := NODE_PATH=/usr/share/nodejs
$(OLD_WEB)/page/quinta.wasm:
	rm -rf $(OLD_WEB) && mkdir -p $(OLD_WEB)/src
	git archive $(OLD_PAGE) | tar -x -C $(OLD_WEB)/src
	$(EMENV) emcmake cmake -S $(OLD_WEB)/src -B $(OLD_WEB)/tree -DCMAKE_BUILD_TYPE=Release \
	  -DQUINTA_PAGE_DIR=$(CURDIR)/$(OLD_WEB)/page >/dev/null
	$(EMENV) cmake --build $(OLD_WEB)/tree -j $(JOBS) --target quinta

WEB_PACKAGES := $(WEB_TREE)/packages
bench-web: web $(OLD_WEB)/page/quinta.wasm
	mkdir -p $(WEB_PACKAGES)
	cp tests/web/package.json tests/web/package-lock.json $(WEB_PACKAGES)/
	cd $(WEB_PACKAGES) && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
	QUINTA_NODE_PACKAGES=$(WEB_PACKAGES) node --import ./scripts/node-packages.mjs \
	  bench/web/bench.mjs $(WEB) $(OLD_WEB)/page

# The search's and the replay's figures beside those of commit $(OLD_BENCH),
# built once into a scratch folder.
OLD_BENCH := adfd579
OLD_BENCH_TREE := build/bench-old/$(OLD_BENCH)
$(OLD_BENCH_TREE)/tree/quinta:
	rm -rf $(OLD_BENCH_TREE) && mkdir -p $(OLD_BENCH_TREE)/src
	git archive $(OLD_BENCH) | tar -x -C $(OLD_BENCH_TREE)/src
	cmake -S $(OLD_BENCH_TREE)/src -B $(OLD_BENCH_TREE)/tree -DCMAKE_BUILD_TYPE=Release \
	  -DQUINTA_TESTS=OFF >/dev/null
	cmake --build $(OLD_BENCH_TREE)/tree -j $(JOBS) --target quinta quinta-solve bench_engine \
	  bench_engine_hint

bench: deps $(OLD_BENCH_TREE)/tree/quinta
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUINTA_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done
	bench/side-by-side.sh build/bench $(OLD_BENCH_TREE)/tree
	bench/solver/compare.sh build/bench/src/solver/quinta-solve

# The package's paths are /usr's, also in a release tree made before that was so.
package: $(RELEASE)/quinta
	cmake --preset release > /dev/null
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -G DEB

# The JavaScript too once the dev tree has the checks' packages (make check).
JS_PACKAGES := build/test/tests/lint/packages
format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	@if [ -d $(JS_PACKAGES)/node_modules ]; then \
	  QUINTA_NODE_PACKAGES=$(JS_PACKAGES) node --import ./scripts/node-packages.mjs scripts/check-js.mjs --write; \
	else echo "JavaScript not formatted: make check installs its packages"; fi

clean:
	rm -rf build
