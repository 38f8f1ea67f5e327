#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build and the test suite need
# and this machine does not have yet. Safe to run again: it installs nothing
# when everything is present.
#
#   scripts/install-deps.sh              everything (make build, make check)
#   scripts/install-deps.sh --golt-only  what configuring the tree and
#                                        building golt need (make demo)
#   scripts/install-deps.sh --vessel     that, golt-gmsh's, gmsh's Python
#                                        API and matplotlib (make vessel)
set -euo pipefail

# golt itself, and what configuring the tree asks for.
packages=(
  g++ make cmake ninja-build lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libmumps-seq-dev libblas-dev libopenblas0-serial zlib1g-dev
)
case "${1:-}" in
  --golt-only) ;;
  --vessel)
    packages+=(
      # golt-gmsh, gmsh's Python API that meshes the example's .geo, and
      # matplotlib that plots its outlet's pressure and flow
      libgmsh-dev libtoml11-dev python3-gmsh python3-matplotlib
    ) ;;
  "")
    packages+=(
      # golt-mpi, and the parallel MUMPS built with SCOTCH and PT-SCOTCH,
      # whose orderings it takes on several processes
      libmumps-dev libmumps-ptscotch-dev libscalapack-openmpi-dev libopenmpi-dev openmpi-bin
      # golt-mpi's Krylov route: PETSc, which brings hypre (libhypre-dev is a
      # dependency of Debian's PETSc, not a recommendation)
      petsc-dev
      # golt-gmsh: Gmsh's C++ API and the TOML reader of its case files
      libgmsh-dev libtoml11-dev
      # the test suite's readers and mesh makers
      python3-meshio python3-gmsh python3-scipy python3-paraview
      # the vessel example's plot
      python3-matplotlib
    ) ;;
  *) echo "install-deps.sh: unknown option $1 (--golt-only, --vessel or none)" >&2; exit 2 ;;
esac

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
