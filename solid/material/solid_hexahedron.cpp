/*
 * Evaluates a hexahedral element at one natural point, filling the caller's SolidHexPoint and,
 * when a reference configuration is asked for, the global KINPNT. Shape functions and parent
 * derivatives come first, because the Jacobian, its inverse, the spatial derivatives and the
 * strain matrix each build on the step before. A face request then takes the rows of the
 * uninverted Jacobian to turn four nodal pressures into a traction. The work arrays are shared by
 * all calls and overwritten by each, so calls must not overlap.
 */
#include "solid/material/solid_hexahedron.hpp"

#include <cmath>
#include <string>

#include "base/matrix_inverse.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/spatial/matrix_products.hpp"
#include "solid/model/element_loop_parts.hpp"

namespace golt {

namespace {

// Parent derivatives P(3, 21), the Jacobians (J kept uninverted for the
// face), the reference inverse and the face functions.
double P[3 * KIN_MAX_NODES];
double J[9], J0[9];
double face_fn[4];

// Strain-displacement pattern of derivatives D(3, n) into M(6, 3 n).
void strain_matrix(const double* D, int n, double* M) {
  // Each node owns three columns of six rows, so node k = 2 starts at M + 36. Zeros are not
  // written, here or for BREF: whatever M held outside the pattern stays.
  for (int k = 0; k < n; ++k) {
    const double a = D[3 * k], b = D[3 * k + 1], c = D[3 * k + 2];
    double* x = M + 6 * (3 * k);
    double* y = x + 6;
    double* z = y + 6;
    x[0] = a, x[3] = b, x[5] = c;
    y[1] = b, y[3] = a, y[4] = c;
    z[2] = c, z[4] = b, z[5] = a;
  }
}

// Jacobian of the coordinates X(ld, 3) over n nodes: G(i, j) = sum_k P(i, k) X(k, j).
void jacobian(const double* X, int ld, int n, double* G) {
  // Reads the file-level P, so hexkernel::shape must have run for this point. ld is the column
  // length of X: 21 for XCUR whatever the node count, n for XREF.
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += P[i + 3 * k] * X[k + ld * j];
      G[i + 3 * j] = s;
    }
}

// D(i, k) = sum_m G(i, m) P(m, k), G(3, 3).
void derivatives(const double* G, int n, double* D) {
  // G must already be the inverted Jacobian, so both callers run MINV first.
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < 3; ++i)
      D[i + 3 * k] = G[i] * P[3 * k] + G[i + 3] * P[3 * k + 1] + G[i + 6] * P[3 * k + 2];
}

void jacobian_message(const SolidHexPoint& p) {
  fio::write_free(fio::CONSOLE_OUT, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT", p.IEL});
  fio::write_free(p.IIZLAZ, {"DETERMINANTE LESS THEN ZERO FOR ELEMENT", p.IEL});
  fio::write_free(p.IIZLAZ, {"DETERMINANTE= ", p.DET});
  fio::write_free(p.IIZLAZ, {"NODES  COORDINATES"});
  for (int k = 0; k < p.NDIM; ++k) {
    // The element table is optional: without it the listing shows node 0 beside the coordinates.
    // IEL counts from 1, and the offset is formed in 64 bits so that a long table does not
    // overflow it.
    const std::int32_t node =
        p.NEL != nullptr ? p.NEL[k + static_cast<std::int64_t>(p.LDNEL) * (p.IEL - 1)] : 0;
    fio::write_fmt(p.IIZLAZ, "(I5,3(D13.5))",
                   {node, p.XCUR[k], p.XCUR[k + KIN_MAX_NODES], p.XCUR[k + 2 * KIN_MAX_NODES]});
  }
}

[[noreturn]] void face_message(const SolidHexPoint& p, double area) {
  constexpr int FACE_UNIT = 3;
  const char* tail = "/9X,'KFIX=',I5/12X,'R=',F10.5/12X,'S=',F10.5/12X,'T=',F10.5/10X,'DET=',F10.5)";
  if (p.ILANG == 0)
    fio::write_fmt(FACE_UNIT,
                   std::string("(' ** GRESKA **: JAKOBIJAN JEDNAK ILI MANJI OD NULE',' ZA ELEMENT No.',I5") +
                       tail,
                   {p.IEL, p.KFIX, p.R, p.S, p.T, area});
  else if (p.ILANG == 1)
    fio::write_fmt(FACE_UNIT,
                   std::string("(' ** ERROR **: JACOBIAN EQUAL OR LESS THEN ZERO',' FOR ELEMENT No.',I5") + tail,
                   {p.IEL, p.KFIX, p.R, p.S, p.T, area});
  // Reached for every ILANG, so an unknown language drops the text but not the stop.
  stop_run(EXIT_FATAL);
}

}  // namespace

