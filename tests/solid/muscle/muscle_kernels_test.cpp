// The kernels of the muscle element against exact values: the tetrahedron
// kinematics under a homogeneous deformation, the Green-Lagrange strain and
// its derivative, the Voigt rotation, the fibre frame, the active fibre
// stress, the masked integration and the small copy and search routines,
// and the Gauss point itself (shear slots that do not depend on the point
// before, shear that reaches the element, the sheet-stretch damping and the
// mixed sheet, the point penalty, the hysteresis factors of a slot, the
// determinant refusal).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/stop.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/active_fibre.hpp"
#include "solid/muscle/frame_routines.hpp"
#include "solid/muscle/muscle_point.hpp"
#include "solid/muscle/tet_kinematics.hpp"
#include "tests/solid/muscle/muscle_fixture.hpp"

namespace golt {
namespace {

using test::muscle::MuscleTest;
using test::muscle::plain_material;
using test::solid::stop_of;

constexpr double SIXTH = 0.1666666716337204;
using M3 = std::array<double, 9>;  // M(i, j) at [i + 3 j]

// The unit tetrahedron: XREF(8, 3), and XCUR(21, 3) = F X.
struct Tet {
  double XREF[24] = {};
  double XCUR[63] = {};
  explicit Tet(const M3& F) {
    const double X[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 3; ++i) {
        XREF[k + 8 * i] = X[k][i];
        double x = 0.0;
        for (int j = 0; j < 3; ++j) x += F[i + 3 * j] * X[k][j];
        XCUR[k + 21 * i] = x;
      }
  }
};

const M3 I3 = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const M3 F1 = {1.2, 0.1, -0.05, 0.3, 0.9, 0.02, -0.1, 0.15, 1.1};  // a general F (det > 0)

double det3(const M3& F) {
  return F[0] * (F[4] * F[8] - F[7] * F[5]) - F[3] * (F[1] * F[8] - F[7] * F[2]) + F[6] * (F[1] * F[5] - F[4] * F[2]);
}

struct Kin {
  double H[5], H2[5], BCUR[6 * 12] = {}, CDER[12], DET = 0.0, DETREF = 0.0;
};

Kin kinematics(const Tet& t, double R = 0.25, double S = 0.25, double T = 0.25) {
  Kin k;
  SOLTT1(R, S, T, t.XCUR, t.XREF, k.H, k.BCUR, 4, k.DET, k.CDER, k.H2, 4, &k.DETREF);
  return k;
}

TEST(MuscleKernels, TetrahedronKinematics) {
  // Undeformed unit tetrahedron.
  {
    const Kin k = kinematics(Tet(I3));
    EXPECT_EQ(k.DET, SIXTH);
    const double d[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int n = 0; n < 4; ++n)
      for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(k.CDER[i + 3 * n], d[n][i]);
        EXPECT_DOUBLE_EQ(KINPNT.DERREF(i + 1, n + 1), d[n][i]);
      }
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_DOUBLE_EQ(KINPNT.GRDDEF(i, j), i == j ? 1.0 : 0.0);
  }
  // Homogeneous F: GRDDEF = F^T, DET = det F / 6, CDER = F^-T DERREF, and a
  // second call at the same point gives the same CDER.
  const Kin k = kinematics(Tet(F1));
  EXPECT_NEAR(k.DET, det3(F1) * SIXTH, 1e-15);
  EXPECT_NEAR(k.DETREF, SIXTH, 1e-16);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(KINPNT.GRDDEF(i, j), F1[(j - 1) + 3 * (i - 1)], 1e-14);
  for (int n = 1; n <= 4; ++n)
    for (int j = 0; j < 3; ++j) {
      double fd = 0.0;  // (F^T CDER)(j) must equal DERREF(j)
      for (int i = 0; i < 3; ++i) fd += F1[i + 3 * j] * k.CDER[i + 3 * (n - 1)];
      EXPECT_NEAR(fd, KINPNT.DERREF(j + 1, n), 1e-14);
    }
  const Kin again = kinematics(Tet(F1));
  for (int q = 0; q < 12; ++q) EXPECT_EQ(again.CDER[q], k.CDER[q]);
}

// E of a homogeneous deformation is 1/2 (F^T F - I); the rewritten B is the
// derivative of E by the nodal displacements; MODE 3 is B U; node and
// component masks leave their parts out.
TEST(MuscleKernels, GreenLagrangeStrainAndItsMatrix) {
  const Kin k = kinematics(Tet(I3));
  const Tet t(F1);
  double U[12];
  for (int n = 0; n < 4; ++n)
    for (int c = 0; c < 3; ++c) U[3 * n + c] = t.XCUR[n + 21 * c] - t.XREF[n + 8 * c];
  const std::int32_t NEL[5] = {1, 2, 3, 4, 2};
  std::int32_t IDFE[12];
  for (std::int32_t& f : IDFE) f = 1;
  auto strain = [&](const double* u, double* B, std::int32_t mode = 0) {
    for (int q = 0; q < 72; ++q) B[q] = k.BCUR[q];
    std::array<double, 6> E{};
    ELGEOI(B, NEL, IDFE, u, E.data(), 0, 5, 4, 1, mode);
    return E;
  };
  double B[72];
  const auto E = strain(U, B);
  M3 C{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int m = 0; m < 3; ++m) C[i + 3 * j] += F1[m + 3 * i] * F1[m + 3 * j];
  const double want[6] = {0.5 * (C[0] - 1), 0.5 * (C[4] - 1), 0.5 * (C[8] - 1), C[3], C[7], C[6]};
  for (int m = 0; m < 6; ++m) EXPECT_NEAR(E[m], want[m], 1e-14) << m;
  const double h = 1e-6;
  for (int c = 0; c < 12; ++c) {
    double up[12], dn[12], scratch[72];
    for (int q = 0; q < 12; ++q) up[q] = dn[q] = U[q];
    up[c] += h, dn[c] -= h;
    const auto Ep = strain(up, scratch), Em = strain(dn, scratch);
    for (int m = 0; m < 6; ++m) EXPECT_NEAR((Ep[m] - Em[m]) / (2 * h), B[m + 6 * c], 1e-8) << m << "," << c;
  }
  // MODE 3: the linear strain B U; B untouched.
  const auto L = strain(U, B, 3);
  for (int m = 0; m < 6; ++m) {
    double s = 0.0;
    for (int c = 0; c < 12; ++c) s += k.BCUR[m + 6 * c] * U[c];
    EXPECT_NEAR(L[m], s, 1e-15);
  }
  for (int q = 0; q < 72; ++q) EXPECT_EQ(B[q], k.BCUR[q]);
  // Zero displacements: B unchanged in value, E = 0.
  const double zero[12] = {};
  const auto Z = strain(zero, B);
  for (int m = 0; m < 6; ++m) EXPECT_EQ(Z[m], 0.0);
  for (int q = 0; q < 72; ++q) EXPECT_DOUBLE_EQ(B[q], k.BCUR[q]);
  // A component without its flag does not enter the gradient.
  for (int n = 0; n < 4; ++n) IDFE[3 * n + 1] = 0;
  strain(U, B);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(DSPGRD(j, 2), 0.0);
}

// T turns a Voigt strain into the frame as the tensor rule: eps' = Q eps
// Q^T with Q's rows the frame axes, shears engineering.
TEST(MuscleKernels, VoigtRotationIsTheTensorRule) {
  const double c1 = std::cos(0.4), s1 = std::sin(0.4), c2 = std::cos(-1.1), s2 = std::sin(-1.1);
  // Q = Rz(0.4) Rx(-1.1), rows a, b, c.
  const double Q[3][3] = {{c1, -s1 * c2, s1 * s2}, {s1, c1 * c2, -c1 * s2}, {0.0, s2, c2}};
  const double e[3][3] = {{0.1, 0.02, -0.03}, {0.02, -0.05, 0.04}, {-0.03, 0.04, 0.07}};
  double T[36];
  VOIGT6(T, Q[0][0], Q[0][1], Q[0][2], Q[1][0], Q[1][1], Q[1][2], Q[2][0], Q[2][1], Q[2][2], 6);
  const double v[6] = {e[0][0], e[1][1], e[2][2], 2 * e[0][1], 2 * e[1][2], 2 * e[0][2]};
  auto rotated = [&](int a, int b) {
    double s = 0.0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s += Q[a][i] * e[i][j] * Q[b][j];
    return s;
  };
  const double want[6] = {rotated(0, 0), rotated(1, 1), rotated(2, 2), 2 * rotated(0, 1), 2 * rotated(1, 2),
                          2 * rotated(0, 2)};
  for (int r = 0; r < 6; ++r) {
    double s = 0.0;
    for (int c = 0; c < 6; ++c) s += T[r + 6 * c] * v[c];
    EXPECT_NEAR(s, want[r], 1e-15) << r;
  }
}

TEST(MuscleKernels, FibreFrame) {
  double FIBN[24] = {}, SHEN[24] = {}, H[8] = {0.25, 0.25, 0.25, 0.25};
  for (int k = 0; k < 4; ++k) FIBN[k] = 1.0, SHEN[k + 16] = 1.0;  // fibre x, sheet z
  HOLZMT.NNOEL = 4;
  double f[3], n[3], s[3], LF, LN, LS;
  std::int32_t IFF = -1, IFN = -1, IFS = -1;
  // Identity: the reference frame, stretches 1, no flag.
  M3 G = I3;
  ASSERT_EQ(FIBDIR(FIBN, SHEN, G.data(), H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 16), FRAME_OK);
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(f[c], x[c]);
    EXPECT_EQ(n[c], y[c]);
    EXPECT_EQ(s[c], z[c]);
    EXPECT_EQ(HOLZMT.NOR0[c], y[c]);
  }
  EXPECT_EQ(LF, 1.0);
  EXPECT_EQ(IFF + IFN + IFS, 0);
  // Stretches 0.9 (mirrored to 1.1, flag), 0.9999995 (within 1.0E-6: kept)
  // and 1.3 along the axes; MODE 1 keeps 0.9 and leaves the flags.
  G = {0.9, 0, 0, 0, 0.9999995, 0, 0, 0, 1.3};
  ASSERT_EQ(FIBDIR(FIBN, SHEN, G.data(), H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 16), FRAME_OK);
  EXPECT_DOUBLE_EQ(LF, 1.1);
  EXPECT_EQ(LN, 0.9999995);
  EXPECT_DOUBLE_EQ(LS, 1.3);
  EXPECT_EQ(IFF, 1);
  EXPECT_EQ(IFN, 0);
  EXPECT_EQ(IFS, 0);
  ASSERT_EQ(FIBDIR(FIBN, SHEN, G.data(), H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 1), FRAME_OK);
  EXPECT_DOUBLE_EQ(LF, 0.9);
  EXPECT_EQ(IFF, 1);
  // The direction is carried by F: a shear x += 0.5 y leaves the x fibre
  // unstretched and stretches a fibre along y by |(0.5, 1, 0)|.
  G = {1, 0.5, 0, 0, 1, 0, 0, 0, 1};  // GRDDEF(j, i) = d x_i / d X_j: GRDDEF(2, 1) = 0.5
  ASSERT_EQ(FIBDIR(FIBN, SHEN, G.data(), H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 16), FRAME_OK);
  EXPECT_DOUBLE_EQ(LF, 1.0);
  EXPECT_DOUBLE_EQ(LN, std::sqrt(1.25));
  // Faults: zero sheet, and sheet along the fibre; HOLZMT untouched.
  for (int k = 0; k < 4; ++k) SHEN[k + 16] = 0.0;
  HOLZMT.FIB0[0] = 7.0;
  EXPECT_EQ(FIBDIR(FIBN, SHEN, G.data(), H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 16), FRAME_ZERO_SHEET);
  for (int k = 0; k < 4; ++k) SHEN[k] = 1.0;
  EXPECT_EQ(FIBDIR(FIBN, SHEN, G.data(), H, f, n, s, LF, LN, LS, IFF, IFN, IFS, 16), FRAME_PARALLEL);
  EXPECT_EQ(HOLZMT.FIB0[0], 7.0);
  reset_common_records();
}

