// Linear tetrahedron kernels FUNTE4, GRADT4 and TRAKT4 (see tet4.hpp).
#include "elements/kernels/tet4.hpp"

#include <cmath>

namespace golt {

namespace {

// Evaluates the linear tetrahedron at one point, two kernels for the volume and one for a face.
// Its parent derivatives are constant, so J and G do not depend on R, S, T; only H, HP and the
// values interpolated with them do. The kernels differ in which vertex is the parent origin, in
// what a flat Jacobian does and in the 1/6 used, so they are not interchangeable.
constexpr double SIXTH_SINGLE = 0.1666666716337204;  // 1/6 held in single precision
constexpr double SIXTH = 0.16666666666666666;

// Linear functions with vertex 1 at the origin, their table and pressures.
void linear_vertex1(const TetIn& in, TetOut& out, tetk::DerivTable& P) {
  const double L1 = 1.0 - in.R - in.S - in.T;
  out.H[0] = L1;
  out.H[1] = in.R;
  out.H[2] = in.S;
  out.H[3] = in.T;
  static constexpr double rows[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = rows[i][j];
  // With a single pressure the face sum has one term, p = HP(1) V, so HP(1) must be 1; L1 would
  // make the constant pressure vary over the face.
  out.HP[0] = in.NPRES == 1 ? 1.0 : L1;
  out.HP[1] = in.R;
  out.HP[2] = in.S;
  out.HP[3] = in.T;
}

}  // namespace

void FUNTE4(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  linear_vertex1(in, out, P);
  for (int i = 0; i < 4; ++i) out.H2[i] = out.H[i];

  double Jinv[9];
  // For det = 0 the inverse comes back as zeros, so G, the velocity gradient and DET are zero
  // while u, v, w remain interpolated.
  const double det = tetk::jacobian(in, P, n, Jinv);
  // The constant is slightly above 1/6: det = 6 gives about 1.00000003, so using SIXTH here would
  // shift results.
  out.DET = det * SIXTH_SINGLE;
  tetk::global_derivatives(Jinv, P, n, out);
  tetk::velocity_values(in, n, 0, out);
  tetk::velocity_derivatives(in, n, 0, out);
}

void GRADT4(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  const double L4 = 1.0 - in.R - in.S - in.T;
  out.H[0] = in.R;
  out.H[1] = in.S;
  out.H[2] = in.T;
  out.H[3] = L4;
  static constexpr double rows[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = rows[i][j];
  // Unlike linear_vertex1, this makes no exception for NPRES = 1: HP(1) stays R.
  for (int i = 0; i < 4; ++i) out.HP[i] = out.H[i];

  double Jinv[9], tangents;
  const double det = tetk::jacobian(in, P, n, Jinv, tangents);
  if (tetk::flat(det, tangents, tetk::FLAT_REL)) {
    tetk::det_message(in.NBREL);
    tetk::fail_outputs(out, det, n);
    return;
  }
  out.DET = det * SIXTH;
  tetk::global_derivatives(Jinv, P, n, out);
  tetk::velocity_values(in, n, 0, out);
  tetk::velocity_derivatives(in, n, 0, out);
}

void TRAKT4(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  linear_vertex1(in, out, P);

  double Jinv[9], tangents;
  const double det = tetk::jacobian(in, P, n, Jinv, tangents);
  // Message only: the traction is still formed, and if det is exactly 0 the zero inverse leaves
  // just its pressure part.
  if (tetk::flat(det, tangents, tetk::FLAT_REL)) tetk::det_message(in.NBREL);
  out.DET = SIXTH_SINGLE * tetk::vertex_det(in);
  tetk::global_derivatives(Jinv, P, n, out);
  // HP has four entries set here, hence the cap; a count of 0 or less gives zero pressure.
  const int m = in.NPRES < 4 ? in.NPRES : 4;
  tetk::face_traction(in, n, m, 1.0, out);
}

}  // namespace golt
