// The tetrahedron kernels of 4, 5, 8, 10 and 11 nodes and their face forms,
// run as one table: partition of unity, derivative rows, the Kronecker
// property, reproduction of linear (and quadratic) fields on distorted
// elements, volume factors, face normals and tractions on rotated and scaled
// faces, and the determinant test with its message and early return.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet5.hpp"
#include "elements/kernels/tet8.hpp"
#include "elements/kernels/tet_rules.hpp"

namespace golt {
namespace {

using Vec3 = std::array<double, 3>;
using Kernel = void (*)(const TetIn&, TetOut&);

constexpr double SIXTH_SINGLE = 0.1666666716337204;
constexpr double SIXTH = 0.16666666666666666;
constexpr double THIRD = 1.0 / 3.0;

// Reference (R, S, T) of the vertices in the two orders.
const std::vector<Vec3> VERTEX1_ORIGIN = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Vec3> VERTEX4_ORIGIN = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

std::vector<Vec3> with(std::vector<Vec3> nodes, const std::vector<Vec3>& more) {
  nodes.insert(nodes.end(), more.begin(), more.end());
  return nodes;
}

const std::vector<Vec3> EDGES10 = {{.5, .5, 0}, {0, .5, .5}, {.5, 0, .5},
                                   {.5, 0, 0},  {0, .5, 0},  {0, 0, .5}};

enum class DetTest { None, Continue, Return };  // determinant test of a kernel

struct Kind {
  const char* name;
  Kernel kernel;
  std::vector<Vec3> nodes;  // reference coordinates of the local nodes
  bool face;
  int order;                // polynomial degree of the fields reproduced
  double sixth;             // factor of the volume factor
  DetTest test;
  double flat_rel;          // relative threshold of the determinant test
  double sign;              // traction sign of a face kernel
  bool node_layout;         // nodal velocities node by node (FUNT10B)
};

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> k = {
      {"FUNTE4", FUNTE4, VERTEX1_ORIGIN, false, 1, SIXTH_SINGLE, DetTest::None, 0, 0, false},
      {"GRADT4", GRADT4, VERTEX4_ORIGIN, false, 1, SIXTH, DetTest::Return, 1e-12, 0, false},
      {"TRAKT4", TRAKT4, VERTEX1_ORIGIN, true, 1, SIXTH_SINGLE, DetTest::Continue, 1e-12, 1, false},
      {"FUNTE5", FUNTE5, with(VERTEX1_ORIGIN, {{.25, .25, .25}}), false, 1, SIXTH_SINGLE,
       DetTest::Continue, 1e-12, 0, false},
      {"TRAKT5", TRAKT5, with(VERTEX1_ORIGIN, {{.25, .25, .25}}), true, 1, SIXTH_SINGLE,
       DetTest::Continue, 1e-12, 1, false},
      {"FUNTE8", FUNTE8,
       with(VERTEX4_ORIGIN, {{THIRD, THIRD, THIRD}, {THIRD, THIRD, 0}, {THIRD, 0, THIRD},
                             {0, THIRD, THIRD}}),
       false, 1, SIXTH, DetTest::Return, 1e-15, 0, false},
      {"TRAKT8", TRAKT8,
       with(VERTEX4_ORIGIN, {{THIRD, THIRD, THIRD}, {THIRD, THIRD, 0}, {THIRD, 0, THIRD},
                             {0, THIRD, THIRD}}),
       true, 1, SIXTH, DetTest::Return, 1e-15, -1, false},
      {"FUNT10", FUNT10, with(VERTEX4_ORIGIN, EDGES10), false, 2, SIXTH, DetTest::Return, 1e-12, 0,
       false},
      {"FUNT10B", FUNT10B, with(VERTEX4_ORIGIN, EDGES10), false, 2, SIXTH, DetTest::Return, 1e-12,
       0, true},
      {"TRAK10", TRAK10, with(VERTEX4_ORIGIN, EDGES10), true, 2, SIXTH, DetTest::Return, 1e-12, -1,
       false},
      {"FUNT11", FUNT11, with(with(VERTEX4_ORIGIN, EDGES10), {{.25, .25, .25}}), false, 2, SIXTH,
       DetTest::Return, 1e-12, 0, false},
      {"FUNT10S", FUNT10S,
       with(VERTEX1_ORIGIN, {{.5, 0, 0}, {.5, .5, 0}, {0, .5, 0}, {.5, 0, .5}, {0, .5, .5},
                             {0, 0, .5}}),
       false, 1, SIXTH, DetTest::Return, 1e-12, 0, false},
  };
  return k;
}

// A skewed affine map x = X0 + A r, det A = 3.1865.
const double A_SKEW[3][3] = {{2.0, 0.3, -0.4}, {0.5, 1.5, 0.2}, {0.1, -0.6, 1.8}};
const double X0[3] = {1.0, -2.0, 0.5};

double det3(const double a[3][3]) {
  return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
         a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
         a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

// Element coordinates X(21, 3); `curve` displaces the non-vertex nodes, which
// bends the edges (or moves the bubble nodes) of an isoparametric element.
struct Element {
  double X[3 * TET_MAXNOD] = {};
  int nnod = 0;
  Vec3 node(int i) const { return {X[i], X[TET_MAXNOD + i], X[2 * TET_MAXNOD + i]}; }
};

Element make_element(const Kind& kind, const double A[3][3], const double* x0, double curve = 0) {
  Element el;
  el.nnod = static_cast<int>(kind.nodes.size());
  for (int i = 0; i < el.nnod; ++i) {
    const Vec3& r = kind.nodes[i];
    for (int k = 0; k < 3; ++k) {
      double x = x0[k] + A[k][0] * r[0] + A[k][1] * r[1] + A[k][2] * r[2];
      if (i >= 4) x += curve * std::sin(1.7 * i + k);
      el.X[k * TET_MAXNOD + i] = x;
    }
  }
  return el;
}

using Field = std::function<std::array<double, 4>(const Vec3&)>;  // u, v, w, p

// Nodal values of a field in the kernel's layout (FUNT10B: stride 4).
std::vector<double> nodal_values(const Kind& kind, const Element& el, const Field& f) {
  const int n = el.nnod;
  std::vector<double> V(4 * n);
  for (int i = 0; i < n; ++i) {
    const auto val = f(el.node(i));
    for (int c = 0; c < 4; ++c) (kind.node_layout ? V[4 * i + c] : V[c * n + i]) = val[c];
  }
  return V;
}

struct Call {
  const Element* el = nullptr;
  const double* V = nullptr;
  const double* cord = nullptr;
  const std::int32_t* nodf = nullptr;
  std::int32_t npres = 4;
  double mu = 0.0;
  std::int32_t element = 1;
};

TetOut evaluate(const Kind& kind, const Call& c, const Vec3& r, TetOut out = TetOut{}) {
  TetIn in;
  in.R = r[0];
  in.S = r[1];
  in.T = r[2];
  in.X = c.el->X;
  in.V = c.V;
  in.NNOD = c.el->nnod;
  in.NBREL = c.element;
  in.NPRES = c.npres;
  in.LD = 4;
  // Face kernels need a face; any three nodes do where the traction is not
  // looked at.
  static const std::int32_t any_face[3] = {1, 2, 3};
  in.NODF = c.nodf != nullptr ? c.nodf : any_face;
  in.CORD = c.cord != nullptr ? c.cord : c.el->X;
  in.AMI = c.mu;
  kind.kernel(in, out);
  return out;
}

// Points of the 4- and 5-point rules and two further interior points.
std::vector<Vec3> sample_points() {
  std::vector<Vec3> pts;
  for (int k = 1; k <= 4; ++k) {
    Vec3 p;
    double W;
    TETG4(p[0], p[1], p[2], W, k);
    pts.push_back(p);
  }
  for (int k = 1; k <= 5; ++k) {
    Vec3 p;
    double W;
    TETG5(p[0], p[1], p[2], W, k);
    pts.push_back(p);
  }
  pts.push_back({0.1, 0.2, 0.3});
  pts.push_back({0.05, 0.6, 0.1});
  return pts;
}

Vec3 mapped_point(const TetOut& out, const Element& el) {
  Vec3 x = {0, 0, 0};
  for (int i = 0; i < el.nnod; ++i)
    for (int k = 0; k < 3; ++k) x[k] += out.H[i] * el.node(i)[k];
  return x;
}

std::array<std::array<double, 3>, 3> velocity_gradient(const TetOut& o) {
  return {{{o.dudx, o.dudy, o.dudz}, {o.dvdx, o.dvdy, o.dvdz}, {o.dwdx, o.dwdy, o.dwdz}}};
}

TEST(TetKernels, PartitionOfUnityAndDerivativeRowsSumToZero) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, A_SKEW, X0, 0.05);
    const Call call{&el};
    for (const Vec3& r : sample_points()) {
      const TetOut out = evaluate(kind, call, r);
      double sum = 0.0, g[3] = {0, 0, 0};
      for (int i = 0; i < el.nnod; ++i) {
        sum += out.H[i];
        for (int k = 0; k < 3; ++k) g[k] += out.G[i][k];
      }
      EXPECT_NEAR(sum, 1.0, 1e-14);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(g[k], 0.0, 1e-12);
    }
  }
}

