// A printed step's results as a VTK XML unstructured grid ("GOLTnnnn.vtu"),
// the binary alternative to the ASCII legacy file of IBOUND = 1 for large
// meshes (golt --results=vtu). It holds the same points (current
// coordinates), the same cells in the same node order, and the same point
// fields under the same names (Velocities, ElPotential, ShearStress,
// Pressures, Displacements) at full double precision, in one appended raw
// block. Each array is zlib-compressed where that pays (to under 95 % of its
// bytes: the connectivity and cell types always, coordinates and fields
// rarely), otherwise stored as it is within zlib's frame, so every reader of
// the zlib VTU form reads every array. The file is written under a temporary
// name and renamed into place: a run stopped while writing it leaves no
// half-written step file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt {

struct VtuStep {
  const double* GNODE = nullptr;  // GNODE(2,6,NP)
  std::int32_t NP = 0;
  const std::int32_t* NEL = nullptr;  // NEL(NDIM+1,NET)
  std::int32_t NET = 0, NDIM = 0, NETIP = 0;
  const double* CCORD = nullptr;  // current coordinates (3,NP)
  const double* CORD = nullptr;   // input coordinates (3,NP)
  const double* SHEAR = nullptr;  // wall shear (3,NP)
  const std::vector<double>* P = nullptr;  // nodal pressures (result_pressures)
};

// Writes PATH; returns "" or why it could not (the caller stops the run).
std::string write_vtu_step(const std::string& path, const VtuStep& step);

}  // namespace golt
