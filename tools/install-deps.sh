#!/usr/bin/env bash
# Installs the Debian packages Kelto needs to build, run and test, and nothing else.
# Idempotent: asks apt only for what is missing, runs `apt-get update` only then.
#   --fuzz   also the clang toolchain that `make fuzz` builds the libFuzzer harnesses with
set -eu
packages=(
  cmake g++ make pkg-config git
  qt6-base-dev libvulkan-dev libxcb1-dev libx11-xcb-dev
  mesa-vulkan-drivers vulkan-validationlayers vulkan-tools glslang-tools
  libglm-dev libstb-dev zlib1g-dev fonts-dejavu-core fonts-dejavu-extra fonts-ipafont-gothic
  qt6-translations-l10n
  libgtest-dev libbenchmark-dev xvfb xauth python3
  libdxflib-dev nlohmann-json3-dev
  libembree-dev libtbb-dev libcgal-dev libgmp-dev libmpfr-dev libpolyclipping-dev
  lib3mf-dev libtinyobjloader-dev qt6-l10n-tools
)
if [ "${1:-}" = "--fuzz" ]; then
  packages+=(clang-14 libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
