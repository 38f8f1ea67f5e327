// ALECOR, the moving-mesh correction of one integration point, on linear
// fields over one element (the unit cube of 8 nodes, the unit square of 4):
// the element functions reproduce them exactly, so every point quantity is
// known in closed form and each case isolates one term.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "elements/spatial/alecor.hpp"

namespace golt {
namespace {

using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;  // row = component, column = direction

// A linear field v(x) = v0 + G x.
struct Linear {
  Vec v0{};
  Mat G{};
  Vec at(const Vec& x) const {
    Vec r = v0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i] += G[i][j] * x[j];
    return r;
  }
};

Linear uniform(Vec v) { return {v, {}}; }
Linear dilation(double a) { return {{}, {{{a, 0, 0}, {0, a, 0}, {0, 0, a}}}}; }

// The nodal fields of one case and the point.
struct Fields {
  Linear mesh, vx, current, previous, nodal;  // VM, VX, UE, UO velocities; GNODE(2)
  double p = 0.0;                             // pressure of every node
  int npp = 0;
  Vec F{};
};

struct Element {
  int nd, N;
  std::vector<Vec> x;  // node coordinates
  Vec xp{};            // the point
  std::vector<double> h, D;  // h_i, D[3 i + j] = dh_i/dx_j
  std::vector<std::int32_t> NEL;

