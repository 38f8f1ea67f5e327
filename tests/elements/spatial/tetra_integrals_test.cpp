// The tetrahedral element body on single cells of every kind, the 8-node
// face-bubble cell included (no loop reaches it): the volume total, and the
// face load of a linear pressure field, -p(centroid) A n with n the outward
// normal, on each of the four faces whatever the order of the record's nodes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "elements/spatial/tetra_integrals.hpp"
#include "support/spatial_deck.hpp"

namespace golt {
namespace {

double pressure(const std::array<double, 3>& x) { return 2.0 + 0.5 * x[0] - 1.5 * x[1] + 0.25 * x[2]; }

TEST(TetraBody, FaceLoadOfALinearPressureUsesTheOutwardNormal) {
  for (int kind : {4, 5, 8, 10}) {
    SCOPED_TRACE(kind);
    test::SpatialDeck d;
    d.kind = kind;
    d.nx = d.ny = d.nz = 1;
    d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.5;
    const auto cells = d.cells();
    const auto xyz = d.coordinates();
    std::vector<double> CORD;
    for (const auto& c : xyz) CORD.insert(CORD.end(), c.begin(), c.end());
    for (std::size_t e = 0; e < cells.size(); e += 5) {  // cells 1 and 6
      const auto& cell = cells[e];
      std::vector<std::int32_t> NEL;
      for (std::size_t q = 0; q < e; ++q) NEL.insert(NEL.end(), static_cast<std::size_t>(kind) + 1, 0);
      for (int i = 0; i < kind; ++i) NEL.push_back(cell.n[i]);
      NEL.push_back(0);
      const std::int32_t* row = NEL.data() + e * (kind + 1);
      double X[TET_MAXNOD * 3] = {};
      for (int i = 0; i < kind; ++i)
        for (int c = 0; c < 3; ++c) X[i + TET_MAXNOD * c] = cell.c[i][c];
      double UC[92] = {}, UO[92] = {};
      for (int i = 0; i < 4; ++i) UC[3 * kind + i] = pressure(xyz[cell.n[i] - 1]);

      tetra::Form f;
      f.NDIM = kind;
      f.NPRES = 4;
      f.rho = 1.0, f.mu = 0.3, f.lambda = 1.0e6;
      tetra::Body body;
      body.begin(f);
      static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
      for (const auto& fc : faces)
        for (bool reversed : {false, true}) {
          tetra::Element el;
          el.e = static_cast<std::int32_t>(e + 1);
          el.row = row;
          el.X = X;
          el.UC = UC;
          el.UO = UO;
          body.begin(f);
          body.domain(el);
          std::int32_t rec[8] = {el.e, cell.n[fc[0]], cell.n[fc[1]], cell.n[fc[2]], 0, 1, 1, 1};
          if (reversed) std::swap(rec[2], rec[3]);
          body.face(rec, CORD.data());
          const int ND = tetra::element_order(kind);
          std::vector<double> S(static_cast<std::size_t>(ND) * ND, 0.0), FE(92, 0.0);
          body.finish(S.data(), ND, FE.data(), nullptr);

          // The expected load: -p(centroid) times the area times the outward normal.
          std::array<double, 3> a{}, b{}, o{}, mid{};
          int opp = 6 - fc[0] - fc[1] - fc[2];
          for (int c = 0; c < 3; ++c) {
            a[c] = cell.c[fc[1]][c] - cell.c[fc[0]][c];
            b[c] = cell.c[fc[2]][c] - cell.c[fc[0]][c];
            o[c] = cell.c[opp][c] - cell.c[fc[0]][c];
            mid[c] = (cell.c[fc[0]][c] + cell.c[fc[1]][c] + cell.c[fc[2]][c]) / 3.0;
          }
          std::array<double, 3> nrm{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                                    a[0] * b[1] - a[1] * b[0]};
          const double twice_area = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
          const double out = nrm[0] * o[0] + nrm[1] * o[1] + nrm[2] * o[2] > 0 ? -1.0 : 1.0;
          for (int c = 0; c < 3; ++c) {
            double sum = 0.0;
            for (int i = 0; i < kind; ++i) sum += FE[c * kind + i];
            EXPECT_NEAR(sum, -pressure(mid) * 0.5 * out * nrm[c], 1e-12) << "face " << fc[0] << fc[1] << fc[2];
          }
          EXPECT_NEAR(body.totals.povrs, 0.5 * twice_area, 1e-12);
          // The linear kernels hold 1/6 in single precision.
          EXPECT_NEAR(body.totals.zapre, 2.0 * 1.0 * 1.5 / 6.0, 1e-7);
        }
    }
  }
}

// The mass of the time term, rho int H_I H_J dV, of the bubble kinds on a
// straight cell of volume 1/2 at rho 2: the transient element matrix less
// the steady one, times DT. Against its closed form from int L1^a L2^b L3^c
// L4^d dV = a! b! c! d! 3! V / (a + b + c + d + 3)!, with the bubble B = 256
// L1 L2 L3 L4: int B^2 = 8192/51975 V, int L B = 8/105 V, int L^2 B = 8/315
// V, int La Lb B = 16/945 V. The 11-point rule had taken int B^2 at 0.075 V
// and left the mass indefinite (small steps blew up).
TEST(TetraBody, TimeTermMassIsTheExactMassOfTheBubbleKinds) {
  const double rho = 2.0, DT = 0.125, V = 2.0 * 1.0 * 1.5 / 6.0;
  const double BB = 8192.0 / 51975.0, LB = 8.0 / 105.0, LLB = 8.0 / 315.0, LaLbB = 16.0 / 945.0;
  struct Entry {
    int I, J;
    double exact;  // over rho V
  };
  struct Kind {
    int n;
    std::vector<Entry> entries;
  } const kinds[] = {
      // 5 nodes: H_i = L_i - B/4 at the corners, B at node 5.
      {5,
       {{4, 4, BB},
        {0, 4, LB - BB / 4.0},
        {1, 1, 0.1 - LB / 2.0 + BB / 16.0},
        {1, 2, 0.05 - LB / 2.0 + BB / 16.0}}},
      // 11 nodes: (2 L_i - 1) L_i + B/8 at the corners, 4 La Lb - B/4 at the
      // edges, B at node 11.
      {11, {{10, 10, BB}, {0, 10, 2.0 * LLB - LB + BB / 8.0}, {4, 10, 4.0 * LaLbB - BB / 4.0}}},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.n);
    const int n = k.n;
    test::SpatialDeck d;
    d.kind = n;
    d.nx = d.ny = d.nz = 1;
    d.Lx = 2.0, d.Ly = 1.0, d.Lz = 1.5;
    const auto cell = d.cells()[0];
    std::vector<std::int32_t> row(cell.n, cell.n + n);
    row.push_back(0);
    double X[TET_MAXNOD * 3] = {};
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) X[i + TET_MAXNOD * c] = cell.c[i][c];
    double UC[92] = {}, UO[92] = {};
    const int ND = tetra::element_order(n);
    auto matrix = [&](bool transient) {
      tetra::Form f;
      f.NDIM = n;
      f.NPRES = tetra::pressure_slots(n);
      f.rho = rho, f.mu = 0.3, f.lambda = n == 11 ? 1.0e6 : 0.0;
      f.transient = transient, f.DT = DT;
      tetra::Body body;
      body.begin(f);
      tetra::Element el;
      el.e = 1, el.row = row.data(), el.X = X, el.UC = UC, el.UO = UO;
      body.domain(el);
      std::vector<double> S(static_cast<std::size_t>(ND) * ND, 0.0), FE(92, 0.0);
      body.finish(S.data(), ND, FE.data(), nullptr);
      return S;
    };
    const std::vector<double> moving = matrix(true), steady = matrix(false);
    // The u-u block (the 5-node cells' bubble spring takes no part of the
    // time term).
    std::vector<double> M(static_cast<std::size_t>(n) * n);
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) {
        const std::size_t at = I + static_cast<std::size_t>(J) * ND;
        M[I * n + J] = (moving[at] - steady[at]) * DT;
      }
    for (const Entry& e : k.entries)
      EXPECT_NEAR(M[e.I * n + e.J], e.exact * rho * V, 1e-6 * rho * V) << e.I << " " << e.J;
    // Positive definite: the Cholesky pivots of the block's symmetric part.
    std::vector<double> A(M);
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) A[I * n + J] = 0.5 * (M[I * n + J] + M[J * n + I]);
    for (int j = 0; j < n; ++j) {
      for (int q = 0; q < j; ++q) A[j * n + j] -= A[j * n + q] * A[j * n + q];
      ASSERT_GT(A[j * n + j], 0.0) << "pivot " << j;
      A[j * n + j] = std::sqrt(A[j * n + j]);
      for (int i = j + 1; i < n; ++i) {
        for (int q = 0; q < j; ++q) A[i * n + j] -= A[i * n + q] * A[j * n + q];
        A[i * n + j] /= A[j * n + j];
      }
    }
  }
}

}  // namespace
}  // namespace golt
