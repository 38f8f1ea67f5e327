// Tetrahedron and triangle rules against exact monomial integrals, the face
// placement of the triangle rule, the face area and the triangle pressure.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

#include "elements/kernels/tet_rules.hpp"

namespace golt {
namespace {

double factorial(int n) {
  double f = 1.0;
  for (int i = 2; i <= n; ++i) f *= i;
  return f;
}

using Rule = std::function<void(double&, double&, double&, double&, std::int32_t)>;

struct RuleCase {
  const char* name;
  Rule rule;
  int points;
  int degree;
  double volume;     // what the weights sum to
  double tolerance;  // relative
};

// Every monomial R^a S^b T^c of degree <= the rule's degree, integrated over
// the reference tetrahedron: a! b! c! / (a+b+c+3)!, in the rule's
// normalisation (weights summing to `volume`).
TEST(TetRules, IntegrateMonomialsUpToTheirDegree) {
  const RuleCase cases[] = {
      {"TETG4", TETG4, 4, 2, 1.0, 1.0e-8},
      {"TETG5", TETG5, 5, 3, 1.0, 1.0e-14},
      // Single-precision points and weights: R S T^2 is off by 1.05e-7.
      {"TETG11", TETG11, 11, 4, 1.0 / 6.0, 2.0e-7},
  };
  for (const RuleCase& rc : cases) {
    SCOPED_TRACE(rc.name);
    for (int a = 0; a <= rc.degree; ++a)
      for (int b = 0; a + b <= rc.degree; ++b)
        for (int c = 0; a + b + c <= rc.degree; ++c) {
          double sum = 0.0;
          for (int k = 1; k <= rc.points; ++k) {
            double R = -1, S = -1, T = -1, W = 0;
            rc.rule(R, S, T, W, k);
            ASSERT_GE(R, 0.0);
            ASSERT_GE(S, 0.0);
            ASSERT_GE(T, 0.0);
            ASSERT_LE(R + S + T, 1.0);
            sum += W * std::pow(R, a) * std::pow(S, b) * std::pow(T, c);
          }
          const double exact =
              6.0 * rc.volume * factorial(a) * factorial(b) * factorial(c) / factorial(a + b + c + 3);
          EXPECT_NEAR(sum, exact, rc.tolerance * exact) << "a=" << a << " b=" << b << " c=" << c;
        }
  }
}

TEST(TetRules, TriangleRuleIntegratesQuadratics) {
  for (int a = 0; a <= 2; ++a)
    for (int b = 0; a + b <= 2; ++b) {
      double sum = 0.0;
      for (int k = 1; k <= 3; ++k) {
        double A = 0, B = 0, W = 0;
        TRIG3(A, B, W, k);
        sum += W * std::pow(A, a) * std::pow(B, b);
      }
      const double exact = 2.0 * factorial(a) * factorial(b) / factorial(a + b + 2);
      EXPECT_NEAR(sum, exact, 1.0e-14 * exact) << "a=" << a << " b=" << b;
    }
}

TEST(TetRules, HeldConstantsAndWeightSums) {
  double R, S, T, W;
  TETG4(R, S, T, W, 2);
  EXPECT_EQ(R, 0.5854102);
  EXPECT_EQ(S, 0.1381966);
  EXPECT_EQ(W, 0.25);
  TETG5(R, S, T, W, 5);
  EXPECT_EQ(R, 1.0 / 6.0);
  EXPECT_EQ(W, 0.45);
  TETG11(R, S, T, W, 2);
  EXPECT_EQ(R, 0.0714285746216774);
  EXPECT_EQ(T, 0.7857142686843872);
  EXPECT_EQ(W, 0.007622222416102886);
  double A, B;
  TRIG3(A, B, W, 2);
  EXPECT_EQ(A, 0.6666666666666667);
  EXPECT_EQ(B, 0.1666666666666667);

  double sum11 = 0.0;
  for (int k = 1; k <= 11; ++k) {
    TETG11(R, S, T, W, k);
    sum11 += W;
  }
  EXPECT_NEAR(sum11, 0.16666666232, 1.0e-11);
  double sum5 = 0.0;
  for (int k = 1; k <= 5; ++k) {
    TETG5(R, S, T, W, k);
    sum5 += W;
  }
  EXPECT_NEAR(sum5, 1.0, 1.0e-15);
}

TEST(TetRules, PointNumberOutOfRange) {
  for (int k : {0, 5, -3}) {
    double R = 7, S = 8, T = 9, W = 3;
    TETG4(R, S, T, W, k);
    EXPECT_EQ(W, 0.25);  // the weight is written whatever K is
    EXPECT_EQ(R, 7);
    EXPECT_EQ(S, 8);
    EXPECT_EQ(T, 9);
  }
  for (int k : {0, 6}) {
    double R = 7, S = 8, T = 9, W = 3;
    TETG5(R, S, T, W, k);
    EXPECT_EQ(R + S + T + W, 27);
  }
  for (int k : {0, 12}) {
    double R = 7, S = 8, T = 9, W = 3;
    TETG11(R, S, T, W, k);
    EXPECT_EQ(R + S + T + W, 27);
  }
  double A = 7, B = 8, W = 3;
  TRIG3(A, B, W, 4);
  EXPECT_EQ(W, 0.3333333333333333);
  EXPECT_EQ(A, 7);
  EXPECT_EQ(B, 8);
}

// Element table of two elements with NDIM + 1 words each; element 2 has the
// corner nodes 11, 12, 13, 14.
TEST(TetRules, TritetFindsTheFaceInAnyNodeOrder) {
  const double c = 0.1666666666666667, d = 0.6666666666666667;
  struct FaceCase {
    std::int32_t nodf[3];
    double expect[3][3];  // (R, S, T) for K = 1, 2, 3
  };
  const FaceCase cases[] = {
      {{14, 11, 13}, {{0, c, c}, {0, d, c}, {0, c, d}}},                      // face R = 0
      {{12, 14, 11}, {{c, 0, c}, {d, 0, c}, {c, 0, d}}},                      // face S = 0
      {{13, 12, 11}, {{c, c, 0}, {d, c, 0}, {c, d, 0}}},                      // face T = 0
      {{12, 13, 14}, {{c, c, 1 - c - c}, {d, c, 1 - d - c}, {c, d, 1 - c - d}}},  // R+S+T = 1
  };
  for (int ndim : {4, 10}) {
    std::int32_t nel[2 * 11] = {};
    const int ld = ndim + 1;
    for (int i = 0; i < 4; ++i) {
      nel[i] = 1 + i;
      nel[ld + i] = 11 + i;
    }
    for (int i = 4; i < ndim; ++i) nel[ld + i] = 100 + i;  // edge nodes never match
    for (const FaceCase& fc : cases) {
      for (int k = 1; k <= 3; ++k) {
        double R = -1, S = -1, T = -1, W = -1;
        TRITET(fc.nodf, nel, 2, R, S, T, W, k, ndim);
        EXPECT_EQ(R, fc.expect[k - 1][0]) << ndim << " " << fc.nodf[0] << " K=" << k;
        EXPECT_EQ(S, fc.expect[k - 1][1]);
        EXPECT_EQ(T, fc.expect[k - 1][2]);
        EXPECT_EQ(W, 0.3333333333333333);
      }
    }
  }
}

TEST(TetRules, TritetWithoutAFaceOrPoint) {
  std::int32_t nel[10] = {1, 2, 3, 4, 0, 11, 12, 13, 14, 0};
  const std::int32_t not_a_face[3] = {11, 12, 99};
  const std::int32_t other_element[3] = {1, 2, 3};
  for (const std::int32_t* nodf : {not_a_face, other_element}) {
    double R = 7, S = 8, T = 9, W = 3;
    TRITET(nodf, nel, 2, R, S, T, W, 1, 4);
    EXPECT_EQ(R + S + T + W, 27);
  }
  // K outside 1..3: the free coordinates stay, the fixed one and W are set.
  const std::int32_t face4[3] = {12, 13, 14};
  double R = 0.25, S = 0.5, T = 9, W = 3;
  TRITET(face4, nel, 2, R, S, T, W, 0, 4);
  EXPECT_EQ(R, 0.25);
  EXPECT_EQ(S, 0.5);
  EXPECT_EQ(T, 0.25);
  EXPECT_EQ(W, 0.3333333333333333);
}

TEST(TetRules, TriangleAreaRotatedScaledAndDegenerate) {
  // Nodes 1..3: the 3-4-5 right triangle; 4..6 the same scaled by 2.5,
  // rotated and moved; 7..9 collinear; 10..12 with two coincident nodes.
  double cord[3 * 12] = {0, 0, 0, 3, 0, 0, 0, 4, 0};
  const double ang = 0.7, s = 2.5;
  for (int i = 0; i < 3; ++i) {
    const double x = cord[3 * i], y = cord[3 * i + 1];
    // rotation about the axis (1, 1, 1)/sqrt(3) applied to (x, y, 0)
    const double k[3] = {1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)};
    const double p[3] = {x, y, 0};
    const double kxp[3] = {k[1] * p[2] - k[2] * p[1], k[2] * p[0] - k[0] * p[2],
                           k[0] * p[1] - k[1] * p[0]};
    const double kp = k[0] * p[0] + k[1] * p[1];
    for (int j = 0; j < 3; ++j)
      cord[3 * (3 + i) + j] = s * (p[j] * std::cos(ang) + kxp[j] * std::sin(ang) +
                                   k[j] * kp * (1 - std::cos(ang))) + 10.0 * (j + 1);
  }
  const double line[9] = {1, 1, 1, 2, 3, 4, 3, 5, 7};
  for (int e = 0; e < 9; ++e) cord[18 + e] = line[e];
  const double twice[9] = {1, 2, 3, 1, 2, 3, 5, 5, 5};
  for (int e = 0; e < 9; ++e) cord[27 + e] = twice[e];