TEST(MuscleKernels, ActiveFibreStress) {
  const Kin k = kinematics(Tet(I3));
  double FIBN[24] = {}, H[4] = {0.25, 0.25, 0.25, 0.25};
  for (int n = 0; n < 4; ++n) FIBN[n] = 1.0;
  HOLZMT.NNOEL = 4;
  std::int32_t lm[12];
  for (int q = 0; q < 12; ++q) lm[q] = q + 1;
  // Undeformed, fibre x: SIGA = (-(ACTA + ACTB), 0 ...), DA(1, 1) = ACTB.
  SOLACT.ACTA = 1.5, SOLACT.ACTB = 0.5;
  const double wdet = 0.3;
  double FA[12] = {}, KA[78] = {};
  ASSERT_EQ(ACTFIB(nullptr, FA, KA, k.BCUR, H, lm, FIBN, wdet, 4, 16), FRAME_OK);
  auto b1 = [&](int c) { return k.BCUR[6 * c]; };  // row 1 (11) of column c
  for (int i = 0, p = 0; i < 12; ++i) {
    EXPECT_NEAR(FA[i], wdet * 2.0 * b1(i), 1e-15);
    for (int j = i; j < 12; ++j, ++p) EXPECT_NEAR(KA[p], wdet * 0.5 * b1(i) * b1(j), 1e-15);
  }
  // The fibre stretch at the point replaces ALAMDAF3D; zero coefficients add
  // nothing; the stretch is not mirrored.
  const Kin s = kinematics(Tet({0.8, 0, 0, 0, 1, 0, 0, 0, 1}));
  SOLACT.ACTA = SOLACT.ACTB = 0.0;
  double FA0[12] = {}, KA0[78] = {};
  ASSERT_EQ(ACTFIB(nullptr, FA0, KA0, s.BCUR, H, lm, FIBN, wdet, 4, 16), FRAME_OK);
  EXPECT_DOUBLE_EQ(KINPNT.ALAMDAF3D, 0.8);
  for (double v : FA0) EXPECT_EQ(v, 0.0);
  for (double v : KA0) EXPECT_EQ(v, 0.0);
  double nrm[3], lam = 0.0;
  ASSERT_EQ(ACTFB2(FIBN, KINPNT.GRDDEF_, H, nrm, lam), FRAME_OK);
  EXPECT_DOUBLE_EQ(lam, 0.8);
  EXPECT_DOUBLE_EQ(nrm[0], 1.0);
  for (int n = 0; n < 4; ++n) FIBN[n] = 0.0;
  EXPECT_EQ(ACTFIB(nullptr, FA0, KA0, s.BCUR, H, lm, FIBN, wdet, 4, 16), FRAME_ZERO_FIBRE);
  reset_common_records();
}

