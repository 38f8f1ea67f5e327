// HOLZ3D on a small brick of 8-node hexahedra under fields of known stretch
// and shear, with the shear-curve choice by NCOMPONSH and its refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "solid/material/curve_lookups.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/older_spatial_element.hpp"
#include "solid/model/solid_records.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::material::Curve;
using test::material::line;
using test::material::MaterialDeck;
using test::material::MaterialTest;
using test::material::ShearLevel;
using test::material::StretchLevel;
using test::solid::stop_of;

// One stretch level of one curve per direction, NCOMPONSH shear curves of
// slopes 10 j (loading) and 4 j + 1 (reverse).
MaterialDeck spatial_material(int NCOMPONSH) {
  MaterialDeck d;
  d.ISTRTYPE = 1;
  d.ISHRTYPE = 1;
  d.NCOMPONSH = NCOMPONSH;
  StretchLevel l;
  l.fibre = {{1.0, line(1.0, 2.0, 10.0)}};
  l.fibre_reverse = {{1.0, line(1.0, 2.0, 4.0)}};
  l.sheet = {{1.0, line(1.0, 2.0, 6.0)}};
  l.sheet_reverse = {{1.0, line(1.0, 2.0, 3.0)}};
  d.stretch = {l};
  ShearLevel s, r;
  for (int j = 1; j <= NCOMPONSH; ++j) {
    s.curves.push_back(Curve{0, {{0.0, 0.0}, {1.0, 10.0 * j}}});
    r.curves.push_back(Curve{0, {{0.0, 0.0}, {1.0, 4.0 * j + 1.0}}});
  }
  d.shear = {s};
  d.shear_reverse = {r};
  return d;
}

// nx x 1 x 1 unit hexahedra; fibres along x, sheets along y.
struct Brick {
  int nx, np, net;
  std::vector<double> cord, u, fibnd, shend, slf, sls, sgm, fac1, fac2, fac3, shf;
  std::vector<std::int32_t> nel, ncnt, levnd, shlnd;
  static constexpr int LD = 3;
  explicit Brick(int nx_) : nx(nx_) {
    np = 4 * (nx + 1);
    net = nx;
    auto node = [&](int i, int j, int k) { return (k * 2 + j) * (nx + 1) + i + 1; };
    cord.resize(3 * static_cast<std::size_t>(np));
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i <= nx; ++i) {
          const int n = node(i, j, k) - 1;
          cord[3 * n] = i, cord[3 * n + 1] = j, cord[3 * n + 2] = k;
        }
    // Local order: 1 (+,+,+), 2 (-,+,+), 3 (-,-,+), 4 (+,-,+), 5..8 the same at t = -1.
    static constexpr int di[8] = {1, 0, 0, 1, 1, 0, 0, 1}, dj[8] = {1, 1, 0, 0, 1, 1, 0, 0},
                         dk[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    for (int e = 0; e < nx; ++e) {
      for (int c = 0; c < 8; ++c) nel.push_back(node(e + di[c], dj[c], dk[c]));
      nel.push_back(0);
    }
    u.assign(3 * static_cast<std::size_t>(np), 0.0);
    fibnd.assign(3 * static_cast<std::size_t>(np), 0.0);
    shend = fibnd;
    for (int n = 0; n < np; ++n) fibnd[n] = 1.0, shend[n + np] = 1.0;
    slf.assign(np, 0.0), sls = slf, sgm = slf;
    fac1.assign(LD * static_cast<std::size_t>(np), 0.0), fac2 = fac1, fac3 = fac1;
    shf.assign(12 * static_cast<std::size_t>(np), 0.0);
    ncnt.assign(np, 0);
    levnd.assign(3 * static_cast<std::size_t>(np), 1);
    shlnd.assign(np, 1);
  }
  void move(const std::function<void(const double*, double*)>& field) {
    for (int n = 0; n < np; ++n) field(&cord[3 * n], &u[3 * n]);
  }
  HOLZ3DArgs args(int IPASS = 1, int NPASS = 1, int KSTEP = 1) {
    HOLZ3DArgs a;
    a.U = u.data(), a.CORD = cord.data(), a.NEL = nel.data();
    a.SLF = slf.data(), a.SLS = sls.data(), a.SGM = sgm.data(), a.NCNT = ncnt.data();
    a.FIBND = fibnd.data(), a.SHEND = shend.data();
    a.FAC1 = fac1.data(), a.FAC2 = fac2.data(), a.FAC3 = fac3.data(), a.SHF = shf.data();
    a.LEVND = levnd.data(), a.SHLND = shlnd.data();
    a.NET = net, a.NP = np, a.NDIM = 8, a.NDC = 3, a.IPASS = IPASS, a.NPASS = NPASS, a.KSTEP = KSTEP;
    a.IIZLAZ = test::solid::ListingTest::LISTING, a.LD = LD;
    return a;
  }
  double shf_at(int row, int n, int K) const { return shf[(row - 1) + 2 * ((n - 1) + np * (K - 1))]; }
};

