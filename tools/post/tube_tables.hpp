// Force tables of tube meshes of 8-node hexahedra built in layers, one
// formatted record of D13.5 fields per row index or per segment, written to
// a file these routines open on unit 51 and close.
//
// Sector strip totals (ANG3D5, ANG3D7 -> "ANG3D.TXT"; ANG3D8 ->
// "ANG3D33.TXT"). The layout is read off element 1 and the counts: M =
// NEL(8,1) - NEL(5,1), K = M - 1, NLAYER = NP div (NEL(1,1) - NEL(5,1) - 1)
// node layers, element layers L = 0 .. NLAYER - 2 of NEPL = NET div (NLAYER
// - 1) elements (element L NEPL + local number). In every element layer the
// patches p = 1, 2, 3 are the local blocks 2K^2+1..4K^2, 6K^2+1..8K^2 and
// 10K^2+1..12K^2, each 2K rows of K elements. For every row index q = 0 ..
// 2K - 1 the routines sum, over the layers, the side-face area (face 1-4-8-5)
// and the element pressure PRIT(1, e) of the row-q elements of each patch,
// P(p) = PS(p) / (K (NLAYER - 1)), A3 the area of patch 3, and add up wall
// terms (tube_faces.hpp) over a set of elements:
// - ANG3D5: (DIAM, 2 (P2 - P1 - P3) A3, 2 WTOT, P2, 2 WREG): WTOT the wall
//   force (x-test) of all elements but the patch rows after q, WREG that of
//   patch rows 0..q; DIAM = |x| of node 2 of the last patch-2 element.
// - ANG3D7: (DIAM, 2 A3 (P2 - c60 (P1 + P3)), 2 A3 c30 (P3 - P1), 0, 0, WSUM):
//   WSUM the sum of |VWALL(1..3, N)| over the wall nodes (signed x-test) of
//   all elements but the patch rows after q; DIAM = 2 |x| of node 1.
// - ANG3D8: (r/2, 2 (P2 - P1 - P3) A3, 2 WTOT, 2 WREG) with the row radius r =
//   (q + 1) 1.01 |XMIN| / (2K), XMIN and XMAX the x-range of the nodes at y =
//   0: WTOT the wall force of the elements whose centroid lies inside the
//   equilateral triangle T(r) and not inside T(XMAX) (none when XMAX > r),
//   WREG the part outside T(R3), R3 twice the row-0 DIAM.
// A mesh with M <= 1 gets an empty file.
//
// Straight-tube force balance (ANG3D6 -> "ANG3D.TXT", RESIST ->
// "RESISTANCE.TXT"), 99 records for the segments from the first layer to the
// layers 2..100. The cross-section of an element is the mean area of its end
// faces 1-2-3-4 and 5-6-7-8; wall terms by the z-test.
// - ANG3D6 (NEPL = NET div 100 elements a layer): (ZDIST, 2 (P1 A1 - P2 A2),
//   2 WF, TAUREF 1.7592918860102843E-06 ZDIST / 1.0E-06, 0, 0, WA).
// - RESIST (116 nodes and 100 elements a layer): (LSEG, LSEG, 2 WF, (PIN -
//   PU) AIN, |2 (SX, SZ)|, 264.6 LSEG / 1.0E-06 3.141592653589793E-06 /
//   0.9940814917161465), SX and SZ the sums of VWALL(1), VWALL(3) over the
//   wall nodes (signed z-test) of node layers 2 .. u + 2.
//
// Faces are handed to the area with a diagonal in the middle. ANG3D7 keeps
// its node marks in an array of its own; ID is only read. A table that does
// not fit the layout (NDIM other than 8, nodes outside 1..NP, a zero layer
// count, patch elements beyond NET, fewer than 100 element layers, RESIST's
// 101 x 116 nodes and 100 x 100 elements) is refused before the file is
// opened.
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

// The results of a tube mesh as a caller hands them over.
struct TubeResults {
  RView3 GNODE;  // (2, 6, NP): current velocities read
  RView2 XCRD;   // (3, NP) coordinates
  IView2 ID;     // (6, NP) equation numbers
  IView2 NEL;    // (NDIM + 1, NET), NDIM = 8
  RView2 PRIT;   // (IDPRIT, NET) element pressures; PRIT(1, e) is read
  RView2 SHEAR;  // (3, NP) nodal wall shear stress (ANG3D5, ANG3D6, ANG3D8, RESIST)
  RView2 VWALL;  // (LDWALL, NP) nodal vectors, LDWALL >= 3 (ANG3D7, RESIST)
};

void ANG3D5(const TubeResults& r);
void ANG3D7(const TubeResults& r);
void ANG3D8(const TubeResults& r);
void ANG3D6(const TubeResults& r, double TAUREF);
void RESIST(const TubeResults& r);

}  // namespace golt