// On the reference element (x = (R, S, T)) G is the derivative table, which
// must be the derivative of H: central differences are exact for quadratics
// and near enough for the bubbles.
TEST(TetKernels, DerivativesAreThoseOfTheFunctions) {
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double origin[3] = {0, 0, 0};
  const double h = 1e-5;
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, I, origin);
    for (const Vec3& r : sample_points()) {
      const TetOut out = evaluate(kind, Call{&el}, r);
      for (int j = 0; j < 3; ++j) {
        Vec3 rp = r, rm = r;
        rp[j] += h;
        rm[j] -= h;
        const TetOut op = evaluate(kind, Call{&el}, rp);
        const TetOut om = evaluate(kind, Call{&el}, rm);
        for (int i = 0; i < el.nnod; ++i)
          EXPECT_NEAR(out.G[i][j], (op.H[i] - om.H[i]) / (2 * h), 1e-8)
              << "dH(" << i + 1 << ")/dr" << j + 1;
      }
    }
  }
}

TEST(TetKernels, KroneckerPropertyAtTheNodes) {
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, A_SKEW, X0);
    for (int j = 0; j < el.nnod; ++j) {
      const TetOut out = evaluate(kind, Call{&el}, kind.nodes[j]);
      for (int i = 0; i < el.nnod; ++i)
        EXPECT_NEAR(out.H[i], i == j ? 1.0 : 0.0, 1e-14) << "H(" << i + 1 << ") at node " << j + 1;
    }
  }
}