class Holz3d : public MaterialTest {
 protected:
  void SetUp() override {
    MaterialTest::SetUp();
    SOLSEG.ISOLKS = 1;
    SOLSEG.IFIBIN = 2;
  }
};

// u = s X along the fibres: the strain on the current coordinates is
// s / (1 + s), so lambda_1 = 1 + s / (1 + s); across the fibres 1.
TEST_F(Holz3d, StretchAlongTheFibresOnTheCurrentCoordinates) {
  read(spatial_material(3).text());
  struct Case {
    const char* what;
    int IHYSTN;
    double s, lambda;
  } cases[] = {
      {"undeformed", 1, 0.0, 1.0},
      {"stretched: 1 + 0.1 / 1.1", 0, 0.1, 1.0 + 0.1 / 1.1},
      {"stretched, hysteresis on", 1, 0.1, 1.0 + 0.1 / 1.1},
      {"compressed to 0.95 is mirrored to 1.05", 1, -0.05 / 1.05, 1.05},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOLCOM.IHYSTN = c.IHYSTN;
    Brick b(2);
    b.move([&](const double* X, double* u) { u[0] = c.s * X[0]; });
    HOLZ3DArgs a = b.args();
    HOLZ3D(a);
    for (int n = 1; n <= b.np; ++n) {
      EXPECT_NEAR(b.slf[n - 1], c.lambda, 1e-12) << "node " << n;
      if (c.IHYSTN == 1) {
        EXPECT_NEAR(b.sls[n - 1], 1.0, 1e-12) << "node " << n;
        EXPECT_NEAR(b.sgm[n - 1], 0.0, 1e-12) << "node " << n;
      }
    }
    // Every point goes to a node of its element; the nodes between the two
    // elements take the points of both.
    int total = 0;
    for (int v : b.ncnt) total += v;
    EXPECT_EQ(total, 8 * b.net);
  }
}

// u = g y along the fibre: only the component (1, 3) (the fibre
// displacement along the sheet) shears; its curve is 1 with NCOMPONSH = 3
// and 5 with 6.
TEST_F(Holz3d, ShearCurveChoiceByNcomponsh) {
  const double g = 0.1;
  for (int NCOMPONSH : {3, 6}) {
    SCOPED_TRACE("NCOMPONSH = " + std::to_string(NCOMPONSH));
    read(spatial_material(NCOMPONSH).text());
    SOLCOM.IHYSTN = 1, SOLCOM.ILOADH = 1, SOLCOM.KSTLOD = 2;
    Brick b(1);
    b.move([&](const double* X, double* u) { u[0] = g * X[1]; });
    HOLZ3DArgs a = b.args(1, 1, 2);
    HOLZ3D(a);
    const HolzArrays arr = arrays();
    static constexpr int CURVE3[6] = {1, 2, 3, 3, 1, 2};
    for (int n = 1; n <= b.np; ++n) {
      SCOPED_TRACE("node " + std::to_string(n));
      EXPECT_NEAR(b.sgm[n - 1], g / 6, 1e-12);
      for (int K = 1; K <= 6; ++K) {
        const double gamma = K == 5 ? g : 0.0;
        EXPECT_NEAR(b.shf_at(1, n, K), gamma, 1e-12) << "K = " << K;
        double fac = 0.0;
        CURLK2(arr.SHL, arr.SHR, arr.NPSHL, arr.NPSHR, 0.0, gamma, fac, 1, NCOMPONSH == 3 ? CURVE3[K - 1] : K);
        if (std::isnan(fac)) EXPECT_TRUE(std::isnan(b.shf_at(2, n, K))) << "K = " << K;
        else EXPECT_NEAR(b.shf_at(2, n, K), fac, 1e-12) << "K = " << K;
      }
      EXPECT_NEAR(b.shf_at(2, n, 5), NCOMPONSH == 3 ? 10.0 / 5.0 : 50.0 / 21.0, 1e-12);
      // Stretch factors at lambda 1 of the three directions.
      EXPECT_NEAR(b.fac1[Brick::LD * (n - 1)], 1.0, 1e-12);
      EXPECT_NEAR(b.fac3[Brick::LD * (n - 1)], 1.0, 1e-12);
    }
  }
}

