// The geometric check of the mesh before any step (see element_check.hpp).
//
// Quadrilaterals: the bilinear map of the four corners first (its
// determinant is linear in r and s, so its signs at the corners decide
// whether the corners enclose an area, run clockwise or cross), then, for
// the 9-node element, the determinant of the element's own map at its nine
// nodes and at the 3 x 3 Gauss points of its loop: a negative value there with
// sound corners means a mid-side or centre node lies out of its place.
// Tetrahedra: the determinant of the edge vectors from node 1, the volume
// times 6, as the linear kernels form it.
//
// "Zero" is relative: a determinant within 1e-10 of the element's squared
// (cubed) size counts as zero, so rounding of coincident or collinear input
// coordinates does not slip through.
#include "driver/element_check.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet_volume.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/spatial/cell_rows.hpp"

namespace golt {

namespace {

constexpr double ZERO = 1e-10;
constexpr int LISTING = 56;

std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4G", v);
  return b;
}

// Parent coordinates of the nine quadrilateral nodes.
constexpr double NODE_R[9] = {1, -1, -1, 1, 0, -1, 0, 1, 0};
constexpr double NODE_S[9] = {1, 1, -1, -1, 1, 0, -1, 0, 0};

// Jacobian determinant of the map of the first n nodes at (r, s).
double quad_det(const double* XYZ, int n, double r, double s) {
  double H[MAX_PLANE_NODES], Hr[MAX_PLANE_NODES], Hs[MAX_PLANE_NODES];
  quad_shape(r, s, n, QuadSet::Lagrange9, H, Hr, Hs);
  double j11 = 0, j12 = 0, j21 = 0, j22 = 0;
  for (int i = 0; i < n; ++i) {
    j11 += Hr[i] * XYZ[3 * i];
    j12 += Hr[i] * XYZ[3 * i + 1];
    j21 += Hs[i] * XYZ[3 * i];
    j22 += Hs[i] * XYZ[3 * i + 1];
  }
  return j11 * j22 - j12 * j21;
}

// Squared diameter of the element's bounding box, the scale of "zero".
double squared_size(const double* XYZ, int n, int dims) {
  double s = 0.0;
  for (int d = 0; d < dims; ++d) {
    double lo = XYZ[d], hi = XYZ[d];
    for (int i = 1; i < n; ++i) {
      lo = std::min(lo, XYZ[3 * i + d]);
      hi = std::max(hi, XYZ[3 * i + d]);
    }
    s += (hi - lo) * (hi - lo);
  }
  return s;
}

std::string quad_fault(const std::int32_t* nodes, const double* XYZ, int n) {
  const double tol = ZERO * squared_size(XYZ, n, 2);
  // Corners: the bilinear map of nodes 1-4.
  double corner[4];
  int negative = 0, zero = 0;
  for (int k = 0; k < 4; ++k) {
    corner[k] = quad_det(XYZ, 4, NODE_R[k], NODE_S[k]);
    if (corner[k] < -tol) ++negative;
    else if (corner[k] <= tol) ++zero;
  }
  if (zero == 4) return "collapsed: its corners enclose no area";
  if (negative == 4) return "inverted: its corners run clockwise (list them counter-clockwise)";
  if (negative > 0)
    return "mis-numbered: its corners do not run in order around the element, or it is not convex "
           "(det J changes sign between corners)";
  if (zero > 0) {
    int k = 0;
    while (std::fabs(corner[k]) > tol) ++k;
    return "degenerate: its corners " + std::to_string(nodes[(k + 3) % 4]) + ", " +
           std::to_string(nodes[k]) + " and " + std::to_string(nodes[(k + 1) % 4]) +
           " lie on one line (det J = 0 at corner " + std::to_string(nodes[k]) + ")";
  }
  if (n == 4) return {};

  // 9 nodes with sound corners: the element's own map at its nodes and at
  // the Gauss points of its loop.
  double worst = 0.0, wr = 0.0, ws = 0.0;
  bool first = true;
  auto probe = [&](double r, double s) {
    const double d = quad_det(XYZ, n, r, s);
    if (first || d < worst) worst = d, wr = r, ws = s, first = false;
  };
  for (int k = 0; k < n; ++k) probe(NODE_R[k], NODE_S[k]);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) probe(plane_gauss_point(3, i), plane_gauss_point(3, j));
  if (worst > tol) return {};
  // The node farthest from where straight sides would put it.
  int far = 4;
  double farthest = -1.0;
  for (int k = 4; k < n; ++k) {
    double H[MAX_PLANE_NODES];
    quad_shape(NODE_R[k], NODE_S[k], 4, QuadSet::Lagrange9, H, nullptr, nullptr);
    double x = 0.0, y = 0.0;
    for (int c = 0; c < 4; ++c) {
      x += H[c] * XYZ[3 * c];
      y += H[c] * XYZ[3 * c + 1];
    }
    const double d = std::hypot(XYZ[3 * k] - x, XYZ[3 * k + 1] - y);
    if (d > farthest) farthest = d, far = k;
  }
  return "a mid-side or centre node is out of place: det J = " + number(worst) + " at (r, s) = (" +
         number(wr) + ", " + number(ws) + "); node " + std::to_string(nodes[far]) + " (local node " +
         std::to_string(far + 1) + ") lies farthest from its place on straight sides";
}

