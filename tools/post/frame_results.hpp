// Result datasets of one output step in a frame the caller gives (STAGPU),
// and the frame components of one node (ROTVEC).
//
// The frame is an in-section direction D and a normal N (unit vectors as the
// caller computes them; nothing is normalised here). A node's velocity V =
// GNODE(2, 1..3, I) is written as its frame components (V . D, v_z, V . N).
//
// STAGPU writes on a universal-file unit the caller has opened and leaves it
// open: a dataset 55 of the frame components of nodes N1..N2, the pressure
// dataset 57 of elements IE1..IE2 (element records only when PENALT > 1.0)
// and a dataset 55 of the normal velocity (0, 0, V . N, 0, 0, 0), in the
// layout of tools/post/result_datasets.hpp. Analysis kind (IAN) above 1
// writes a transient analysis (type 4, record 7 = 2, 1, step, step, the time
// in both velocity datasets); 1 or below a static one. IND picks the
// quantity of the first dataset (1 velocities). Nodes beyond GNODE and
// elements beyond PRIT are refused before anything is written.
#pragma once
#include <array>
#include <cstdint>

#include "tools/post/result_datasets.hpp"

namespace golt {

void STAGPU(const post::StepResults& s, std::int32_t IAN, std::int32_t IUNIT, std::int32_t IND,
            std::int32_t N1, std::int32_t N2, std::int32_t IE1, std::int32_t IE2, const post::Vec3& N,
            const post::Vec3& D);

// OUT = (V . D, v_z, V . N) of node I.
void ROTVEC(std::int32_t I, const post::Vec3& N, const post::Vec3& D, post::Vec3& OUT, RView3 GNODE);

}  // namespace golt
