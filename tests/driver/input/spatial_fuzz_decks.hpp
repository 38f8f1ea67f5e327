// The valid spatial decks the deck fuzz mutates: every 3-D road of the
// program on a few cells, check-only (IREST = 0) and solving (IREST = 1, a
// handful of steps and iterations on 1 x 1 x 1 to 2 x 2 x 2 boxes, so that a
// solve takes milliseconds).
#pragma once
#include <string>
#include <vector>

#include "support/hexa_deck.hpp"
#include "support/spatial_deck.hpp"

namespace golt::test {

struct FuzzBase {
  const char* what;
  std::string text;
};

inline std::vector<FuzzBase> spatial_fuzz_bases() {
  std::vector<FuzzBase> bases;
  auto on_box = [](const HexaDeck& d) {
    return [Lx = d.Lx, Ly = d.Ly, Lz = d.Lz](double x, double y, double z, int q) {
      const double t = 1e-12;
      return q <= 3 && (x < t || y < t || z < t || x > Lx - t || y > Ly - t || z > Lz - t);
    };
  };
  for (int irest : {0, 1}) {
    const bool run = irest == 1;
    // Tetrahedra of every kind in a square duct driven by GX: 4- and 11-node
    // cells in the penalty form (the 4-node ones with face tractions at the
    // inlet), 5- and 10-node cells in the mixed form, 10-node cells also by
    // the segregated passes.
    for (int kind : {4, 5, 10, 11}) {
      SpatialDeck d = square_duct(kind, 1, 1, 1.0, kind == 5 || kind == 10);
      d.irest = irest;
      d.gx = 1.0;
      d.maxit = 3;
      if (kind == 4) d.tractions = d.face_records([](int i, int, int) { return i == 0; });
      bases.push_back({"tetrahedra TETR3D", d.text()});
      if (kind == 10) {
        d.metod = 4;
        d.relaxw = 0.01;
        d.epstr = 1e-4;
        d.periods = {{8, 1.0}};
        bases.push_back({"tetrahedra SEGR3D", d.text()});
      }
    }
    // 8-node hexahedra with the shear-thinning law.
    {
      HexaDeck d;
      d.irest = irest;
      d.nx = 2, d.ny = run ? 2 : 1, d.nz = run ? 2 : 1;
      d.indami = 1;
      d.visc = 0.16;
      d.gx = 0.02;
      d.maxit = 20;
      d.epstr = 1e-2;
      d.fixed = [](double, double, double z, int q) { return q <= 3 && (z < 1e-12 || z > 1 - 1e-12); };
      bases.push_back({"hexahedra HEXA3D INDAMI=1", d.text()});
    }
    // A cell table of prisms and tetrahedron rows by the segregated passes.
    {
      HexaDeck d;
      d.irest = irest;
      d.nx = run ? 2 : 1, d.ny = 1, d.nz = 2;
      d.metod = 4;
      d.penalt = 1.0e4;
      d.relaxw = 0.01;
      d.maxit = 3;
      d.periods = {{3, 1.0}};
      d.gx = 1.0;
      d.fixed = on_box(d);
      d.own_rows = prism_rows(d, [](int ex, int, int ez) { return (ex + ez) % 2 == 0; });
      bases.push_back({"cell table WEDS3D", d.text()});
    }
    // The moving mesh of a pulsating box.
    {
      HexaDeck d;
      d.irest = irest;
      d.nx = 2, d.ny = run ? 2 : 1, d.nz = run ? 2 : 1;
      d.iale = 2;
      d.nstac = 0;
      d.modmot = 2;
      d.tperm = 1.0;
      d.volchg = 0.3;
      d.maxit = 3;
      d.periods = {{2, 0.1}};
      d.fixed = on_box(d);
      bases.push_back({"moving mesh ELAL3D", d.text()});
    }
    // The explicit-implicit steps of a channel.
    {
      HexaDeck d;
      d.irest = irest;
      d.nx = 2, d.ny = 2, d.nz = 1;
      d.metod = 2;
      d.nstac = 0;
      d.ipenal = 0;
      d.penalt = 0.0;
      d.gx = 1.0;
      d.periods = {{3, 0.001}};
      d.fixed = [](double, double y, double z, int q) {
        return (q <= 3 && (y < 1e-12 || y > 1 - 1e-12)) || (q == 3 && (z < 1e-12 || z > 1 - 1e-12));
      };
      d.free_pressure = [](double x, double, double) { return x > 1e-12 && x < 1 - 1e-12; };
      bases.push_back({"explicit-implicit EXIM3D", d.text()});
    }
  }
  return bases;
}

}  // namespace golt::test
