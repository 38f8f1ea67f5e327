// Face-bubble tetrahedron kernels FUNTE8 and TRAKT8 (see tet8.hpp).
#include "elements/kernels/tet8.hpp"

#include <cmath>

namespace golt {

namespace {

constexpr double SIXTH = 0.16666666666666666;
constexpr double MINUS_THIRD = -0.3333333333333333;

// Functions, pressure functions (the eight velocity functions for a face with
// pressure count 8), derivative table and the Jacobian with its test; false
// when the test failed (outputs then set for the early return).
bool face_bubble_point(const TetIn& in, TetOut& out, int n, double Jinv[9],
                       tetk::DerivTable& P, bool face) {
  const double R = in.R, S = in.S, T = in.T;
  const double L4 = 1.0 - R - S - T;
  const double H5 = 27.0 * R * S * T;
  const double H6 = 27.0 * R * S * L4;
  const double H7 = 27.0 * R * T * L4;
  const double H8 = 27.0 * S * T * L4;
  out.H[4] = H5;
  out.H[5] = H6;
  out.H[6] = H7;
  out.H[7] = H8;
  out.H[0] = R + MINUS_THIRD * (H5 + H6 + H7);
  out.H[1] = S + MINUS_THIRD * (H5 + H6 + H8);
  out.H[2] = T + MINUS_THIRD * (H5 + H7 + H8);
  out.H[3] = L4 + MINUS_THIRD * (H6 + H7 + H8);

  if (face && in.NPRES == 8) {
    for (int i = 0; i < 8; ++i) out.HP[i] = out.H[i];
  } else {
    out.HP[0] = in.NPRES == 1 ? 1.0 : R;
    out.HP[1] = S;
    out.HP[2] = T;
    out.HP[3] = L4;
  }

  const double b[4][3] = {{27.0 * S * T, 27.0 * R * T, 27.0 * R * S},
                          {27.0 * S * (L4 - R), 27.0 * R * (L4 - S), -27.0 * R * S},
                          {27.0 * T * (L4 - R), -27.0 * R * T, 27.0 * R * (L4 - T)},
                          {-27.0 * S * T, 27.0 * T * (L4 - S), 27.0 * S * (L4 - T)}};
  static constexpr double linear[4][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, -1, -1}};
  // Bubbles (rows of nodes 5..8, as 0..3 of b) on the faces through each vertex.
  static constexpr int faces_of[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 3; ++j) {
      const int* f = faces_of[i];
      P[i][j] = linear[i][j] + MINUS_THIRD * (b[f[0]][j] + b[f[1]][j] + b[f[2]][j]);
      P[4 + i][j] = b[i][j];
    }
  }

  double tangents;
  const double det = tetk::jacobian(in, P, n, Jinv, tangents);
  if (tetk::flat(det, tangents, tetk::FLAT_REL_BUBBLE)) {
    tetk::det_message(in.NBREL);
    tetk::fail_outputs(out, det, n);
    return false;
  }
  out.DET = det * SIXTH;
  return true;
}

}  // namespace

void FUNTE8(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  double Jinv[9];
  if (!face_bubble_point(in, out, n, Jinv, P, false)) return;
  tetk::global_derivatives(Jinv, P, n, out);
  tetk::velocity_values(in, n, 0, out);
  tetk::velocity_derivatives(in, n, 0, out);
}

void TRAKT8(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  double Jinv[9];
  if (!face_bubble_point(in, out, n, Jinv, P, true)) return;
  tetk::global_derivatives(Jinv, P, n, out);
  const int m = in.NPRES == 8 ? 8 : (in.NPRES < 4 ? in.NPRES : 4);
  tetk::face_traction(in, n, m, -1.0, out);
}

}  // namespace golt
