// The section of a spatial mesh by a horizontal plane z = Z0, as a small
// universal file: the nodes in the plane (dataset 15), the element faces in
// it (dataset 71) and the step's results there (datasets 55, 57, 55).
//
// A node lies in the plane when |z - Z0| < 1.0E-5 (PLANE_TOLERANCE); the
// same test picks the nodes of dataset 15 and of an element's face, so that
// dataset 71 names only nodes of dataset 15. An element has a face in the
// plane when at least four of its nodes lie there; the first four (in row
// order: the corners of the bricks) are the face, put in their cyclic order
// around it with the first two kept where they are adjacent (nodes 1, 2, 5,
// 6 of a brick give 1, 2, 6, 5; 1, 2, 3, 4 stay as they are).
//
// A caller supplies the mesh as views, NEL (NDIM+1, NET) and CORD (3, NP),
// the step's results (post::StepResults) and NVAL (1..6), the degrees of
// freedom written per node in the third dataset. Node and element ranges
// beyond the arrays are refused before anything is written; a 0 in an
// element row is no node.
#pragma once
#include <cstdint>
#include <span>

#include "tools/post/result_datasets.hpp"

namespace golt {

inline constexpr double PLANE_TOLERANCE = 1.0e-5;

// The whole file "PLANE" + DIGIT4(step) + ".UNV" of one step on unit 31, for
// the plane z = 0: PLNNOD, PLNELM and STAGPP over all nodes and elements.
void PLNOUT(const post::StepResults& s, IView2 NEL, RView2 CORD, std::int32_t NVAL);

// The three result datasets for the plane z = Z0 on unit IUNIT (left open):
// 55 of (v_x, v_y) at the nodes N1..N2 in the plane, 57 of the pressures of
// elements IE1..IE2 with a face in it, 55 of the NVAL degrees of freedom
// (the others 0) at those nodes. IAN and IND as in STAGPU.
void STAGPP(const post::StepResults& s, std::int32_t IAN, std::int32_t IUNIT, std::int32_t IND,
            IView2 NEL, RView2 CORD, std::int32_t N1, std::int32_t N2, std::int32_t IE1,
            std::int32_t IE2, std::int32_t NVAL, double Z0);

// Rewinds IUNIT and writes dataset 15 of the nodes FIRST..LAST in the plane:
// I, 0, 0, 8, x, y, z in (4I10,3E13.5).
void PLNNOD(RView2 CORD, std::int32_t FIRST, std::int32_t LAST, std::int32_t IUNIT, double Z0);

// Dataset 71 of the faces in the plane of elements FIRST..LAST: NN below 8
// as 4-node faces (descriptors 27, 44), NN of 8 or 9 as the element's own
// nodes 1, 5, 2, 6, 3, 7, 4, 8 (28, 45). NN of 10 or more is refused.
void PLNELM(IView2 NEL, std::int32_t NN, std::int32_t FIRST, std::int32_t LAST,
            std::int32_t IUNIT, double Z0, RView2 CORD);

// The face list of element IE: its nodes in the plane, the first four in
// cyclic order, at most LIST.size() of them; COUNT the number stored.
void PLNFND(IView2 NEL, RView2 CORD, double Z0, std::span<std::int32_t> LIST,
            std::int32_t& COUNT, std::int32_t IE);

}  // namespace golt
