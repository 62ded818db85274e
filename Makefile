# The commands of the README. Each installs what it needs and the machine
# lacks first (scripts/install-deps.sh, one case per command).
.PHONY: run test test-asan bench deps build clean test-soft test-arm64 test-arches format-check

JOBS ?= $(shell nproc)

deps:
	@scripts/install-deps.sh all

build:
	@scripts/install-deps.sh test
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)

run:
	@scripts/install-deps.sh run
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	./build/release/app/valutrix

test: build
	ctest --preset dev -j $(JOBS)

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/install-deps.sh test
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

bench:
	@scripts/install-deps.sh bench
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS)
	bench/run-bench.sh build/bench

clean:
	rm -rf build

# Every C++ file of the tree against .clang-format; fails on any that is out
# of it (scripts/check-format.sh).
format-check:
	@scripts/install-deps.sh format
	scripts/check-format.sh

# The Debian packages valutrix and valutrix-convert, built from a copy of the
# tree into build/deb; test-deb checks them with lintian, installs them into
# a scratch root, runs them and purges them.
.PHONY: deb test-deb
deb:
	@scripts/install-deps.sh deb
	JOBS=$(JOBS) scripts/build-deb.sh build/deb

test-deb: deb
	tests/package/test-deb.sh build/deb

# The whole suite again with the software model of the extended format, then
# its converter against the dev build's (x87) one, byte for byte, on a million
# generated amount texts per direction and decimal mark (shown in full: the
# counts and timings are the result).
test-soft: build
	cmake --preset soft >/dev/null
	cmake --build --preset soft -j $(JOBS)
	ctest --preset soft -j $(JOBS) -LE e2e
	ctest --preset soft -L e2e --verbose

# The core, the batch converter and their tests cross-built for ARM64 and run
# under qemu-user, then the same comparison against the dev build's converter
# (a million texts per direction and decimal mark, legacy mode and --audit).
test-arm64:
	@$(MAKE) --no-print-directory test-arches ARCHES=arm64 ARCH_TEXTS=1000000

# The same for every Debian architecture tested (the presets of the same
# names, toolchains in cmake/): i386 on the x87 unit, run directly where the
# kernel runs 32-bit programs (else under qemu-i386); the others on the
# software model under qemu-user. The comparison takes ARCH_TEXTS
# amount texts per direction and decimal mark, in the legacy mode and with
# --audit. ARCHES picks some: make test-arches ARCHES="s390x armhf".
ARCHES ?= i386 armhf s390x ppc64el riscv64 arm64
ARCH_TEXTS ?= 100000
test-arches: build
	@scripts/install-deps.sh cross
	@set -e; for arch in $(ARCHES); do \
	  echo "== $$arch"; \
	  cmake --preset $$arch -DVALUTRIX_E2E_COUNT=$(ARCH_TEXTS) >/dev/null; \
	  cmake --build --preset $$arch -j $(JOBS); \
	  ctest --preset $$arch -j $(JOBS) -LE e2e; \
	  ctest --preset $$arch -L e2e --verbose; \
	done

# The page: the core in WebAssembly (software model of the extended format,
# CMake preset web configured by emscripten's emcmake) with the window's
# behaviour in HTML, the whole site in build/web/site, installable and
# offline. test-web runs the WebAssembly core in Node against the dev build's
# (x87) converter on the generated amount texts, then the page's tests in the
# system's Chromium, headless, driven by playwright-core (web/package-lock.json);
# web/run.sh runs both, and the benchmarks of bench-web.
.PHONY: web test-web web-site web-npm
WEB_TEXTS ?= 200000

web:
	@scripts/install-deps.sh web
	@$(MAKE) --no-print-directory web-site

# An emscripten build of a preset (web, js): configured by emcmake, then
# built. Debian's emscripten finds its node modules (acorn) only through
# NODE_PATH.
emscripten-build = emcmake cmake --preset $(1) >/dev/null && cmake --build --preset $(1) -j $(JOBS)
web-site js-package: export NODE_PATH := $(or $(NODE_PATH),/usr/share/nodejs)

# The build of web without the set-up, for the commands that did it already.
web-site:
	$(call emscripten-build,web)

web-npm:
	cd web && npm ci --no-audit --no-fund --loglevel=error

