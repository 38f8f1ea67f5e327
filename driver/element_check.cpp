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
//
// Overlaps come from one sort of the elements by their corner sets and the
// face index (one sort of every element face): nothing is looked up per
// element in a loop over the others.
#include "driver/element_check.hpp"

#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "driver/deck_checks.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet_volume.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/element_topology.hpp"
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
  // A mesh from gmsh in either of its node orders, with the last two edge
  // nodes the other way round, comes here (docs/DECKS.md 7.5).
  return "an edge or centre node is out of place: det J = " + number(worst) + " at (R, S, T) = (" +
         number(pts[at][0]) + ", " + number(pts[at][1]) + ", " + number(pts[at][2]) +
         "); the edge nodes follow the corners in the order 1-2, 2-3, 3-1, 1-4, 2-4, 3-4 (nodes 5-10): a cell "
         "from gmsh takes golt's node i from node m[i] of the cell (0-based), m = [0, 2, 1, 3, 6, 5, 4, 7, 9, 8] "
         "as meshio reads a .msh file (VTK's order), m = [0, 2, 1, 3, 6, 5, 4, 7, 8, 9] from gmsh's own order "
         "(its Python API), and the two orders differ in the last two edge nodes, which this fault often "
         "is (docs/DECKS.md, section 7.5)";
}

// Two opposite faces of a hexahedron whose corners pair off across the
// element as a half turn of one face against the other would: every corner
// of face A, seen from A's centre, points away from its partner on face B
// seen from B's centre. Nodes 5-8 written two corners round (1 2 3 4 7 8 5 6)
// fold the map through the element's middle, where det J reads 0 or barely
// above it, so the sampled determinant alone can miss it. The three pairs
// of opposite faces, as row words, partners in the same places.
constexpr int HEX_FACE_PAIRS[3][2][4] = {
    {{1, 2, 3, 4}, {5, 6, 7, 8}}, {{1, 4, 8, 5}, {2, 3, 7, 6}}, {{1, 2, 6, 5}, {4, 3, 7, 8}}};

// The first pair of faces turned half round against each other, -1 if none.
int hex_turned_pair(const double* XYZ) {
  for (int p = 0; p < 3; ++p) {
    double mid[2][3] = {};
    for (int f = 0; f < 2; ++f)
      for (int k = 0; k < 4; ++k)
        for (int d = 0; d < 3; ++d) mid[f][d] += 0.25 * XYZ[3 * (HEX_FACE_PAIRS[p][f][k] - 1) + d];
    bool turned = true;
    for (int k = 0; k < 4 && turned; ++k) {
      double dot = 0.0;
      for (int d = 0; d < 3; ++d)
        dot += (XYZ[3 * (HEX_FACE_PAIRS[p][0][k] - 1) + d] - mid[0][d]) *
               (XYZ[3 * (HEX_FACE_PAIRS[p][1][k] - 1) + d] - mid[1][d]);
      turned = dot < 0.0;
    }
    if (turned) return p;
  }
  return -1;
}

// The hexahedron of n = 8 or 21 nodes: its corners must not pair off half
// a turn round, and det J of the trilinear map of the corners (and, for 21
// nodes, of the element's own map) must stay above zero at the 27 points of
// the 3 x 3 x 3 lattice of corners, edge, face and body centres and at the
// eight points of the 2 x 2 x 2 rule.
std::string hex_fault(const std::int32_t* nodes, const double* XYZ, int n) {
  const int turned = hex_turned_pair(XYZ);
  if (turned >= 0) {
    std::string a, b;
    for (int k = 0; k < 4; ++k) {
      a += (k ? " " : "") + std::to_string(nodes[HEX_FACE_PAIRS[turned][0][k] - 1]);
      b += (k ? " " : "") + std::to_string(nodes[HEX_FACE_PAIRS[turned][1][k] - 1]);
    }
    return "mis-numbered hexahedron: face " + b + " is numbered from the corner opposite the one facing face " +
           a + "'s first corner (half a turn round), so the element folds through its middle: list the "
           "corners of the one face in the same turn and from the same corner as the other";
  }
  const double size = squared_size(XYZ, 8, 3);
  const double tol = ZERO * size * std::sqrt(size);
  double worst = 0.0, wr = 0.0, ws = 0.0, wt = 0.0;
  bool first = true;
  auto probe = [&](int nnod, double r, double s, double t) {
    double H[MAX_HEX_NODES], W[8], dH[3 * MAX_HEX_NODES];
    hexkernel::shape(r, s, t, nnod, H, W, dH);
    double J[3][3] = {};
    for (int i = 0; i < nnod; ++i)
      for (int a = 0; a < 3; ++a)
        for (int d = 0; d < 3; ++d) J[a][d] += dH[3 * i + a] * XYZ[3 * i + d];
    const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                       J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                       J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
    if (first || det < worst) worst = det, wr = r, ws = s, wt = t, first = false;
  };
  auto sample = [&](int nnod) {
    for (int i = -1; i <= 1; ++i)
      for (int j = -1; j <= 1; ++j)
        for (int k = -1; k <= 1; ++k) probe(nnod, i, j, k);
    const double g = hex_gauss_point(2, 2);
    for (int i = -1; i <= 1; i += 2)
      for (int j = -1; j <= 1; j += 2)
        for (int k = -1; k <= 1; k += 2) probe(nnod, g * i, g * j, g * k);
  };
  sample(8);
  if (worst <= tol)
    return "inverted or collapsed hexahedron: det J = " + number(worst) + " at (r, s, t) = (" + number(wr) +
           ", " + number(ws) + ", " + number(wt) +
           ") (nodes 1-4 run counter-clockwise seen from above, at t = 1 over nodes 5-8)";
  if (n == 8) return {};
  first = true;
  sample(n);
  if (worst <= tol)
    return "an edge or centre node is out of place: det J = " + number(worst) + " at (r, s, t) = (" +
           number(wr) + ", " + number(ws) + ", " + number(wt) + ")";
  return {};
}

