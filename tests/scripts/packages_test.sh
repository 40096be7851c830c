#!/usr/bin/env bash
# need_packages of scripts/packages.sh, which the README's first command and the test
# command run, on machines made of stubs: a PATH holding only the programs a case says
# are installed, a root holding only its headers, an `id` that names the user, and an
# `apt-get` (and maybe `sudo`) that logs what it was asked to do.
#   packages_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
failed=0

# check NAME SET UID SUDO "PROGRAMS" "HEADERS" STATUS EXPECTED-LOG
check() {
  local name=$1 set=$2 uid=$3 sudo=$4 programs=$5 headers=$6 want_status=$7 want_log=$8
  local dir=$work/$name
  mkdir -p "$dir/bin" "$dir/root"
  ln -s "$(command -v env)" "$dir/bin/env"
  for p in $programs; do printf '#!/bin/sh\n' >"$dir/bin/$p"; done
  for h in $headers; do mkdir -p "$(dirname "$dir/root/usr/include/$h")" && : >"$dir/root/usr/include/$h"; done
  printf '#!/bin/sh\necho %s\n' "$uid" >"$dir/bin/id"
  printf '#!/bin/sh\necho "${AS_ROOT:+sudo }apt-get $*" >>"%s"\n' "$dir/log" >"$dir/bin/apt-get"
  [ "$sudo" = sudo ] && printf '#!/bin/sh\nAS_ROOT=1 exec "$@"\n' >"$dir/bin/sudo"
  chmod +x "$dir"/bin/*
  : >"$dir/log"
  local status=0
  (PATH=$dir/bin KELP_PACKAGES_ROOT=$dir/root && . "$src/scripts/packages.sh" && need_packages "$set") \
    2>"$dir/err" || status=$?
  local log
  log=$(cat "$dir/log")
  if [ "$status" != "$want_status" ] || [ "$log" != "$want_log" ]; then
    echo "$name: status $status (want $want_status), apt-get log:" >&2
    echo "$log" >&2
    echo "wanted:" >&2
    echo "$want_log" >&2
    echo "standard error:" >&2
    cat "$dir/err" >&2
    failed=1
  fi
}

build_tools="cmake make g++"
build_headers="zlib.h"
test_tools="$build_tools pkg-config clang-format clang++"
test_headers="$build_headers libdeflate.h isa-l/igzip_lib.h gtest/gtest.h libxml2/libxml/xpath.h"

check FreshMachineAsRootBuild build 0 no "" "" 0 "apt-get update -q
apt-get install -y -q cmake make g++ zlib1g-dev"
check FreshMachineAsRootTest test 0 no "" "" 0 "apt-get update -q
apt-get install -y -q cmake make g++ zlib1g-dev libdeflate-dev libisal-dev libgtest-dev pkg-config clang-format clang libxml2-dev"
check OnlyWhatIsMissing test 0 no "cmake make g++ clang-format clang++" "zlib.h libdeflate.h isa-l/igzip_lib.h" 0 "apt-get update -q
apt-get install -y -q libgtest-dev pkg-config libxml2-dev"
check UserWithSudo build 1000 sudo "cmake make" "" 0 "sudo apt-get update -q
sudo apt-get install -y -q g++ zlib1g-dev"
check UserWithoutSudo build 1000 no "cmake" "" 1 ""
check NothingMissingBuild build 1000 no "$build_tools" "$build_headers" 0 ""
check NothingMissingTest test 1000 no "$test_tools" "$test_headers" 0 ""
# The build set does not ask for what only the tests need.
check BuildNeedsNoTestPackages build 0 no "$build_tools" "$build_headers" 0 ""

if ! grep -q "missing Debian packages: make g++ zlib1g-dev" "$work/UserWithoutSudo/err"; then
  echo "UserWithoutSudo: the message names no missing package:" >&2
  cat "$work/UserWithoutSudo/err" >&2
  failed=1
fi
[ $failed = 0 ] && rm -rf "$work"
exit $failed
