// Wall shear stress of tetrahedral meshes (WALTET, WSSTET, WSSPNT, TRIFPT)
// against fields whose wall shear is known: Couette and plane Poiseuille
// between two walls, in the axes and turned in space, exact at every node of
// the walls (corners and edge nodes), and the square-duct series solution on
// 10-node cells.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <vector>

#include "elements/spatial/wall_shear_tet.hpp"
#include "support/spatial_deck.hpp"

namespace golt {
namespace {

using Vec = std::array<double, 3>;
using Field = std::function<Vec(const Vec&)>;  // velocity at a point of the reference box

// A rotation about the axis (1, 2, 3) by 0.7 rad: turns the box, the field and
// the expected shear together.
struct Turn {
  double Q[3][3];
  explicit Turn(bool on) {
    const double ax[3] = {1 / std::sqrt(14.0), 2 / std::sqrt(14.0), 3 / std::sqrt(14.0)};
    const double c = on ? std::cos(0.7) : 1.0, s = on ? std::sin(0.7) : 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) Q[i][j] = (i == j ? c : 0.0) + (1 - c) * ax[i] * ax[j];
    // s [a]x, the cross-product part
    Q[0][1] -= s * ax[2], Q[0][2] += s * ax[1];
    Q[1][0] += s * ax[2], Q[1][2] -= s * ax[0];
    Q[2][0] -= s * ax[1], Q[2][1] += s * ax[0];
  }
  Vec operator()(const Vec& a) const {
    Vec r{};
    for (int i = 0; i < 3; ++i) r[i] = Q[i][0] * a[0] + Q[i][1] * a[1] + Q[i][2] * a[2];
    return r;
  }
};

// The arrays of a box mesh of SpatialDeck cells, turned by `turn`.
struct TetMesh {
  int ndim, np, net;
  std::vector<std::int32_t> nel, idkod;
  std::vector<double> cord;
  std::vector<Vec> ref;  // unturned coordinates, by node - 1
  std::vector<test::SpatialDeck::Cell> cells;
  std::vector<std::uint8_t> wface;  // WALTET's wall faces of each element

  TetMesh(const test::SpatialDeck& d, const Turn& turn, const std::function<bool(const Vec&)>& wall)
      : ndim(d.kind), np(d.np()), net(d.net()) {
    cells = d.cells();
    nel.assign(static_cast<std::size_t>((ndim + 1) * net), 0);
    for (int e = 0; e < net; ++e)
      for (int j = 0; j < ndim; ++j) nel[(ndim + 1) * e + j] = cells[e].n[j];
    const auto c = d.coordinates();
    ref.assign(c.begin(), c.end());
    cord.resize(3 * np);
    idkod.assign(6 * np, 0);
    for (int n = 0; n < np; ++n) {
      const Vec x = turn(ref[n]);
      for (int k = 0; k < 3; ++k) cord[3 * n + k] = x[k];
      if (wall(ref[n]))
        for (int k = 0; k < 3; ++k) idkod[6 * n + k] = 1;
    }
  }
  IView2 NEL() { return IView2(nel.data(), ndim + 1, net); }
  IView2 IDKOD() { return IView2(idkod.data(), 6, np); }

