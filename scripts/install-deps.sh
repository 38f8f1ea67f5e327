#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the test suite need
# and this machine does not have yet. Safe to run again: it installs nothing
# when everything is present.
set -euo pipefail

packages=(
  g++ make cmake ninja-build lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libmumps-seq-dev libblas-dev libopenblas0-serial zlib1g-dev
  libmumps-dev libscalapack-openmpi-dev libopenmpi-dev openmpi-bin
  python3-meshio python3-gmsh python3-scipy python3-paraview
)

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
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
