// PRES2D: penalty pressures at the reduced points of plane elements.
#include "elements/plane/pres2d.hpp"

#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/plane_element.hpp"

namespace golt {

void PRES2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("PRES2D");
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  // Only 4- and 9-node elements carry plane flow (the input refuses other
  // kinds); for anything else there are no pressures to recover.
  if (N != 4 && N != 9) return;
  // Recovery points: order 1 (4 nodes) or 2 (otherwise) in each direction.
  const int points = plane_recovery_points(N);
  const int order = points == 1 ? 1 : 2;
  if (ic.IDPRIT < points)
    fatal(" PRES2D: ROOM FOR " + std::to_string(ic.IDPRIT) + " PRESSURES PER ELEMENT, " +
          std::to_string(points) + " NEEDED");

  static plane::ElementValues ev;
  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.AMI = rc.AMI;
  q.PENALT = rc.PENALT;
  q.INDAX = ic.INDAX;
  q.AKT = rc.AKT;
  q.GUSM = rc.GUSM;
  q.IUPW = it.upwind;
  q.IIZLAZ = ic.IIZLAZ;
  q.KSIDE = 1;
  const QuadRefPoint* rule = quad_rule_points(N, order);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    plane::gather_element(s, e, N, false, false, ev);
    q.IEL = e;
    double* prit = s.PRIT + static_cast<std::int64_t>(ic.IDPRIT) * (e - 1);
    for (int k = 0; k < points; ++k) {
      FUNQ2D(q, rule[k]);
      prit[k] = q.PS;
    }
  }
}

void plane_recovered_pressure(const double* prit, const double* X, const double* Y, int N, double* p) {
  if (N != 9) {
    for (int a = 0; a < N; ++a) p[a] = prit[0];
    return;
  }
  // Four values at the points r, s = +-g (the point's x, y and pressure)
  // are c0 + c1 r + c2 s + c3 r s there: the coefficients are sums over the
  // points, the patterns 1, r, s, r s being orthogonal on them.
  const QuadRefPoint* pts = quad_rule_points(9, 2);
  struct Coefficients {
    double c0 = 0.0, c1 = 0.0, c2 = 0.0, c3 = 0.0;
  } x, y, f;
  const double g2 = pts[0].R * pts[0].R;
  auto add = [&](Coefficients& c, double v, const QuadRefPoint& pt) {
    c.c0 += v / 4.0;
    c.c1 += v * pt.R / (4.0 * g2);
    c.c2 += v * pt.S / (4.0 * g2);
    c.c3 += v * pt.R * pt.S / (4.0 * g2 * g2);
  };
  for (int k = 0; k < 4; ++k) {
    const QuadRefPoint& pt = pts[k];
    double xk = 0.0, yk = 0.0;
    for (int a = 0; a < 9; ++a) {
      xk += pt.H[a] * X[a];
      yk += pt.H[a] * Y[a];
    }
    add(x, xk, pt);
    add(y, yk, pt);
    add(f, prit[k], pt);
  }
  // b, c from the r and s parts: [x1 y1; x2 y2] [b; c] = [f1; f2]; then d
  // takes what is left of the r s part.
  const double det = x.c1 * y.c2 - x.c2 * y.c1;
  const double scale = (std::fabs(x.c1) + std::fabs(x.c2)) * (std::fabs(y.c1) + std::fabs(y.c2));
  const bool spans = std::fabs(det) > 1e-12 * scale;
  const double b = spans ? (f.c1 * y.c2 - f.c2 * y.c1) / det : 0.0;
  const double c = spans ? (x.c1 * f.c2 - x.c2 * f.c1) / det : 0.0;
  const double d = f.c3 - b * x.c3 - c * y.c3;
  // The nodes' parent coordinates (plane kernel order); the field about the
  // points' centre (x.c0, y.c0), where it is f.c0.
  static constexpr double RN[9] = {1, -1, -1, 1, 0, -1, 0, 1, 0};
  static constexpr double SN[9] = {1, 1, -1, -1, 1, 0, -1, 0, 0};
  for (int a = 0; a < 9; ++a) {
    const double rs = RN[a] * SN[a];
    p[a] = spans ? f.c0 + b * (X[a] - x.c0) + c * (Y[a] - y.c0) + d * rs
                 : f.c0 + f.c1 * RN[a] + f.c2 * SN[a] + f.c3 * rs;
  }
}

PressureMode plane_pressure_mode(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  const int N = ic.NDIM;
  if ((N != 4 && N != 9) || !s.PRIT || !s.CCORD || ic.NET <= 0) return {};
  PressureModeTally tally(ic.NET);
  if (N == 4) {
    node_patch_modes(s, 4, 2, nullptr, tally);
    return tally.result();
  }
  // Within each 9-node element, its four values at the Gauss points.
  const QuadRefPoint* pts = quad_rule_points(9, 2);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* row = s.NEL + static_cast<std::int64_t>(N + 1) * (e - 1);
    double places[8];
    for (int k = 0; k < 4; ++k)
      for (int i = 0; i < 2; ++i) {
        double x = 0.0;
        for (int a = 0; a < 9; ++a) x += pts[k].H[a] * s.CCORD[3 * static_cast<std::int64_t>(row[a] - 1) + i];
        places[2 * k + i] = x;
      }
    const double* p = s.PRIT + static_cast<std::int64_t>(ic.IDPRIT) * (e - 1);
    tally.add(linear_misfit(places, 2, 4, p), (p[0] + p[1] + p[2] + p[3]) / 4.0, &e, 1);
  }
  return tally.result();
}

}  // namespace golt
