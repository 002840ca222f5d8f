#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
PKGS=(cmake ninja-build ccache g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
      libusb-1.0-0-dev zlib1g-dev libjpeg-dev libcurl4-openssl-dev libssl-dev libgtest-dev libgmock-dev socat python3
      openssl fonts-noto-cjk)
# fonts-noto-cjk: the fonts a Chinese, Japanese or Korean desktop has; the layout
# tests lay the pages out with them, so every machine measures the same captions.
# --fuzz: also what the libFuzzer targets of tests/fuzz need (scripts/fuzz.sh).
if [ "${1:-}" = "--fuzz" ]; then PKGS+=(clang libclang-rt-14-dev); fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