// u_c = b_c + a_c . x is reproduced at the mapped point, with gradient a,
// on elements with curved edges or displaced bubble nodes.
TEST(TetKernels, LinearFieldsOnDistortedElements) {
  const double a[3][3] = {{1.5, -0.7, 0.3}, {0.2, 2.5, -1.1}, {-0.4, 0.9, 0.6}};
  const double b[3] = {0.5, -1.0, 2.0};
  const Field field = [&](const Vec3& x) {
    std::array<double, 4> v{};
    for (int c = 0; c < 3; ++c) v[c] = b[c] + a[c][0] * x[0] + a[c][1] * x[1] + a[c][2] * x[2];
    v[3] = 3.0;
    return v;
  };
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    for (double curve : {0.0, 0.08}) {
      const Element el = make_element(kind, A_SKEW, X0, curve);
      const std::vector<double> V = nodal_values(kind, el, field);
      Call call{&el, V.data()};
      const std::int32_t nodf[3] = {1, 2, 3};
      call.nodf = nodf;
      for (const Vec3& r : sample_points()) {
        const TetOut out = evaluate(kind, call, r);
        const auto grad = velocity_gradient(out);
        for (int c = 0; c < 3; ++c)
          for (int k = 0; k < 3; ++k) EXPECT_NEAR(grad[c][k], a[c][k], 1e-12);
        if (kind.face) continue;  // face kernels give no point velocity
        const auto expect = field(mapped_point(out, el));
        EXPECT_NEAR(out.u, expect[0], 1e-12);
        EXPECT_NEAR(out.v, expect[1], 1e-12);
        EXPECT_NEAR(out.w, expect[2], 1e-12);
      }
    }
  }
}

