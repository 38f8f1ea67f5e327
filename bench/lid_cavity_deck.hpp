// The 3-D lid-driven cavity at Re 100 on n^3 unit cubes, each cut into six
// 10-node tetrahedra (Kuhn split, mixed form), steady Newton iterations on
// the sparse path (INDSPA = 1): the deck of the parallel benchmarks. With
// STEPS > 0, STEPS time steps of DT by BDF2 from rest instead.
#pragma once
#include <string>

#include "tests/support/spatial_deck.hpp"

namespace golt::bench {

inline std::string lid_cavity_deck(int n, int steps = 0, double dt = 0.0) {
  golt::test::SpatialDeck d;
  d.title = "3-D LID-DRIVEN CAVITY RE 100, 10-NODE TETRAHEDRA";
  d.kind = 10;
  d.nx = d.ny = d.nz = n;
  d.ipenal = 0;
  d.penalt = 0.0;
  d.indspa = 1;
  d.visc = 0.01;
  d.epstr = 1e-6;
  if (steps > 0) d.nstac = 2, d.periods = {{steps, dt}};
  d.fixed = [](double x, double y, double z, int k) {
    if (k <= 3) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;  // the pressure level
  };
  d.value = [](double x, double y, double z, int k) {
    return k == 1 && z == 1.0 && x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0 ? 1.0 : 0.0;
  };
  return d.text();
}

}  // namespace golt::bench
