// Deck card writers: node and element cards (or prescribed-value and edge
// records) of a problem held in memory, as deck fragments merged into a deck
// by hand. Each ends the run with stop_run(EXIT_NORMAL) once its file is
// complete on disk.
//
//   WRINPD  hexahedra with one added pressure node each: opens "INPUT.DAT" on
//           unit 45 and writes to IUNIT (the caller passes 45 to fill it);
//           the node block is 101 cross-sections of 116 nodes, each of the
//           first 100 followed by 100 generated pressure nodes. The 10,000
//           pressure nodes (NP + 1 ... NP + 10,000; element i's is NP + i,
//           the last field of its element card) are all written at (0, 0, 0), with the codes
//           1 1 1 0 1: the cards give them no position in the mesh. Leaves
//           the file open.
//   WRDECK  four-node elements with an added centre node, to IUNIT (the
//           caller's unit, opened or its default file).
//   WRU777  the mirror image of the mesh across y = 0, numbers shifted by NP
//           (nodes) and NET (elements), to unit 777 (its default file).
//   WRINP2  the node cards with the nodes of the plane x = 0.005062 fixed and
//           their temperature prescribed, to "INPUT.DAT" on unit 45.
//   WRINP3  element edges on small circles about (0.0005 i, 0.0005 k), for the
//           13,200 elements of the target mesh (1,200 per circle column i), to
//           "INPUT.DAT" on unit 45.
//
// What a caller supplies: CORD(3, NP), ID(6, NP) (codes are 1 where ID is 0),
// NEL(NDIM + 1, NET) as 1-based views with their extents. A mesh that does
// not fit the fixed layout of a writer (WRINPD: exactly 11,716 nodes, at most
// 10,000 elements; WRINP3: 13,200 element rows; WRINPD and WRU777 eight
// nodes a row, WRDECK and WRINP3 four) or a node number outside the
// coordinates is refused before any file is opened.
//
// Layouts widened so that the cards read back in this program's deck (values
// and order kept): WRINP2's node cards (I10,5(3X,I2),3(1X,1PE10.3)) and its
// prescribed values (I10,2I5,1PE10.3), from I5 node numbers and reals without
// a blank between them; WRINP3's records (6I10), from 6(I5). WRU777 writes
// the corners of a mirrored hexahedron 5-8 before 1-4, so that it keeps the
// orientation (and the sign of its volume) of the original.
//
// The node cards keep their field (E13.5 of WRINPD, WRDECK, WRU777; 1PE10.3
// of WRINP2) unless it would move a written node by more than 1e-3 of its
// elements' shortest edge (a WRDECK centre: of its element's; WRINP2, without
// elements: of its distance to the nearest node) or write two nodes at one
// place (cells of 1.2 at x = 1e5: E13.5 moved them by 3-4 cells and joined
// thousands); then every card of the block carries 1PE24.16, which the deck's
// free-layout node cards read back exactly, as (I10,5I5,3(1X,1PE24.16)) (WRINP2
// (I10,5(3X,I2),3(1X,1PE24.16),2I2)), and one console line says so
// (written_field in written_fields.hpp). A mesh keeps its file only where the
// field holds its coordinates: round ones, or cells large against the
// field's last digit at their distance from the origin (E13.5 keeps five
// digits: a node at 10.0015 of cells of 1e-3 is written 10.002, half a
// cell away, and its block takes the wide cards).
#pragma once
#include <cstdint>

#include "base/work_array.hpp"

namespace golt {

void WRINPD(const RView2& CORD, std::int32_t NP, const IView2& ID, const IView2& NEL,
            std::int32_t NDIM, std::int32_t NET, std::int32_t IUNIT);
// ID is not read.
void WRDECK(const RView2& CORD, std::int32_t NP, const IView2& ID, const IView2& NEL,
            std::int32_t NDIM, std::int32_t NET, std::int32_t IUNIT);
void WRU777(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP,
            std::int32_t NET, const IView2& ID);
void WRINP2(const RView2& CORD, std::int32_t NP, const IView2& ID);
// The second and third arguments are not read.
void WRINP3(const RView2& CORD, std::int32_t UNUSED2, std::int32_t UNUSED3, const IView2& NEL,
            std::int32_t NDIM);

}  // namespace golt