// 8-node spatial rows (cell_rows.hpp): a tetrahedron row as the 4-node
// tetrahedron; a prism row by the volumes of the three tetrahedra it is cut
// into (the cut hands each over positive, so one sign for all three is
// sound, either sign: a zero volume, or volumes of both signs, which a
// triangle numbered from another corner than its partner gives, is a
// fault); a hexahedron as hex_fault.
std::string cell8_fault(const std::int32_t* nodes, const double* XYZ, int n) {
  const CellKind kind = cell_kind(nodes);
  if (kind == CellKind::Tetrahedron) return tet4_fault(nodes, XYZ, 4);
  if (kind != CellKind::Prism) return hex_fault(nodes, XYZ, n);
  const double size = squared_size(XYZ, 8, 3);
  const double tol = ZERO * size * std::sqrt(size);
  int positive = 0, negative = 0;
  for (const auto& t : PRISM_TETRAHEDRA) {
    double c[4][3];
    for (int k = 0; k < 4; ++k)
      for (int d = 0; d < 3; ++d) c[k][d] = XYZ[3 * (t[k] - 1) + d];
    const double det = tet_volume6(c[0], c[1], c[2], c[3]);
    if (std::fabs(det) <= tol) return "collapsed: a prism with zero volume between its two triangles";
    ++(det > 0.0 ? positive : negative);
  }
  if (positive > 0 && negative > 0)
    return "mis-numbered prism: its triangles " + std::to_string(nodes[0]) + " " + std::to_string(nodes[1]) +
           " " + std::to_string(nodes[2]) + " and " + std::to_string(nodes[4]) + " " + std::to_string(nodes[5]) +
           " " + std::to_string(nodes[6]) +
           " are not numbered in the same turn from partner corners (word 5 opposite word 1, 6 opposite 2, "
           "7 opposite 3), so the prism folds";
  return {};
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
    {3, 21, hex_fault},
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

// A line of a refusal, on the console and in the listing.
void report(const std::string& message) {
  fio::write_record(fio::CONSOLE_OUT, " " + message);
  if (fio::is_open(LISTING)) fio::write_record(LISTING, " " + message);
}

// A warning, each line after one blank, on the console and in the listing.
void warn(std::vector<std::string> lines) {
  for (std::string& l : lines) l.insert(0, 1, ' ');
  warn_console_and_listing(LISTING, lines);
}

// The deck line of element e's card, 0 when it is not known.
long line_of(std::int32_t e, const std::vector<long>* LINES) {
  return LINES && static_cast<std::size_t>(e) < LINES->size() ? (*LINES)[static_cast<std::size_t>(e)] : 0;
}

// The head of a message about element e: its card's line, its number and
// its nodes.
std::string element_head(std::int32_t e, const std::int32_t* nodes, std::int32_t NDIM,
                         const std::vector<long>* LINES) {
  const long line = line_of(e, LINES);
  std::string msg = "*** INPUT ERROR" + (line > 0 ? " in deck line " + std::to_string(line) : std::string()) +
                    ", ELEMENT-CARD, element " + std::to_string(e) + " (nodes";
  for (int i = 0; i < NDIM; ++i) msg.append(" ").append(std::to_string(nodes[i]));
  return msg + ")";
}

// "element e (deck line L)".
std::string element_named(std::int32_t e, const std::vector<long>* LINES) {
  const long line = line_of(e, LINES);
  return "element " + std::to_string(e) + (line > 0 ? " (deck line " + std::to_string(line) + ")" : std::string());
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
  // The extent of each element (the diagonal of the box around its nodes),
  // for the faults: an element whose nodes lie far apart against the mesh's
  // typical element reaches across it.
  auto extent = [&](const std::int32_t* nodes, int words) {
    double lo[3] = {}, hi[3] = {};
    for (int i = 0; i < words; ++i)
      for (int d = 0; d < 3; ++d) {
        const double v = CORD[3 * (static_cast<std::int64_t>(nodes[i]) - 1) + d];
        lo[d] = i == 0 ? v : std::min(lo[d], v);
        hi[d] = i == 0 ? v : std::max(hi[d], v);
      }
    return std::hypot(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]);
  };
  auto words_of = [&](const std::int32_t* nodes) { return NETIP == 3 && NDIM == 8 && nodes[4] == 0 ? 4 : NDIM; };
  struct Fault {
    std::int32_t e;
    std::string text;
  };
  std::vector<Fault> faults;
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* nodes = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    bool in_range = true;
    const int words = words_of(nodes);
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
    faults.push_back({e, fault});
  }
  if (bad == 0) return;
  // The median extent of the mesh's elements.
  std::vector<double> sizes;
  sizes.reserve(static_cast<std::size_t>(NET));
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* nodes = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    bool in_range = true;
    for (int i = 0; i < words_of(nodes) && in_range; ++i) in_range = nodes[i] >= 1 && nodes[i] <= NP;
    if (in_range) sizes.push_back(extent(nodes, words_of(nodes)));
  }
  double typical = 0.0;
  if (!sizes.empty()) {
    std::nth_element(sizes.begin(), sizes.begin() + static_cast<std::ptrdiff_t>(sizes.size() / 2), sizes.end());
    typical = sizes[sizes.size() / 2];
  }
  bool spanning = false;
  for (const Fault& f : faults) {
    const std::int32_t* nodes = NEL + static_cast<std::int64_t>(NDIM + 1) * (f.e - 1);
    const double size = extent(nodes, words_of(nodes));
    std::string text = element_head(f.e, nodes, NDIM, LINES) + ": " + f.text;
    // Reused node numbers that join opposite boundaries (a periodic mesh)
    // make elements that reach across the mesh.
    if (typical > 0.0 && size > 3.0 * typical) {
      spanning = true;
      text += "; its nodes lie " + number(size / typical) +
              " times as far apart as those of the mesh's typical element: if the mesh reuses the node numbers "
              "of one boundary on the opposite one to make the flow periodic, note that the program has no "
              "periodic condition (such an element reaches across the mesh); give that boundary its own nodes "
              "and prescribe its values, or mesh a whole period of the flow";
    }
    report(text);
  }
  std::string summary = "*** INPUT ERROR: " + std::to_string(bad) +
                        (bad == 1 ? " element has" : " elements have") +
                        " a zero or negative Jacobian determinant";
  if (bad > ELEMENT_CHECK_LISTED)
    summary += " (the first " + std::to_string(ELEMENT_CHECK_LISTED) + " are listed above)";
  if (spanning) summary += " (elements that reach across the mesh: the program has no periodic condition)";
  fatal(summary + "; the mesh is refused before any step", EXIT_INPUT);
}