// A quadratic field at the nodes of a straight-edged quadratic element is
// reproduced with its gradient.
TEST(TetKernels, QuadraticFieldsOnQuadraticElements) {
  const auto q = [](const Vec3& x, int c) {
    return 0.3 + c + (1.2 - c) * x[0] * x[0] - 0.8 * x[0] * x[1] + 0.5 * x[1] * x[2] +
           (0.7 + c) * x[2] * x[2] - 1.1 * x[0] + 0.4 * x[2];
  };
  const auto dq = [](const Vec3& x, int c) -> Vec3 {
    return {2 * (1.2 - c) * x[0] - 0.8 * x[1] - 1.1, -0.8 * x[0] + 0.5 * x[2],
            0.5 * x[1] + 2 * (0.7 + c) * x[2] + 0.4};
  };
  const Field field = [&](const Vec3& x) {
    return std::array<double, 4>{q(x, 0), q(x, 1), q(x, 2), 0.0};
  };
  int checked = 0;
  for (const Kind& kind : kinds()) {
    if (kind.order < 2) continue;
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, A_SKEW, X0);
    const std::vector<double> V = nodal_values(kind, el, field);
    const std::int32_t nodf[3] = {1, 2, 3};
    Call call{&el, V.data()};
    call.nodf = nodf;
    for (const Vec3& r : sample_points()) {
      const TetOut out = evaluate(kind, call, r);
      const Vec3 x = mapped_point(out, el);
      const auto grad = velocity_gradient(out);
      for (int c = 0; c < 3; ++c) {
        const Vec3 g = dq(x, c);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(grad[c][k], g[k], 1e-11);
      }
      if (!kind.face) {
        EXPECT_NEAR(out.u, q(x, 0), 1e-12);
        EXPECT_NEAR(out.v, q(x, 1), 1e-12);
        EXPECT_NEAR(out.w, q(x, 2), 1e-12);
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 4 * 11);
}

// Sum of weight x DET over the 4-point rule is the element volume; reversed
// orientation gives its negative without a message.
TEST(TetKernels, VolumeFactorIsTheElementVolume) {
  const double volume = det3(A_SKEW) / 6.0;
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    for (double orient : {1.0, -1.0}) {
      double A[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) A[i][j] = (i == 2 ? orient : 1.0) * A_SKEW[i][j];
      const Element el = make_element(kind, A, X0, 0.0);
      double sum = 0.0;
      testing::internal::CaptureStdout();
      for (int k = 1; k <= 4; ++k) {
        Vec3 r;
        double W;
        TETG4(r[0], r[1], r[2], W, k);
        sum += W * evaluate(kind, Call{&el}, r).DET;
      }
      fio::flush_unit(fio::CONSOLE_OUT);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      const double tol = kind.sixth == SIXTH ? 1e-13 : 1e-7;
      EXPECT_NEAR(sum, orient * volume, tol * volume);
    }
  }
}

TEST(TetKernels, ReferenceElementVolumeFactorsAreTheHeldSixths) {
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double origin[3] = {0, 0, 0};
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, I, origin);
    EXPECT_EQ(evaluate(kind, Call{&el}, {0.2, 0.3, 0.1}).DET, kind.sixth);
  }
  // Reference element in FUNTE4's order: G(., 1) = (-1, -1, -1), then unit vectors.
  const Element el = make_element(kinds()[0], I, origin);
  const TetOut out = evaluate(kinds()[0], Call{&el}, {0.25, 0.25, 0.25});
  const double G[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out.H[i], 0.25);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(out.G[i][k], G[i][k]);
  }
}