  const std::int32_t right[3] = {1, 2, 3}, moved[3] = {6, 4, 5}, collinear[3] = {7, 8, 9},
                     coincident[3] = {10, 11, 12};
  EXPECT_NEAR(TRIARE(right, cord), 6.0, 1e-14);
  EXPECT_NEAR(TRIARE(moved, cord), 6.0 * s * s, 1e-12);
  for (const std::int32_t* nod : {collinear, coincident}) {
    const double a = TRIARE(nod, cord);
    EXPECT_TRUE(std::isfinite(a));
    EXPECT_GE(a, 0.0);
    EXPECT_LT(a, 1e-6);
  }
}

TEST(TetRules, TriangleNodePressureLoad) {
  double gnode[2 * 6 * 3] = {};
  const double p[3] = {10.0, 20.0, 40.0};
  for (int n = 0; n < 3; ++n) {
    gnode[12 * n + 6] = -1.0;  // previous pressure: not read
    gnode[12 * n + 7] = p[n];
  }
  const std::int32_t nod[3] = {2, 3, 1};
  double H[3], TX = 5, TY = 5, TZ = 5;
  TRIPRS(0.25, 0.5, nod, H, gnode, TX, TY, TZ);
  EXPECT_EQ(H[0], 0.25);
  EXPECT_EQ(H[1], 0.25);
  EXPECT_EQ(H[2], 0.5);
  EXPECT_EQ(TX, 0.0);
  EXPECT_EQ(TY, 0.0);
  EXPECT_DOUBLE_EQ(TZ, -(0.25 * 20 + 0.25 * 40 + 0.5 * 10));
}

}  // namespace
}  // namespace golt
