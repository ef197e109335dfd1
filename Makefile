# Front door of the build: CMake underneath, build trees in build/ and
# build-asan/ (address and undefined-behaviour sanitizers).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD := build
ASAN := build-asan
# make test builds with warnings as errors (the stricter set) unless STRICT=OFF,
# and checks that every C++ file matches .clang-format.
STRICT ?= ON

.PHONY: all run test test-fast bench fuzz deb clean deps

# Configures the build tree; builds the programs, with the tests whose
# libraries are there: a target that needs them checks for them first.
# $(call configure,EXTRA CMAKE OPTIONS), $(call build_programs,EXTRA CMAKE OPTIONS)
define configure
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(1) >/dev/null
endef
define build_programs
	$(call configure,$(1))
	@cmake --build $(BUILD) -j $(JOBS)
endef

all: deps
	$(build_programs)

deps:
	@tools/check-deps

# The programs alone (the tests are built by make test), then the menu.
run: deps
	$(configure)
	@cmake --build $(BUILD) -j $(JOBS) --target programs
	@$(BUILD)/bin/label

test:
	@tools/check-deps test
	$(call build_programs,-DQUILLORY_STRICT=$(STRICT) -DQUILLORY_FORMAT_CHECK=ON)
	@cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_STRICT=$(STRICT) >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	cd $(BUILD) && ctest --no-tests=error --output-on-failure -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -j $(JOBS) -L unit
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUILLORY_FUZZ=ON -DQUILLORY_STRICT=$(STRICT) >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers
	cd build-fuzz && ctest --output-on-failure -j $(JOBS) -L fuzz

test-fast:
	@tools/check-deps test
	$(build_programs)
	cd $(BUILD) && ctest --no-tests=error --output-on-failure -j $(JOBS)

bench:
	@tools/check-deps bench
	$(build_programs)
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@bench/run-all $(BUILD)

fuzz: deps
	@tools/check-deps fuzz
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DQUILLORY_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@tools/run-fuzzers build-fuzz 600

# The Debian package, built by dpkg-buildpackage from debian/ in $(BUILD)/deb
# (with its debug symbols package and .changes) and copied to the top
# directory: sudo apt install ./quillory_*.deb
deb:
	@tools/check-deps deb
	@tools/build-deb $(BUILD)/deb $(JOBS)
	@rm -f quillory_*.deb
	@cp $(BUILD)/deb/quillory_*.deb .
	@echo "built $$(ls quillory_*.deb)"

clean:
	rm -rf $(BUILD) $(ASAN) build-fuzz quillory_*.deb