TEST(TetKernels, BubbleNodeMovesDerivativesNotVolume) {
  const Kind& mini = kinds()[3];
  ASSERT_STREQ(mini.name, "FUNTE5");
  const Element centred = make_element(mini, A_SKEW, X0, 0.0);
  const Element moved = make_element(mini, A_SKEW, X0, 0.2);
  const Vec3 r = {0.1, 0.2, 0.3};
  const TetOut a = evaluate(mini, Call{&centred}, r);
  const TetOut b = evaluate(mini, Call{&moved}, r);
  EXPECT_EQ(a.DET, b.DET);
  EXPECT_GT(std::fabs(a.G[4][0] - b.G[4][0]), 1e-3);
}

TEST(TetKernels, PressureFunctionsAndPressureCount) {
  const Vec3 r = {0.1, 0.2, 0.3};
  const double L = 1 - 0.1 - 0.2 - 0.3;
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double origin[3] = {0, 0, 0};
  struct Case {
    int kind;
    int npres;
    double hp[4];
  };
  const Case cases[] = {
      {0, 1, {1.0, .1, .2, .3}}, {0, 4, {L, .1, .2, .3}},  {2, 1, {1.0, .1, .2, .3}},
      {1, 1, {.1, .2, .3, L}},   {3, 1, {L, .1, .2, .3}},  {5, 1, {1.0, .2, .3, L}},
      {5, 4, {.1, .2, .3, L}},   {5, 8, {.1, .2, .3, L}},  {7, 1, {.1, .2, .3, L}},
      {11, 1, {L, .1, .2, .3}},
  };
  for (const Case& c : cases) {
    const Kind& kind = kinds()[c.kind];
    SCOPED_TRACE(std::string(kind.name) + " NPRES=" + std::to_string(c.npres));
    const Element el = make_element(kind, I, origin);
    Call call{&el};
    call.npres = c.npres;
    const std::int32_t nodf[3] = {2, 3, 4};
    call.nodf = nodf;
    const TetOut out = evaluate(kind, call, r);
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(out.HP[i], c.hp[i]);
  }
  const Element el = make_element(kinds()[0], I, origin);
  const TetOut out = evaluate(kinds()[0], Call{&el}, r);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(out.H2[i], out.H[i]);
}

// Rotation about the axis k by angle t (Rodrigues), as a matrix.
void rotation(const Vec3& axis, double t, double Q[3][3]) {
  const double n = std::sqrt(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2]);
  const double k[3] = {axis[0] / n, axis[1] / n, axis[2] / n};
  const double K[3][3] = {{0, -k[2], k[1]}, {k[2], 0, -k[0]}, {-k[1], k[0], 0}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double kk = 0;
      for (int m = 0; m < 3; ++m) kk += K[i][m] * K[m][j];
      Q[i][j] = (i == j ? 1.0 : 0.0) + std::sin(t) * K[i][j] + (1 - std::cos(t)) * kk;
    }
}

