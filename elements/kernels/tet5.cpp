// MINI tetrahedron kernels FUNTE5 and TRAKT5 (see tet5.hpp).
#include "elements/kernels/tet5.hpp"

#include <cmath>

namespace golt {

namespace {

// Evaluates the bubble-enriched linear tetrahedron at one point. Both kernels first call
// mini_point, which fills H, HP, P and the inverse Jacobian and sets DET; G follows from these,
// then either the velocity and its gradient or the face traction.
constexpr double SIXTH_SINGLE = 0.1666666716337204;

// Functions, pressure functions and derivative table of the 5-node element,
// then the Jacobian with its test and the vertex-matrix volume factor.
void mini_point(const TetIn& in, TetOut& out, int n, double Jinv[9], tetk::DerivTable& P) {
  const double R = in.R, S = in.S, T = in.T;
  const double L1 = 1.0 - R - S - T;
  const double B = 256.0 * L1 * R * S * T;
  out.H[0] = L1 - 0.25 * B;
  out.H[1] = R - 0.25 * B;
  out.H[2] = S - 0.25 * B;
  out.H[3] = T - 0.25 * B;
  out.H[4] = B;
  out.HP[0] = L1;
  out.HP[1] = R;
  out.HP[2] = S;
  out.HP[3] = T;

  // A quarter of the bubble derivatives.
  const double cR = 64.0 * S * T * (L1 - R);
  const double cS = 64.0 * R * T * (L1 - S);
  const double cT = 64.0 * R * S * (L1 - T);
  // Each column sums to zero because the four quarters cancel the last row, matching functions
  // that sum to 1. At the centre B = 1 and the vertex functions are 0.25 - 0.25 = 0.
  const double rows[5][3] = {{-1.0 - cR, -1.0 - cS, -1.0 - cT},
                             {1.0 - cR, -cS, -cT},
                             {-cR, 1.0 - cS, -cT},
                             {-cR, -cS, 1.0 - cT},
                             {4.0 * cR, 4.0 * cS, 4.0 * cT}};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 3; ++j) P[i][j] = rows[i][j];

  double tangents;
  const double det = tetk::jacobian(in, P, n, Jinv, tangents);
  // Nothing is returned to the callers, which go on with the inverse as it stands, all zeros if
  // det is exactly 0.
  if (tetk::flat(det, tangents, tetk::FLAT_REL)) tetk::det_message(in.NBREL);
  // Agrees with det J when node 5 lies at the centroid, since the map is then linear.
  out.DET = SIXTH_SINGLE * tetk::vertex_det(in);
}

}  // namespace

void FUNTE5(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  double Jinv[9];
  mini_point(in, out, n, Jinv, P);
  tetk::global_derivatives(Jinv, P, n, out);
  tetk::velocity_values(in, n, 0, out);
  tetk::velocity_derivatives(in, n, 0, out);
}

void TRAKT5(const TetIn& in, TetOut& out) {
  const int n = tetk::node_count(in);
  tetk::clear_functions(out, n);
  tetk::DerivTable P = {};
  double Jinv[9];
  mini_point(in, out, n, Jinv, P);
  tetk::global_derivatives(Jinv, P, n, out);
  // Four pressures are used whatever NPRES says; the bubble carries none. The call derives the
  // velocity gradient from G, so G must come first.
  tetk::face_traction(in, n, 4, 1.0, out);
}

}  // namespace golt
