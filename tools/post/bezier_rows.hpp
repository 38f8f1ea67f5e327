// Re-positioning of the node rows of a layered tube mesh along Bezier
// curves of their own nodes.
//
// Row processing (ANG3D2, ANG3D4; the drivers do it for every row): the row
// IROW of M nodes is logged (speed of each node), its chosen nodes are those
// of speed >= VLIM (when fewer than two, those whose mean element speed over
// the elements containing them is >= VLIM; an element's speed is 0.125 times
// the sum of its NDIM nodes' speeds); with at least two chosen nodes every
// node of the row is moved onto the Bezier curve whose control points are the
// row's positions in XOLD, at K = M - 1 equal parameter steps from DU1 to DU2
// (the parameter accumulated by repeated addition). XNEW receives the moved
// nodes; every other entry keeps its value. The chosen nodes and the last
// curve point are left in ANGCH1 (ANG3D1, ANG3D2) or ANGCH2 (ANG3D3,
// ANG3D4).
//
// Interval: ANG3D1/ANG3D2 take DU2 = 1 and DU1 = 0.004 (l + 8 - NLAYER)^2 in
// layers l above half of NLAYER (single-precision comparison), else 0.
// ANG3D3/ANG3D4 take the places where the speed along the row crosses VLIM:
// with f and g the places of the first and last chosen node,
//   DU1 = (f - 1)/(M - 1) - CA,  CA = (1 - (VLIM - s(f-1))/(s(f) - s(f-1)))/M,
//   DU2 = (g - 1)/(M - 1) + CB,  CB = (1 - (VLIM - s(g+1))/(s(g) - s(g+1)))/M,
// CA = 0 when f is the first node or the two speeds are equal, CB likewise.
//
// Drivers (ANG3D1, ANG3D3) read the layout off element 1: M = NEL(8,1) -
// NEL(5,1) nodes a row, NPL = NEL(1,1) - NEL(5,1) nodes a layer, NLAYER = NP
// div NPL; patch p of layer l starts at (l - 1) NPL + ISTPAT(p), ISTPAT = (1,
// 4K^2+5K+2, 8K^2+9K+2), with (2K^2+3K+2 - (p-1)K) div M rows of M
// consecutive nodes. They log to "ANG3D.TXT" on unit 51 (free-layout
// records), which they open and close; ANG3D1 with VLIM = 0, ANG3D3 with
// VLIM = VMIN + 0.02 (VMAX - VMIN) over all nodes, and not at all when ISKIP
// = 1 or NSKIP > 0.
//
// Refused before anything is written: rows of more than 100 nodes or of none,
// a zero or negative layer size, row or element nodes outside 1..NP.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

// N! / (K! (N-K)!) P^K (1-P)^(N-K), with real factorials and real-to-integer
// powers (0^0 = 1).
double BINOMP(std::int32_t K, std::int32_t N, double P);
// N! / K! / (N-K)!.
double BINCOF(std::int32_t N, std::int32_t K);

// GNODE (2, 6, NP): current velocities read; XOLD, XNEW (3, NP); NEL (NDIM
// + 1, NET).
void ANG3D1(RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL);
void ANG3D3(RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL, std::int32_t ISKIP,
            std::int32_t NSKIP);

// One row, logged on UNIT. ANG3D2 sets VLIM to 0 and takes the interval of
// layer L of NLAYER; ANG3D4 takes VLIM as it stands.
void ANG3D2(std::span<const std::int32_t> IROW, IView2 NEL, RView3 GNODE, RView2 XOLD,
            RView2 XNEW, double& VLIM, std::int32_t UNIT, std::int32_t L, std::int32_t NLAYER);
void ANG3D4(std::span<const std::int32_t> IROW, IView2 NEL, RView3 GNODE, RView2 XOLD,
            RView2 XNEW, double VLIM, std::int32_t UNIT);

inline constexpr int MAX_ROW_NODES = 100;

}  // namespace golt
