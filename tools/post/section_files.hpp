// Cross-sections of a spatial mesh built in layers, as small universal files:
// the section's nodes in the section's own frame (dataset 15), its faces as
// quadrilaterals (dataset 71) and, from STAGPC, the step's velocities and
// element pressures (datasets 55, 57, 55 as STAGPU writes them).
//
// Layered numbering (STAGPC): section p (1..NSECT) owns the elements
// (p-1) NESECT + 1 .. p NESECT and a block of consecutive nodes right after
// the previous section's block: 66 nodes each, or with ISECT = 1 66 for
// sections 1-10, 71 for section 11 and 72 from section 12 on. The first four
// nodes of an element row are its face in the section.
//
// Frame of a section (FACFRM), from nodes P1, P2, P3 of a reference element:
// D = (P2 - P1) / |P2 - P1| and N = (P3 - P1) x (P2 - P1), normalised. A
// node (x, y, z) stands in the section at u = N2 x - N1 y (the distance
// along the horizontal direction of the section when N is horizontal, for
// any angle of the section) and z.
//
// A caller supplies the mesh as views: NEL (NDIM+1, NET) and CORD (3, NP);
// STAGPC also the step's results (post::StepResults). Node and element
// ranges beyond the arrays, and a reference element whose nodes 1, 2, 3 do
// not span a plane, are refused with a message before any file is opened.
#pragma once
#include <array>
#include <cstdint>

#include "tools/post/result_datasets.hpp"

namespace golt {

// The unit of the file of section p: 66 + p - 1, clear of the fixed units.
std::int32_t section_unit(std::int32_t p);
// The first node and the node count of section p by the layered numbering.
std::int64_t section_first_node(std::int32_t p, std::int32_t ISECT);
std::int32_t section_node_count(std::int32_t p, std::int32_t ISECT);

// One file "S" + DIGIT4(step) + "C" + DIGIT4(p) + ".UNV" per section p =
// 1..NSECT: its nodes, faces and the step's results in the frame of its last
// element. NNSECT is set to the node count of the last section written.
void STAGPC(const post::StepResults& s, IView2 NEL, RView2 CORD, std::int32_t NSECT,
            std::int32_t& NNSECT, std::int32_t NESECT, std::int32_t ISECT);

// The geometry of the three branch sections of a bifurcation mesh on units
// 31, 32, 33 ("BIFURCA.A", ".B", ".C"): nodes 661-726, 1321-1386, 1981-2046,
// elements 501-550, 1001-1050, 1501-1550, each in the frame of its first
// element. The files are left open.
void BIFCUT(IView2 NEL, RView2 CORD);

// The frame of element IE (above).
void FACFRM(IView2 NEL, std::int32_t IE, RView2 CORD, post::Vec3& D, post::Vec3& N);

// Rewinds IUNIT and writes dataset 15 of nodes N1..N2 as I, 0, 0, 8, u, z,
// 0.0 in (4I10,3E13.5), with u = DIR(2) x - DIR(1) y.
void TGRAFP(RView2 CORD, std::int32_t N1, std::int32_t N2, std::int32_t IUNIT,
            const post::Vec3& DIR);

// Dataset 71 of elements IE1..IE2: NN below 8 as 4-node faces NEL(1..4)
// (descriptors 27, 44), NN of 8 or 9 as 8-node faces NEL(1,5,2,6,3,7,4,8)
// (28, 45). NN of 10 or more is refused.
void CUTRES(IView2 NEL, std::int32_t NN, std::int32_t IE1, std::int32_t IE2, std::int32_t IUNIT);

// OUT = (DIR(2) x - DIR(1) y, DIR(1) x + DIR(2) y) of node I.
void ROTCRD(std::int32_t I, RView2 CORD, const post::Vec3& DIR, std::array<double, 2>& OUT);

}  // namespace golt
