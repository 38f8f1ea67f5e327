// Plane solids for the coupling-driver tests: a structured rectangle of 4-,
// 8- or 9-node quadrilaterals (corners optionally displaced inside, sides
// kept straight), its "SOLID.DAT", and the table of "SOLID.OUT" read back.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/platform/units.hpp"
#include "solid/coupling/coupling_drivers.hpp"
#include "tests/solid/model/solid_test_support.hpp"

namespace golt::test::coupling {

struct PlaneSolid {
  int nnod = 4;
  std::vector<double> xsol;          // (3, NPS)
  std::vector<std::int32_t> nelsol;  // (NNOD + 1, NETS)
  std::vector<int> codes;            // (3, NPS), file order = node order
  int nps() const { return static_cast<int>(xsol.size() / 3); }
  int nets() const { return static_cast<int>(nelsol.size() / (nnod + 1)); }
  double x(int n) const { return xsol[3 * (n - 1)]; }
  double y(int n) const { return xsol[3 * (n - 1) + 1]; }

  // "SOLID.DAT" of these nodes and codes.
  std::string solid_dat() const {
    char b[64];
    std::snprintf(b, sizeof b, "%5d%5d\n", nps(), 0);
    std::string d = b;
    for (int n = 1; n <= nps(); ++n) {
      std::snprintf(b, sizeof b, "%5d %2d%2d%2d\n", n, codes[3 * (n - 1)], codes[3 * (n - 1) + 1],
                    codes[3 * (n - 1) + 2]);
      d += b;
    }
    return d;
  }
};

// A rectangle [0, W] x [0, H] of nx x ny elements. `shift` moves each
// interior corner of the grid (i, j) by (dx, dy); mid-side nodes sit at the
// middle of their straight side and centre nodes at the mean of the four
// corners. Every node gets the codes (0, 0, 1): free in the plane.
inline PlaneSolid rectangle(int nnod, int nx, int ny, double W, double H,
                            std::function<void(int, int, double&, double&)> shift = {}) {
  PlaneSolid s;
  s.nnod = nnod;
  const bool quad = nnod > 4;
  const int mx = quad ? 2 * nx + 1 : nx + 1, my = quad ? 2 * ny + 1 : ny + 1;
  std::vector<int> number(static_cast<std::size_t>(mx * my), 0);
  auto at = [&](int i, int j) -> int& { return number[static_cast<std::size_t>(j * mx + i)]; };
  // Corner positions first.
  const int step = quad ? 2 : 1;
  std::vector<double> cx(static_cast<std::size_t>((nx + 1) * (ny + 1))), cy(cx.size());
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) {
      double x = W * i / nx, y = H * j / ny;
      if (shift && i > 0 && i < nx && j > 0 && j < ny) shift(i, j, x, y);
      cx[static_cast<std::size_t>(j * (nx + 1) + i)] = x;
      cy[static_cast<std::size_t>(j * (nx + 1) + i)] = y;
    }
  auto corner = [&](int i, int j, int c) {  // c 0: x, 1: y of grid corner (i, j)
    const auto k = static_cast<std::size_t>(j * (nx + 1) + i);
    return c == 0 ? cx[k] : cy[k];
  };
  for (int j = 0; j < my; ++j)
    for (int i = 0; i < mx; ++i) {
      if (nnod == 8 && i % 2 == 1 && j % 2 == 1) continue;  // no centre node
      double x = 0, y = 0;
      const int i0 = i / step, j0 = j / step;
      const bool ei = i % step != 0, ej = j % step != 0;
      for (int c = 0; c < 2; ++c) {
        double v;
        if (!ei && !ej) v = corner(i0, j0, c);
        else if (ei && !ej) v = 0.5 * (corner(i0, j0, c) + corner(i0 + 1, j0, c));
        else if (!ei && ej) v = 0.5 * (corner(i0, j0, c) + corner(i0, j0 + 1, c));
        else
          v = 0.25 * (corner(i0, j0, c) + corner(i0 + 1, j0, c) + corner(i0, j0 + 1, c) +
                      corner(i0 + 1, j0 + 1, c));
        (c == 0 ? x : y) = v;
      }
      s.xsol.insert(s.xsol.end(), {x, y, 0.5});
      s.codes.insert(s.codes.end(), {0, 0, 1});
      at(i, j) = s.nps();
    }
  // Local order 1 (+,+), 2 (-,+), 3 (-,-), 4 (+,-), 5 (0,+), 6 (-,0), 7 (0,-), 8 (+,0), 9 (0,0).
  static constexpr int di[9] = {1, -1, -1, 1, 0, -1, 0, 1, 0}, dj[9] = {1, 1, -1, -1, 1, 0, -1, 0, 0};
  for (int ej = 0; ej < ny; ++ej)
    for (int ei = 0; ei < nx; ++ei) {
      for (int k = 0; k < nnod; ++k) {
        const int i = quad ? 2 * ei + 1 + di[k] : ei + (di[k] + 1) / 2;
        const int j = quad ? 2 * ej + 1 + dj[k] : ej + (dj[k] + 1) / 2;
        s.nelsol.push_back(at(i, j));
      }
      s.nelsol.push_back(0);
    }
  return s;
}

// One record of "SOLID.OUT".
struct OutRecord {
  int n = 0;
  double x[3] = {};
};

struct SolidOut {
  std::vector<std::string> heads;                 // the " RESULTS " lines
  std::vector<std::vector<OutRecord>> tables;     // the table after each head
};

// Reads "SOLID.OUT" of the working directory: every line is either a head
// or a record (I5,3(D13.5)) of the current table.
inline SolidOut read_solid_out() {
  SolidOut out;
  std::ifstream in("SOLID.OUT");
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("RESULTS") != std::string::npos) {
      out.heads.push_back(line);
      out.tables.emplace_back();
      continue;
    }
    EXPECT_FALSE(out.tables.empty()) << "record before the head: " << line;
    EXPECT_EQ(line.size(), 44u) << line;
    if (out.tables.empty() || line.size() < 44) continue;
    OutRecord r;
    r.n = std::stoi(line.substr(0, 5));
    for (int k = 0; k < 3; ++k) {
      std::string f = line.substr(5 + 13 * k, 13);
      const auto d = f.find('D');
      EXPECT_NE(d, std::string::npos) << line;
      if (d != std::string::npos) f[d] = 'E';
      r.x[k] = std::strtod(f.c_str(), nullptr);
    }
    out.tables.back().push_back(r);
  }
  return out;
}

// A test in its own directory; units 31 and 32 closed after it.
class CouplingTest : public solid::SolidTest {
 protected:
  void TearDown() override {
    fio::close_unit(SOLID_DAT_UNIT);
    fio::close_unit(SOLID_OUT_UNIT);
    solid::SolidTest::TearDown();
  }
  static constexpr std::int32_t FIRST_FREE = 1001;
};

}  // namespace golt::test::coupling