  // WALTET, then WSSTET over every element with the nodal velocities
  // turn(field(reference point)). Returns SHEAR(3, NP); INDEL into `indel`.
  std::vector<double> shear(const Field& field, const Turn& turn, double mu,
                            std::vector<std::int32_t>& indel) {
    indel.assign(np, -1);
    wface.assign(net, 0xff);
    WALTET(NEL(), indel.data(), net, np, ndim, IDKOD(), wface.data(), WallRule::none());
    std::vector<double> SHEAR(3 * np, 0.0);
    double X[TET_MAXNOD * 3] = {}, V[4 * TET_MAXNOD] = {};
    for (int e = 1; e <= net; ++e) {
      for (int j = 0; j < ndim; ++j) {
        const int n = nel[(ndim + 1) * (e - 1) + j] - 1;
        const Vec v = turn(field(ref[n]));
        for (int k = 0; k < 3; ++k) {
          X[j + TET_MAXNOD * k] = cord[3 * n + k];
          V[j + ndim * k] = v[k];
        }
      }
      WSSTET(NEL(), ndim, wface.data(), X, V, mu, SHEAR.data(), indel.data(), e, cord.data());
    }
    return SHEAR;
  }
};

bool on_plates(const Vec& x) { return test::near(x[1], 0.0) || test::near(x[1], 1.0); }

TEST(WallShearTet, ExactShearOfCouetteAndPoiseuilleOnEveryKindAndOrientation) {
  // Walls y = 0 and y = 1 of the unit box; mu = 2. Couette u = y: tau_w =
  // mu at y = 0 and -mu at y = 1 (along x). Poiseuille u = 4 y (1 - y): mu du/dy
  // in the direction of the flow, 4 mu at both walls. A velocity normal to the
  // walls (v = y (1 - y)) has no tangential part: no shear. A rigid rotation
  // moves the walls but shears nothing: no shear either.
  const double mu = 2.0;
  struct Case {
    const char* what;
    int kind;
    Field field;
    double at_bottom, at_top;  // expected tau_x at y = 0 and y = 1
  };
  const Field couette = [](const Vec& x) { return Vec{x[1], 0.0, 0.0}; };
  const Field poiseuille = [](const Vec& x) { return Vec{4 * x[1] * (1 - x[1]), 0.0, 0.0}; };
  const Field normal = [](const Vec& x) { return Vec{0.0, x[1] * (1 - x[1]), 0.0}; };
  // The box turning as one rigid body about the axis through (0.5, -0.3, 0)
  // along (1, 2, 3): its walls move, and the fluid has no stress at all.
  const Field rigid = [](const Vec& x) {
    const double w[3] = {0.5, 1.0, 1.5}, r[3] = {x[0] - 0.5, x[1] + 0.3, x[2]};
    return Vec{w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2], w[0] * r[1] - w[1] * r[0]};
  };
  const Case cases[] = {
      {"4-node Couette", 4, couette, mu, -mu},
      {"10-node Couette", 10, couette, mu, -mu},
      {"10-node Poiseuille", 10, poiseuille, 4 * mu, 4 * mu},
      {"11-node Poiseuille", 11, poiseuille, 4 * mu, 4 * mu},
      {"10-node flow normal to the walls", 10, normal, 0.0, 0.0},
      {"4-node rigid rotation", 4, rigid, 0.0, 0.0},
      {"10-node rigid rotation", 10, rigid, 0.0, 0.0},
  };
  for (const Case& c : cases)
    for (bool turned : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (turned ? ", turned" : ""));
      test::SpatialDeck d;
      d.kind = c.kind;
      d.nx = 2, d.ny = 2, d.nz = 2;
      const Turn turn(turned);
      TetMesh m(d, turn, on_plates);
      std::vector<std::int32_t> indel;
      const auto SHEAR = m.shear(c.field, turn, mu, indel);
      int wall_faces = 0, sum = 0;
      for (int n = 0; n < m.np; ++n) sum += indel[n];
      for (const auto& cell : m.cells) {
        static constexpr int f[4][3] = {{0, 2, 3}, {0, 1, 3}, {0, 1, 2}, {1, 2, 3}};
        for (const auto& face : f) {
          bool bottom = true, top = true;
          for (int q : face) {
            bottom = bottom && cell.g[q][1] == 0;
            top = top && cell.g[q][1] == d.gy_points() - 1;
          }
          wall_faces += bottom || top;
        }
      }
      EXPECT_EQ(wall_faces, 2 * 2 * d.nx * d.nz);
      // Each wall face counts at its corners, and at its edge nodes too on
      // the quadratic cells.
      EXPECT_EQ(sum, (c.kind == 4 ? 3 : 6) * wall_faces);
      for (int n = 0; n < m.np; ++n) {
        const Vec& x = m.ref[n];
        Vec want{0.0, 0.0, 0.0};
        if (indel[n] > 0) want = turn(Vec{test::near(x[1], 0.0) ? c.at_bottom : c.at_top, 0.0, 0.0});
        else EXPECT_FALSE(on_plates(x)) << "wall node without a wall face";
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(SHEAR[3 * n + k], want[k], 1e-12) << "node " << n + 1;
      }
    }
}

// Square duct [0,1]^2 across, -mu (u_yy + u_zz) = G with G/mu = 1 and no slip
// (series in y): its wall shear has the mean G A / P = 0.25 and 0.337657 at
// the middle of a side.
Vec duct(const Vec& x) {
  const double pi = 3.14159265358979323846, y = x[1], z = x[2];
  double u = 0.5 * y * (1 - y);
  for (int n = 1; n <= 41; n += 2)
    u -= 4.0 / (std::pow(pi * n, 3)) * std::cosh(n * pi * (z - 0.5)) / std::cosh(n * pi / 2) *
         std::sin(n * pi * y);
  return {u, 0.0, 0.0};
}

