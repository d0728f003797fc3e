# The two commands of the README, and the benchmarks.
JOBS ?= $(shell nproc)
RELEASE := build/release
TESTS := build/test
# A second tree built by clang with AddressSanitizer and UndefinedBehaviorSanitizer:
# the whole test suite again, and the bounded fuzz runs.
CHECKED := build/checked

.PHONY: all deps deps-play play test references bench bench-web package clean format web serve-web

all: $(RELEASE)/quinta

# Playing needs only the build tools and libraries; the tests need everything.
deps:
	@scripts/install-deps.sh test

deps-play:
	@scripts/install-deps.sh play

$(RELEASE)/Makefile:
	cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUINTA_TESTS=OFF -DQUINTA_BENCH=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr

$(RELEASE)/quinta: deps-play $(RELEASE)/Makefile
	cmake --build $(RELEASE) -j $(JOBS) --target quinta

play: $(RELEASE)/quinta
	$(RELEASE)/quinta --drive data

test: deps
	cmake -S . -B $(TESTS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTA_TEST_HOOKS=ON -DQUINTA_WERROR=ON
	cmake --build $(TESTS) -j $(JOBS)
	cd $(TESTS) && ctest --output-on-failure -j $(JOBS)
	CXX=clang++ cmake -S . -B $(CHECKED) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUINTA_SANITIZE=ON -DQUINTA_FUZZ=ON -DQUINTA_BENCH=OFF -DQUINTA_TEST_HOOKS=ON
	cmake --build $(CHECKED) -j $(JOBS)
	cd $(CHECKED) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

# Rewrites the reference screens (and their docs pictures) that a run shows otherwise.
references: deps
	cmake -S . -B $(TESTS) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUINTA_TEST_HOOKS=ON
	cmake --build $(TESTS) -j $(JOBS) --target quinta test_reference
	cd $(TESTS) && QUINTA_UPDATE_REFERENCES=1 ctest --output-on-failure -j $(JOBS) -R Reference

# The game as a page: build/web/ holds everything it loads.
WEB := build/web
WEB_TREE := build/web-tree
EMENV := NODE_PATH=/usr/share/nodejs
web: deps
	$(EMENV) emcmake cmake -S . -B $(WEB_TREE) -DCMAKE_BUILD_TYPE=Release \
	  -DQUINTA_PAGE_DIR=$(CURDIR)/$(WEB) >/dev/null
	$(EMENV) cmake --build $(WEB_TREE) -j $(JOBS) --target quinta

serve-web: web
	@echo "QUINTA in a browser: http://127.0.0.1:8000/"
	python3 -m http.server 8000 --bind 127.0.0.1 --directory $(WEB)

# The page's figures in headless Chromium.
bench-web: web
	cd tests/web && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
	node bench/web/bench.mjs $(WEB)

bench: deps
	cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DQUINTA_TESTS=OFF
	cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/*/bench_*; do [ -x "$$b" ] && "$$b"; done
	bench/solver/compare.sh build/bench/src/solver/quinta-solve

# The package's paths are /usr's, also in a release tree made before that was so.
package: $(RELEASE)/quinta
	cmake -S . -B $(RELEASE) -DCMAKE_INSTALL_PREFIX=/usr > /dev/null
	cmake --build $(RELEASE) -j $(JOBS)
	cd $(RELEASE) && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build
