// JAC2DO on top of FUNQ2D (jac2do.hpp).
#include "legacy/plane/jac2do.hpp"

#include <cmath>

#include "base/platform/format.hpp"

namespace golt {

namespace {

constexpr int CONSOLE = 6;
constexpr double SIDE_EPS = 9.999999747378752e-6;  // the kernel's side test

// The determinant block of the kernel for a vanishing value: the value, the
// element, then the node table on the listing.
void report_zero(const Jac2doPoint& p, const char* what, double value) {
  const char* text = what[0] == 'D' ? "DETERMINANTE LESS THEN ZERO FOR ELEMENT NUMBER  "
                                    : "SIDE LENGTH FACTOR IS ZERO FOR ELEMENT NUMBER  ";
  for (int unit : {CONSOLE, static_cast<int>(p.IIZLAZ)}) {
    fio::write_free(unit, {what, value});
    fio::write_free(unit, {text, p.IEL});
  }
  fio::write_free(p.IIZLAZ, {"      NODES:       COORDINATES (X,Y):  "});
  for (int i = 0; i < p.NNOD; ++i) fio::write_fmt(p.IIZLAZ, "(I10,3X,2D13.5)", {i + 1, p.X[i], p.Y[i]});
}

void after_kernel(Jac2doPoint& p) {
  const int n = p.NNOD;
  if (p.DET == 0.0) report_zero(p, "DETERMINANTE = ", p.DET);
  for (int k = 0; k < 4; ++k) p.HP[k] = p.HB[k];
  if (n == 4) p.HP[0] = 1.0;
  if (p.PHI) {
    double fx = 0.0, fy = 0.0;
    for (int i = 0; i < n; ++i) {
      fx += p.HX[i] * p.PHI[i];
      fy += p.HY[i] * p.PHI[i];
    }
    p.DFDX = fx;
    p.DFDY = fy;
  }
  if (p.KSIDE == 0) return;
  if (p.DL == 0.0) report_zero(p, "SIDE LENGTH FACTOR = ", p.DL);

  // The side's outward normal, as the kernel takes it.
  double hr[MAX_PLANE_NODES], hs[MAX_PLANE_NODES], h[MAX_PLANE_NODES];
  quad_shape(p.R, p.S, n, QuadSet::Lagrange9, h, hr, hs);
  double nx, ny;
  if (std::fabs(p.R - 1.0) < SIDE_EPS || std::fabs(p.R + 1.0) < SIDE_EPS) {
    double xs = 0.0, ys = 0.0;
    for (int i = 0; i < n; ++i) {
      xs += hs[i] * p.X[i];
      ys += hs[i] * p.Y[i];
    }
    nx = p.R * ys;
    ny = -p.R * xs;
  } else {
    double xr = 0.0, yr = 0.0;
    for (int i = 0; i < n; ++i) {
      xr += hr[i] * p.X[i];
      yr += hr[i] * p.Y[i];
    }
    nx = -p.S * yr;
    ny = p.S * xr;
  }
  if (p.DL != 0.0) {
    nx /= p.DL;
    ny /= p.DL;
  } else {
    nx = ny = 0.0;
  }

  // The mixed pressure takes the loop's pressure functions.
  if (p.PENALT < 1.0) {
    double ps = 0.0;
    for (int k = 0; k < (n < 4 ? n : 4); ++k) ps += p.HP[k] * p.UE[2 * n + k];
    p.PS = ps;
  }
  p.QH = 0.0;
  if (p.KSIDE == 1) {
    p.TRX = p.FLUX1 - p.PS * nx;
    p.TRY = p.FLUX2 - p.PS * ny;
  } else {
    p.TRX = p.TRY = 0.0;
    p.QH = -p.FLUX1;
  }
}

}  // namespace

void JAC2DO(Jac2doPoint& p) {
  FUNQ2D(p);
  after_kernel(p);
}

void JAC2DO(Jac2doPoint& p, const QuadRefPoint& at) {
  FUNQ2D(p, at);
  after_kernel(p);
}

}  // namespace golt
