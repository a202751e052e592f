# varox 2 for testing frameworks (OpenBench and the like): `make EXE=PATH` builds an optimised
# varox2 for the machine it runs on, through CMake in a build folder of its own, and copies it to
# PATH; `make bench` also runs its bench; `make clean` removes the folder and the program. The
# other programs and the tests are built with CMake directly (README.md).
#
#   EXE    where the program goes; default ./varox2
#   CXX    the compiler, when named on the command line or in the environment; else CMake's
#   BUILD  the build folder; default build-make
#   JOBS   compilations at once; default the machine's processors
#   DEPTH  the depth of `make bench`; default the bench's own (its signature)

EXE   ?= varox2
BUILD ?= build-make
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
DEPTH ?=

ifneq ($(filter command line environment,$(origin CXX)),)
    COMPILER := -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all bench clean

# CMake knows what is up to date: the program is rebuilt only when a source changed. The copy
# goes through a temporary name so that a running program of that name is replaced, not written.
all:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVAROX_NATIVE=ON -DVAROX_TESTS=OFF $(COMPILER)
	cmake --build $(BUILD) --target varox2 --parallel $(JOBS)
	cp $(BUILD)/varox2 $(EXE).tmp
	mv -f $(EXE).tmp $(EXE)

# The last line, "N nodes X nps", is what the frameworks read.
bench: all
	$(abspath $(EXE)) bench $(DEPTH)

clean:
	rm -rf $(BUILD) $(EXE)
