// The geometric check of the mesh, run once after the deck is read and
// before any step: every element of a kind this build solves must map its
// parent element onto the mesh with a positive Jacobian determinant at its
// nodes and at the integration points of its loop. An element that does not
// (collapsed, inverted, mis-numbered, a mid-side or centre node out of place)
// would otherwise drop out of the mesh silently or be reported once per
// integration point in every iteration, and the run would go on to a wrong
// result.
//
// Each bad element gets one message naming its deck line, its number, its
// nodes and what is wrong; after the list (capped at ELEMENT_CHECK_LISTED
// elements, the total said) the run stops with the input-error status.
//
// The kinds checked are the rows of one table in element_check.cpp (plane
// quadrilaterals of 4 and 9 nodes, the 4-node tetrahedron); a loop that
// brings another kind adds its row there.
//
// Then the mesh as a whole, every kind with a topology (element_topology.hpp):
// elements that each map but overlap are refused the same way, and distinct
// nodes at one point are warned of.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt {

inline constexpr int ELEMENT_CHECK_LISTED = 20;

// NEL(NDIM+1, NET) the element table, CORD(3, NP) the input coordinates,
// LINES (may be null) the deck line of each element's card by element
// number. Kinds without a table row are not checked. Returns normally when
// every element is sound; otherwise writes the messages to the console and
// the listing and stops the run (EXIT_INPUT).
void check_element_geometry(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET,
                            const std::int32_t* NEL, const double* CORD, std::int32_t NP,
                            const std::vector<long>* LINES);

class FaceIndex;

// Elements that overlap, checked once the geometry of each is sound: two
// elements with the same set of corners (an element written twice, or one
// written in another's place), a face (a side in the plane) that more than
// two elements hold, and a face whose two elements lie on the same side of
// it. Each is named with its deck line (LINES as above) and the elements it
// meets, then the run stops (EXIT_INPUT). FACES is the face index of the
// table, CORD(3, NP) the coordinates.
void check_element_overlaps(const FaceIndex& FACES, std::int32_t NET, const double* CORD,
                            const std::vector<long>* LINES);

// Elements that meet on part of a side (plane) or face only, checked once
// no two overlap: two faces on the boundary of the mesh that lie on one
// surface facing each other (a node on a side or face of an element whose
// node it is not, two volumes joined without merging their nodes, faces
// split by different diagonals), or that share three corners but not their
// pattern (a hexahedron's face numbered from another corner). Where the
// velocity through them is free (the slit would act as an open boundary
// inside the domain; a pattern that does not match, where any velocity or
// temperature is free), each is named with its elements and nodes and the
// run stops (EXIT_INPUT). Faces whose velocities are fixed are walls (a
// baffle of doubled nodes, a thin wall meshed apart on its two sides) and
// pass. Two boundary faces that face each other across a narrow gap
// outside both elements (at most a tenth of the smaller face's size; the
// two sides of a seam that blocks meshed apart or rounded coordinates left
// open) are refused the same way, with the gap, where the velocity through
// both is free: each would be an open boundary and no flow would cross the
// seam. A face whose normal velocity is fixed closes it (a wall, a slip
// baffle). IDKOD(6, NP) the codes of the nodes after the forced codes.
void check_conforming_faces(const FaceIndex& FACES, const double* CORD, const std::int32_t* IDKOD,
                            const std::vector<long>* LINES);

// Distinct nodes of the elements at one point (closer than 1e-8 of the
// mesh's size): the elements on either side of them do not connect there.
// A warning naming them, on the console and the listing; the run goes on,
// since a seam may be meant (a thin wall).
void warn_coincident_nodes(std::int32_t NDIM, std::int32_t NET, const std::int32_t* NEL, const double* CORD,
                           std::int32_t NP);

// What is wrong with one element of the kind (NETIP, NDIM) whose nodes
// (global numbers NODES, coordinates XYZ(3, NDIM) node by node) are given;
// empty when it is sound or the kind has no table row.
std::string element_geometry_fault(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* NODES,
                                   const double* XYZ);

}  // namespace golt
