// PRES2D: penalty pressures at the reduced points of plane elements.
#include "elements/plane/pres2d.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"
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

namespace {

// Of four values at four places, the part orthogonal to every linear field
// a + b x + c y, as the size of the pattern it makes at the places: the
// vector n orthogonal to the columns 1, x, y (the cofactors of the 4 x 3
// matrix) gives |n . p| / sum |n_k|, which is a for the checkerboard
// +-a on a parallelogram of places. 0 when the places do not span the plane.
double four_point_mode(const double* x, const double* y, const double* p) {
  const double xc = (x[0] + x[1] + x[2] + x[3]) / 4.0, yc = (y[0] + y[1] + y[2] + y[3]) / 4.0;
  double size = 0.0;
  for (int k = 0; k < 4; ++k) size = std::max({size, std::fabs(x[k] - xc), std::fabs(y[k] - yc)});
  if (!(size > 0.0)) return 0.0;
  double X[4], Y[4];
  for (int k = 0; k < 4; ++k) X[k] = (x[k] - xc) / size, Y[k] = (y[k] - yc) / size;
  double n[4], norm = 0.0, dot = 0.0;
  for (int k = 0; k < 4; ++k) {
    int r[3], m = 0;
    for (int j = 0; j < 4; ++j)
      if (j != k) r[m++] = j;
    // det [1 X Y] of the rows r, with the cofactor's sign.
    const double det = (X[r[1]] * Y[r[2]] - X[r[2]] * Y[r[1]]) - (X[r[0]] * Y[r[2]] - X[r[2]] * Y[r[0]]) +
                       (X[r[0]] * Y[r[1]] - X[r[1]] * Y[r[0]]);
    n[k] = (k % 2 == 0 ? 1.0 : -1.0) * det;
    norm += std::fabs(n[k]);
    dot += n[k] * p[k];
  }
  return norm > 1e-12 ? std::fabs(dot) / norm : 0.0;
}

}  // namespace

PressureMode plane_pressure_mode(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  const int N = ic.NDIM;
  PressureMode out;
  if ((N != 4 && N != 9) || !s.PRIT || !s.CCORD || ic.NET <= 0) return out;
  const std::int64_t row = N + 1;
  auto node_of = [&](std::int32_t e, int a) { return s.NEL[row * (e - 1) + a]; };
  auto coord = [&](std::int32_t n, int k) { return s.CCORD[3 * static_cast<std::int64_t>(n - 1) + k]; };
  std::vector<double> size_at(static_cast<std::size_t>(ic.NET) + 1, 0.0);  // the mode's size, by element
  double mode2 = 0.0, smooth2 = 0.0;
  if (N == 9) {
    const QuadRefPoint* pts = quad_rule_points(9, 2);
    for (std::int32_t e = 1; e <= ic.NET; ++e) {
      double x[4], y[4];
      for (int k = 0; k < 4; ++k) {
        x[k] = y[k] = 0.0;
        for (int a = 0; a < 9; ++a) {
          x[k] += pts[k].H[a] * coord(node_of(e, a), 0);
          y[k] += pts[k].H[a] * coord(node_of(e, a), 1);
        }
      }
      const double* p = s.PRIT + static_cast<std::int64_t>(ic.IDPRIT) * (e - 1);
      const double m = four_point_mode(x, y, p);
      const double mean = (p[0] + p[1] + p[2] + p[3]) / 4.0;
      mode2 += m * m;
      smooth2 += mean * mean;
      ++out.patches;
      size_at[static_cast<std::size_t>(e)] = m;
    }
  } else {
    // The elements about each node, from the corner words.
    const std::int64_t NP = ic.NPT;
    std::vector<std::int32_t> start(static_cast<std::size_t>(NP) + 2, 0), at;
    for (std::int32_t e = 1; e <= ic.NET; ++e)
      for (int a = 0; a < 4; ++a) ++start[static_cast<std::size_t>(node_of(e, a)) + 1];
    for (std::int64_t n = 1; n <= NP + 1; ++n) start[static_cast<std::size_t>(n)] += start[static_cast<std::size_t>(n - 1)];
    at.assign(static_cast<std::size_t>(start[static_cast<std::size_t>(NP) + 1]), 0);
    std::vector<std::int32_t> fill(start.begin(), start.end());
    for (std::int32_t e = 1; e <= ic.NET; ++e)
      for (int a = 0; a < 4; ++a) at[static_cast<std::size_t>(fill[static_cast<std::size_t>(node_of(e, a))]++)] = e;
    for (std::int64_t n = 1; n <= NP; ++n) {
      const std::int32_t b = start[static_cast<std::size_t>(n)], c = start[static_cast<std::size_t>(n) + 1];
      if (c - b != 4) continue;
      double x[4], y[4], p[4];
      for (int k = 0; k < 4; ++k) {
        const std::int32_t e = at[static_cast<std::size_t>(b + k)];
        x[k] = y[k] = 0.0;
        for (int a = 0; a < 4; ++a) x[k] += coord(node_of(e, a), 0) / 4.0, y[k] += coord(node_of(e, a), 1) / 4.0;
        p[k] = s.PRIT[static_cast<std::int64_t>(ic.IDPRIT) * (e - 1)];
      }
      // (The vector orthogonal to 1, x, y does not depend on the order of
      // the four.)
      const double m = four_point_mode(x, y, p);
      const double mean = (p[0] + p[1] + p[2] + p[3]) / 4.0;
      mode2 += m * m;
      smooth2 += mean * mean;
      ++out.patches;
      for (int k = 0; k < 4; ++k) {
        double& z = size_at[static_cast<std::size_t>(at[static_cast<std::size_t>(b + k)])];
        z = std::max(z, m);
      }
    }
  }
  if (out.patches == 0) return out;
  out.mode = std::sqrt(mode2 / out.patches);
  out.smooth = std::sqrt(smooth2 / out.patches);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const double z = size_at[static_cast<std::size_t>(e)];
    for (int k = 0; k < 3; ++k) {
      if (out.largest[k] != 0 && !(z > out.largest_size[k])) continue;
      for (int j = 2; j > k; --j) out.largest[j] = out.largest[j - 1], out.largest_size[j] = out.largest_size[j - 1];
      out.largest[k] = e, out.largest_size[k] = z;
      break;
    }
  }
  return out;
}

}  // namespace golt
