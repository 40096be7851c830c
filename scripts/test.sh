#!/usr/bin/env bash
# Checks the layout of every C++ file against .clang-format, then builds and runs every
# test three times: a normal release build, then a build under AddressSanitizer and
# UndefinedBehaviorSanitizer, where a leak or a UB report fails, then that build again
# with assertions on. Between them the thread tests of the node memory run under
# ThreadSanitizer, and the unload test in a clang build.
set -euo pipefail
cd "$(dirname "$0")/.."

# The Debian packages the build and the tests need, installed when missing.
. scripts/packages.sh
need_packages test

# Every C++ file must be laid out as .clang-format says.
mapfile -t sources < <(find include src tests tools bench fuzz examples -type f \
  \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
if ! report=$(clang-format --dry-run --Werror "${sources[@]}" 2>&1); then
  mapfile -t unformatted < <(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
  echo "$report" | head -20 >&2
  echo "not laid out as .clang-format says; run: clang-format -i ${unformatted[*]}" >&2
  exit 1
fi

jobs=${KELP_JOBS:-$(nproc)}  # KELP_JOBS: fewer build and test jobs on a shared machine
run() {  # run DIR CMAKE-ARGS...
  local dir=$1
  shift
  cmake -S . -B "$dir" -DKELP_WERROR=ON "$@"
  cmake --build "$dir" -j"$jobs"
  ctest --test-dir "$dir" --output-on-failure -j"$jobs" --timeout 900
}

run build/release -DCMAKE_BUILD_TYPE=Release
# ThreadSanitizer over the node memory's thread tests: one small build of one test
# binary, so that every run checks the lock-free paths and the per-thread slabs.
cmake -S . -B build/tsan -DKELP_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELP_TSAN=ON \
  -DKELP_BUILD_TOOLS=OFF
cmake --build build/tsan --target model_internal_tests -j"$jobs"
TSAN_OPTIONS=halt_on_error=1:abort_on_error=1 \
  build/tsan/tests/model_internal_tests --gtest_filter='NodeMemoryThreads.*'
# clang's build really unloads the library at dlclose (g++'s stays loaded through its
# GNU-unique symbols), so the unload test runs there too.
cmake -S . -B build/clang -DKELP_WERROR=ON -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_COMPILER=clang++ -DKELP_BUILD_TOOLS=OFF
cmake --build build/clang --target kelp_unload_host -j"$jobs"
ctest --test-dir build/clang -R '^Unload\.' --output-on-failure
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
run build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELP_SANITIZE=ON
# The same with assertions on (no NDEBUG): the caller errors they catch, and the paths
# the two builds above run on past them, are both tested. This one is built without
# libdeflate and ISA-L, so that zlib's readers and writer, which stand in for them, are
# tested alone.
run build/assert -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELP_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" -DKELP_WITH_LIBDEFLATE=OFF -DKELP_WITH_ISAL=OFF
