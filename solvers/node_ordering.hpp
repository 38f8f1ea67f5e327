// A profile-reducing order of the nodes of a mesh: reverse Cuthill-McKee
// over the adjacency of its elements (two nodes are neighbours when one
// element holds both). Numbering equations node by node in this order keeps
// every equation's couplings close to the diagonal, so a skyline built from
// it is narrow whatever order the user gave the nodes.
//
// Each connected part of the mesh starts from a pseudo-peripheral node (one
// of least degree at the far end of a breadth-first sweep), nodes of a
// level are taken by increasing degree, ties by node number, and the whole
// order is reversed. The result depends only on the mesh, not on anything
// left from an earlier call. Nodes in no element come last but are placed
// like the others.
#pragma once
#include <cstdint>

namespace golt {

// Words of integer work space reverse_cuthill_mckee needs.
std::int64_t rcm_work_words(std::int32_t NP, std::int32_t NET, std::int32_t NDIM);

// ORDER(k), k = 1..NP: the node placed at position k. NEL(NDIM + 1, NET):
// the element rows (the first NDIM words the nodes; a word outside 1..NP is
// no node). IW: rcm_work_words(NP, NET, NDIM) integers of scratch.
void reverse_cuthill_mckee(const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET, std::int32_t NP,
                           std::int32_t* ORDER, std::int32_t* IW);

}  // namespace golt
