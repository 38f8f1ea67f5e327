// Quadratic tetrahedron kernels FUNT10, FUNT11, TRAK10, FUNT10B and FUNT10S
// (see tet10.hpp).
#include "elements/kernels/tet10.hpp"

#include <cmath>

namespace golt {

namespace {

// Evaluates quadratic tetrahedra at one parent point: the kernels fill H, HP and the parent
// derivative table P, invert the Jacobian, then form G, from which the velocity gradients and the
// traction are summed. A flat Jacobian ends a kernel early, with the raw determinant in DET and G,
// velocities and traction zero. The determinant function at the end shares the functions but skips
// that test. FUNT10S has vertex 1 at the parent origin and the rest have vertex 4 there, so their
// node orders cannot be mixed.
constexpr double SIXTH = 0.16666666666666666;

// Quadratic functions and their table with vertex 4 at the origin.
void quadratic(const TetIn& in, TetOut& out, tetk::DerivTable& P) {
  const double R = in.R, S = in.S, T = in.T;
  const double L4 = 1.0 - R - S - T;
  out.H[0] = (2.0 * R - 1.0) * R;
  out.H[1] = (2.0 * S - 1.0) * S;
  out.H[2] = (2.0 * T - 1.0) * T;
  out.H[3] = (2.0 * L4 - 1.0) * L4;
  out.H[4] = 4.0 * R * S;
  out.H[5] = 4.0 * S * T;
  out.H[6] = 4.0 * R * T;
  out.H[7] = 4.0 * R * L4;
  out.H[8] = 4.0 * S * L4;
  out.H[9] = 4.0 * T * L4;
  out.HP[0] = R;
  out.HP[1] = S;
  out.HP[2] = T;
  out.HP[3] = L4;
  // L4 falls at rate -1 in all three directions, so one value fills the row; at the centre L4 =
  // 0.25 gives -(1 - 1) = 0.
  const double d4 = -(4.0 * L4 - 1.0);
  const double rows[10][3] = {{4.0 * R - 1.0, 0.0, 0.0},
                              {0.0, 4.0 * S - 1.0, 0.0},
                              {0.0, 0.0, 4.0 * T - 1.0},
                              {d4, d4, d4},
                              {4.0 * S, 4.0 * R, 0.0},
                              {0.0, 4.0 * T, 4.0 * S},
                              {4.0 * T, 0.0, 4.0 * R},
                              {4.0 * (L4 - R), -4.0 * R, -4.0 * R},
                              {-4.0 * S, 4.0 * (L4 - S), -4.0 * S},
                              {-4.0 * T, -4.0 * T, 4.0 * (L4 - T)}};
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = rows[i][j];
}

// The centre bubble of the 11-node element added to the quadratic functions.
void add_bubble(const TetIn& in, TetOut& out, tetk::DerivTable& P) {
  const double R = in.R, S = in.S, T = in.T;
  const double L4 = 1.0 - R - S - T;
  // B is zero on all four faces, so the face values of the quadratic functions are kept; at the
  // centre it is 256/256 = 1.
  const double B = 256.0 * R * S * T * L4;
  const double b[3] = {256.0 * S * T * (L4 - R), 256.0 * R * T * (L4 - S),
                       256.0 * R * S * (L4 - T)};
  // Adds to what quadratic has written, so that must run first. The shares cancel, 4/8 - 6/4 + 1 =
  // 0, and the functions still sum to 1. At the centre the vertices go from -0.125 to 0 and the
  // edges from 0.25 to 0, leaving H(11) = 1.
  for (int i = 0; i < 4; ++i) {
    out.H[i] += 0.125 * B;
    for (int j = 0; j < 3; ++j) P[i][j] += 0.125 * b[j];
  }
  for (int i = 4; i < 10; ++i) {
    out.H[i] -= 0.25 * B;
    for (int j = 0; j < 3; ++j) P[i][j] -= 0.25 * b[j];
  }
  out.H[10] = B;
  for (int j = 0; j < 3; ++j) P[10][j] = b[j];
}

// Jacobian and test; false when the early return has been taken.
bool jacobian_checked(const TetIn& in, TetOut& out, const tetk::DerivTable& P, int n,
                      double Jinv[9], double& det) {
  double tangents;
  det = tetk::jacobian(in, P, n, Jinv, tangents);
  if (tetk::flat(det, tangents, tetk::FLAT_REL)) {
    tetk::det_message(in.NBREL);
    // H and HP keep their values. The caller must return on false, or the zeroed outputs would be
    // overwritten.
    tetk::fail_outputs(out, det, n);
    return false;
  }
  return true;
}

// Common tail of the domain kernels: volume factor, G, the velocity and its
// derivatives (node layout with stride ld when ld > 0).
void domain_tail(const TetIn& in, TetOut& out, const tetk::DerivTable& P, int n, int ld) {
  double Jinv[9], det;
  if (!jacobian_checked(in, out, P, n, Jinv, det)) return;
  out.DET = det * SIXTH;
  // G has to be formed before velocity_derivatives, which sums G times V; velocity_values needs
  // only H.
  tetk::global_derivatives(Jinv, P, n, out);
  tetk::velocity_values(in, n, ld, out);
  tetk::velocity_derivatives(in, n, ld, out);
}

}  // namespace

void FUNT10(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  // Unfilled rows stay zero, like the entries of H cleared above, so nodes beyond the tenth add
  // nothing to J or to the velocity.
  tetk::DerivTable P = {};
  quadratic(in, out, P);
  domain_tail(in, out, P, n, 0);
}

void FUNT11(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  quadratic(in, out, P);
  add_bubble(in, out, P);
  domain_tail(in, out, P, n, 0);
}

// Component c of node i (both from 0) is read at V[i LD + c]: with LD = 4, v of the second node is
// V[5].
void FUNT10B(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  quadratic(in, out, P);
  // A stride below 3 cannot hold the three components of a node.
  domain_tail(in, out, P, n, in.LD >= 3 ? in.LD : 3);
}

void TRAK10(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  quadratic(in, out, P);
  double Jinv[9], det;
  if (!jacobian_checked(in, out, P, n, Jinv, det)) return;
  out.DET = det * SIXTH;
  tetk::global_derivatives(Jinv, P, n, out);
  // Computes the velocity gradient itself from G, so only u, v, w are left unset here; -1.0
  // reverses both the pressure and the viscous term.
  tetk::face_traction(in, n, 4, -1.0, out);
}

void FUNT10S(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  const double R = in.R, S = in.S, T = in.T;
  const double L1 = 1.0 - R - S - T;

  // Edge functions 5..10 and their rows (dL1/dr = (-1, -1, -1)).
  const double e[6] = {4.0 * L1 * R,         4.0 * R * S * (1.0 - T), 4.0 * L1 * S,
                       4.0 * R * T * (1.0 - S), 4.0 * S * T * (1.0 - R), 4.0 * L1 * T};
  const double de[6][3] = {
      {4.0 * (L1 - R), -4.0 * R, -4.0 * R},
      {4.0 * S * (1.0 - T), 4.0 * R * (1.0 - T), -4.0 * R * S},
      {-4.0 * S, 4.0 * (L1 - S), -4.0 * S},
      {4.0 * T * (1.0 - S), -4.0 * R * T, 4.0 * R * (1.0 - S)},
      {-4.0 * S * T, 4.0 * T * (1.0 - R), 4.0 * S * (1.0 - R)},
      {-4.0 * T, -4.0 * T, 4.0 * (L1 - T)}};
  // Vertex i loses half of its three edge functions (indices into e).
  static constexpr int edges_of[4][3] = {{0, 2, 5}, {0, 1, 3}, {1, 2, 4}, {3, 4, 5}};
  const double lin[4] = {L1, R, S, T};
  static constexpr double dlin[4][3] = {{-1, -1, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int i = 0; i < 4; ++i) {
    const int* k = edges_of[i];
    // Each edge stands in two rows of edges_of, so the halves remove its function exactly once and
    // the sum stays 1. At the middle of edge 1-2 (L1 = R = 0.5), e[0] = 1 and the others are 0, so
    // H(1) = H(2) = 0.5 - 0.5 = 0.
    out.H[i] = lin[i] - (e[k[0]] + e[k[1]] + e[k[2]]) / 2.0;
    for (int j = 0; j < 3; ++j)
      P[i][j] = dlin[i][j] - (de[k[0]][j] + de[k[1]][j] + de[k[2]][j]) / 2.0;
  }
  for (int i = 0; i < 6; ++i) {
    out.H[4 + i] = e[i];
    for (int j = 0; j < 3; ++j) P[4 + i][j] = de[i][j];
  }
  out.HP[0] = L1;
  out.HP[1] = R;
  out.HP[2] = S;
  out.HP[3] = T;

  double Jinv[9], det;
  if (!jacobian_checked(in, out, P, n, Jinv, det)) return;
  // Edge nodes off their midpoints change J and G but not this factor; with all of them at the
  // midpoints the map is linear and both determinants agree.
  out.DET = SIXTH * tetk::vertex_det(in);
  tetk::global_derivatives(Jinv, P, n, out);
  tetk::velocity_values(in, n, 0, out);
  tetk::velocity_derivatives(in, n, 0, out);
}

double tet_quadratic_map_det(const TetIn& in) {
  TetOut out;
  tetk::DerivTable P = {};
  quadratic(in, out, P);
  // Any count other than 11 is taken as 10, so X must hold at least ten nodes.
  const int n = in.NNOD == 11 ? 11 : 10;
  if (n == 11) add_bubble(in, out, P);
  double Jinv[9];
  return tetk::jacobian(in, P, n, Jinv);
}

}  // namespace golt
