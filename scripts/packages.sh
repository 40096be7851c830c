# Sourced by the scripts that build: need_packages SET installs, with apt-get, the
# Debian packages of SET that are missing, as root or through sudo.
#   build  cmake, make, g++, zlib1g-dev: the library, the tool and the examples
#   test   those, and libdeflate-dev (the gzip loads' fast path, tested when built),
#          libisal-dev (the streamed gzip input's fast path, tested when built),
#          libgtest-dev, pkg-config (the installed-package test), clang-format (the
#          layout check), clang (the build that really unloads the library) and
#          libxml2-dev (the comparisons with libxml2)
# Elsewhere than on Debian, or without root or sudo, it names what is missing and fails.
# KELP_PACKAGES_ROOT names another root to look for the headers in (for its tests).
need_packages() {
  local root=${KELP_PACKAGES_ROOT:-}
  local need=()
  command -v cmake >/dev/null || need+=(cmake)
  command -v make >/dev/null || need+=(make)
  command -v g++ >/dev/null || need+=(g++)
  [ -f "$root/usr/include/zlib.h" ] || need+=(zlib1g-dev)
  if [ "$1" = test ]; then
    [ -f "$root/usr/include/libdeflate.h" ] || need+=(libdeflate-dev)
    [ -f "$root/usr/include/isa-l/igzip_lib.h" ] || need+=(libisal-dev)
    [ -f "$root/usr/include/gtest/gtest.h" ] || need+=(libgtest-dev)
    command -v pkg-config >/dev/null || need+=(pkg-config)
    command -v clang-format >/dev/null || need+=(clang-format)
    command -v clang++ >/dev/null || need+=(clang)
    # The comparisons with libxml2's XPath and namespaces; skipped where it is absent.
    [ -f "$root/usr/include/libxml2/libxml/xpath.h" ] || need+=(libxml2-dev)
  fi
  [ ${#need[@]} -eq 0 ] && return 0
  local as_root=()
  if [ "$(id -u)" != 0 ]; then
    if command -v sudo >/dev/null; then
      as_root=(sudo)
    else
      echo "missing Debian packages: ${need[*]} (apt-get install them as root)" >&2
      return 1
    fi
  fi
  if ! command -v apt-get >/dev/null; then
    echo "missing packages: ${need[*]} (no apt-get here to install them)" >&2
    return 1
  fi
  echo "installing the missing Debian packages: ${need[*]}" >&2
  ${as_root[@]+"${as_root[@]}"} apt-get update -q &&
    ${as_root[@]+"${as_root[@]}"} env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${need[@]}"
}
