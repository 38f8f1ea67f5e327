// Boundary-code and wall-face writers: they recognise the boundary of a mesh
// held in memory and write a deck fragment on unit 100.
//
//   OGRAN1 ... OGRAN6  "OGRANIC.DAT": one node card a node, its velocity codes
//                      fixed on the boundary. OGRAN2 finds the boundary by
//                      faces without a partner (two faces match when the sums
//                      of their corner coordinates agree to within the 32-bit
//                      value of 1e-6 in x, y and z); the others by membership
//                      counts (the times a node occurs among the first NDIM
//                      entries of the element rows): an interior node of a
//                      brick mesh lies in 8 elements, of a quadrilateral mesh
//                      in 4. OGRAN4 fixes the temperature of the nodes with a
//                      prescribed temperature (degree of freedom 5) instead.
//                      The coordinates are written as the mesh holds them,
//                      except by OGRAN3, which writes x, 10 y, z, and OGRAN5,
//                      which writes 3 x, 3 y, 3 z: fixed factors of their
//                      target meshes, applied to every mesh (a unit cube is
//                      written 10 long in y by OGRAN3 and 3 long in x, y and
//                      z by OGRAN5), so that their files do not hold the
//                      mesh they were given.
//   WR3DDT             "3D.DAT": the side faces (1,5,6,2), (1,4,8,5),
//                      (4,8,7,3), (3,7,6,2) of the 2,380 hexahedra of the
//                      target tube whose four nodes all lie in fewer than 8
//                      elements, one card (element, four nodes) a face.
//   WRFLUX             "FLUX.DAT": the coordinates scaled by 300, 300, 600.
//
// OGRAN4 and WRFLUX end the run with stop_run(EXIT_NORMAL) once their file is
// closed; the others close it and return.
//
// What a caller supplies: CORD(3, NP), NEL(>= NDIM, NET), the mark array
// MARK(NP) (out: the membership count, or OGRAN2's and OGRAN4's boundary
// mark, of every node), NZAD(3, NUMZAD) and ZADVR(NUMZAD). OGRAN2 reads eight
// corners a row and WR3DDT exactly 2,380 rows of eight (its target mesh); a
// table that does not fit, a node number outside 1..NP in NEL or NZAD, or an
// array below its size is refused before the file is opened.
//
// Layouts widened so that the fragments read back in this program's deck
// (values, order and decimals kept): node cards (I10,5I5,3(1X,F15.d),I5) with
// d = 7 (OGRAN1, 2, 4, 5) or 5 (OGRAN3, 6), from 6I5,3F10.d,I5, whose
// coordinates join the code before them when negative or of two digits and
// turn to asterisks from 100; WR3DDT's faces (5I10), from 6I5. Where F15.d
// would move a written node (the coordinates as scaled) by more than 1e-3 of
// its elements' shortest edge (OGRAN4, without elements: of its distance to
// the nearest node) or write two nodes at one place (cells of 12 um at
// x = 0.1: F15.5 moved them by 0.38 cells), the node cards carry 1PE24.16,
// which the deck's free-layout node cards read back exactly, and one console
// line says so (written_field in written_fields.hpp); a mesh keeps its file
// only where the field holds its coordinates (round ones, or cells large
// against the field's last digit at their distance from the origin). FLUX.DAT is a bare list of coordinates, no deck card: it keeps
// 3(E13.5,1X), and one console line says when that moves a node by more than
// 1e-3 of its distance to the nearest node or writes two at one place.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

void OGRAN1(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK, const IView2& NZAD, std::span<const double> ZADVR,
            std::int32_t NUMZAD);
void OGRAN2(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK);
void OGRAN3(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK);
// The second, third, fifth and eighth arguments are not read.
void OGRAN4(const RView2& CORD, const IView2& UNUSED2, std::int32_t UNUSED3, std::int32_t NP,
            std::int32_t UNUSED5, std::span<std::int32_t> MARK, const IView2& NZAD,
            std::span<const double> UNUSED8, std::int32_t NUMZAD);
void OGRAN5(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK);
void OGRAN6(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK);
// The first argument is not read.
void WR3DDT(const RView2& UNUSED1, const IView2& NEL, std::int32_t NDIM, std::int32_t NP,
            std::int32_t NET, std::span<std::int32_t> MARK);
// The second and third arguments are not read.
void WRFLUX(const RView2& CORD, const IView2& UNUSED2, std::int32_t UNUSED3, std::int32_t NP);

}  // namespace golt
