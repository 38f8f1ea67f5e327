// FUNH3S against exact values: homogeneous deformations of distorted 8- and
// 21-node hexahedra (the transposed gradient at every point, the exact
// strain of a linear field), the partition of unity, the Jacobian message
// of a reversed element, faces under pressure, and the node counts refused.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/platform/units.hpp"
#include "solid/material/material_records.hpp"
#include "solid/material/solid_hexahedron.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::solid::console_of;
using test::solid::stop_of;

// Natural positions of the 21 nodes (FUNH3S numbering).
void natural(int k, double xi[3]) {
  static const double corner[8][3] = {{1, 1, 1},  {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                                      {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  static const int edge[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                  {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
  for (int i = 0; i < 3; ++i) {
    if (k <= 8) xi[i] = corner[k - 1][i];
    else if (k <= 20) xi[i] = 0.5 * (corner[edge[k - 9][0] - 1][i] + corner[edge[k - 9][1] - 1][i]);
    else xi[i] = 0.0;
  }
}

// A curved, skewed reference element: X = phi(xi), a smooth map of the cube.
void reference_position(int k, double X[3]) {
  double xi[3];
  natural(k, xi);
  X[0] = 2.0 + 1.1 * xi[0] + 0.2 * xi[1] + 0.05 * xi[1] * xi[1];
  X[1] = -1.0 + 0.9 * xi[1] + 0.1 * xi[2] + 0.04 * xi[0] * xi[2];
  X[2] = 0.5 + 1.2 * xi[2] + 0.1 * xi[0] - 0.03 * xi[0] * xi[0];
}

struct Element {
  int n = 8;
  double XREF[21 * 3] = {};  // (n, 3)
  double XCUR[21 * 3] = {};  // (21, 3)
};

// x = F X + c on every node.
Element deformed(int n, const double F[3][3]) {
  const double c[3] = {0.3, -0.2, 0.7};
  Element e;
  e.n = n;
  for (int k = 1; k <= n; ++k) {
    double X[3];
    reference_position(k, X);
    for (int i = 0; i < 3; ++i) {
      e.XREF[(k - 1) + n * i] = X[i];
      double x = c[i];
      for (int j = 0; j < 3; ++j) x += F[i][j] * X[j];
      e.XCUR[(k - 1) + 21 * i] = x;
    }
  }
  return e;
}

SolidHexPoint point(const Element& e, double R, double S, double T, int IREF = 1) {
  SolidHexPoint p;
  p.R = R, p.S = S, p.T = T;
  p.XCUR = e.XCUR, p.XREF = e.XREF, p.NDIM = e.n, p.IREF = IREF, p.IIZLAZ = test::solid::ListingTest::LISTING;
  return p;
}

class SolidHexahedron : public test::solid::ListingTest {};

TEST_F(SolidHexahedron, HomogeneousDeformationOfDistortedElements) {
  const double F[3][3] = {{1.1, 0.2, -0.1}, {0.05, 0.95, 0.15}, {-0.1, 0.1, 1.2}};
  // A linear velocity-like field v = G x, its strain in the Voigt order.
  const double G[3][3] = {{0.3, -0.2, 0.1}, {0.4, 0.05, -0.3}, {0.2, 0.6, -0.1}};
  const double eps[6] = {G[0][0], G[1][1], G[2][2], G[0][1] + G[1][0], G[1][2] + G[2][1], G[2][0] + G[0][2]};
  const double pts[] = {-0.7745966911315918, 0.0, 0.5773502588272095, 0.9};
  for (int n : {8, 21}) {
    SCOPED_TRACE(n);
    const Element e = deformed(n, F);
    for (double R : pts)
      for (double S : pts)
        for (double T : pts) {
          SolidHexPoint p = point(e, R, S, T);
          FUNH3S(p);
          double sumH = 0.0, sumP[3] = {};
          for (int k = 0; k < n; ++k) {
            sumH += p.H[k];
            for (int i = 0; i < 3; ++i) sumP[i] += p.HP[k + 21 * (1 + i)];
          }
          EXPECT_NEAR(sumH, 1.0, 1e-14);
          for (double s : sumP) EXPECT_NEAR(s, 0.0, 1e-14);
          for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) EXPECT_NEAR(KINPNT.GRDDEF(i, j), F[j - 1][i - 1], 1e-13);
          // BCUR on the nodal values of v: the exact strain.
          double strain[6] = {};
          for (int k = 1; k <= n; ++k)
            for (int i = 0; i < 3; ++i) {
              double v = 0.0;
              for (int j = 0; j < 3; ++j) v += G[i][j] * e.XCUR[(k - 1) + 21 * j];
              for (int r = 1; r <= 6; ++r) strain[r - 1] += p.bcur(r, 3 * (k - 1) + i + 1) * v;
            }
          for (int r = 0; r < 6; ++r) EXPECT_NEAR(strain[r], eps[r], 1e-12);
          // BREF on the displacements x - X: the engineering strain of F - I.
          double ref[6] = {};
          for (int k = 1; k <= n; ++k)
            for (int i = 0; i < 3; ++i) {
              const double u = e.XCUR[(k - 1) + 21 * i] - e.XREF[(k - 1) + n * i];
              for (int r = 1; r <= 6; ++r) ref[r - 1] += KINPNT.BREF(r, 3 * (k - 1) + i + 1) * u;
            }
          const double lin[6] = {F[0][0] - 1, F[1][1] - 1, F[2][2] - 1, F[0][1] + F[1][0], F[1][2] + F[2][1],
                                 F[2][0] + F[0][2]};
          for (int r = 0; r < 6; ++r) EXPECT_NEAR(ref[r], lin[r], 1e-12);
          // DET is det J, the volume factor of the current element.
          double det0 = 0.0;
          {
            const double* J = p.JC;  // inverse: det JC = 1 / DET
            det0 = J[0] * (J[4] * J[8] - J[7] * J[5]) - J[3] * (J[1] * J[8] - J[7] * J[2]) +
                   J[6] * (J[1] * J[5] - J[4] * J[2]);
          }
          EXPECT_NEAR(det0 * p.DET, 1.0, 1e-12);
        }
  }
}

TEST_F(SolidHexahedron, ParentCubeAndShapeFunctionEdges) {
  Element cube;
  for (int k = 1; k <= 21; ++k) {
    double xi[3];
    natural(k, xi);
    for (int i = 0; i < 3; ++i) {
      cube.XCUR[(k - 1) + 21 * i] = xi[i];
      if (k <= 8) cube.XREF[(k - 1) + 8 * i] = xi[i];
    }
  }
  SolidHexPoint p = point(cube, 0.2, -0.4, 0.6);
  FUNH3S(p);
  EXPECT_NEAR(p.DET, 1.0, 1e-15);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(p.JC[i], i % 4 == 0 ? 1.0 : 0.0, 1e-15);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(KINPNT.GRDDEF(i, j), i == j ? 1.0 : 0.0, 1e-15);
  for (int k = 1; k <= 8; ++k)
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(p.cder(i, k), p.HP[(k - 1) + 21 * i], 1e-15);
  for (int k = 8; k < 21; ++k) EXPECT_EQ(p.H[k], 0.0);

  p = point(cube, 0.0, 0.0, 0.0);
  FUNH3S(p);
  for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(p.H[k], 0.125);
  // HC(1) = 1 by the two switches; H(1) keeps its value.
  p.IHC1 = 1, p.KHC1 = 3;
  FUNH3S(p);
  EXPECT_EQ(p.HC[0], 1.0);
  EXPECT_DOUBLE_EQ(p.H[0], 0.125);

  // IREF = 0 leaves KINPNT alone.
  KINPNT.GRDDEF(1, 2) = 7.0;
  p = point(cube, 0.1, 0.1, 0.1, 0);
  FUNH3S(p);
  EXPECT_EQ(KINPNT.GRDDEF(1, 2), 7.0);

  // 21 nodes at the centre: the centre function alone.
  cube.n = 21;
  for (int k = 1; k <= 21; ++k) {
    double xi[3];
    natural(k, xi);
    for (int i = 0; i < 3; ++i) cube.XREF[(k - 1) + 21 * i] = xi[i];
  }
  p = point(cube, 0.0, 0.0, 0.0);
  FUNH3S(p);
  for (int k = 0; k < 20; ++k) EXPECT_NEAR(p.H[k], 0.0, 1e-16) << k;
  EXPECT_EQ(p.H[20], 1.0);
  // HB and HM, direction by direction and node by node.
  EXPECT_EQ(p.HB[0 + 3 * 20], 1.0);
  EXPECT_EQ(p.HB[1 + 3 * (21 + 20)], 1.0);
  EXPECT_EQ(p.HB[2 + 3 * (42 + 20)], 1.0);
  EXPECT_EQ(p.HM[2 + 3 * (3 * 20 + 2)], 1.0);
}

TEST_F(SolidHexahedron, NodeCountsWithoutACompleteSet) {
  Element e;
  for (int n : {9, 20, 4}) {
    SolidHexPoint p = point(e, 0.0, 0.0, 0.0);
    p.NDIM = n, p.IEL = 12;
    const auto s = stop_of([&] { FUNH3S(p); });
    EXPECT_EQ(s.status, EXIT_INPUT) << n;
    EXPECT_NE(s.console.find("ELEMENT 12 HAS " + std::to_string(n) + " NODES"), std::string::npos) << s.console;
  }
}

// The parent cube seen in a mirror (x negated): DET = -1.
TEST_F(SolidHexahedron, ReversedElementReported) {
  Element e;
  std::int32_t NEL[9 * 2] = {};
  for (int k = 1; k <= 8; ++k) {
    double xi[3];
    natural(k, xi);
    for (int i = 0; i < 3; ++i) e.XREF[(k - 1) + 8 * i] = e.XCUR[(k - 1) + 21 * i] = xi[i];
    e.XCUR[k - 1] = -xi[0];
    NEL[9 + k - 1] = 100 + k;  // element 2
  }
  SolidHexPoint p = point(e, 0.1, 0.2, 0.3);
  p.IEL = 2, p.NEL = NEL, p.LDNEL = 9;
  const std::string console = console_of([&] { FUNH3S(p); });
  EXPECT_NE(console.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos) << console;
  EXPECT_NEAR(p.DET, -1.0, 1e-15);
  EXPECT_NEAR(p.JC[0], -1.0, 1e-15);  // the inverse comes back
  EXPECT_NEAR(KINPNT.GRDDEF(1, 1), -1.0, 1e-15);
  const std::string l = listing();
  EXPECT_NE(l.find("DETERMINANTE LESS THEN ZERO FOR ELEMENT"), std::string::npos);
  EXPECT_NE(l.find("DETERMINANTE="), std::string::npos);
  EXPECT_NE(l.find("NODES  COORDINATES\n  101 -0.10000D+01  0.10000D+01  0.10000D+01\n"), std::string::npos) << l;
  p.ISTOP = 1;
  EXPECT_EQ(stop_of([&] { FUNH3S(p); }).status, EXIT_FATAL);
}

// A box of half sides a, b, c turned by Q: on every face a uniform pressure
// p gives the traction p times the outward normal and the area factor the
// face's area over 4.
TEST_F(SolidHexahedron, FaceUnderUniformPressure) {
  const double a = 2.0, b = 0.5, c = 1.5, th = 0.4;
  const double Q[3][3] = {{std::cos(th), -std::sin(th), 0}, {std::sin(th), std::cos(th), 0}, {0, 0, 1}};
  Element e;
  for (int k = 1; k <= 8; ++k) {
    double xi[3];
    natural(k, xi);
    const double y[3] = {a * xi[0], b * xi[1], c * xi[2]};
    for (int i = 0; i < 3; ++i) e.XCUR[(k - 1) + 21 * i] = Q[i][0] * y[0] + Q[i][1] * y[1] + Q[i][2] * y[2];
  }
  const double PF[4] = {1.5, 1.5, 1.5, 1.5};
  struct Case {
    int KFIX;
    double R, S, T;
    int axis;  // outward normal +-(axis + 1)
    double sign, area;
  } cases[] = {{1, 1, 0.2, -0.3, 0, 1, b * c}, {4, -1, 0.5, 0.5, 0, -1, b * c}, {2, 0.3, 1, 0.1, 1, 1, a * c},
               {2, -0.3, -1, 0.7, 1, -1, a * c}, {3, 0.6, -0.2, 1, 2, 1, a * b}, {3, 0.0, 0.0, -1, 2, -1, a * b}};
  for (const Case& f : cases) {
    SCOPED_TRACE(f.KFIX * 10 + f.axis);
    SolidHexPoint p = point(e, f.R, f.S, f.T, 0);
    p.KFIX = f.KFIX, p.PF = PF;
    FUNH3S(p);
    EXPECT_NEAR(p.DET, f.area, 1e-14);
    const double t[3] = {p.TX, p.TY, p.TZ};
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(t[i], 1.5 * f.sign * Q[i][f.axis], 1e-14);
  }
  // Nodal pressures interpolated on the face: at its centre their mean.
  const double PV[4] = {1.0, 2.0, 3.0, 6.0};
  SolidHexPoint p = point(e, 1.0, 0.0, 0.0, 0);
  p.KFIX = 1, p.PF = PV;
  FUNH3S(p);
  EXPECT_NEAR(std::hypot(p.TX, p.TY, p.TZ), 3.0, 1e-14);
}

TEST_F(SolidHexahedron, CollapsedFaceStops) {
  Element e;  // every node at the origin
  const double PF[4] = {1, 1, 1, 1};
  for (int lang : {1, 0}) {
    SolidHexPoint p = point(e, 1.0, 0.0, 0.0, 0);
    p.KFIX = 1, p.PF = PF, p.IEL = 7, p.ILANG = lang;
    EXPECT_EQ(stop_of([&] { FUNH3S(p); }).status, EXIT_FATAL);
    fio::close_unit(3);
    const std::string f = test::read_file(dir_ / "fort.3");
    EXPECT_NE(f.find(lang == 1 ? " ** ERROR **: JACOBIAN EQUAL OR LESS THEN ZERO FOR ELEMENT No.    7\n"
                               : " ** GRESKA **: JAKOBIJAN JEDNAK ILI MANJI OD NULE ZA ELEMENT No.    7\n"),
              std::string::npos)
        << f;
    EXPECT_NE(f.find("         KFIX=    1\n            R=   1.00000\n"), std::string::npos) << f;
    EXPECT_NE(f.find("          DET=   0.00000\n"), std::string::npos) << f;
  }
}

}  // namespace
}  // namespace golt