namespace {

// Nodes closer than this share of the mesh's size (the diagonal of the box
// around its element nodes) are one point: far below any element of a mesh
// that passes the element check, far above the rounding of coordinates
// written out to ten digits.
constexpr double COINCIDENT = 1e-8;

std::string fatal_summary(std::int64_t count, const char* one, const char* many, const char* what) {
  std::string s = "*** INPUT ERROR: " + std::to_string(count) + (count == 1 ? one : many) + what;
  if (count > ELEMENT_CHECK_LISTED)
    s += " (the first " + std::to_string(ELEMENT_CHECK_LISTED) + " are listed above)";
  return s + "; the mesh is refused before any step";
}

}  // namespace

void check_element_overlaps(const FaceIndex& faces, std::int32_t NET, const double* CORD,
                            const std::vector<long>* LINES) {
  const std::int32_t NETIP = faces.NETIP(), NDIM = faces.NDIM();
  if (!has_element_topology(NETIP, NDIM) || NET < 2) return;

  // Elements with the same set of corners: sorted by their corners.
  struct Corners {
    std::array<std::int32_t, MAX_ROW_CORNERS> key;
    std::int32_t e;
  };
  std::vector<Corners> sets(static_cast<std::size_t>(NET));
  for (std::int32_t e = 1; e <= NET; ++e) {
    Corners& c = sets[static_cast<std::size_t>(e - 1)];
    c.key.fill(0);
    c.e = e;
    // The corners in ascending order after zeros (corners are 1 or above).
    row_corners(NETIP, NDIM, faces.row(e), c.key.data());
    std::sort(c.key.begin(), c.key.end());
  }
  std::sort(sets.begin(), sets.end(),
            [](const Corners& a, const Corners& b) { return a.key != b.key ? a.key < b.key : a.e < b.e; });
  std::int64_t repeats = 0;
  for (std::size_t i = 0; i < sets.size();) {
    std::size_t j = i + 1;
    for (; j < sets.size() && sets[j].key == sets[i].key; ++j)
      if (++repeats <= ELEMENT_CHECK_LISTED)
        report(element_head(sets[j].e, faces.row(sets[j].e), NDIM, LINES) + ": it has the corners of " +
               element_named(sets[i].e, LINES) +
               ", so the two fill the same space and the mesh holds it twice (as a mesh written out twice "
               "does): remove one of them, or give the element the corners of its own place");
    i = j;
  }
  if (repeats > 0)
    fatal(fatal_summary(repeats, " element has", " elements have", " the corners of another element"),
          EXIT_INPUT);

  // A face inside the mesh joins two elements, one on either side of it: a
  // third holder, or a second one on the same side, overlaps.
  auto at = [&](std::int32_t n, int d) { return CORD[3 * (static_cast<std::int64_t>(n) - 1) + d]; };
  auto same_side = [&](const FaceHolder& a, const FaceHolder& b) {
    std::int32_t corners[4];
    const int m = row_face_corners(NETIP, NDIM, faces.row(a.element), a.face, corners);
    double n[3], p[3], size = 0.0;
    if (!face_geometry(CORD, corners, m, n, p, size)) return false;
    // The signed distance of each element's centre (of its corners) from it.
    auto side = [&](const FaceHolder& h) {
      std::int32_t c[MAX_ROW_CORNERS];
      const int k = row_corners(NETIP, NDIM, faces.row(h.element), c);
      double s = 0.0;
      for (int d = 0; d < 3; ++d) {
        double centre = 0.0;
        for (int i = 0; i < k; ++i) centre += at(c[i], d) / k;
        s += n[d] * (centre - p[d]);
      }
      return std::fabs(s) > ZERO * size ? s : 0.0;
    };
    return side(a) * side(b) > 0.0;
  };
  const char* face = NETIP == 2 ? "side" : "face";
  std::int64_t crowded = 0;
  faces.for_each_face([&](const FaceHolder* h, std::size_t n) {
    if (n < 2 || (n == 2 && !same_side(h[0], h[1])) || ++crowded > ELEMENT_CHECK_LISTED) return;
    std::int32_t corners[4];
    const int m = row_face_corners(NETIP, NDIM, faces.row(h[0].element), h[0].face, corners);
    std::string msg = element_head(h[0].element, faces.row(h[0].element), NDIM, LINES) + ": its " + face +
                      " of corners";
    for (int k = 0; k < m; ++k) msg += " " + std::to_string(corners[k]);
    msg += " is a " + std::string(face) + " of ";
    for (std::size_t k = 1; k < n; ++k)
      msg += (k == 1 ? "" : k + 1 == n ? " and " : ", ") + element_named(h[k].element, LINES);
    msg += n == 2 ? " as well, and the two lie on the same side of it: they overlap"
                  : " as well, but a " + std::string(face) + " bounds two elements at most (one on either side): "
                                                            "the elements overlap";
    report(msg + "; give each part of the domain one element");
  });
  if (crowded > 0)
    fatal(fatal_summary(crowded, NETIP == 2 ? " side joins" : " face joins", NETIP == 2 ? " sides join" : " faces join",
                        " elements that overlap"),
          EXIT_INPUT);
}