// Stretched alike in every direction by u = e X, with the factors
// collected: each stretch factor is its curves' slope ratio (fibre 10 / 4,
// normal and sheet 6 / 3; the curves are lines from a common start) at rest
// and however little the brick has left it; the shear factors at zero
// shear their limits 10 / 5, 20 / 9, 30 / 13.
TEST_F(Holz3d, FactorRowsAtAndNearRest) {
  read(spatial_material(3).text());
  SOLCOM.IHYSTN = 1, SOLCOM.ILOADH = 1, SOLCOM.KSTLOD = 1;
  for (const double e : {0.0, 1.5e-6, 1e-5}) {
    SCOPED_TRACE(e);
    Brick b(1);
    b.move([e](const double* X, double* u) {
      for (int i = 0; i < 3; ++i) u[i] = e * X[i];
    });
    HOLZ3DArgs a = b.args();
    HOLZ3D(a);
    for (int n = 1; n <= b.np; ++n) {
      SCOPED_TRACE("node " + std::to_string(n));
      EXPECT_NEAR(b.fac1[Brick::LD * (n - 1)], 1.0 + e / (1.0 + e), 1e-12);
      EXPECT_NEAR(b.fac1[Brick::LD * (n - 1) + 1], 2.5, 1e-9);
      EXPECT_NEAR(b.fac2[Brick::LD * (n - 1) + 1], 2.0, 1e-9);
      EXPECT_NEAR(b.fac3[Brick::LD * (n - 1) + 1], 2.0, 1e-9);
      static constexpr int CURVE3[6] = {1, 2, 3, 3, 1, 2};
      for (int K = 1; K <= 6; ++K) {
        const int j = CURVE3[K - 1];
        EXPECT_NEAR(b.shf_at(2, n, K), 10.0 * j / (4.0 * j + 1.0), 1e-12) << "K = " << K;
      }
    }
  }
}

TEST_F(Holz3d, RefusesWhatItCannotEvaluate) {
  read(spatial_material(3).text());
  struct Case {
    const char* what;
    std::function<void(Brick&, HOLZ3DArgs&)> edit;
    const char* text;
  } cases[] = {
      {"21-node elements", [](Brick&, HOLZ3DArgs& a) { a.NDIM = 21; }, "NDIM = 21"},
      {"no deformation gradient", [](Brick&, HOLZ3DArgs&) { SOLSEG.ISOLKS = 0; }, "ISOLKS = 0"},
      {"no nodal frame", [](Brick&, HOLZ3DArgs&) { SOLSEG.IFIBIN = 1; }, "IFIBIN = 1"},
      {"node outside 1..NP", [](Brick& b, HOLZ3DArgs&) { b.nel[4] = 0; }, "element 1, node 5 is 0"},
      {"zero fibres", [](Brick& b, HOLZ3DArgs&) { std::fill(b.fibnd.begin(), b.fibnd.end(), 0.0); },
       "element 1, point 1"},
      {"flat reference element", [](Brick& b, HOLZ3DArgs&) { for (int n = 0; n < b.np; ++n) b.cord[3 * n + 2] = 0.0; },
       "element 1, point 1: THE REFERENCE ELEMENT IS FLAT"},
      {"collapsed current element", [](Brick& b, HOLZ3DArgs&) { b.move([](const double* X, double* u) { u[2] = -X[2]; }); },
       "element 1, point 1: THE CURRENT ELEMENT IS COLLAPSED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SOLSEG.ISOLKS = 1, SOLSEG.IFIBIN = 2;
    Brick b(1);
    HOLZ3DArgs a = b.args();
    c.edit(b, a);
    const test::solid::Stop s = stop_of([&] { HOLZ3D(a); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    EXPECT_NE(s.console.find(std::string("HOLZ3D: ") + c.text), std::string::npos) << s.console;
  }
}

}  // namespace
}  // namespace golt
