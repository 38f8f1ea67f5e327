// The elastic element loops of the solid model: they assemble the stiffness
// of the elements of one kind into the symmetric skyline AU (ADDSTS) or the
// Sparse Assembler, chosen by INDSPA (record SPRSOL) alone.
//
//   SOLLPT  tetrahedra of kind 2 (the solid), 4, 5, 8, 10 or 11 nodes,
//           ELAS6(1.0E6, 0.49), the 5-point rule for 5 nodes, else 4 points
//   SOLTLP  the same loop for kind 1 (the region beside the solid)
//   INTGKH  8-node hexahedra of kind 2, the fixed matrix of E = 10,
//           NU = 0.49, 2 x 2 x 2 Gauss points over FUNHEX
//   SOLHEX  the same loop for kind 1 with ELAS6(1.0E8, 0.49)
//
// Each loop starts its system afresh: R(1..NEQ) = 0 and, on the skyline path,
// AU(1..NWK) = 0; on the sparse path sparse_init(0). It adds stiffness only:
// the element vector is zero. SOLTET (soltet.hpp) runs SOLLPT or INTGKH for
// the solid, SOLDRV (soldrv.hpp) SOLTLP or SOLHEX for the region beside it.
//
// Refusals (a message naming the loop and the count, then a stop with a
// non-zero status): a node count without a kernel, and 9-node hexahedra (the
// hexahedron kernel would take the first nine of its 21-node functions,
// which do not sum to one). A point whose Jacobian determinant falls below
// 1.0E-12 times the cube of the element's extent (relative, so that a sound
// mesh in any unit passes: element_loop_parts.hpp) stops the run with
// "ELEMENT e IS DEGENERATE OR INVERTED"; the kernels' own reports (FUNHEX
// with its nodes, the tetrahedra's message) are relative to the element's
// size by themselves (against the lengths of the Jacobian's tangent vectors).
//
// The loops trust the element table: NEL(1..NNOD, e) must be node numbers
// 1..NP and NNOD at most NDIM (the drivers check both before any work).
// Element arrays are static: the loops are not re-entrant and allocate
// nothing per element.
#pragma once
#include <cstdint>

namespace golt {

// Arguments of the four loops, named as in their tables. SOLTLP takes one
// more unread argument before NDIM, INTGKH one before IIZLAZ, and SOLHEX
// shifts its positions by one more; none of the unread ones is a field.
struct SolidLoopArgs {
  const void* SOLAUX = nullptr;         // not read
  const std::int32_t* NODREC = nullptr; // (11, NP), not read
  const std::int32_t* IDSOL = nullptr;  // (3, NP) equation numbers, 0 none
  const double* CORD = nullptr;         // (3, NP) nodal coordinates
  const double* USOL = nullptr;         // (3, NP), not read
  const std::int32_t* NEL = nullptr;    // (NDIM + 1, NET), kind in the last word
  const std::int32_t* MAXA = nullptr;   // diagonal addresses of the symmetric skyline
  double* AU = nullptr;                 // skyline store (NWK); unused on the sparse path
  double* R = nullptr;                  // right-hand side (NEQ)
  std::int32_t NP = 0;                  // not read
  std::int32_t NET = 0;                 // number of elements
  std::int32_t NNOD = 0;                // nodes per element
  const std::int32_t* MHT = nullptr;    // not read
  std::int32_t NEQ = 0;                 // number of equations
  std::int32_t NWK = 0;                 // stored skyline terms
  const double* FSOL = nullptr;         // not read
  std::int32_t NDOF = 0;                // recorded, not used
  const void* SOLAX2 = nullptr;         // not read
  std::int32_t NDIM = 0;                // node slots of an element row
  std::int32_t IIZLAZ = 0;              // listing unit (kernel messages)
};

void SOLLPT(const SolidLoopArgs& a);
void SOLTLP(const SolidLoopArgs& a);
void INTGKH(const SolidLoopArgs& a);
void SOLHEX(const SolidLoopArgs& a);

// Element kinds of the element table's last word.
inline constexpr std::int32_t KIND_REGION = 1;  // the region beside the solid
inline constexpr std::int32_t KIND_SOLID = 2;   // the solid

// Stop (naming `who` and the count, EXIT_INPUT) when the tetrahedral loop
// has no kernel for NNOD nodes (it has for 4, 5, 8, 10, 11), or when the
// hexahedral loop cannot integrate NNOD nodes (it integrates 8).
void check_tet_loop_nodes(const char* who, std::int32_t NNOD);
void check_hex_loop_nodes(const char* who, std::int32_t NNOD);

}  // namespace golt
