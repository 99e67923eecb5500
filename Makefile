# The release program through CMake, for the engine testing frameworks and match runners that
# build an engine with "make EXE=<path>":
#
#   make                         builds ovra in build-release/ and copies it to EXE (./ovra)
#   make EXE=/tmp/x/ovra-test    the same program under that name
#
# The files the program reads from its working folder (the Rebel books, the shipped ovra.rc and
# the bitbase tables in egbb/) are copied beside EXE, so that it runs from there.
EXE ?= ovra
BUILD_DIR ?= build-release
JOBS ?= 2
CMAKE ?= cmake

EXE_DIR := $(patsubst %/,%,$(dir $(EXE)))
DATA := random1.bin random2.bin tourbook.bin mainbook.bin ovra.rc

.PHONY: all clean

all:
	$(CMAKE) -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build $(BUILD_DIR) -j $(JOBS) --target ovra book_data settings_data egbb_tables
	mkdir -p "$(EXE_DIR)"
	cp $(BUILD_DIR)/ovra "$(EXE)"
	cd $(BUILD_DIR) && cp $(DATA) "$(abspath $(EXE_DIR))/"
	mkdir -p "$(EXE_DIR)/egbb" && cp $(BUILD_DIR)/egbb/*.cmp "$(EXE_DIR)/egbb/"

clean:
	rm -rf $(BUILD_DIR)