namespace {

std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// A node whose free velocity components carry more than this share of the
// square of a face's unit normal lets the flow through the face.
constexpr double OPEN_SHARE = 0.01;

}  // namespace

void check_conforming_faces(const FaceIndex& faces, const double* CORD, const std::int32_t* IDKOD,
                            const std::vector<long>* LINES) {
  const std::int32_t NETIP = faces.NETIP(), NDIM = faces.NDIM();
  if (!has_element_topology(NETIP, NDIM)) return;
  const std::vector<FaceContact> contacts = faces.boundary_contacts(CORD);
  if (contacts.empty()) return;
  const int velocities = NETIP == 2 ? 2 : 3;
  auto code = [&](std::int32_t n, int k) { return IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };
  auto holds = [&](std::int32_t e, std::int32_t n) {
    const std::int32_t* r = faces.row(e);
    return std::find(r, r + NDIM, n) != r + NDIM;
  };
  auto xyz = [&](std::int32_t n, int d) { return CORD[3 * (static_cast<std::int64_t>(n) - 1) + d]; };
  const char* side = NETIP == 2 ? "side" : "face";
  const std::string sides = NETIP == 2 ? "sides" : "faces";
  std::int64_t refused = 0, gapped = 0, overlapped = 0;
  // Open seams across more than a tenth of a face and less than a fifth:
  // told of, the first named.
  std::int64_t wide = 0;
  std::string first_wide;
  for (const FaceContact& c : contacts) {
    std::int32_t na[MAX_FACE_NODES], nb[MAX_FACE_NODES], corners[4];
    const int ka = row_face_nodes(NETIP, NDIM, faces.row(c.a.element), c.a.face, na);
    const int kb = row_face_nodes(NETIP, NDIM, faces.row(c.b.element), c.b.face, nb);
    const int m = row_face_corners(NETIP, NDIM, faces.row(c.a.element), c.a.face, corners);
    double n[3], centre[3], size = 0.0;
    if (!face_geometry(CORD, corners, m, n, centre, size)) continue;
    // Where the two elements are joined (a node of both) the flow crosses;
    // the other nodes of the two faces decide. OPEN_A, OPEN_B: the flow can
    // go through a's face, b's face.
    bool free = false;
    auto look = [&](const std::int32_t* nodes, int k, std::int32_t other) {
      bool open = false;
      for (int i = 0; i < k; ++i) {
        if (holds(other, nodes[i])) continue;
        double through = 0.0;
        for (int v = 1; v <= velocities; ++v)
          if (code(nodes[i], v) == 0) through += n[v - 1] * n[v - 1], free = true;
        open = open || through > OPEN_SHARE;
        free = free || code(nodes[i], 5) == 0;
      }
      return open;
    };
    const bool open_a = look(na, ka, c.b.element), open_b = look(nb, kb, c.a.element);
    const bool open = open_a || open_b;
    auto listed = [](const std::int32_t* nodes, int k) {
      std::string s;
      for (int i = 0; i < k; ++i) s.append(" ").append(std::to_string(nodes[i]));
      return s;
    };
    if (c.gap > 0.0) {
      // Across a gap, or overlapping: a fault where the flow can go through
      // either face. Both open: the two sides of a seam, each left an open
      // boundary; one open: an outlet into a slit (or into the other
      // element) that no flow can pass. Faces whose normal velocity is
      // fixed on both sides (walls, slip baffles, an inlet facing a wall)
      // close it.
      if (!open) continue;
      const std::string what = NETIP == 2 ? "side's length" : "face's size";
      if (c.wide) {
        if (wide++ == 0)
          first_wide = "ELEMENT " + std::to_string(c.a.element) + ": ITS " + upper(side) + " OF NODES" +
                       listed(na, ka) + " AND THE " + upper(side) + " OF NODES" + listed(nb, kb) + " OF ELEMENT " +
                       std::to_string(c.b.element) + " FACE EACH OTHER ACROSS A GAP OF " + number(c.gap) + " (" +
                       number(c.gap / c.smaller) + " OF THE SMALLER " + upper(what) + " " + number(c.smaller) +
                       "), THE VELOCITY THROUGH " + (open_a && open_b ? "BOTH" : "ONE") + " FREE";
        continue;
      }
      if (++(c.overlap ? overlapped : gapped) > ELEMENT_CHECK_LISTED) continue;
      const std::string through =
          open_a && open_b ? "both free"
                           : std::string("the ") + side + " of " + (open_a ? "element " + std::to_string(c.a.element)
                                                                          : "element " + std::to_string(c.b.element)) +
                                 " free (that of element " +
                                 std::to_string(open_a ? c.b.element : c.a.element) + " fixed)";
      const std::string why =
          open_a && open_b
              ? std::string(c.overlap ? "the two elements overlap and are not joined"
                                      : "the two elements are not joined") +
                    ", so each " + side + " acts as an open boundary and no flow crosses the seam between them"
              : std::string("the two elements are not joined, so the open ") + side + " is an outlet into " +
                    (c.overlap ? "the other element" : "a slit") + " that no flow can pass";
      report(element_head(c.a.element, faces.row(c.a.element), NDIM, LINES) + ": its " + side + " of nodes" +
             listed(na, ka) + " and the " + side + " of nodes" + listed(nb, kb) + " of " +
             element_named(c.b.element, LINES) +
             (c.overlap ? " overlap each other by " : " face each other across a gap of ") + number(c.gap) + " (" +
             number(c.gap / c.smaller) + " of the smaller " + what + " " + number(c.smaller) +
             "), with the velocity through " + through + ": " + why + "; " +
             (c.overlap ? "move the nodes of the two " + sides + " onto one " + (NETIP == 2 ? "line" : "surface") +
                              " and merge them"
                        : "merge the nodes of the two " + sides) +
             " (give the elements on either side the same nodes along the seam), or fix the velocity through " +
             (open_a && open_b ? "them" : "the open " + std::string(side)) + " if a wall or a slip baffle is meant");
      continue;
    }
    // A node of one face on the other, at none of its nodes: with a node
    // shared as well, the faces are joined in part and hang on each other
    // (a node hanging on a side), a fault whatever is free there, the
    // temperature too. Faces that share no node (a baffle of doubled nodes,
    // a thin wall with staggered nodes) may be an adiabatic wall: only a
    // free velocity through them opens a slit.
    auto twin_of = [&](std::int32_t node, const std::int32_t* nodes, int k) {
      for (int j = 0; j < k; ++j) {
        double d = 0.0;
        for (int x = 0; x < 3; ++x) d += (xyz(node, x) - xyz(nodes[j], x)) * (xyz(node, x) - xyz(nodes[j], x));
        if (std::sqrt(d) <= 1e-3 * size) return nodes[j];
      }
      return std::int32_t{0};
    };
    bool shared = false, hanging = false;
    for (int i = 0; i < ka && !shared; ++i) shared = std::find(nb, nb + kb, na[i]) != nb + kb;
    for (int i = 0; i < c.on_count && shared && !hanging; ++i)
      hanging = i < c.on_a ? twin_of(c.on[static_cast<std::size_t>(i)], nb, kb) == 0
                           : twin_of(c.on[static_cast<std::size_t>(i)], na, ka) == 0;
    const bool fault = c.pattern ? free : (open || (shared && hanging && free));
    if (!fault || ++refused > ELEMENT_CHECK_LISTED) continue;
    std::int32_t cb[4];
    const int mb = row_face_corners(NETIP, NDIM, faces.row(c.b.element), c.b.face, cb);
    std::string msg = element_head(c.a.element, faces.row(c.a.element), NDIM, LINES);
    if (c.pattern) {
      std::string shared;
      for (int i = 0; i < m; ++i)
        if (std::find(cb, cb + mb, corners[i]) != cb + mb) shared += " " + std::to_string(corners[i]);
      msg += ": its face of corners" + listed(corners, m) + " and the face of corners" + listed(cb, mb) + " of " +
             element_named(c.b.element, LINES) + " share the corners" + shared +
             " but not their pattern: the faces of the two elements do not match, so that they leave a gap "
             "between them; number the corners of each element in its kind's order (a face begun at another "
             "corner or turned is another face)";
      report(msg);
      continue;
    }
    msg += ": its " + std::string(side) + " of nodes" + listed(na, ka) + " and the " + side + " of nodes" +
           listed(nb, kb) + " of " + element_named(c.b.element, LINES) + " lie on one " +
           (NETIP == 2 ? "line" : "surface") + " facing each other, but the two elements are not joined there";
    // Each node of one face on the other: at one of its nodes (doubled
    // nodes), or between them (a node hanging on it).
    for (int i = 0; i < c.on_count; ++i) {
      const std::int32_t node = c.on[static_cast<std::size_t>(i)];
      const bool of_a = i < c.on_a;
      const std::int32_t other = of_a ? c.b.element : c.a.element;
      const std::int32_t* nodes = of_a ? nb : na;
      const int k = of_a ? kb : ka;
      const std::int32_t twin = twin_of(node, nodes, k);
      msg += "; node " + std::to_string(node) +
             (twin ? " lies at node " + std::to_string(twin) + " of element " + std::to_string(other) +
                         " but is another node"
                   : " lies on the " + std::string(side) + " of element " + std::to_string(other) +
                         " but is no node of it");
    }
    msg += open ? ". The velocity is free there, so the slit acts as an open boundary inside the domain: give the "
                  "elements on either side the same nodes along it (one node at each point, a side or face split "
                  "where its neighbours are), or fix the velocities there if a wall is meant"
                : ". A field is free there (a velocity along it or the temperature), and the field of the one element does not continue into the "
                  "other along the part they do not share, so it jumps across the " +
                      std::string(side) +
                  ": give the elements on either side the same nodes along it (one node at each point, a " + side +
                  " split where its neighbours are)";
    report(msg);
  }
  if (wide > 0) {
    std::vector<std::string> lines{"*** WARNING: " + first_wide +
                                   (wide > 1 ? " (" + std::to_string(wide) + " SUCH PAIRS IN ALL)" : "") + ":"};
    lines.push_back(std::string("    TWO BOUNDARY ") + (NETIP == 2 ? "SIDES" : "FACES") +
                    " SO CLOSE ARE NARROWER THAN ANY SOUND POCKET OR HOLE (A FIFTH OF THEIR SIZE OR MORE), SO THEY "
                    "MAY BE THE TWO SIDES OF A SEAM LEFT OPEN, WHICH NO FLOW CROSSES;");
    lines.emplace_back("    IF THE ELEMENTS ARE TO BE JOINED, MERGE THE NODES ALONG THE SEAM; IF A WALL IS MEANT, FIX "
                       "THE VELOCITY THROUGH IT");
    warn(std::move(lines));
  }
  if (refused == 0 && gapped == 0 && overlapped == 0) return;
  auto counted = [&](std::int64_t count, const std::string& what) {
    std::string s = std::to_string(count) + " " + (count == 1 ? side : sides) + what;
    if (count > ELEMENT_CHECK_LISTED)
      s += " (the first " + std::to_string(ELEMENT_CHECK_LISTED) + " are listed above)";
    return s;
  };
  std::string summary = "*** INPUT ERROR: ";
  if (refused > 0)
    summary += counted(refused, std::string(refused == 1 ? " meets" : " meet") +
                                    " another element on part of its extent only (the mesh does not conform)");
  if (refused > 0 && gapped > 0) summary += "; ";
  if (gapped > 0)
    summary += counted(gapped, std::string(gapped == 1 ? " faces" : " face") + " a " + side +
                                   " of another element across a gap, the velocity through one or both free (a "
                                   "seam left open)");
  if ((refused > 0 || gapped > 0) && overlapped > 0) summary += "; ";
  if (overlapped > 0)
    summary += counted(overlapped, std::string(overlapped == 1 ? " overlaps" : " overlap") + " a " + side +
                                       " of another element, the velocity through one or both free (elements "
                                       "pushed into each other)");
  fatal(summary + "; the mesh is refused before any step", EXIT_INPUT);
}

