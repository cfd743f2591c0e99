# Mosaiker: `make run` and `make test` do all the set-up on a fresh machine.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
PREFIX ?= /usr/local

.PHONY: all deps configure build test run install package screenshot sanitize bench bench-find-blocks fuzz format translations clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# Only the window program and what it needs (its translations), not the
# tests, the benchmark or the man pages.
run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target mosaiker
	$(BUILD)/app/mosaiker

# The programs, man pages, menu entry, icons and completion under $(PREFIX)
# (DESTDIR=... stages them elsewhere, as packagers do).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, mosaiker_<version>_<arch>.deb in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# Brings the translation files i18n/*.ts up to date with the texts of the
# sources (make test checks that the template is).
translations: configure
	cmake --build $(BUILD) --target update_translations

# Formats every source file as .clang-format says (make test checks it).
format:
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

# The pictures in docs/: the main window after an update over a few corpus
# pages (and with a page that failed), the preview of that update, the
# Properties dialog's pages, the about box, the three-way view of a block
# edited by hand and Find Shared Blocks.
screenshot: build
	cd $(BUILD) && for t in app_tests props_tests; do \
		MOSAIKER_SCREENSHOT_DIR=$(CURDIR)/docs QT_QPA_PLATFORM=offscreen \
		tests/$$t --gtest_filter='ScreenshotTest.*:HandEditWindowTest.TheThreeTexts*' || exit 1; done

# Every test built with AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize: deps
	@cmake -S . -B build-sanitize -DMOSAIKER_SANITIZE=ON -DMOSAIKER_GUI=ON >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

# The block rules on random trees of pages and scripts: FUZZ_TREES trees
# (5000 unless given) from FUZZ_SEED (the time unless given); each failing
# tree is kept under $(BUILD)/fuzz-failures/ with its pages before and after.
# Then Undo on FUZZ_MANIFESTS damaged manifests (20000 unless given); a
# failing one is printed with the seed that makes it again.
fuzz: build
	cd $(BUILD) && FUZZ_TREES=$${FUZZ_TREES:-5000} FUZZ_MANIFESTS=$${FUZZ_MANIFESTS:-20000} \
		FUZZ_SEED=$${FUZZ_SEED:-$$(date +%s)} \
		tests/engine_tests --gtest_filter='PageTextPropertyTest.*:JournalFuzzTest.*'

clean:
	rm -rf $(BUILD) build-sanitize

bench: deps
	@bench/run.sh

# Find Shared Blocks on the bench's sites next to an update of them.
bench-find-blocks: deps
	@bench/find-blocks.sh