TEST(WallShearTet, SquareDuctOf10NodeCellsGivesTheMeanAndMidSideShear) {
  // Nodal values are the cells' own field at each node of a wall face
  // (corners and edge nodes): the side's mean falls short by 0.41 % at 16
  // cells a side, 0.12 % at 32 (the duct's edges, where the series field has
  // its corner term, weigh most); the mid-side value is within 0.001 %.
  struct Case {
    int n;
    double band;
  };
  for (const Case c : {Case{16, 0.02}, Case{32, 0.005}}) {
    SCOPED_TRACE(c.n);
    test::SpatialDeck d = test::square_duct(10, c.n, 1, 0.25, false);
    const Turn none(false);
    TetMesh m(d, none, [](const Vec& x) {
      return test::near(x[1], 0.0) || test::near(x[1], 1.0) || test::near(x[2], 0.0) ||
             test::near(x[2], 1.0);
    });
    std::vector<std::int32_t> indel;
    const auto SHEAR = m.shear(duct, none, 1.0, indel);
    // Only boundary triangles are wall faces: 2 per square of the four walls,
    // not the inner faces next to the duct's edges whose corners are all on
    // walls, nor the 4 triangles of the open end faces that cut a corner of
    // the square (all three corners on walls, the edge node between them on
    // the end face, where the flow leaves: they counted as walls).
    int faces = 0;
    for (std::uint8_t w : m.wface) faces += std::popcount(static_cast<unsigned>(w & 0xf));
    EXPECT_EQ(faces, 4 * 2 * c.n);
    // The side y = 0: the mean of the nodal values over its triangles (the
    // face rule the shear is evaluated with), and the middle of the side.
    const auto xyz = d.coordinates();
    double area = 0.0, mean = 0.0;
    for (const auto& r : d.face_records([](int, int j, int) { return j == 0; })) {
      double a[3], b[3];
      for (int k = 0; k < 3; ++k) {
        a[k] = xyz[r[2] - 1][k] - xyz[r[1] - 1][k];
        b[k] = xyz[r[3] - 1][k] - xyz[r[1] - 1][k];
      }
      const double A = 0.5 * std::fabs(a[2] * b[0] - a[0] * b[2]);
      area += A;
      for (int q = 1; q <= 3; ++q) {
        const int n = r[q] - 1;
        ASSERT_GT(indel[n], 0);
        EXPECT_NEAR(SHEAR[3 * n + 1], 0.0, 1e-12);
        EXPECT_NEAR(SHEAR[3 * n + 2], 0.0, 1e-12);
        mean += A * SHEAR[3 * n] / 3.0;
      }
    }
    EXPECT_NEAR(area, 0.25, 1e-12);
    mean /= area;
    const double mid = SHEAR[3 * (d.node(2, 0, d.gz_points() / 2) - 1)];
    EXPECT_NEAR(mean, 0.25, c.band * 0.25);
    EXPECT_NEAR(mid, 0.337657, c.band / 4 * 0.337657);
  }
}

TEST(WallShearTet, FacePointsAndOneFacePointRoutine) {
  // TRIFPT: point K of face F lies on that face (its zero coordinate or
  // R + S + T = 1), next to the corner that receives it; F outside 1..4
  // leaves every output as it was.
  for (int F = 1; F <= 4; ++F)
    for (int K = 1; K <= 3; ++K) {
      double R = -1, S = -1, T = -1, W = -1;
      TRIFPT(R, S, T, W, K, 4, F);
      const double L[4] = {1 - R - S - T, R, S, T};
      const int off = F == 1 ? 1 : F == 2 ? 2 : F == 3 ? 3 : 0;  // the corner not on the face
      EXPECT_NEAR(L[off], 0.0, 1e-15) << F << " " << K;
      EXPECT_DOUBLE_EQ(W, 1.0 / 3.0);
      int nearest = 0;
      for (int i = 1; i < 4; ++i)
        if (L[i] > L[nearest]) nearest = i;
      EXPECT_NEAR(L[nearest], 2.0 / 3.0, 1e-15);
    }
  double R = 5, S = 6, T = 7, W = 8;
  TRIFPT(R, S, T, W, 1, 4, 5);
  EXPECT_EQ(R + S + T + W, 26.0);

  // WSSPNT on one tetrahedron with a slanted face: u = (z, 0, 0) linear, face
  // (2, 3, 4) through (1,0,0), (0,1,0), (0,0,1) with outward normal
  // (1,1,1)/sqrt 3. TAU is the fluid's shear rate, the tangential part of
  // (grad u + grad u^T) n, whatever the order of the face's nodes.
  const double cord[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
  double X[TET_MAXNOD * 3] = {}, V[4 * 4] = {};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) X[i + TET_MAXNOD * k] = cord[3 * i + k];
  for (int i = 0; i < 4; ++i) V[i] = cord[3 * i + 2];
  const double r3 = 1 / std::sqrt(3.0);
  // grad u = e_x e_z^T: (grad u + grad u^T) n = r3 (e_x + e_z), whose
  // tangential part is r3 (e_x + e_z) - 2 r3^2 n.
  const double want[3] = {r3 - 2 * r3 * r3 * r3, -2 * r3 * r3 * r3, r3 - 2 * r3 * r3 * r3};
  for (const auto& nodf : {std::array<std::int32_t, 3>{2, 3, 4}, std::array<std::int32_t, 3>{4, 3, 2}}) {
    TetOut out;
    double TAU[3];
    TRIFPT(R, S, T, W, 2, 4, 4);
    ASSERT_TRUE(WSSPNT(R, S, T, X, V, 4, TAU, nodf.data(), out, 1, cord));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(TAU[k], want[k], 1e-15);
    EXPECT_EQ(out.HP[0], 1.0);
    EXPECT_DOUBLE_EQ(out.DET, 0.1666666716337204);
  }
  // A face of zero area (two nodes at one place) adds nothing.
  const std::int32_t flat[3] = {2, 2, 4};
  TetOut out;
  double TAU[3] = {9, 9, 9};
  EXPECT_FALSE(WSSPNT(R, S, T, X, V, 4, TAU, flat, out, 0, cord));
  EXPECT_EQ(TAU[0] * TAU[0] + TAU[1] * TAU[1] + TAU[2] * TAU[2], 0.0);
}

}  // namespace
}  // namespace golt