void warn_coincident_nodes(std::int32_t NDIM, std::int32_t NET, const std::int32_t* NEL, const double* CORD,
                           std::int32_t NP) {
  if (NET < 1 || NP < 2) return;
  std::vector<char> used(static_cast<std::size_t>(NP) + 1, 0);
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* row = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    for (int w = 0; w < NDIM; ++w)
      if (row[w] >= 1 && row[w] <= NP) used[static_cast<std::size_t>(row[w])] = 1;
  }
  auto xyz = [&](std::int32_t n, int d) { return CORD[3 * (static_cast<std::int64_t>(n) - 1) + d]; };
  double lo[3] = {}, hi[3] = {};
  bool first = true;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (!used[static_cast<std::size_t>(n)]) continue;
    for (int d = 0; d < 3; ++d) {
      lo[d] = first ? xyz(n, d) : std::min(lo[d], xyz(n, d));
      hi[d] = first ? xyz(n, d) : std::max(hi[d], xyz(n, d));
    }
    first = false;
  }
  const double diagonal = std::sqrt((hi[0] - lo[0]) * (hi[0] - lo[0]) + (hi[1] - lo[1]) * (hi[1] - lo[1]) +
                                    (hi[2] - lo[2]) * (hi[2] - lo[2]));
  if (!(diagonal > 0.0) || !std::isfinite(diagonal)) return;
  const double tol = COINCIDENT * diagonal;

  // Nodes in cubic cells of CELL tolerances a side (at most 1e-5 of the
  // mesh's size: nearly every cell holds one node at most): a node within the
  // tolerance of another lies in the same cell or, when it is that near a
  // side of its cell, in the cell beyond.
  constexpr double CELL = 1024.0;
  const double h = CELL * tol;
  using Cell = std::array<std::int64_t, 3>;
  std::vector<std::pair<Cell, std::int32_t>> cells;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (!used[static_cast<std::size_t>(n)]) continue;
    Cell c;
    for (int d = 0; d < 3; ++d) c[static_cast<std::size_t>(d)] = static_cast<std::int64_t>(std::floor((xyz(n, d) - lo[d]) / h));
    cells.push_back({c, n});
  }
  std::sort(cells.begin(), cells.end());
  std::vector<std::pair<std::int32_t, std::int32_t>> pairs;   // (node, a lower node at its point)
  for (const auto& [c, n] : cells) {
    // The cells to look in along each axis: this one, and a neighbour the
    // node lies within the tolerance of.
    int from[3], to[3];
    for (int d = 0; d < 3; ++d) {
      const double offset = xyz(n, d) - lo[d] - static_cast<double>(c[static_cast<std::size_t>(d)]) * h;
      from[d] = offset <= tol ? -1 : 0;
      to[d] = h - offset <= tol ? 1 : 0;
    }
    for (int dx = from[0]; dx <= to[0]; ++dx)
      for (int dy = from[1]; dy <= to[1]; ++dy)
        for (int dz = from[2]; dz <= to[2]; ++dz) {
          const Cell near{c[0] + dx, c[1] + dy, c[2] + dz};
          auto at = std::lower_bound(cells.begin(), cells.end(), std::make_pair(near, std::int32_t{0}));
          for (; at != cells.end() && at->first == near && at->second < n; ++at) {
            double s = 0.0;
            for (int d = 0; d < 3; ++d) s += (xyz(n, d) - xyz(at->second, d)) * (xyz(n, d) - xyz(at->second, d));
            if (std::sqrt(s) <= tol) pairs.push_back({n, at->second});
          }
        }
  }
  if (pairs.empty()) return;
  // Two nodes that one element holds are joined by it, however near (an
  // element as thin as the tolerance, which the element check takes).
  std::vector<char> near_other(static_cast<std::size_t>(NP) + 1, 0);
  for (const auto& [n, m] : pairs) near_other[static_cast<std::size_t>(n)] = near_other[static_cast<std::size_t>(m)] = 1;
  std::vector<std::pair<std::int32_t, std::int32_t>> joined;
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* row = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    for (int a = 0; a < NDIM; ++a) {
      if (row[a] < 1 || row[a] > NP || !near_other[static_cast<std::size_t>(row[a])]) continue;
      for (int b = 0; b < NDIM; ++b)
        if (row[b] >= 1 && row[b] < row[a] && near_other[static_cast<std::size_t>(row[b])])
          joined.push_back({row[a], row[b]});
    }
  }
  std::sort(joined.begin(), joined.end());
  std::vector<std::pair<std::int32_t, std::int32_t>> twins;   // (node, the lowest node at its point)
  for (const auto& pair : pairs) {
    if (std::binary_search(joined.begin(), joined.end(), pair)) continue;
    if (!twins.empty() && twins.back().first == pair.first) twins.back().second = std::min(twins.back().second, pair.second);
    else twins.push_back(pair);
  }
  if (twins.empty()) return;
  std::sort(twins.begin(), twins.end());
  const std::size_t count = twins.size();
  std::vector<std::string> lines{"*** WARNING: " + std::to_string(count) + (count == 1 ? " NODE LIES" : " NODES LIE") +
                                 " AT THE POINT OF ANOTHER NODE (WITHIN " + number(COINCIDENT) +
                                 " OF THE MESH'S SIZE):"};
  for (std::size_t i = 0; i < count && i < static_cast<std::size_t>(ELEMENT_CHECK_LISTED); ++i) {
    const auto [n, m] = twins[i];
    lines.push_back("    NODE " + std::to_string(n) + " AT NODE " + std::to_string(m) +
                    " (X, Y, Z = " + number(xyz(n, 0)) + ", " + number(xyz(n, 1)) + ", " + number(xyz(n, 2)) + ")");
  }
  if (count > static_cast<std::size_t>(ELEMENT_CHECK_LISTED))
    lines.push_back("    AND " + std::to_string(count - ELEMENT_CHECK_LISTED) + " MORE");
  lines.emplace_back("    THE ELEMENTS ON EITHER SIDE DO NOT CONNECT THERE (NO FLOW OR HEAT CROSSES BETWEEN THEM): GIVE");
  lines.emplace_back("    THEM ONE NODE AT EACH SUCH POINT, UNLESS A SEAM (A THIN WALL) IS MEANT THERE");
  warn(std::move(lines));
}

}  // namespace golt
