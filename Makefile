# Fresh Debian machine:  make run      (install what is missing, build, start)
#                        make test     (install what is missing, build, run every test)
#                        make package  (a checked .deb in build-package/)
BUILD_DIR ?= build
BUILD_TYPE ?= Release
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test install clean bench sanitize package

all: build

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j$(JOBS)

run: build
	./$(BUILD_DIR)/app/quorlin

test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j$(JOBS)

# Debug build with AddressSanitizer and UndefinedBehaviorSanitizer: every
# test, the GUI, CLI and corpus tests included. Any report (a leak too) fails
# the test it happens in. intercept_tls_get_addr=0: the sanitizer runtime of
# GCC 13 and older takes a thread-local block that happens to start 16 bytes
# into a page for a pre-2.25 glibc header and reads a wild range from before
# it, and the leak checker's tracer crashes at exit (a test that passed fails
# with "Tracer caught signal 11"; google/sanitizers, GCC libsanitizer).
# tests/lsan-suppressions.txt names leaks inside system libraries (libcups's
# PPD cache), each with its reason.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan-suppressions.txt \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize:
	$(SANITIZER_ENV) $(MAKE) test BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_FLAGS="-DQUORLIN_SANITIZE=ON"

bench: build
	./bench/run-bench.sh $(BUILD_DIR)

install: build
	cmake --install $(BUILD_DIR)

# A Debian package for /usr (build-package/quorlin_<version>_<arch>.deb),
# checked after it is made: its files, its dependencies, and both programs
# run from the unpacked tree.
PACKAGE_DIR ?= build-package
package: deps
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	    -DQUORLIN_BUILD_TESTS=OFF -DQUORLIN_BENCHMARKS=OFF
	cmake --build $(PACKAGE_DIR) -j$(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
	./scripts/check-package.sh $(PACKAGE_DIR)/quorlin_$$(sed -n 's/^project(Quorlin VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)_*.deb

clean:
	rm -rf $(BUILD_DIR)