# The page's size, its time to ready and its conversion time beside the same
# binding compiled natively (bench/binding_bench.cpp), in one run; then the
# file area on a 1,000,000-record table beside valutrix-convert --csv.
.PHONY: bench-web
WEB_BENCH_TEXTS ?= 200000
bench-web:
	@scripts/install-deps.sh bench web
	@$(MAKE) --no-print-directory web-site web-npm
	JOBS=$(JOBS) web/run.sh bench $(WEB_BENCH_TEXTS)

test-web:
	@scripts/install-deps.sh web
	@$(MAKE) --no-print-directory web-site web-npm
	JOBS=$(JOBS) web/run.sh test $(WEB_TEXTS)

# The library's npm package (lib/js): the C library over the core in
# WebAssembly, packed by npm into build/js/valutrix-VERSION.tgz (CMake preset
# js, configured by emcmake). test-js installs the tarball into a scratch
# project and runs the package's tests there with node --test, against the
# dev build's valutrix-convert. The C library and the Python module need no
# set-up of their own: make test builds and tests them (labels lib, python).
.PHONY: js js-package test-js bench-lib
VERSION := $(shell sed -n 's/^project.Valutrix VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

js:
	@scripts/install-deps.sh web
	@$(MAKE) --no-print-directory js-package

js-package:
	$(call emscripten-build,js)

test-js: js
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS) --target valutrix-convert
	tests/js/run-packed.sh build/js/valutrix-$(VERSION).tgz build/dev/cli/valutrix-convert $(VERSION)

# The three interfaces' benchmarks in one run, with their ratios
# (bench/lib-bench.sh).
bench-lib:
	@scripts/install-deps.sh bench web
	cmake --preset bench >/dev/null
	cmake --build --preset bench -j $(JOBS) --target valutrix-lib-bench valutrix-lib-bench-soft valutrix_python
	@$(MAKE) --no-print-directory js-package
	bench/lib-bench.sh build/bench build/js/package

# The database extensions over the static libvalutrix: PostgreSQL's (PGXS,
# Debian's postgresql-server-dev-15) in build/sql/postgresql, installed into
# build/sql/postgresql/root for its scratch server, and SQLite's valutrix.so
# in build/sql/sqlite. test-sql runs their tests against a PostgreSQL server
# that the test starts on its own socket folder and stops, and against SQLite
# in the sqlite3 shell and Debian's Python (tests/sql/).
.PHONY: sql test-sql
SQL_TEXTS ?= 20000
SQL_BUILD = $(CURDIR)/build/sql
SQL_LIB = $(CURDIR)/build/dev/lib
sql:
	@scripts/install-deps.sh sql
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS) --target valutrix_static valutrix-convert amount-texts
	mkdir -p $(SQL_BUILD)/postgresql $(SQL_BUILD)/sqlite
	$(MAKE) -s -C $(SQL_BUILD)/postgresql -f $(CURDIR)/sql/postgresql/Makefile VALUTRIX_LIB=$(SQL_LIB)
	$(MAKE) -s -C $(SQL_BUILD)/postgresql -f $(CURDIR)/sql/postgresql/Makefile VALUTRIX_LIB=$(SQL_LIB) \
	  install DESTDIR=$(SQL_BUILD)/postgresql/root >/dev/null
	$(MAKE) -s -C $(SQL_BUILD)/sqlite -f $(CURDIR)/sql/sqlite/Makefile VALUTRIX_LIB=$(SQL_LIB)

test-sql: sql
	tests/sql/test-postgresql.sh $(SQL_BUILD)/postgresql build/dev/cli/valutrix-convert \
	  build/dev/tests/e2e/amount-texts $(SQL_TEXTS)
	tests/sql/test-sqlite-shell.sh $(SQL_BUILD)/sqlite/valutrix.so
	/usr/bin/python3 tests/sql/test_sqlite.py $(SQL_BUILD)/sqlite/valutrix.so \
	  build/dev/cli/valutrix-convert build/dev/tests/e2e/amount-texts $(SQL_TEXTS)

# The SQL functions beside round(x / 1936.27, 2) in PostgreSQL and SQLite, on
# SQL_BENCH_ROWS lire amounts, in one session (bench/sql.sh).
.PHONY: bench-sql
SQL_BENCH_ROWS ?= 5000000
bench-sql: sql
	bench/sql.sh $(SQL_BUILD) $(SQL_BENCH_ROWS)