// Corners: det(x2 - x1, x3 - x1, x4 - x1), six times the volume for the
// kernels with corner 1 at the origin of the volume coordinates (4 and 5
// nodes); the quadratic kernels put corner 4 there, which turns the sign.
std::string tet_corner_fault(const double* XYZ, bool corner4_origin) {
  double det = tet_volume6(XYZ, XYZ + 3, XYZ + 6, XYZ + 9);
  if (corner4_origin) det = -det;
  const double size = squared_size(XYZ, 4, 3);
  const double tol = ZERO * size * std::sqrt(size);
  if (std::fabs(det) <= tol)
    return corner4_origin ? "collapsed: its four corners lie in one plane (zero volume)"
                          : "collapsed: its four nodes lie in one plane (zero volume)";
  if (det < 0.0)
    return corner4_origin ? "inverted: nodes 1, 2, 3 run counter-clockwise seen from node 4 (the quadratic "
                            "cells number their corners the other way round from the linear ones: swap "
                            "two of nodes 1, 2, 3 and their edge nodes)"
                          : "inverted: nodes 1, 2, 3 run clockwise seen from node 4 (swap two of them)";
  return {};
}

std::string tet4_fault(const std::int32_t* /*nodes*/, const double* XYZ, int /*n*/) {
  return tet_corner_fault(XYZ, false);
}

// The quadratic cells: sound corners, then the determinant of the element's
// own map at its nodes and at the points of its rules; a negative value
// means an edge or centre node lies out of its place.
std::string tet_quadratic_fault(const std::int32_t* nodes, const double* XYZ, int n) {
  std::string corners = tet_corner_fault(XYZ, true);
  if (!corners.empty()) return corners;
  double X[TET_MAXNOD * 3] = {};
  for (int i = 0; i < n; ++i)
    for (int d = 0; d < 3; ++d) X[i + TET_MAXNOD * d] = XYZ[3 * i + d];
  TetIn in;
  in.X = X;
  in.NNOD = n;
  // Corner 4 at the origin: corners 1, 2, 3 at R = 1, S = 1, T = 1.
  static constexpr double NODE_RST[11][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0},
                                              {0.5, 0.5, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5},
                                              {0.5, 0, 0}, {0, 0.5, 0}, {0, 0, 0.5},
                                              {0.25, 0.25, 0.25}};
  double pts[11 + 4 + 5][3];
  int np = 0;
  for (int i = 0; i < n; ++i, ++np)
    for (int d = 0; d < 3; ++d) pts[np][d] = NODE_RST[i][d];
  for (int k = 1; k <= 4; ++k, ++np) {
    double W = 0;
    TETG4(pts[np][0], pts[np][1], pts[np][2], W, k);
  }
  for (int k = 1; k <= 5; ++k, ++np) {
    double W = 0;
    TETG5(pts[np][0], pts[np][1], pts[np][2], W, k);
  }
  const double size = squared_size(XYZ, 4, 3);
  const double tol = ZERO * size * std::sqrt(size);
  double worst = 0.0;
  int at = -1;
  for (int p = 0; p < np; ++p) {
    in.R = pts[p][0];
    in.S = pts[p][1];
    in.T = pts[p][2];
    // Coordinates only: the determinant of the map, without the kernel's
    // message for a small one.
    const double det = tet_quadratic_map_det(in);
    if (det <= tol && (at < 0 || det < worst)) {
      worst = det;
      at = p;
    }
  }
  (void)nodes;
  if (at < 0) return {};
  return "an edge or centre node is out of place: det J = " + number(worst) + " at (R, S, T) = (" +
         number(pts[at][0]) + ", " + number(pts[at][1]) + ", " + number(pts[at][2]) + ")";
}

