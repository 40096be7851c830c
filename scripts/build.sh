#!/usr/bin/env bash
# Builds the library, the kelp tool and the examples into build/ (the tests are not
# built), after installing the Debian packages the build needs when they are missing.
# KELP_JOBS caps the build jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
need_packages build
cmake -S . -B build -DKELP_BUILD_TESTS=OFF
cmake --build build -j"${KELP_JOBS:-$(nproc)}"