// Face kernels on the reference element turned and scaled: the unit normal
// follows the rotation, the face area the square of the scale, the traction
// is sign (-p n + mu (grad v) n), and reversing NODF reverses it.
TEST(TetKernels, FaceTractionOnRotatedAndScaledFaces) {
  const double s = 3.5, mu = 0.7;
  double Q[3][3];
  rotation({0.3, -1.0, 0.6}, 1.1, Q);
  double A[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A[i][j] = s * Q[i][j];
  const double a[3][3] = {{1.5, -0.7, 0.3}, {0.2, 2.5, -1.1}, {-0.4, 0.9, 0.6}};
  const double gp[3] = {0.4, -0.3, 1.2};
  const Field field = [&](const Vec3& x) {
    std::array<double, 4> v{};
    for (int c = 0; c < 3; ++c) v[c] = a[c][0] * x[0] + a[c][1] * x[1] + a[c][2] * x[2];
    v[3] = 5.0 + gp[0] * x[0] + gp[1] * x[1] + gp[2] * x[2];
    return v;
  };
  int checked = 0;
  for (const Kind& kind : kinds()) {
    if (!kind.face) continue;
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, A, X0);
    // The face through the vertices at R = 1, S = 1, T = 1: local nodes 2, 3, 4
    // (vertex 1 at the origin) or 1, 2, 3 (vertex 4 at the origin); global
    // node numbers are local numbers + 1, so CORD is X(21, 3) transposed.
    const bool v1 = kind.nodes[0] == Vec3{0, 0, 0};
    double cord[3 * TET_MAXNOD];
    for (int i = 0; i < el.nnod; ++i)
      for (int k = 0; k < 3; ++k) cord[3 * i + k] = el.node(i)[k];
    const std::int32_t fwd[3] = {v1 ? 2 : 1, v1 ? 3 : 2, v1 ? 4 : 3};
    const std::int32_t rev[3] = {fwd[0], fwd[2], fwd[1]};
    // Reference normal (1, 1, 1)/sqrt(3) of the face, turned.
    Vec3 n;
    for (int i = 0; i < 3; ++i) n[i] = (Q[i][0] + Q[i][1] + Q[i][2]) / std::sqrt(3.0);
    EXPECT_NEAR(TRIARE(fwd, cord), s * s * std::sqrt(3.0) / 2.0, 1e-12);

    const std::vector<double> V = nodal_values(kind, el, field);
    for (int dir : {1, -1}) {
      Call call{&el, V.data(), cord, dir == 1 ? fwd : rev};
      call.mu = mu;
      const TetOut out = evaluate(kind, call, {0.2, 0.5, 0.3});
      const double p = field(mapped_point(out, el))[3];
      const double t[3] = {out.TX, out.TY, out.TZ};
      for (int c = 0; c < 3; ++c) {
        const double an = a[c][0] * n[0] + a[c][1] * n[1] + a[c][2] * n[2];
        EXPECT_NEAR(t[c], kind.sign * dir * (-p * n[c] + mu * an), 1e-11) << "dir " << dir;
      }
      ++checked;
    }
  }
  EXPECT_EQ(checked, 8);
}

// Pressure counts of the face kernels: 1 reads V(1, 4) alone, 8 (TRAKT8)
// interpolates with the eight functions; zero velocity gives t = -+p n.
TEST(TetKernels, FacePressureCounts) {
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double origin[3] = {0, 0, 0};
  const Vec3 r = {0.1, 0.2, 0.3};
  struct Case {
    int kind;
    int npres;
  };
  for (const Case c : {Case{2, 1}, Case{2, 4}, Case{6, 1}, Case{6, 4}, Case{6, 8}}) {
    const Kind& kind = kinds()[c.kind];
    SCOPED_TRACE(std::string(kind.name) + " NPRES=" + std::to_string(c.npres));
    const Element el = make_element(kind, I, origin);
    std::vector<double> V(4 * el.nnod, 0.0);
    double pnode[8];
    for (int i = 0; i < el.nnod; ++i) V[3 * el.nnod + i] = pnode[i] = 10.0 + 3.0 * i * i;
    double cord[3 * TET_MAXNOD];
    for (int i = 0; i < el.nnod; ++i)
      for (int k = 0; k < 3; ++k) cord[3 * i + k] = el.node(i)[k];
    // A face in the plane z = 0 with (P2 - P1) x (P3 - P1) along -z.
    const bool v1 = kind.nodes[0] == Vec3{0, 0, 0};
    const std::int32_t nodf[3] = {2, 1, v1 ? 3 : 4};
    Call call{&el, V.data(), cord, nodf};
    call.npres = c.npres;
    call.mu = 2.0;
    const TetOut out = evaluate(kind, call, r);
    double p = 0;
    if (c.npres == 1) {
      p = pnode[0];
    } else {
      for (int i = 0; i < c.npres; ++i) p += (c.npres == 8 ? out.H[i] : out.HP[i]) * pnode[i];
    }
    if (c.npres == 8) {
      for (int i = 0; i < 8; ++i) EXPECT_EQ(out.HP[i], out.H[i]);
    }
    const double nz = -1.0;
    EXPECT_NEAR(out.TX, 0.0, 1e-14);
    EXPECT_NEAR(out.TY, 0.0, 1e-14);
    EXPECT_NEAR(out.TZ, kind.sign * -p * nz, 1e-12);
  }
}

std::string captured(const std::function<void()>& body) {
  testing::internal::CaptureStdout();
  body();
  fio::flush_unit(fio::CONSOLE_OUT);
  return testing::internal::GetCapturedStdout();
}