// 8-node spatial rows (cell_rows.hpp): a tetrahedron row as the 4-node
// tetrahedron; a prism row by the volumes of the three tetrahedra it is cut
// into (the cut hands each over positive, so only a zero volume is a
// fault); a hexahedron by the determinant of its trilinear map at the eight
// corners and the eight points of its 2 x 2 x 2 rule.
std::string cell8_fault(const std::int32_t* nodes, const double* XYZ, int /*n*/) {
  const CellKind kind = cell_kind(nodes);
  if (kind == CellKind::Tetrahedron) return tet4_fault(nodes, XYZ, 4);
  const double size = squared_size(XYZ, 8, 3);
  const double tol = ZERO * size * std::sqrt(size);
  if (kind == CellKind::Prism) {
    for (const auto& t : PRISM_TETRAHEDRA) {
      double c[4][3];
      for (int k = 0; k < 4; ++k)
        for (int d = 0; d < 3; ++d) c[k][d] = XYZ[3 * (t[k] - 1) + d];
      double a[3], b[3], e[3];
      for (int d = 0; d < 3; ++d) {
        a[d] = c[1][d] - c[0][d];
        b[d] = c[2][d] - c[0][d];
        e[d] = c[3][d] - c[0][d];
      }
      const double det = a[0] * (b[1] * e[2] - b[2] * e[1]) - a[1] * (b[0] * e[2] - b[2] * e[0]) +
                         a[2] * (b[0] * e[1] - b[1] * e[0]);
      if (std::fabs(det) <= tol) return "collapsed: a prism with zero volume between its two triangles";
    }
    return {};
  }
  static constexpr double CORNER[8][3] = {{1, 1, 1},   {-1, 1, 1},  {-1, -1, 1},  {1, -1, 1},
                                          {1, 1, -1},  {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}};
  double worst = 0.0;
  bool first = true;
  auto probe = [&](double r, double s, double t) {
    double H[MAX_HEX_NODES], W[8], dH[3 * MAX_HEX_NODES];
    hexkernel::shape(r, s, t, 8, H, W, dH);
    double J[3][3] = {};
    for (int i = 0; i < 8; ++i)
      for (int a = 0; a < 3; ++a)
        for (int d = 0; d < 3; ++d) J[a][d] += dH[3 * i + a] * XYZ[3 * i + d];
    const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                       J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                       J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
    if (first || det < worst) worst = det, first = false;
  };
  const double g = hex_gauss_point(2, 2);
  for (const auto& c : CORNER) {
    probe(c[0], c[1], c[2]);
    probe(g * c[0], g * c[1], g * c[2]);
  }
  if (worst > tol) return {};
  return "inverted or collapsed hexahedron: det J = " + number(worst) +
         " (nodes 1-4 run counter-clockwise seen from above, at t = 1 over nodes 5-8)";
}