void FUNH3S(SolidHexPoint& p) {
  const int n = p.NDIM;
  if (n != 8 && n != KIN_MAX_NODES)
    fatal(" FUNH3S: ELEMENT " + std::to_string(p.IEL) + " HAS " + std::to_string(n) +
              " NODES; THE SOLID HEXAHEDRON SERVES 8 OR 21 (9 TO 20 NODES HAVE NO COMPLETE SET OF "
              "SHAPE FUNCTIONS)",
          EXIT_INPUT);

  // Shape functions and parent derivatives; HC the corner functions before
  // the mid-side and centre corrections.
  hexkernel::shape(p.R, p.S, p.T, n, p.H, p.HC, P);
  // Changes the corner copy HC alone; H and P keep the values that the rest of the routine uses.
  if (p.KHC1 == 3 && n == 8 && p.IHC1 == 1) p.HC[0] = 1.0;

  for (int k = 0; k < n; ++k) {
    p.HP[k] = p.H[k];
    for (int i = 0; i < 3; ++i) p.HP[k + KIN_MAX_NODES * (1 + i)] = P[i + 3 * k];
  }
  // HB groups its columns by direction, HM by node. With n = 8, the y entry of node k = 1 goes to
  // column 9 of HB and column 4 of HM, counted from 0.
  CLEAR(p.HB, 3 * 3 * KIN_MAX_NODES);
  for (int k = 0; k < n; ++k) {
    p.HB[3 * k] = p.H[k];
    p.HB[1 + 3 * (n + k)] = p.H[k];
    p.HB[2 + 3 * (2 * n + k)] = p.H[k];
    for (int i = 0; i < 3; ++i) p.HM[i + 3 * (3 * k + i)] = p.H[k];
  }

  jacobian(p.XCUR, KIN_MAX_NODES, n, J);
  // MINV overwrites its argument, so JC takes the copy and J stays uninverted for the deformation
  // gradient and the face vectors.
  for (int i = 0; i < 9; ++i) p.JC[i] = J[i];

  std::int32_t L[3], M[3];
  double det0 = 1.0;
  const bool reference = p.IREF > 0;
  if (reference) {
    jacobian(p.XREF, n, n, J0);
    // From here J0 holds the inverse, which the next two calls rely on.
    MINV(J0, 3, det0, L, M);
    MULTPC(J0, J, KINPNT.GRDDEF_, 3, 3, 3, 3, p.IIZLAZ);
    derivatives(J0, n, KINPNT.DERREF_);
  }
  MINV(p.JC, 3, p.DET, L, M);
  p.DET0 = det0;
  // Relative to the element's size: a sound element in any unit passes.
  const double cur_extent = solidloop::element_extent(p.XCUR, KIN_MAX_NODES, n, 3);
  // Written as a negated >= so that a NaN determinant also counts as a failure.
  if (!(solidloop::relative_det(p.DET, cur_extent, 3) >= solidloop::DET_REL) ||
      (reference && !(solidloop::relative_det(det0, solidloop::element_extent(p.XREF, n, n, 3), 3) >=
                      solidloop::DET_REL))) {
    jacobian_message(p);
    if (p.ISTOP == 1) stop_run(EXIT_FATAL);
  }

  derivatives(p.JC, n, p.CDER);
  for (int i = 0; i < 24; ++i) p.CDER8[i] = p.CDER[i];
  strain_matrix(p.CDER, n, p.BCUR);
  if (reference) strain_matrix(KINPNT.DERREF_, n, KINPNT.BREF_);

  // Without a face DET stays det J; past this point it is replaced by the area factor.
  if (p.KFIX < 1) return;
  // Rows of the uninverted Jacobian: g_R, g_S, g_T.
  const double gr[3] = {J[0], J[3], J[6]}, gs[3] = {J[1], J[4], J[7]}, gt[3] = {J[2], J[5], J[8]};
  const double R = p.R, S = p.S, T = p.T;
  double nv[3];
  const double* a;
  const double* b;
  double sign;
  // The pairs a, b follow the cyclic order R, S, T, so in a right-handed element a x b points
  // towards the growing third coordinate. Multiplying by that coordinate, +1 or -1, turns the
  // normal outward on both opposite faces. PF must follow the corner order of face_fn; for KFIX 3
  // that is (+R,+S), (-R,+S), (-R,-S), (+R,-S).
  if (p.KFIX == 2) {
    a = gt, b = gr, sign = S;
    face_fn[0] = (1 + T) * (1 + R), face_fn[1] = (1 + T) * (1 - R);
    face_fn[2] = (1 - R) * (1 - T), face_fn[3] = (1 - T) * (1 + R);
  } else if (p.KFIX == 3) {
    a = gr, b = gs, sign = T;
    face_fn[0] = (1 + S) * (1 + R), face_fn[1] = (1 + S) * (1 - R);
    face_fn[2] = (1 - R) * (1 - S), face_fn[3] = (1 - S) * (1 + R);
  } else {
    a = gs, b = gt, sign = R;
    face_fn[0] = (1 + T) * (1 + S), face_fn[1] = (1 + T) * (1 - S);
    face_fn[2] = (1 - S) * (1 - T), face_fn[3] = (1 - T) * (1 + S);
  }
  // At the corner R = S = 1 of a T face the first product is 4, giving 1, and the others are 0.
  for (double& f : face_fn) f /= 4.0;
  nv[0] = sign * (a[1] * b[2] - a[2] * b[1]);
  nv[1] = sign * (a[2] * b[0] - a[0] * b[2]);
  nv[2] = sign * (a[0] * b[1] - a[1] * b[0]);
  const double area = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
  p.DET = area;
  // Must precede the divisions by area below: a zero or NaN area ends the run here.
  if (!(solidloop::relative_det(area, cur_extent, 2) > solidloop::DET_REL)) face_message(p, area);
  const double pressure = SKALPR(face_fn, p.PF, 4);
  p.TX = pressure * nv[0] / area;
  p.TY = pressure * nv[1] / area;
  p.TZ = pressure * nv[2] / area;
}

}  // namespace golt