TEST(MuscleKernels, MaskedIntegrationAndSmallRoutines) {
  // INTGKA: S += W B^T diag(D) B on the rows and columns with an equation.
  const int NS = 3, ND = 4;
  const double B[NS * ND] = {1, 2, 0, -1, 0.5, 3, 2, 1, 1, 0, -2, 4};
  const double D[NS] = {2, 3, 0.5};
  const std::int32_t LM[ND] = {1, 0, 2, 3};
  double S[16], WORK[12];
  for (double& v : S) v = 9.0;
  INTGKA(S, B, D, WORK, LM, 0.5, NS, ND);
  for (int i = 0; i < ND; ++i)
    for (int j = 0; j < ND; ++j) {
      double want = 9.0;
      if (LM[i] > 0 && LM[j] > 0)
        for (int k = 0; k < NS; ++k) want += 0.5 * B[k + NS * i] * D[k] * B[k + NS * j];
      EXPECT_DOUBLE_EQ(S[i + ND * j], want) << i << "," << j;
    }
  const std::int32_t none[ND] = {};
  double S0[16] = {};
  INTGKA(S0, B, D, WORK, none, 1.0, NS, ND);
  for (double v : S0) EXPECT_EQ(v, 0.0);
  // WSUMFL folds a sum above 1 when P < 1.
  const double V[3] = {0.2, 0.5, 0.7}, C[2] = {1.0, 1.0};
  const std::int32_t NEL[3] = {2, 3, 0};
  double out = 0.0;
  WSUMFL(V, C, NEL, out, 0, 1, 0, 2, 0.5);
  EXPECT_DOUBLE_EQ(out, 0.8);
  WSUMFL(V, C, NEL, out, 0, 1, 0, 2, 1.0);
  EXPECT_DOUBLE_EQ(out, 1.2);
  // COPY1C: pair IDX of each block; COPY3C: slot IDX of three arrays.
  const double A[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 3 blocks of 2 pairs
  double P2[6];
  COPY1C(A, P2, 2, 2, 3);
  EXPECT_EQ(std::vector<double>(P2, P2 + 6), (std::vector<double>{3, 4, 7, 8, 11, 12}));
  double DST[18] = {};
  COPY3C(A, A + 1, A + 2, DST, 2, 0, 3);
  EXPECT_EQ(DST[0], 4.0);
  EXPECT_EQ(DST[6 + 2], 7.0);
  EXPECT_EQ(DST[12 + 1], 7.0);  // A3 = A + 2 from word 4 of A3
  // COPY2C: slot 2 of two arrays of three values a slot.
  double D2[12] = {};
  COPY2C(A, A + 6, D2, 2, 0, 3);
  EXPECT_EQ(std::vector<double>(D2, D2 + 3), (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(std::vector<double>(D2 + 6, D2 + 9), (std::vector<double>{10, 11, 12}));
  // CURSRC: an index moves to the first later entry above its value (the
  // last entry when none is), and only when the value passed its entry; the
  // three indices of the second table follow X1, X2, X2.
  const double T3[4] = {0.0, 1.0, 2.0, 3.0}, T2[3] = {1.0, 1.5, 2.0};
  const double X1[3] = {1.2, 0.5, 2.5}, X2[3] = {1.7, 1.0, 1.6}, X3[3] = {1.5, 5.0, 0.5};
  std::int32_t IDX3[3] = {1, 2, 3}, IDX2[9] = {1, 1, 2, 1, 1, 1, 1, 2, 3};
  CURSRC(X1, X2, X3, IDX2, IDX3, T2, T3, 3, 3, 4, 3);
  EXPECT_EQ(std::vector<std::int32_t>(IDX3, IDX3 + 3), (std::vector<std::int32_t>{3, 4, 3}));
  EXPECT_EQ(std::vector<std::int32_t>(IDX2, IDX2 + 9), (std::vector<std::int32_t>{2, 3, 3, 1, 1, 1, 3, 3, 3}));
}

// The Gauss point on one tetrahedron of the plain material.
class MusclePoint : public MuscleTest {
 protected:
  double skef[144] = {}, FE[12] = {};
  std::int32_t lm2[12], LEVPT[12], LEVSH[4] = {1, 1, 1, 1};
  double FIBN[24] = {}, SHEN[24] = {}, UEL[12] = {}, UELP[12] = {};

  void point(const Tet& t, int ipt = 1, std::int32_t nodhis = 1) {
    for (int q = 0; q < 12; ++q) lm2[q] = q + 1, LEVPT[q] = 1;
    for (int k = 0; k < 4; ++k) FIBN[k] = 1.0, SHEN[k + 16] = 1.0;
    for (int n = 0; n < 4; ++n)
      for (int c = 0; c < 3; ++c) UEL[3 * n + c] = t.XCUR[n + 21 * c] - t.XREF[n + 8 * c];
    for (double& v : skef) v = 0.0;
    for (double& v : FE) v = 0.0;
    HOLZMT.NNOEL = 4;
    MusclePointArgs a{.XCUR = t.XCUR, .XREF = t.XREF, .UEL = UEL, .UELP = UELP, .skef = skef, .FE = FE,
                      .FIBN = FIBN, .SHEN = SHEN, .LEVPT = LEVPT, .LEVSH = LEVSH, .lm2 = lm2,
                      .R = 0.25, .S = 0.25, .T = 0.25, .W = 1.0, .IEL = 7, .TACT = 5.0, .IOUT = LISTING,
                      .NNODE = 4, .ND = 12, .IPT = ipt, .NODHIS = nodhis};
    INTGKM(a);
    EXPECT_EQ(a.TACT, 0.0);
  }
};

// With three shear curves a point's matrix and vector do not depend on the
// point computed before it (no shear slot keeps an earlier value), and the
// shear reaches the element with IPENALTYH = 0.
TEST_F(MusclePoint, ShearSlotsAreThePointsOwn) {
  read(plain_material(20.0).text());
  const M3 shear = {1, 0, 0, 0.08, 1, 0, 0.05, -0.04, 1};
  point(Tet(shear));
  const std::vector<double> K0(skef, skef + 144), F0(FE, FE + 12);
  point(Tet(F1));
  for (double& v : HOLZMT.DT9) v = 1e6;
  point(Tet(shear));
  for (int q = 0; q < 144; ++q) EXPECT_EQ(skef[q], K0[q]) << q;
  for (int q = 0; q < 12; ++q) EXPECT_EQ(FE[q], F0[q]) << q;
  // Every pair stored at its own slot with its curve.
  for (int i = 4; i <= 9; ++i) EXPECT_EQ(HOLZMT.DT9[i - 1], 50.0) << i;
  // Without shear stiffness the vector changes: the shear was in it.
  restart();
  read(plain_material(20.0, 50.0, 1.0e-3).text());
  point(Tet(shear));
  double diff = 0.0;
  for (int q = 0; q < 12; ++q) diff = std::max(diff, std::fabs(FE[q] - F0[q]));
  EXPECT_GT(diff, 1e-3);
}

const M3 stretch_x(double l) { return {l, 0, 0, 0, 1, 0, 0, 0, 1}; }
const M3 stretch_z(double l) { return {1, 0, 0, 0, 1, 0, 0, 0, l}; }

// The sheet stretch reaches its curve damped, LS = 1 + c (LS - 1) with c =
// 0.3 below 0.2 and between 0.4 and 0.6, else 0.5; with MIXHOLZ = 2 the sheet
// takes 1 - EPS11 - EPS22 (mirrored below 1, its stress negated) whatever the
// sheet itself does. Cross curve slope 50.
TEST_F(MusclePoint, SheetStretchDampingAndTheMixedSheet) {
  constexpr double C03 = 0.30000001192092896;  // 0.3 in single precision
  struct Case {
    const char* what;
    int MIXHOLZ;
    M3 F;
    double sheet_stress;
  } cases[] = {
      {"d = 0.1: c = 0.3", 0, stretch_z(1.1), 50.0 * C03 * (1.1 - 1.0)},
      {"d = 0.3: c = 0.5", 0, stretch_z(1.3), 50.0 * 0.15},
      {"d = 0.5: c = 0.3", 0, stretch_z(1.5), 50.0 * C03 * 0.5},
      {"d = 0.7: c = 0.5", 0, stretch_z(1.7), 50.0 * 0.35},
      {"fibre stretch, own sheet unstretched", 0, stretch_x(1.2), 0.0},
      {"mixed: the sheet from 1 - EPS11", 2, stretch_x(1.2), -50.0 * 0.2},
      {"mixed: the sheet's own stretch unread", 2, stretch_z(1.3), 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    auto d = plain_material(20.0);
    d.MIXHOLZ = c.MIXHOLZ;
    read(d.text());
    point(Tet(c.F));
    EXPECT_NEAR(HOLZMT.SIG9[2], c.sheet_stress, 1e-9);
  }
}

// The tetrahedron's point penalty: skef gains PENALTYFAH W DET CDER CDER^T
// and FE loses its product with the velocities; for v = x (dilatation rate
// 3) on the undeformed unit tetrahedron (W DET = 1/6) node a's rows lose
// PENALTYFAH (1/6) 3 CDER(., a).
TEST_F(MusclePoint, PointPenaltyOfTheDilatationRate) {
  const double p = 1000.0;
  const double cder[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int n = 0; n < 4; ++n)
    for (int c = 0; c < 3; ++c) UELP[3 * n + c] = Tet(I3).XREF[n + 8 * c];
  auto d = plain_material(20.0);
  d.IPENALTYH = 0;
  read(d.text());
  point(Tet(I3));
  const std::vector<double> K0(skef, skef + 144), F0(FE, FE + 12);
  restart();
  d.IPENALTYH = 1;
  d.penalty = p;
  read(d.text());
  point(Tet(I3));
  for (int a = 0; a < 4; ++a)
    for (int i = 0; i < 3; ++i) {
      const int r = 3 * a + i;
      EXPECT_NEAR(FE[r] - F0[r], -p * SIXTH * 3.0 * cder[a][i], 1e-9) << r;
      for (int b = 0; b < 4; ++b)
        for (int j = 0; j < 3; ++j) {
          const int c = 3 * b + j;
          EXPECT_NEAR(skef[r + 12 * c] - K0[r + 12 * c], p * SIXTH * cder[a][i] * cder[b][j], 1e-9) << r << "," << c;
        }
    }
}

// A hysteretic material in the reverse regime: the reverse fibre curve
// (slope 8) scaled by the factor of the point's slot NODHIS in the caller's
// arrays, which A = null finds in the program's work array.
TEST_F(MusclePoint, HysteresisFactorsOfTheSlot) {
  auto d = plain_material(20.0);
  d.ISTRTYPE = 1;
  d.stretch[0].fibre_reverse = {{1.0, test::material::line(1.0, 2.0, 8.0)}};
  d.stretch[0].sheet_reverse = d.stretch[0].sheet;
  d.ISHRTYPE = 1;
  d.shear_reverse = d.shear;
  read(d.text());
  // Four slots of one factor for each of the three directions; shear pairs 1.
  const double factor[4] = {0.5, 1.0, 1.5, 2.0};
  auto carve = [&](std::int64_t n) {
    if ((LMAX & 1) == 0) ++LMAX;
    const std::int32_t L = LMAX;
    LMAX += static_cast<std::int32_t>(2 * n);
    return L;
  };
  HOLZMT.NCFSLT = 1;
  HOLZMT.NSFSTR = 4;
  HOLZMT.LCFACF = carve(4), HOLZMT.LCFACN = carve(4), HOLZMT.LCFACS = carve(4);
  HOLZMT.LSFAC = carve(2 * 4 * HOLZMT.NCOMPONSH);
  for (int s = 0; s < 4; ++s)
    reals(HOLZMT.LCFACF)[s] = factor[s], reals(HOLZMT.LCFACN)[s] = reals(HOLZMT.LCFACS)[s] = 1.0;
  for (int q = 0; q < 2 * 4 * HOLZMT.NCOMPONSH; ++q) reals(HOLZMT.LSFAC)[q] = 1.0;
  SOLCOM.ILOADH = 2;
  for (std::int32_t slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    point(Tet(stretch_x(1.25)), 1, slot);
    EXPECT_NEAR(HOLZMT.SIG9[0], factor[slot - 1] * 8.0 * 0.25, 1e-12);
    EXPECT_NEAR(HOLZMT.SIG9[1], 0.0, 1e-12);
  }
}

// An inverted tetrahedron stops the run naming the element; so does a point
// routine without a material.
TEST_F(MusclePoint, Refusals) {
  read(plain_material(20.0).text());
  const auto s = stop_of([&] { point(Tet({1, 0, 0, 0, 1, 0, 0, 0, -1})); });
  EXPECT_EQ(s.status, EXIT_FATAL);
  EXPECT_NE(s.console.find("INTGKM: ELEMENT 7: JACOBIAN DETERMINANT NOT POSITIVE"), std::string::npos) << s.console;
  HOLZMT.LSTRL = 0;
  const auto m = stop_of([&] { point(Tet(I3)); });
  EXPECT_EQ(m.status, EXIT_INPUT);
  EXPECT_NE(m.console.find("INTGKM: NO HEART-MUSCLE MATERIAL"), std::string::npos) << m.console;
}

}  // namespace
}  // namespace golt
