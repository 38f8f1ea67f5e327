// The wall of a spatial hexahedral mesh as shell elements of a universal
// file.
//
// UNVSHL writes, on a unit the caller has opened (and leaves open), two
// datasets 71 of shell elements (label, 5, 94, 1, 1, 7, 4; four nodes):
// every face of an 8-node hexahedron whose four nodes are wall nodes (all
// three velocity components prescribed, ID(1..3, n) = 0), and then those of
// them whose nodes lie on the cylinder of radius 0.00025 about the z axis
// (within 1.0E-5). Faces, as places in the row: (1,2,3,4), (5,6,7,8),
// (1,5,6,2), (4,3,7,8), (1,4,8,5), (3,2,6,7). All shells of one brick carry
// the brick's number.
//
// UNVNEW writes "newcoord.unv" (unit 139) for a pillar mesh numbered in
// layers: the pillar's wall unrolled into a flat strip (dataset 15), its
// quadrilaterals (71) and the wall shear stress at its nodes (55, "Pillar
// shear stress"). The numbering is read from element 1 and NP: K =
// NEL(8,1) - NEL(5,1), the layer size M = NEL(1,1) - NEL(5,1), NL = NP / M
// layers; each layer's chain is three strips of 2K-1, 2K-2 and 2K-3 nodes,
// K apart, starting at nodes 1, 4K^2-3K+1 and 8K^2-7K+1 of the layer. A
// numbering that does not give M >= 1, NL >= 2 and K >= 4, or that names
// nodes beyond NP, is refused before the file is opened.
//
// A caller supplies NEL (NDIM+1, NET) with NDIM >= 8, ID (6, NP), CORD (3,
// NP) and SHEAR (3, NP) as views.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

void UNVSHL(IView2 NEL, std::int32_t IUNIT, IView2 ID, RView2 CORD);

void UNVNEW(IView2 NEL, RView2 CORD, std::int32_t NP, RView2 SHEAR);

// The radius of the wall cylinder of UNVSHL's second dataset and its
// tolerance.
inline constexpr double PILLAR_RADIUS = 0.00025;
inline constexpr double PILLAR_TOLERANCE = 1.0e-5;

}  // namespace golt