// A flat element (all nodes in one plane): the kernels with a test report it
// with the element number; those that return early leave H and HP set, DET
// unscaled and every derived output zero (not the previous element's); the
// others go on with finite outputs.
TEST(TetKernels, FlatElementMessagesAndOutputs) {
  // z = 0 at every node, so that det J is exactly 0 for every kernel.
  const double flat[3][3] = {{2.0, 0.3, 1.0}, {0.5, 1.5, 1.0}, {0.0, 0.0, 0.0}};
  const double x0[3] = {1.0, -2.0, 0.0};
  const double a[3][3] = {{1.5, -0.7, 0.3}, {0.2, 2.5, -1.1}, {-0.4, 0.9, 0.6}};
  const Field field = [&](const Vec3& x) {
    return std::array<double, 4>{a[0][0] * x[0] + a[0][1] * x[1], x[1], x[0], 2.0};
  };
  for (const Kind& kind : kinds()) {
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, flat, x0);
    const std::vector<double> V = nodal_values(kind, el, field);
    double cord[3 * TET_MAXNOD];
    for (int i = 0; i < el.nnod; ++i)
      for (int k = 0; k < 3; ++k) cord[3 * i + k] = el.node(i)[k] + (k == 2 ? i : 0);
    const std::int32_t nodf[3] = {1, 2, 3};
    Call call{&el, V.data(), cord, nodf};
    call.element = 4711;
    call.mu = 1.0;
    TetOut stale;  // outputs of an earlier element
    for (auto& row : stale.G) row[0] = row[1] = row[2] = 7.0;
    stale.u = stale.v = stale.w = stale.dudx = stale.dwdz = stale.TX = stale.TY = stale.TZ = 7.0;
    TetOut out;
    const std::string text = captured([&] { out = evaluate(kind, call, {0.2, 0.3, 0.1}, stale); });
    if (kind.test == DetTest::None) {
      EXPECT_EQ(text, "");
    } else {
      EXPECT_NE(text.find("determinante less then zero for element"), std::string::npos) << text;
      EXPECT_NE(text.find("4711"), std::string::npos) << text;
    }
    double sum = 0;
    for (int i = 0; i < el.nnod; ++i) sum += out.H[i];
    EXPECT_NEAR(sum, 1.0, 1e-14);
    const double derived[] = {out.G[0][0], out.G[el.nnod - 1][2], out.u, out.v, out.dudx,
                              out.dwdz, out.TX, out.TY, out.TZ, out.DET};
    for (double d : derived) EXPECT_TRUE(std::isfinite(d));
    // det J is exactly 0 here: no kernel takes derivatives from the partly
    // transformed matrix of the failed inversion.
    for (int i = 0; i < el.nnod; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(out.G[i][k], 0.0);
    if (kind.test == DetTest::Return) {
      for (int i = el.nnod; i < TET_MAXNOD; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(out.G[i][k], 0.0);
      EXPECT_EQ(out.u + out.v + out.w + out.dudx + out.dwdz, 0.0);
      EXPECT_EQ(out.TX + out.TY + out.TZ, 0.0);
      EXPECT_LT(std::fabs(out.DET), 1e-15);  // unscaled det J
    } else {
      EXPECT_LT(std::fabs(out.DET), 1e-14);
    }
  }
}

// The determinant test is relative to the element's own size: the skewed
// element scaled to any size (a micrometre element in metres, 1e-18 of
// volume, or one of 1e3) passes it with its volume factor and derivatives
// scaled exactly, and a nearly flat one (tangent vectors dx/dR, dx/dS,
// dx/dT nearly coplanar: |det J| 1e-13 of their lengths' product) fails it
// at every size in the kernels of threshold 1e-12, and passes in the
// face-bubble kernels (1e-15). (An absolute 1e-15 had reported every
// element below a side of about 1e-5.)
TEST(TetKernels, DeterminantTestIsRelativeToTheElementsSize) {
  const double origin[3] = {0, 0, 0};
  const double ratio = 1e-13;
  // Columns (1, 0, 0), (0, 1, 0), (1, 1, e): det e, tangent lengths 1, 1, sqrt(2 + e^2).
  const double e = ratio * std::sqrt(2.0);
  const double nearly_flat[3][3] = {{1, 0, 1}, {0, 1, 1}, {0, 0, e}};
  for (const Kind& kind : kinds()) {
    if (kind.test == DetTest::None) continue;
    SCOPED_TRACE(kind.name);
    const Element unit = make_element(kind, A_SKEW, X0, 0.05);
    const TetOut ref = evaluate(kind, Call{&unit}, {0.2, 0.3, 0.1});
    for (double L : {1e-6, 1e-3, 1.0, 1e3}) {
      SCOPED_TRACE(L);
      double F[3][3];
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) F[i][j] = L * nearly_flat[i][j];
      // The curved nodes move with the element.
      Element el = unit;
      for (double& x : el.X) x *= L;
      double cord[3 * TET_MAXNOD];
      for (int i = 0; i < el.nnod; ++i)
        for (int k = 0; k < 3; ++k) cord[3 * i + k] = el.node(i)[k];
      TetOut out;
      std::string text = captured([&] { out = evaluate(kind, Call{&el, nullptr, cord}, {0.2, 0.3, 0.1}); });
      EXPECT_EQ(text, "");
      EXPECT_NEAR(out.DET, L * L * L * ref.DET, 1e-13 * std::fabs(L * L * L * ref.DET));
      for (int i = 0; i < el.nnod; ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(L * out.G[i][k], ref.G[i][k], 1e-12 * (1 + std::fabs(ref.G[i][k])));
      const Element flat = make_element(kind, F, origin);
      text = captured([&] { out = evaluate(kind, Call{&flat}, {0.2, 0.3, 0.1}); });
      const bool reported = text.find("determinante less then zero for element") != std::string::npos;
      EXPECT_EQ(reported, kind.flat_rel > ratio) << text;
    }
  }
}

// A face of zero area carries no traction instead of a division by zero.
TEST(TetKernels, ZeroAreaFaceGivesNoTraction) {
  const double origin[3] = {0, 0, 0};
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double cord[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};  // collinear
  const std::int32_t nodf[3] = {1, 2, 3};
  for (const Kind& kind : kinds()) {
    if (!kind.face) continue;
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, I, origin);
    std::vector<double> V(4 * el.nnod, 1.0);
    Call call{&el, V.data(), cord, nodf};
    const TetOut out = evaluate(kind, call, {0.2, 0.3, 0.1});
    EXPECT_EQ(out.TX, 0.0);
    EXPECT_EQ(out.TY, 0.0);
    EXPECT_EQ(out.TZ, 0.0);
  }
}

