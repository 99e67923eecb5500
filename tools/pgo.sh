#!/usr/bin/env bash
# A profile-guided release build: the programs are built instrumented, the search benchmark
# runs as the training, and everything is built again with the profiles it wrote.
#
#   tools/pgo.sh [BUILD [TARGET...]]   (default folder: build-pgo, every target; the
#                                      program is BUILD/ovra)
#
# Extra CMake options may come through OVRA_CMAKE_ARGS (for example -DOVRA_LTO=ON).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$root/build-pgo}")"
shift || true
targets=()
[ $# -gt 0 ] && targets=(--target "$@")
extra=(${OVRA_CMAKE_ARGS:-})
rm -rf "$build/pgo"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DOVRA_PGO=generate "${extra[@]}" >/dev/null
cmake --build "$build" -j2 --target bench
(cd "$build" && ./bench 6 >/dev/null)
cmake -S "$root" -B "$build" -DOVRA_PGO=use "${extra[@]}" >/dev/null
cmake --build "$build" -j2 "${targets[@]}"
echo "profile-guided build ready: $build/ovra"