  explicit Element(int dims) : nd(dims), N(dims == 3 ? 8 : 4) {
    static constexpr int C3[8][3] = {{1, 1, 1}, {-1, 1, 1}, {-1, -1, 1}, {1, -1, 1},
                                     {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
    const double r[3] = {0.2, -0.4, 0.6};
    h.assign(N, 0.0);
    D.assign(3 * N, 0.0);
    for (int i = 0; i < N; ++i) {
      const int* c = C3[i];
      Vec xi{};
      double f[3], g[3];
      for (int j = 0; j < 3; ++j) {
        const bool used = j < nd;
        xi[j] = used ? (1 + c[j]) / 2.0 : 0.0;
        f[j] = used ? (1 + r[j] * c[j]) / 2.0 : 1.0;
        g[j] = used ? c[j] : 0.0;  // d/dx = 2 d/dr of (1 + r c)/2
      }
      x.push_back(xi);
      h[i] = f[0] * f[1] * f[2];
      D[3 * i] = g[0] * f[1] * f[2];
      D[3 * i + 1] = f[0] * g[1] * f[2];
      D[3 * i + 2] = f[0] * f[1] * g[2];
    }
    for (int j = 0; j < nd; ++j) xp[j] = (1 + r[j]) / 2.0;
    for (int i = 1; i <= N; ++i) NEL.push_back(i);
    NEL.push_back(1);
  }

  // OUT (N, nd) of ALECOR for the fields.
  std::vector<double> correction(const Fields& f, double rho, double W, double DT) const {
    std::vector<double> GNODE(12 * N, 0.0), VM(3 * N), VX(3 * N), UE(4 * N + 8, 0.0), UO(4 * N + 8, 0.0);
    for (int i = 0; i < N; ++i) {
      const Vec w = f.mesh.at(x[i]), vx = f.vx.at(x[i]), u = f.current.at(x[i]), uo = f.previous.at(x[i]),
                g = f.nodal.at(x[i]);
      for (int m = 0; m < 3; ++m) {
        VM[3 * i + m] = w[m];
        VX[3 * i + m] = vx[m];
        GNODE[1 + 2 * (m + 6 * i)] = g[m];
        if (m < nd) {
          UE[m * N + i] = u[m];
          UO[m * N + i] = uo[m];
        }
      }
      UE[nd * N + i] = UO[nd * N + i] = f.p;
    }
    std::vector<double> OUT(N * nd, 0.0);
    ALECOR(OUT.data(), D.data(), NEL.data(), N, GNODE.data(), VM.data(), VX.data(), UE.data(), h.data(),
           f.npp, nd, rho, W, h.data(), DT, 1, f.F.data(), UO.data());
    return OUT;
  }
  Vec grad(int k) const { return {D[3 * k], D[3 * k + 1], D[3 * k + 2]}; }
  // A v over the element's space dimensions.
  Vec mul(const Mat& A, const Vec& v) const {
    Vec r{};
    for (int i = 0; i < nd; ++i)
      for (int j = 0; j < nd; ++j) r[i] += A[i][j] * v[j];
    return r;
  }
};

constexpr double RHO = 1.3, W = 0.07, DT = 0.05;
const Mat GU = {{{0.3, -1.1, 0.4}, {0.7, 0.2, -0.5}, {-0.6, 0.9, 0.1}}};  // a velocity gradient
const Mat GC = {{{0.05, 0.2, -0.1}, {-0.3, 0.15, 0.25}, {0.1, -0.2, 0.3}}};

struct Case {
  const char* name;
  std::function<Fields()> fields;
  // Expected OUT(k, l) on element E.
  std::function<double(const Element& E, int k, int l)> expected;
};

const Case CASES[] = {
    // Mesh at rest: only -B W3, W3 = -VX: h rho W (B VX).
    {"mesh at rest leaves B VX",
     [] {
       Fields f;
       f.vx = {{0.4, -0.2, 0.3}, GC};
       f.current = {{1.0, 2.0, -1.0}, GU};
       f.previous = uniform({0.5, 0.1, 0.2});
       f.nodal = {{0.3, 0.0, 0.1}, GC};
       f.p = 2.0, f.npp = 8, f.F = {3.0, -1.0, 2.0};
       return f;
     },
     [](const Element& E, int k, int l) {
       return E.h[k] * RHO * W * E.mul(GU, Linear{{0.4, -0.2, 0.3}, GC}.at(E.xp))[l];
     }},
    // VX = VM uniform: A = 0, W3 = 0: -h rho W (C V2).
    {"uniform mesh velocity equal to VX leaves -C w",
     [] {
       Fields f;
       f.mesh = f.vx = uniform({0.5, -0.3, 0.2});
       f.current = {{1.0, 0.0, 0.0}, GU};
       f.previous = f.current;
       for (int i = 0; i < 3; ++i)
         for (int j = 0; j < 3; ++j) f.previous.G[i][j] -= GC[i][j];
       f.nodal = uniform({2.0, 1.0, -1.0});
       f.p = 1.5, f.npp = 8, f.F = {1.0, 1.0, 1.0};
       return f;
     },
     [](const Element& E, int k, int l) { return -E.h[k] * RHO * W * E.mul(GC, {0.5, -0.3, 0.2})[l]; }},
    // Uniform w, U = U0, VX = 0 (the plane driver's LALEB): -rho h (w . grad) u,
    // the convection by the mesh velocity that turns u . grad u relative.
    {"uniform mesh velocity without VX gives -rho h (w . grad) u",
     [] {
       Fields f;
       f.mesh = uniform({0.5, -0.3, 0.2});
       f.current = f.previous = {{1.0, 0.0, 0.0}, GU};
       f.nodal = uniform({2.0, 1.0, -1.0});
       f.F = {1.0, 1.0, 1.0};
       return f;
     },
     [](const Element& E, int k, int l) { return -E.h[k] * RHO * W * E.mul(GU, {0.5, -0.3, 0.2})[l]; }},
    // Pure dilatation A = a I, fluid moving with the mesh (V1 = 0, W3 = 0),
    // U = U0, no pressure nodes: the gradient term (nd - 2) a W (B grad h_k),
    // a W B grad h_k in space and nothing in the plane.
    {"pure dilatation leaves the gradient term a B grad h",
     [] {
       Fields f;
       f.mesh = f.vx = f.nodal = dilation(0.4 / DT);
       f.current = f.previous = {{0.2, 0.0, 0.0}, GU};
       return f;
     },
     [](const Element& E, int k, int l) { return W * (E.nd - 2) * 0.4 * E.mul(GU, E.grad(k))[l]; }},
    // The same with constant velocities and a factor F: the volume change
    // term h rho W tr(A) F.
    {"volume change times the factor",
     [] {
       Fields f;
       f.mesh = f.vx = f.nodal = dilation(0.4 / DT);
       f.current = f.previous = uniform({1.0, -2.0, 0.5});
       f.F = {3.0, -1.0, 2.0};
       return f;
     },
     [](const Element& E, int k, int l) { return E.h[k] * RHO * W * E.nd * 0.4 * Vec{3.0, -1.0, 2.0}[l]; }},
    // Dilatation with a pressure p on every node (NPP = all): the pressure
    // term W p (1 - nd) a grad h_k and the pressure-node term
    // W psi_k (nd - 1) a B_ll, on top of the gradient term.
    {"pressure and pressure-node terms under dilatation",
     [] {
       Fields f;
       f.mesh = f.vx = f.nodal = dilation(0.4 / DT);
       f.current = f.previous = {{0.2, 0.0, 0.0}, GU};
       f.p = 2.5, f.npp = 8;
       return f;
     },
     [](const Element& E, int k, int l) {
       const double a = 0.4;
       return W * (E.nd - 2) * a * E.mul(GU, E.grad(k))[l] + W * 2.5 * (1 - E.nd) * a * E.grad(k)[l] +
              W * E.h[k] * (E.nd - 1) * a * GU[l][l];
     }},
};

TEST(Alecor, TermsOnLinearFieldsInTwoAndThreeDimensions) {
  for (int nd : {3, 2}) {
    const Element E(nd);
    for (const Case& c : CASES) {
      SCOPED_TRACE(std::string(c.name) + ", NDIM=" + std::to_string(nd));
      Fields f = c.fields();
      if (f.npp) f.npp = E.N;
      const std::vector<double> out = E.correction(f, RHO, W, DT);
      for (int k = 0; k < E.N; ++k)
        for (int l = 0; l < nd; ++l) EXPECT_NEAR(out[k + l * E.N], c.expected(E, k, l), 1e-12) << k << " " << l;
    }
  }
}

// NPP = 0 drops the pressure: the same dilatation with and without a nodal
// pressure gives the same correction.
TEST(Alecor, NoPressureNodesIgnoresThePressure) {
  const Element E(3);
  Fields f;
  f.mesh = f.vx = f.nodal = dilation(0.4 / DT);
  f.current = f.previous = {{0.2, 0.0, 0.0}, GU};
  const std::vector<double> a = E.correction(f, RHO, W, DT);
  f.p = 7.0;
  const std::vector<double> b = E.correction(f, RHO, W, DT);
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_DOUBLE_EQ(a[i], b[i]);
}

}  // namespace
}  // namespace golt