TEST(TetKernels, CentroidValues) {
  const Vec3 c = {0.25, 0.25, 0.25};
  const double I[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const double origin[3] = {0, 0, 0};
  struct Case {
    int kind;
    std::vector<double> h;
  };
  const Case cases[] = {
      {3, {0, 0, 0, 0, 1}},
      {5, {-0.171875, -0.171875, -0.171875, -0.171875, 0.421875, 0.421875, 0.421875, 0.421875}},
      {7, {-0.125, -0.125, -0.125, -0.125, 0.25, 0.25, 0.25, 0.25, 0.25, 0.25}},
      {10, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const Case& cs : cases) {
    const Kind& kind = kinds()[cs.kind];
    SCOPED_TRACE(kind.name);
    const Element el = make_element(kind, I, origin);
    const TetOut out = evaluate(kind, Call{&el}, c);
    for (size_t i = 0; i < cs.h.size(); ++i) EXPECT_NEAR(out.H[i], cs.h[i], 1e-15);
  }
}

TEST(TetKernels, NodeCountAboveTheCoordinateRowsStops) {
  const Element el = make_element(kinds()[0], A_SKEW, X0);
  TetIn in;
  in.X = el.X;
  in.NNOD = TET_MAXNOD + 1;
  TetOut out;
  testing::internal::CaptureStdout();
  EXPECT_THROW(FUNTE4(in, out), RunStop);
  fio::flush_unit(fio::CONSOLE_OUT);
  testing::internal::GetCapturedStdout();
}

}  // namespace
}  // namespace golt
