// A heart-muscle bar for the muscle tests and benchmark: the solid model's
// tension bar (tests/solid/model/solid_fixture.hpp) with fibres along x and
// sheets along z, a plain material read by HOLZIN (a linear fibre curve of
// slope K through (1, 0), stiff cross and shear curves, IPENALTYH = 0) and
// the segments SOLTET's muscle rows read, carved after the material in the
// program's work array and pointed to by SOLSEG.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/model/soltet.hpp"
#include "tests/solid/material/material_fixture.hpp"
#include "tests/solid/model/solid_fixture.hpp"
#include "tests/solid/muscle/muscle_segments.hpp"

namespace golt::test::muscle {

using material::line;
using material::MaterialDeck;

// The plain material: one stretch level, fibre slope K, cross slope KC,
// three shear curves of slope G.
inline MaterialDeck plain_material(double K, double KC = 50.0, double G = 50.0) {
  MaterialDeck d;
  d.NCOMPONSH = 3;
  material::StretchLevel l;
  l.max = 3.0;
  l.fibre = {{1.0, line(1.0, 2.0, K)}};
  l.sheet = {{1.0, line(1.0, 2.0, KC)}};
  d.stretch = {l};
  material::ShearLevel s;
  s.curves = {{0.0, line(0.0, 1.0, G)}, {0.0, line(0.0, 1.0, G)}, {0.0, line(0.0, 1.0, G)}};
  d.shear = {s};
  return d;
}

// A muscle bar: the material deck read, the segments carved after it, the
// SOLTET call over the tension bar of end stress sigma.
class MuscleTest : public material::MaterialTest {
 protected:
  MuscleSegments seg;

  // The program-start records and a fresh listing, for a further case in
  // one test.
  void restart() {
    fio::close_unit(LISTING);
    clean();
    ASSERT_TRUE(fio::open_unit(LISTING, {(dir_ / "solid.lst").string(), fio::Status::Replace}));
  }

  solid::SoltetCall bar(solid::Cell cell, double sigma, const MaterialDeck& deck, int nx = 4, int ny = 2,
                        int nz = 2) {
    read(deck.text());
    solid::SoltetCall p = solid::tension_bar(cell, sigma, LISTING, FIRST_FREE, nx, ny, nz);
    seg = carve_muscle(LMAX, p.m.np);
    SOLSEG.NEQSOL = free_equations(p);
    p.a.LMAX = LMAX;
    p.a.TOLSOL = 1e-10;
    p.a.MAXIT = 40;
    return p;
  }
  // The loaded end of the bar (x = Lx (nx - 1) / nx) in the tension bar.
  static double end_of(const solid::SoltetCall& p) { return p.m.Lx * (p.m.nx - 1) / p.m.nx; }
};

}  // namespace golt::test::muscle
