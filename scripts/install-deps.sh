#!/usr/bin/env bash
# Installs the Debian packages MORV needs to build, run and test, and only those that are
# missing. Nothing is done when everything is there.
set -euo pipefail

packages=(build-essential cmake ninja-build clang libncurses-dev libgtest-dev libgmock-dev
          libbenchmark-dev tmux pkg-config)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
