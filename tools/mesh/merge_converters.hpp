// MERG01 ... MERG12: deck fragments of other element kinds from a mesh of
// 8-node hexahedra, written to "MERGE.DAT" on unit 34.
//
// The plain converters cut every hexahedron into tetrahedra and write element
// cards only (MERG01, MERG02, MERG05) or an added node per piece and the
// 5-node elements (MERG03, MERG04; the added node is the cell's velocity
// bubble: at the centroid of the piece, codes 0 0 0 1 1). The refining converters MERG06 ... MERG12 generate nodes in
// every hexahedron, merge the copies of shared nodes and write the node block
// in ascending third coordinate, the elements and their boundary blocks (the
// core is hex_refine.hpp, the merge node_merge.hpp). Each writes its fragment, closes the file (MERG11
// leaves it open, flushed) and ends the run with stop_run(EXIT_NORMAL).
// Their node cards keep 1PE10.3 (1PE13.5 for MERG09, MERG11) unless that
// would move a node by more than 1e-3 of its hexahedra's shortest edge or
// write two nodes at one place (small cells away from the origin: a box of
// 10 um cells at x = 0.1 m): then the whole block is written in 1PE24.16,
// which the deck's free-layout node cards read back exactly, and one console
// line says so (node_card_layout in written_fields.hpp). The centroid cards of
// MERG03 and MERG04 keep F10.4 under the same rule, each centroid measured
// against the shortest edge of its piece (F10.4 wrote the 1,800 centroids of
// a box of 10 um cells at x = 0.1 m at 4 places, up to 4.75 cells from
// their own, and has no room for 100000 and more).
//
// What a caller supplies, in MergeArgs: the mesh as the input reader holds it
// (CORD(3, NP), NEL(>= NDIM, NET) with the corners in entries 1-8 of each
// column, ID(6, NP)), NDIM, NP and NET, and for the refining converters the
// work arrays sized by merge_work_nodes (N) and merge_record_length:
// NEWNUM(N), NODORD(N), KELEM(8 + G, NET), XYZ(3, N), KOD(4, N). The refining
// converters return NP + G*NET in NP (every generated node counted, merged or
// not). A mesh that does not fit a converter's layout (NDIM below 8, no
// hexahedra, fewer
// than 232 nodes for the inlet and outlet rules, fewer than 116 for the
// prescribed pressures of MERG02, fewer than 100 hexahedra for the face
// blocks), a corner outside 1..NP, or a work array below its size is refused
// before the file is opened.
//
// Orientation: the hexahedra may come in either handedness (the deck's, face
// 1-2-3-4 counter-clockwise seen from the side away from 5-8, or its mirror);
// each cell is written in the corner order of the deck's kind, decided from
// its own signed volume: 4- and 5-node pieces, and the corners a, b, c, d
// of MERG01's collapsed rows a b c c d d d d, with corners 1, 2, 3
// counter-clockwise seen from corner 4 (second and third exchanged where
// the split gives the other way), 10-, 11- and MERG11's 8-node pieces
// clockwise (second and third corner exchanged with their edge or face
// nodes), 21-node hexahedra with faces 1-2-3-4 and 5-6-7-8 (and their
// mid-side nodes) exchanged where the input is the mirror. Element numbers,
// the face records and the prescribed values are not affected.
//
// Conformity: the splits are kept as they stand (stored fragments rely on
// them), and they do not give matching triangles on a face two translated
// hexahedra share: the five-split cuts face 2-3-7-6 along 3-6, its
// neighbour the same face, as its 1-4-8-5, along 1-8; the six-split 2-7
// against 4-5. Every converter of tetrahedra (all but MERG07) counts the
// faces its hexahedra share and those whose two sides are cut along
// different diagonals, and when there are any writes one console line,
// " MERGnn: the cells do not match across u of the s faces the hexahedra
// share (the two sides cut each such face along different diagonals): the
// fragment in MERGE.DAT is not a conforming mesh" (on a box every inner
// face, 740 on a 10 x 10 x 3 box; none on a pair of hexahedra mirrored
// across their common face). A face is shared where two hexahedra name the
// same four corners as the fragment numbers them: the refining converters
// count after their merge, so that blocks meshed apart and glued by it
// share the faces of their seam (two blocks of 10 x 10 x 2 and 10 x 10 x 1
// cells: 740, as the box, where the input numbering gives 640); the plain
// converters, which merge nothing, count from the input numbers, so that
// hexahedra meeting at distinct coincident nodes share no face there (nor
// do their cells in the fragment). MERG11's face centroids on such faces
// are not merged either.
//
// The fragments read back in this program's deck: element cards and face
// records carry 10-column integers; node cards a 10-column number and a blank
// before each coordinate. The fragments of MERG02-MERG06, MERG08-MERG10 and
// MERG12 pass the deck's element check and solve a linear field (Couette
// flow) exactly, which the unmatched faces do not disturb: 4-, 10- and
// 11-node cells in the penalty form, 5-node cells in the mixed form; in the
// mixed form the 10-node cells of MERG06 and MERG08 stop as singular, the
// unmatched faces leaving pressures without equations. MERG01's and
// MERG11's 8-node rows carry no material word: a solving deck refuses them
// at input ("element 1: material 0 is outside 1..NMATT", field 10, in the
// penalty form; in the mixed form no loop takes 8-node rows); beyond
// that, MERG01's collapsed 8-node form a b c c d d d d is a tetrahedron
// written as a collapsed hexahedron, which every loop refuses, naming it as
// that (the cell loop of METOD=4 takes the tetrahedron row a b c d 0 0 0 0
// instead), and MERG07's
// 21-node rows and MERG11's 8-node face-bubble cells are kinds no element
// loop of the deck takes.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

struct MergeArgs {
  RView2 CORD;                     // (3, NP) input coordinates
  IView2 NEL;                      // (NDIM + 1, NET) element table
  std::int32_t NDIM = 8;           // entries a column read (8)
  std::int32_t NP = 0;             // node count; refining converters return NP + G*NET
  std::int32_t NET = 0;            // number of hexahedra
  IView2 ID;                       // (6, NP) equation numbers, 0 = fixed or prescribed
  std::span<std::int32_t> NEWNUM;  // work: merge map (N)
  IView2 KELEM;                    // work: refined element records (8 + G, NET)
  RView2 XYZ;                      // work: positions (3, N)
  IView2 KOD;                      // work: node codes (4, N)
  std::span<std::int32_t> NODORD;  // work: order of the node cards (N)
};

void MERG01(MergeArgs& a);
void MERG02(MergeArgs& a);
void MERG03(MergeArgs& a);
void MERG04(MergeArgs& a);
void MERG05(MergeArgs& a);
void MERG06(MergeArgs& a);
void MERG07(MergeArgs& a);
void MERG08(MergeArgs& a);
void MERG09(MergeArgs& a);
void MERG10(MergeArgs& a);
void MERG11(MergeArgs& a);
void MERG12(MergeArgs& a);

// Work sizes of refining converter 6 ... 12: the node count N = NP + G*NET
// and the record length 8 + G of KELEM.
std::int64_t merge_work_nodes(int converter, std::int32_t NP, std::int32_t NET);
int merge_record_length(int converter);

}  // namespace golt
