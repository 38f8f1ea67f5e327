// Common steps of the tetrahedron kernels (see tet_kernel.hpp): the Jacobian
// and its inverse through MINV, the vertex-matrix determinant, the global
// derivatives, the velocity at the point and its gradient, and the face
// traction -p n + mu (grad v) n.
#include "elements/kernels/tet_kernel.hpp"

#include <cmath>

#include "base/matrix_inverse.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"

namespace golt::tetk {

namespace {

inline double xcoord(const TetIn& in, int i, int k) {  // X(i, k), 1-based
  return in.X[(k - 1) * TET_MAXNOD + (i - 1)];
}

// Column length of V in the column layout.
inline int column_length(const TetIn& in, int n) { return in.LDV > 0 ? in.LDV : n; }

}  // namespace

int node_count(const TetIn& in) {
  if (in.NNOD > TET_MAXNOD) fatal(" tetrahedron kernel: more than 21 nodes per element");
  return in.NNOD < 0 ? 0 : in.NNOD;
}

void clear_functions(TetOut& out, int n) {
  for (int i = 0; i < n; ++i) out.H[i] = 0.0;
}

double jacobian(const TetIn& in, const DerivTable& P, int n, double Jinv[9]) {
  double tangents = 0.0;
  return jacobian(in, P, n, Jinv, tangents);
}

double jacobian(const TetIn& in, const DerivTable& P, int n, double Jinv[9], double& tangents) {
  // J(j, k) = sum over i of P(j, i) X(i, k), column-major, nodes in order.
  for (int e = 0; e < 9; ++e) Jinv[e] = 0.0;
  for (int i = 0; i < n; ++i) {
    const double x[3] = {in.X[i], in.X[TET_MAXNOD + i], in.X[2 * TET_MAXNOD + i]};
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) Jinv[k * 3 + j] += P[i][j] * x[k];
  }
  tangents = 1.0;
  for (int j = 0; j < 3; ++j)
    tangents *= Jinv[j] * Jinv[j] + Jinv[3 + j] * Jinv[3 + j] + Jinv[6 + j] * Jinv[6 + j];
  double det = 0.0;
  std::int32_t L[3], M[3];
  MINV(Jinv, 3, det, L, M);
  if (det == 0.0)
    for (int e = 0; e < 9; ++e) Jinv[e] = 0.0;
  return det;
}

double vertex_det(const TetIn& in) {
  double M4[16];
  for (int j = 1; j <= 4; ++j) {
    M4[(j - 1) * 4 + 0] = 1.0;
    for (int k = 1; k <= 3; ++k) M4[(j - 1) * 4 + k] = xcoord(in, j, k);
  }
  double det = 0.0;
  std::int32_t L[4], M[4];
  MINV(M4, 4, det, L, M);
  return det;
}

void det_message(std::int32_t NBREL) {
  fio::write_free(fio::CONSOLE_OUT, {"determinante less then zero for element", NBREL});
}

void global_derivatives(const double Jinv[9], const DerivTable& P, int n, TetOut& out) {
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k)
      out.G[i][k] = Jinv[k] * P[i][0] + Jinv[3 + k] * P[i][1] + Jinv[6 + k] * P[i][2];
}

void velocity_derivatives(const TetIn& in, int n, int ld, TetOut& out) {
  double d[3][3] = {};  // d[c][k] = d(component c)/dx_k
  if (in.V != nullptr) {
    // Value of component c of node i sits at V[c * cstride + i * nstride].
    const std::int64_t cstride = ld > 0 ? 1 : column_length(in, n);
    const std::int64_t nstride = ld > 0 ? ld : 1;
    for (int c = 0; c < 3; ++c) {
      const double* vc = in.V + c * cstride;
      double s0 = 0.0, s1 = 0.0, s2 = 0.0;
      for (int i = 0; i < n; ++i) {
        const double vi = vc[i * nstride];
        s0 += out.G[i][0] * vi;
        s1 += out.G[i][1] * vi;
        s2 += out.G[i][2] * vi;
      }
      d[c][0] = s0;
      d[c][1] = s1;
      d[c][2] = s2;
    }
  }
  out.dudx = d[0][0]; out.dudy = d[0][1]; out.dudz = d[0][2];
  out.dvdx = d[1][0]; out.dvdy = d[1][1]; out.dvdz = d[1][2];
  out.dwdx = d[2][0]; out.dwdy = d[2][1]; out.dwdz = d[2][2];
}

void velocity_values(const TetIn& in, int n, int ld, TetOut& out) {
  double uvw[3] = {};
  if (in.V != nullptr) {
    if (ld > 0) {
      for (int c = 0; c < 3; ++c)
        for (int i = 0; i < n; ++i) uvw[c] += out.H[i] * in.V[static_cast<std::int64_t>(i) * ld + c];
    } else {
      const std::int64_t ldv = column_length(in, n);
      for (int c = 0; c < 3; ++c) uvw[c] = SKALPR(out.H, in.V + c * ldv, n);
    }
  }
  out.u = uvw[0];
  out.v = uvw[1];
  out.w = uvw[2];
}

void face_traction(const TetIn& in, int n, int m, double sign, TetOut& out) {
  const double* p1 = in.CORD + static_cast<std::int64_t>(in.NODF[0] - 1) * 3;
  const double* p2 = in.CORD + static_cast<std::int64_t>(in.NODF[1] - 1) * 3;
  const double* p3 = in.CORD + static_cast<std::int64_t>(in.NODF[2] - 1) * 3;
  const double a[3] = {p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
  const double b[3] = {p3[0] - p1[0], p3[1] - p1[1], p3[2] - p1[2]};
  double e[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
  const double len = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  // A face of zero area has no normal: it carries no traction (its area from
  // TRIARE is zero too), rather than a division by zero.
  const double scale = len > 0.0 ? 1.0 / len : 0.0;
  for (double& c : e) c *= scale;

  const int ldv = column_length(in, n);
  if (m > ldv) m = ldv;  // the pressure column has ldv rows
  double p = 0.0;
  if (in.V != nullptr && m > 0) p = SKALPR(out.HP, in.V + 3 * static_cast<std::int64_t>(ldv), m);

  velocity_derivatives(in, n, 0, out);
  const double dn[3] = {out.dudx * e[0] + out.dudy * e[1] + out.dudz * e[2],
                        out.dvdx * e[0] + out.dvdy * e[1] + out.dvdz * e[2],
                        out.dwdx * e[0] + out.dwdy * e[1] + out.dwdz * e[2]};
  out.TX = sign * (-p * e[0] + in.AMI * dn[0]);
  out.TY = sign * (-p * e[1] + in.AMI * dn[1]);
  out.TZ = sign * (-p * e[2] + in.AMI * dn[2]);
}

void fail_outputs(TetOut& out, double det, int n) {
  (void)n;
  out.DET = det;
  for (auto& row : out.G) row[0] = row[1] = row[2] = 0.0;
  out.u = out.v = out.w = 0.0;
  out.dudx = out.dudy = out.dudz = 0.0;
  out.dvdx = out.dvdy = out.dvdz = 0.0;
  out.dwdx = out.dwdy = out.dwdz = 0.0;
  out.TX = out.TY = out.TZ = 0.0;
}

}  // namespace golt::tetk
