#!/usr/bin/env bash
# Installs the Debian packages MORV needs to build, run and test, and only those that are
# missing; then proves that the tool chain works (a tiny program built and run with g++, and
# with clang++ under AddressSanitizer and UndefinedBehaviorSanitizer), naming what is broken.
# Nothing is installed when everything is there.
set -euo pipefail

# libclang-rt-dev: clang's sanitizer runtime, which clang only recommends (the sanitizer build
# cannot link without it). nlohmann-json3-dev: the JSON library of the job reports (headers only).
# libpng-dev: the PNG pictures of the speed graph and the speed job.
packages=(build-essential cmake ninja-build clang libclang-rt-dev libncurses-dev libgtest-dev
          libgmock-dev libbenchmark-dev nlohmann-json3-dev libpng-dev tmux pkg-config file git)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "These Debian packages are missing: ${missing[*]}" >&2
      echo "Install them as root (apt-get install ${missing[*]}), or install sudo, then run" >&2
      echo "this command again." >&2
      exit 1
    fi
    sudo=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# What was installed must work: a package can be there and its compiler still unable to link
# (a missing runtime, a broken alternative).
probe_dir=$(mktemp -d)
trap 'rm -rf "$probe_dir"' EXIT
cat > "$probe_dir/probe.cpp" <<'CPP'
#include <curses.h>
#include <vector>
int main() {
    std::vector<int> v(4, 1);
    return v[3] == 1 && curses_version() != nullptr ? 0 : 1;
}
CPP
failed=()
check() {  # check <what> <compiler and flags...>
  local what=$1; shift
  if ! "$@" -std=c++20 "$probe_dir/probe.cpp" -o "$probe_dir/probe" $(pkg-config --libs ncursesw) \
       >"$probe_dir/log" 2>&1 || ! "$probe_dir/probe" >>"$probe_dir/log" 2>&1; then
    failed+=("$what")
    sed 's/^/    /' "$probe_dir/log" >&2
  fi
}
check "g++" g++
check "clang++" clang++
check "clang++ with AddressSanitizer and UndefinedBehaviorSanitizer (package libclang-rt-dev)" \
  clang++ -fsanitize=address,undefined
if [ ${#failed[@]} -gt 0 ]; then
  for f in "${failed[@]}"; do echo "Cannot build and run a test program with: $f" >&2; done
  exit 1
fi
