#!/usr/bin/env bash
# Installs what the QEMU integration test (tests/qemu) needs to boot its guest, only what is
# missing: QEMU's PC emulator, a statically linked busybox and cpio (the guest's kernel package
# is fetched by the test itself, with apt-get download, into the build folder). Where they
# cannot be installed the test skips and says why; with MORV_REQUIRE_QEMU=1 (CI) this script
# fails instead.
set -euo pipefail

packages=(qemu-system-x86 busybox-static cpio)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

cannot() {
  echo "qemu-deps: cannot install ${missing[*]}: $*" >&2
  if [ "${MORV_REQUIRE_QEMU:-}" = 1 ]; then exit 1; fi
  echo "qemu-deps: the QEMU integration test will be skipped" >&2
  exit 0
}

echo "Installing missing packages for the QEMU test: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || cannot "not root and no sudo (apt-get install ${missing[*]})"
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq || cannot "apt-get update failed"
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
  cannot "apt-get install failed"