// One row per element kind that this build solves.
struct ElementKind {
  std::int32_t NETIP, NDIM;
  std::string (*fault)(const std::int32_t* nodes, const double* XYZ, int n);
};

constexpr ElementKind KINDS[] = {
    {2, 4, quad_fault},
    {2, 9, quad_fault},
    {3, 4, tet4_fault},
    {3, 5, tet4_fault},
    {3, 8, cell8_fault},
    {3, 10, tet_quadratic_fault},
    {3, 11, tet_quadratic_fault},
};

const ElementKind* kind_of(std::int32_t NETIP, std::int32_t NDIM) {
  for (const ElementKind& k : KINDS)
    if (k.NETIP == NETIP && k.NDIM == NDIM) return &k;
  return nullptr;
}

std::string fault_of(const ElementKind& kind, const std::int32_t* nodes, const double* XYZ) {
  // A node listed twice collapses the element whatever the coordinates
  // (save the repeated and zero words of tetrahedron and prism rows).
  const bool cells = kind.NETIP == 3 && kind.NDIM == 8 && cell_kind(nodes) != CellKind::Hexahedron;
  for (int i = 0; i < kind.NDIM && !cells; ++i)
    for (int j = 0; j < i; ++j)
      if (nodes[i] == nodes[j])
        return "collapsed: node " + std::to_string(nodes[i]) + " is listed twice";
  return kind.fault(nodes, XYZ, kind.NDIM);
}

void report(const std::string& message) {
  fio::write_record(fio::CONSOLE_OUT, " " + message);
  if (fio::is_open(LISTING)) fio::write_record(LISTING, " " + message);
}

}  // namespace

std::string element_geometry_fault(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* NODES,
                                   const double* XYZ) {
  const ElementKind* kind = kind_of(NETIP, NDIM);
  return kind ? fault_of(*kind, NODES, XYZ) : std::string();
}

void check_element_geometry(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET,
                            const std::int32_t* NEL, const double* CORD, std::int32_t NP,
                            const std::vector<long>* LINES) {
  const ElementKind* kind = kind_of(NETIP, NDIM);
  if (!kind) return;
  double XYZ[3 * 21];
  std::int64_t bad = 0;
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* nodes = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    bool in_range = true;
    const int words = NETIP == 3 && NDIM == 8 && nodes[4] == 0 ? 4 : NDIM;
    for (int i = 0; i < words; ++i) {
      if (nodes[i] < 1 || nodes[i] > NP) {
        in_range = false;   // the element reader refuses these; nothing to map
        break;
      }
      for (int d = 0; d < 3; ++d) XYZ[3 * i + d] = CORD[3 * (static_cast<std::int64_t>(nodes[i]) - 1) + d];
    }
    if (!in_range) continue;
    const std::string fault = fault_of(*kind, nodes, XYZ);
    if (fault.empty()) continue;
    if (++bad > ELEMENT_CHECK_LISTED) continue;
    std::string msg = "*** INPUT ERROR";
    if (LINES && static_cast<std::size_t>(e) < LINES->size() && (*LINES)[e] > 0)
      msg += " in deck line " + std::to_string((*LINES)[e]);
    msg += ", ELEMENT-CARD, element " + std::to_string(e) + " (nodes";
    for (int i = 0; i < NDIM; ++i) msg += " " + std::to_string(nodes[i]);
    msg += "): " + fault;
    report(msg);
  }
  if (bad == 0) return;
  std::string summary = "*** INPUT ERROR: " + std::to_string(bad) +
                        (bad == 1 ? " element has" : " elements have") +
                        " a zero or negative Jacobian determinant";
  if (bad > ELEMENT_CHECK_LISTED)
    summary += " (the first " + std::to_string(ELEMENT_CHECK_LISTED) + " are listed above)";
  fatal(summary + "; the mesh is refused before any step", EXIT_INPUT);
}

}  // namespace golt
