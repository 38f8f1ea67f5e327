// The topology of element rows and the face index (element_topology.hpp).
#include "elements/element_topology.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "elements/kernels/tet_rules.hpp"
#include "elements/spatial/cell_rows.hpp"

namespace golt {

namespace {

// Local corner words (1-based) of the faces of each shape, in cyclic order
// (0 past the last), and the two corner words of each mid-side or edge node.
constexpr int QUAD_SIDES[4][4] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
constexpr int QUAD_EDGES[4][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}};
constexpr int TET_FACES[4][4] = {{1, 3, 4}, {1, 2, 4}, {1, 2, 3}, {2, 3, 4}};
constexpr int TET_EDGES[6][2] = {{1, 2}, {2, 3}, {3, 1}, {1, 4}, {2, 4}, {3, 4}};
constexpr int HEX_FACES[6][4] = {{1, 4, 8, 5}, {2, 3, 7, 6}, {1, 2, 6, 5},
                                 {4, 3, 7, 8}, {1, 2, 3, 4}, {5, 6, 7, 8}};
constexpr int HEX_EDGES[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                  {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

// One row seen through its shape: C[1..corners] its corner nodes (a 6-node
// row in the 8-node layout), the faces and the edge nodes of the shape.
struct Shape {
  int corners = 0;                 // corner words 1..corners
  int nfaces = 0, face_size = 0;   // faces, and corner words per face
  const int (*faces)[4] = nullptr;
  int nedges = 0, first_edge = 0;  // edge node k (0-based) is row word first_edge + k
  const int (*edges)[2] = nullptr;
  // Rows of quadrilaterals and of 4-, 5-, 10- and 11-node tetrahedra: no
  // face of theirs collapses by design, so a face whose corners repeat (one
  // of a collapsed element) is kept as the words it has.
  bool whole_faces = false;
  std::int32_t C[MAX_ROW_CORNERS + 1] = {};
  const std::int32_t* row = nullptr;
};

bool shape_of(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, Shape& s) {
  s = Shape{};
  s.row = ROW;
  auto tet = [&s] { s.corners = 4, s.nfaces = 4, s.face_size = 3, s.faces = TET_FACES; };
  auto hex = [&s] { s.corners = 8, s.nfaces = 6, s.face_size = 4, s.faces = HEX_FACES; };
  if (NETIP == 2 && (NDIM == 4 || NDIM == 9)) {
    s.corners = 4, s.nfaces = 4, s.face_size = 2, s.faces = QUAD_SIDES;
    if (NDIM == 9) s.nedges = 4, s.first_edge = 5, s.edges = QUAD_EDGES;
    s.whole_faces = true;
  } else if (NETIP != 3) {
    return false;
  } else if (NDIM == 4 || NDIM == 5 || NDIM == 10 || NDIM == 11) {
    tet();
    if (NDIM >= 10) s.nedges = 6, s.first_edge = 5, s.edges = TET_EDGES;
    s.whole_faces = true;
  } else if (NDIM == 8) {
    if (cell_kind(ROW) == CellKind::Tetrahedron) tet();
    else hex();
  } else if (NDIM == 21) {
    hex();
    s.nedges = 12, s.first_edge = 9, s.edges = HEX_EDGES;
  } else if (NDIM == 6) {
    hex();
  } else {
    return false;
  }
  for (int w = 1; w <= s.corners; ++w) s.C[w] = NDIM == 6 ? ROW[SIX_TO_EIGHT[w - 1] - 1] : ROW[w - 1];
  return true;
}

// The distinct corners of face f in cyclic order (a corner word repeated
// next to itself, as in prism rows, counted once).
int face_corners(const Shape& s, int f, std::int32_t* out) {
  int n = 0;
  for (int k = 0; k < s.face_size; ++k) {
    const std::int32_t c = s.C[s.faces[f][k]];
    if (c == 0) continue;
    bool seen = false;
    for (int i = 0; i < n; ++i) seen = seen || out[i] == c;
    if (!seen) out[n++] = c;
  }
  return n;
}

// The fewest distinct corners of a face that is one: 2 of a side, 3 of a face.
int least_corners(const Shape& s) { return s.face_size == 2 ? 2 : 3; }

// The corners of face f as the face index keys it: its distinct corners,
// or for a collapsed face of a shape with whole faces its corner words as
// they stand (so that two elements hold it only when their words are the
// same); 0 for a collapsed face of any other shape, which is no face.
int indexed_corners(const Shape& s, int f, std::int32_t* out) {
  const int n = face_corners(s, f, out);
  if (n >= least_corners(s)) return n;
  if (!s.whole_faces) return 0;
  for (int k = 0; k < s.face_size; ++k) out[k] = s.C[s.faces[f][k]];
  return s.face_size;
}

}  // namespace

bool has_element_topology(std::int32_t NETIP, std::int32_t NDIM) {
  static constexpr std::int32_t row[MAX_ROW_CORNERS * 3] = {1, 2, 3, 4, 5, 6, 7, 8};
  Shape s;
  return shape_of(NETIP, NDIM, row, s);
}

int row_corners(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, std::int32_t* CORNERS) {
  Shape s;
  if (!shape_of(NETIP, NDIM, ROW, s)) return 0;
  int n = 0;
  for (int w = 1; w <= s.corners; ++w) {
    const std::int32_t c = s.C[w];
    if (c == 0 || std::find(CORNERS, CORNERS + n, c) != CORNERS + n) continue;
    CORNERS[n++] = c;
  }
  return n;
}

int row_face_count(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW) {
  Shape s;
  return shape_of(NETIP, NDIM, ROW, s) ? s.nfaces : 0;
}

int row_face_corners(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f,
                     std::int32_t* CORNERS) {
  Shape s;
  if (!shape_of(NETIP, NDIM, ROW, s) || f < 0 || f >= s.nfaces) return 0;
  const int n = face_corners(s, f, CORNERS);
  return n >= least_corners(s) ? n : 0;
}

int row_face_nodes(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, std::int32_t* NODES,
                   std::int32_t (*ENDS)[2]) {
  Shape s;
  if (!shape_of(NETIP, NDIM, ROW, s) || f < 0 || f >= s.nfaces) return 0;
  int n = face_corners(s, f, NODES);
  if (n < least_corners(s) && !s.whole_faces) return 0;
  // Edge nodes whose two corner words both belong to the face.
  auto on_face = [&](int w) {
    for (int k = 0; k < s.face_size; ++k)
      if (s.faces[f][k] == w) return true;
    return false;
  };
  for (int k = 0; k < s.nedges; ++k)
    if (on_face(s.edges[k][0]) && on_face(s.edges[k][1]) && n < MAX_FACE_NODES) {
      if (ENDS) ENDS[n][0] = s.C[s.edges[k][0]], ENDS[n][1] = s.C[s.edges[k][1]];
      NODES[n++] = s.row[s.first_edge + k - 1];
    }
  return n;
}

int row_pressure_nodes(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, std::int32_t NP,
                       std::int32_t* NODES) {
  if (NETIP == 3 && (NDIM == 4 || NDIM == 5 || NDIM == 10)) {
    const std::int32_t M = ROW[NDIM];
    if (M >= 1 && M <= NP) {
      NODES[0] = M;
      return 1;
    }
  }
  if (NETIP == 3 && NDIM == 11) {
    std::copy(ROW, ROW + 11, NODES);
    return 11;
  }
  // No mixed-form loop takes 6- or 21-node rows.
  if (!has_element_topology(NETIP, NDIM) || (NETIP == 3 && (NDIM == 6 || NDIM == 21))) return -1;
  return row_corners(NETIP, NDIM, ROW, NODES);
}

bool face_geometry(const double* CORD, const std::int32_t* corners, int count, double N[3], double CENTRE[3],
                   double& SIZE) {
  auto x = [&](int i, int c) { return CORD[3 * (static_cast<std::int64_t>(corners[i]) - 1) + c]; };
  for (int c = 0; c < 3; ++c) {
    N[c] = CENTRE[c] = 0.0;
    for (int i = 0; i < count; ++i) CENTRE[c] += x(i, c) / count;
  }
  SIZE = 0.0;
  for (int i = 0; i < count; ++i) {
    double r = 0.0;
    for (int c = 0; c < 3; ++c) r += (x(i, c) - CENTRE[c]) * (x(i, c) - CENTRE[c]);
    SIZE = std::max(SIZE, std::sqrt(r));
  }
  if (count == 2) {
    N[0] = x(1, 1) - x(0, 1);
    N[1] = x(0, 0) - x(1, 0);
  } else {
    for (int i = 0; i < count; ++i) {
      const int j = (i + 1) % count;
      N[0] += (x(i, 1) - x(j, 1)) * (x(i, 2) + x(j, 2));
      N[1] += (x(i, 2) - x(j, 2)) * (x(i, 0) + x(j, 0));
      N[2] += (x(i, 0) - x(j, 0)) * (x(i, 1) + x(j, 1));
    }
  }
  const double length = std::sqrt(N[0] * N[0] + N[1] * N[1] + N[2] * N[2]);
  if (!(length > 0.0)) {
    N[0] = N[1] = N[2] = 0.0;
    return false;
  }
  for (int c = 0; c < 3; ++c) N[c] /= length;
  return true;
}

std::array<std::int32_t, 4> FaceIndex::key_of(const std::int32_t* corners, int count) {
  // Corners are 1 or above: sorted, the zeros of the unused places lead.
  std::array<std::int32_t, 4> key{};
  std::copy(corners, corners + std::min(count, 4), key.begin());
  std::sort(key.begin(), key.end());
  return key;
}

void FaceIndex::build(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET, const std::int32_t* NEL) {
  netip_ = NETIP;
  ndim_ = NDIM;
  nel_ = NEL;
  holders_.clear();
  if (!has_element_topology(NETIP, NDIM) || NET < 1) return;
  holders_.reserve(static_cast<std::size_t>(NET) * (NETIP == 2 ? 4 : NDIM == 8 || NDIM == 21 ? 6 : 4));
  std::int32_t corners[4];
  Shape s;
  for (std::int32_t e = 1; e <= NET; ++e) {
    if (!shape_of(NETIP, NDIM, row(e), s)) continue;
    for (int f = 0; f < s.nfaces; ++f) {
      const int n = indexed_corners(s, f, corners);
      if (n > 0) holders_.push_back({key_of(corners, n), e, f});
    }
  }
  std::sort(holders_.begin(), holders_.end(), [](const FaceHolder& a, const FaceHolder& b) {
    return a.key != b.key ? a.key < b.key : a.element < b.element;
  });
}

std::size_t FaceIndex::holders_of(const std::array<std::int32_t, 4>& key, const FaceHolder*& first) const {
  auto lo = std::lower_bound(holders_.begin(), holders_.end(), key,
                             [](const FaceHolder& h, const std::array<std::int32_t, 4>& k) { return h.key < k; });
  auto hi = lo;
  while (hi != holders_.end() && hi->key == key) ++hi;
  first = lo == holders_.end() ? nullptr : &*lo;
  return static_cast<std::size_t>(hi - lo);
}


namespace {

// Faces on the boundary closer than this share of the smaller one's size
// lie on one surface; pieces of them facing each other (normals at more
// than about 154 degrees) that cover more than CONTACT_SHARE of the smaller
// face meet there. A node this near a piece lies on it.
constexpr double CONTACT_DISTANCE = 1e-3;
constexpr double CONTACT_SHARE = 1e-3;
constexpr double FACING = -0.9;

// Faces that face each other farther apart than CONTACT_DISTANCE, each in
// front of the other (the gap outside both elements), across at most
// GAP_WIDTH of the smaller one's size, are the two sides of one seam that a
// gap separates (blocks meshed apart, coordinates rounded), where the pieces
// facing across it cover more than GAP_SHARE of the smaller face (less is
// two blocks that meet corner to corner). A tenth, since no sound mesh puts
// two open faces that close: between its boundary faces a sound mesh leaves
// out a solid, whose faces are walls or slip walls (the velocity through
// them fixed, which the check leaves alone), or a space open to the
// boundary pressure, a hole or a pocket, whose faces face each other across
// a fifth of their size or more however coarsely it is meshed (a 5:1
// pocket with one face on each long side: 0.2; a square hole with one face
// a side: 1). Nor could a gap below a tenth hold the boundary pressure: the
// flow through a face of size s would leave it sideways more than 5 times
// as fast (s / 2g).
constexpr double GAP_WIDTH = 0.1;
constexpr double GAP_SHARE = 0.1;
// Faces that face each other so across more than GAP_WIDTH but less than a
// fifth of the smaller one's size (to rounding: a sound 5:1 pocket faces
// across a fifth exactly) are found too and marked wide: narrower than any
// sound pocket or hole, yet a seam left that far open is rarer than one
// rounded apart, so they are told of rather than refused.
constexpr double WIDE_GAP_WIDTH = 0.2 * (1.0 - 1e-3);

// Faces that face each other in the same way but each behind the other
// overlap: the elements are pushed into each other (blocks meshed apart,
// coordinates rounded the other way), a fault at any width, since no sound
// mesh has elements that overlap. Up to OVERLAP_WIDTH of the smaller face,
// where each face's pieces lie within OVERLAP_DEPTH of the other element's
// depth behind its face, so inside it: a film two elements thick, whose
// outer faces lie behind each other as far as the two elements reach, is
// not taken.
constexpr double OVERLAP_WIDTH = 0.5;
constexpr double OVERLAP_DEPTH = 0.5;

// A face on the boundary of the mesh, cut into pieces through its mid-side
// nodes: segments of a plane side, triangles of a face, each ordered so that
// its normal points out of the element.
struct BoundaryFace {
  FaceHolder h{};
  int ncorners = 0, nnodes = 0, npieces = 0, piece_size = 0;
  std::int32_t corners[4] = {};
  std::int32_t nodes[MAX_FACE_NODES] = {};
  std::int32_t piece[6][3] = {};
  double lo[3] = {}, hi[3] = {};
  double size = 0.0;   // the largest extent of its box
  double measure = 0.0;   // the length or area of its pieces
  int level = 0;       // its hash grid: cells of 2^level
};

struct Vec {
  double x[3];
};

Vec at(const double* CORD, std::int32_t n) {
  const double* p = CORD + 3 * (static_cast<std::int64_t>(n) - 1);
  return {{p[0], p[1], p[2]}};
}
Vec sub(const Vec& a, const Vec& b) { return {{a.x[0] - b.x[0], a.x[1] - b.x[1], a.x[2] - b.x[2]}}; }
double dot(const Vec& a, const Vec& b) { return a.x[0] * b.x[0] + a.x[1] * b.x[1] + a.x[2] * b.x[2]; }
Vec cross(const Vec& a, const Vec& b) {
  return {{a.x[1] * b.x[2] - a.x[2] * b.x[1], a.x[2] * b.x[0] - a.x[0] * b.x[2], a.x[0] * b.x[1] - a.x[1] * b.x[0]}};
}
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
Vec scaled(const Vec& a, double s) { return {{a.x[0] * s, a.x[1] * s, a.x[2] * s}}; }

// The normal of a piece (not of unit length): a segment's in the x-y plane,
// a triangle's by the right hand.
Vec piece_normal(const double* CORD, const std::int32_t* p, int size) {
  const Vec a = at(CORD, p[0]), b = at(CORD, p[1]);
  if (size == 2) return {{b.x[1] - a.x[1], a.x[0] - b.x[0], 0.0}};
  return cross(sub(b, a), sub(at(CORD, p[2]), a));
}

// The edge node of shape s between corners a and b, 0 when it has none.
std::int32_t edge_node(const Shape& s, std::int32_t a, std::int32_t b) {
  for (int k = 0; k < s.nedges; ++k) {
    const std::int32_t u = s.C[s.edges[k][0]], v = s.C[s.edges[k][1]];
    if ((u == a && v == b) || (u == b && v == a)) return s.row[s.first_edge + k - 1];
  }
  return 0;
}

// Face f of the row of shape s as a boundary face; false for one without
// extent.
bool boundary_face(const Shape& s, const FaceHolder& h, const double* CORD, BoundaryFace& b) {
  b = BoundaryFace{};
  b.h = h;
  b.ncorners = face_corners(s, h.face, b.corners);
  if (b.ncorners < least_corners(s)) return false;
  const int n = b.ncorners;
  std::int32_t mid[4] = {};
  bool curved = s.nedges > 0;
  const int sides = n == 2 ? 1 : n;
  for (int k = 0; k < sides && curved; ++k) curved = (mid[k] = edge_node(s, b.corners[k], b.corners[(k + 1) % n])) > 0;
  for (int k = 0; k < n; ++k) b.nodes[b.nnodes++] = b.corners[k];
  for (int k = 0; k < sides && curved; ++k) b.nodes[b.nnodes++] = mid[k];
  auto add = [&b](std::int32_t p, std::int32_t q, std::int32_t r) {
    b.piece[b.npieces][0] = p, b.piece[b.npieces][1] = q, b.piece[b.npieces][2] = r;
    ++b.npieces;
  };
  b.piece_size = n == 2 ? 2 : 3;
  if (n == 2 && curved) add(b.corners[0], mid[0], 0), add(mid[0], b.corners[1], 0);
  else if (n == 2) add(b.corners[0], b.corners[1], 0);
  else if (curved) {
    for (int k = 0; k < n; ++k) add(mid[(k + n - 1) % n], b.corners[k], mid[k]);
    for (int k = 1; k + 1 < n; ++k) add(mid[0], mid[k], mid[k + 1]);
  } else {
    for (int k = 1; k + 1 < n; ++k) add(b.corners[0], b.corners[k], b.corners[k + 1]);
  }
  // Out of the element: away from the centre of its corners.
  Vec centre{{0, 0, 0}}, middle{{0, 0, 0}};
  int m = 0;
  for (int w = 1; w <= s.corners; ++w)
    if (s.C[w] > 0) centre = {{centre.x[0] + at(CORD, s.C[w]).x[0], centre.x[1] + at(CORD, s.C[w]).x[1],
                               centre.x[2] + at(CORD, s.C[w]).x[2]}},
                    ++m;
  centre = scaled(centre, 1.0 / m);
  for (int k = 0; k < b.nnodes; ++k) {
    const Vec p = at(CORD, b.nodes[k]);
    for (int c = 0; c < 3; ++c) {
      middle.x[c] += p.x[c] / b.nnodes;
      b.lo[c] = k == 0 ? p.x[c] : std::min(b.lo[c], p.x[c]);
      b.hi[c] = k == 0 ? p.x[c] : std::max(b.hi[c], p.x[c]);
    }
  }
  const Vec outward = sub(middle, centre);
  for (int k = 0; k < b.npieces; ++k) {
    const Vec nk = piece_normal(CORD, b.piece[k], b.piece_size);
    if (dot(nk, outward) < 0.0) std::swap(b.piece[k][0], b.piece[k][1]);
    b.measure += b.piece_size == 2 ? norm(nk) : 0.5 * norm(nk);
  }
  for (int c = 0; c < 3; ++c) b.size = std::max(b.size, b.hi[c] - b.lo[c]);
  if (!(b.size > 0.0) || !std::isfinite(b.size) || !(b.measure > 0.0)) return false;
  b.level = std::ilogb(b.size) + 1;
  return true;
}

// A point of the plane of a triangle piece in the frame of the piece.
struct Point2 {
  double u, v;
};

// The area of the part of convex polygon P (counter-clockwise) inside the
// triangle T (counter-clockwise).
double clipped_area(std::vector<Point2>& P, const Point2 (&T)[3], std::vector<Point2>& scratch) {
  for (int e = 0; e < 3 && !P.empty(); ++e) {
    const Point2 a = T[e], b = T[(e + 1) % 3];
    auto side = [&](const Point2& p) { return (b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u); };
    scratch.clear();
    for (std::size_t i = 0; i < P.size(); ++i) {
      const Point2 p = P[i], q = P[(i + 1) % P.size()];
      const double sp = side(p), sq = side(q);
      if (sp >= 0.0) scratch.push_back(p);
      if ((sp >= 0.0) != (sq >= 0.0)) {
        const double t = sp / (sp - sq);
        scratch.push_back({p.u + t * (q.u - p.u), p.v + t * (q.v - p.v)});
      }
    }
    P.swap(scratch);
  }
  double area = 0.0;
  for (std::size_t i = 0; i < P.size(); ++i) {
    const Point2 p = P[i], q = P[(i + 1) % P.size()];
    area += p.u * q.v - q.u * p.v;
  }
  return 0.5 * std::fabs(area);
}

// A piece of a face in the frame of its line or plane: its origin, unit
// direction (and second direction of a triangle), unit normal, length.
struct Frame {
  Vec o, e1, e2, n;
  double length = 0.0;
  Point2 T[3];
};

Frame frame_of(const double* CORD, const std::int32_t* p, int size) {
  Frame f;
  f.o = at(CORD, p[0]);
  const Vec d = sub(at(CORD, p[1]), f.o);
  f.length = norm(d);
  f.e1 = scaled(d, f.length > 0.0 ? 1.0 / f.length : 0.0);
  const Vec n = piece_normal(CORD, p, size);
  const double nn = norm(n);
  f.n = scaled(n, nn > 0.0 ? 1.0 / nn : 0.0);
  f.e2 = cross(f.n, f.e1);
  if (size == 3)
    for (int k = 0; k < 3; ++k) {
      const Vec r = sub(at(CORD, p[k]), f.o);
      f.T[k] = {dot(r, f.e1), dot(r, f.e2)};
    }
  return f;
}

// Whether point X lies on the piece of frame F (within TOL of it).
bool lies_on(const Frame& F, int size, const Vec& X, double tol) {
  const Vec r = sub(X, F.o);
  if (std::fabs(dot(r, F.n)) > tol) return false;
  const Point2 p{dot(r, F.e1), dot(r, F.e2)};
  if (size == 2) return p.u >= -tol && p.u <= F.length + tol;
  for (int e = 0; e < 3; ++e) {
    const Point2 a = F.T[e], b = F.T[(e + 1) % 3];
    const double l = std::hypot(b.u - a.u, b.v - a.v);
    if ((b.u - a.u) * (p.v - a.v) - (b.v - a.v) * (p.u - a.u) < -tol * l) return false;
  }
  return true;
}

bool holds(const std::int32_t* row, std::int32_t NDIM, std::int32_t n) {
  return std::find(row, row + NDIM, n) != row + NDIM;
}

}  // namespace

// ---- flux through a face ------------------------------------------------------

namespace {

// Gauss points of [-1, 1] (3, exact to degree 5); the triangle's 7 points
// are TRI7_L, TRI7_W (tet_rules.hpp).
constexpr double GAUSS3_X[3] = {-0.7745966692414834, 0.0, 0.7745966692414834};
constexpr double GAUSS3_W[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0};

// Shape functions of a face of M corners (2, 3, 4; the mid-side nodes after
// them, node M + i between corners i and i + 1, when QUAD) at (a, b): their
// values H and derivatives DA, DB.
void face_shape(int M, bool QUAD, double a, double b, double* H, double* DA, double* DB) {
  if (M == 2) {
    if (QUAD) {
      H[0] = a * (a - 1) / 2, H[1] = a * (a + 1) / 2, H[2] = 1 - a * a;
      DA[0] = a - 0.5, DA[1] = a + 0.5, DA[2] = -2 * a;
    } else {
      H[0] = (1 - a) / 2, H[1] = (1 + a) / 2;
      DA[0] = -0.5, DA[1] = 0.5;
    }
    return;
  }
  if (M == 3) {   // a, b the area coordinates of corners 2 and 3
    const double L[3] = {1 - a - b, a, b}, dLa[3] = {-1, 1, 0}, dLb[3] = {-1, 0, 1};
    for (int i = 0; i < 3; ++i) {
      H[i] = QUAD ? L[i] * (2 * L[i] - 1) : L[i];
      const double g = QUAD ? 4 * L[i] - 1 : 1.0;
      DA[i] = g * dLa[i], DB[i] = g * dLb[i];
    }
    for (int i = 0; QUAD && i < 3; ++i) {
      const int j = (i + 1) % 3;
      H[3 + i] = 4 * L[i] * L[j];
      DA[3 + i] = 4 * (dLa[i] * L[j] + L[i] * dLa[j]);
      DB[3 + i] = 4 * (dLb[i] * L[j] + L[i] * dLb[j]);
    }
    return;
  }
  static constexpr double SA[4] = {-1, 1, 1, -1}, SB[4] = {-1, -1, 1, 1};
  for (int i = 0; i < 4; ++i) {
    const double pa = 1 + SA[i] * a, pb = 1 + SB[i] * b;
    if (QUAD) {
      const double g = SA[i] * a + SB[i] * b - 1;
      H[i] = pa * pb * g / 4;
      DA[i] = SA[i] * pb * (g + pa) / 4;
      DB[i] = SB[i] * pa * (g + pb) / 4;
    } else {
      H[i] = pa * pb / 4, DA[i] = SA[i] * pb / 4, DB[i] = SB[i] * pa / 4;
    }
  }
  for (int i = 0; QUAD && i < 4; ++i) {   // mid-side node between corners i and i + 1
    const int j = (i + 1) % 4;
    if (SA[i] == SA[j]) {   // a side at a = SA[i]: the function (1 + SA a)(1 - b^2)/2
      H[4 + i] = (1 + SA[i] * a) * (1 - b * b) / 2;
      DA[4 + i] = SA[i] * (1 - b * b) / 2, DB[4 + i] = -(1 + SA[i] * a) * b;
    } else {
      H[4 + i] = (1 - a * a) * (1 + SB[i] * b) / 2;
      DA[4 + i] = -a * (1 + SB[i] * b), DB[4 + i] = SB[i] * (1 - a * a) / 2;
    }
  }
}

}  // namespace

std::vector<FaceContact> FaceIndex::boundary_contacts(const double* CORD) const {
  std::vector<FaceContact> contacts;
  std::vector<BoundaryFace> bf;
  Shape s;
  for_each_face([&](const FaceHolder* h, std::size_t n) {
    if (n != 1 || !shape_of(netip_, ndim_, row(h->element), s)) return;
    BoundaryFace b;
    if (boundary_face(s, *h, CORD, b)) bf.push_back(b);
  });
  if (bf.size() < 2) return contacts;

  // Each face in the cells of its own grid that its box (widened by the
  // widest gap) meets: at most three a side, since a cell is above its size.
  // A face looks for its neighbours in the cells its box widened by the
  // widest overlap meets, which covers a neighbour of its size or above
  // (the pair is looked at from the smaller face, or from the later one of
  // a grid).
  struct Entry {
    std::int64_t level, i, j, k;
    std::int32_t face;
    bool operator<(const Entry& o) const {
      return level != o.level ? level < o.level : i != o.i ? i < o.i : j != o.j ? j < o.j : k != o.k ? k < o.k : face < o.face;
    }
  };
  auto cells = [&](const BoundaryFace& b, int level, double share, std::int64_t (&from)[3], std::int64_t (&to)[3]) {
    const double cell = std::ldexp(1.0, level), widen = share * b.size;
    for (int c = 0; c < 3; ++c) {
      from[c] = static_cast<std::int64_t>(std::floor((b.lo[c] - widen) / cell));
      to[c] = static_cast<std::int64_t>(std::floor((b.hi[c] + widen) / cell));
    }
  };
  std::vector<Entry> grid;
  grid.reserve(bf.size() * 4);
  std::vector<int> levels;
  for (std::size_t f = 0; f < bf.size(); ++f) {
    std::int64_t from[3], to[3];
    cells(bf[f], bf[f].level, WIDE_GAP_WIDTH, from, to);
    for (std::int64_t i = from[0]; i <= to[0]; ++i)
      for (std::int64_t j = from[1]; j <= to[1]; ++j)
        for (std::int64_t k = from[2]; k <= to[2]; ++k)
          grid.push_back({bf[f].level, i, j, k, static_cast<std::int32_t>(f)});
    levels.push_back(bf[f].level);
  }
  std::sort(grid.begin(), grid.end());
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

  std::vector<std::int32_t> near;
  std::vector<Point2> polygon, scratch;
  for (std::size_t g = 0; g < bf.size(); ++g) {
    const BoundaryFace& G = bf[g];
    // The faces of its size or above whose cells its box meets; a face of
    // its own grid once, from the later of the two.
    near.clear();
    for (const int level : levels) {
      if (level < G.level) continue;
      std::int64_t from[3], to[3];
      cells(G, level, OVERLAP_WIDTH, from, to);
      for (std::int64_t i = from[0]; i <= to[0]; ++i)
        for (std::int64_t j = from[1]; j <= to[1]; ++j)
          for (std::int64_t k = from[2]; k <= to[2]; ++k) {
            auto it = std::lower_bound(grid.begin(), grid.end(), Entry{level, i, j, k, 0});
            for (; it != grid.end() && it->level == level && it->i == i && it->j == j && it->k == k; ++it)
              if (level > G.level || static_cast<std::size_t>(it->face) < g) near.push_back(it->face);
          }
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
    for (const std::int32_t f : near) {
      const BoundaryFace& F = bf[static_cast<std::size_t>(f)];
      // A quadrilateral face against triangles is a join of the 8-node
      // cell tables, whose loop cuts prisms and hexahedra into tetrahedra.
      if (F.h.element == G.h.element || F.ncorners != G.ncorners) continue;
      const double smaller = std::min(F.size, G.size);
      const double tol = CONTACT_DISTANCE * smaller, width = WIDE_GAP_WIDTH * smaller;
      const double overlap_width = OVERLAP_WIDTH * smaller;
      bool apart = false;
      for (int c = 0; c < 3; ++c)
        apart = apart || F.lo[c] > G.hi[c] + overlap_width || G.lo[c] > F.hi[c] + overlap_width;
      if (apart) continue;
      FaceContact contact;
      const bool first = F.h.element < G.h.element;
      contact.a = first ? F.h : G.h;
      contact.b = first ? G.h : F.h;
      const BoundaryFace& A = first ? F : G;
      const BoundaryFace& B = first ? G : F;
      int shared = 0;
      for (int i = 0; i < A.ncorners; ++i)
        for (int j = 0; j < B.ncorners; ++j) shared += A.corners[i] == B.corners[j];
      contact.pattern = A.piece_size == 3 && shared >= 3;
      // The cover of the pieces of B by those of A that face them: on one
      // line or plane (COVER), or each in front of the other across a gap
      // (GAP_COVER, the widest distance of a piece's corners from the other
      // piece's line or plane GAP), or each behind the other, inside the
      // other element (OVERLAP_COVER, OVERLAP).
      double cover = 0.0, gap_cover = 0.0, gap = 0.0, overlap_cover = 0.0, overlap = 0.0;
      // The depth of an element behind a piece of its face: its farthest
      // node.
      auto depth = [&](const BoundaryFace& X, const Frame& f) {
        const std::int32_t* r = row(X.h.element);
        double d = 0.0;
        for (int k = 0; k < ndim_; ++k)
          if (r[k] >= 1) d = std::max(d, -dot(sub(at(CORD, r[k]), f.o), f.n));
        return d;
      };
      for (int p = 0; p < A.npieces && !contact.pattern; ++p) {
        const Frame fa = frame_of(CORD, A.piece[p], A.piece_size);
        for (int q = 0; q < B.npieces; ++q) {
          const Frame fb = frame_of(CORD, B.piece[q], B.piece_size);
          if (dot(fa.n, fb.n) > FACING) continue;
          // The distances of each piece's corners from the other's line or
          // plane, out of its element: the widest, and their sums.
          double widest = 0.0, widest_a = 0.0, front_b = 0.0, front_a = 0.0;
          for (int k = 0; k < B.piece_size; ++k) {
            const double d = dot(sub(at(CORD, B.piece[q][k]), fa.o), fa.n);
            front_b += d, widest = std::max(widest, std::fabs(d));
          }
          for (int k = 0; k < A.piece_size; ++k) {
            const double d = dot(sub(at(CORD, A.piece[p][k]), fb.o), fb.n);
            front_a += d, widest_a = std::max(widest_a, std::fabs(d));
          }
          bool plane = true;
          for (int k = 0; k < B.piece_size && plane; ++k)
            plane = std::fabs(dot(sub(at(CORD, B.piece[q][k]), fa.o), fa.n)) <= tol;
          const bool gapped = !plane && widest <= width && front_b > 0.0 && front_a > 0.0;
          const bool overlapped = !plane && !gapped && front_b < 0.0 && front_a < 0.0 &&
                                  std::max(widest, widest_a) <= overlap_width &&
                                  widest <= OVERLAP_DEPTH * depth(A, fa) && widest_a <= OVERLAP_DEPTH * depth(B, fb);
          if (!plane && !gapped && !overlapped) continue;
          double piece_cover = 0.0;
          if (A.piece_size == 2) {
            const double u0 = dot(sub(at(CORD, B.piece[q][0]), fa.o), fa.e1);
            const double u1 = dot(sub(at(CORD, B.piece[q][1]), fa.o), fa.e1);
            piece_cover = std::max(0.0, std::min(fa.length, std::max(u0, u1)) - std::max(0.0, std::min(u0, u1)));
          } else {
            // B's triangle, turned counter-clockwise in A's frame (it faces
            // the other way).
            polygon.clear();
            for (int k = 2; k >= 0; --k) {
              const Vec r = sub(at(CORD, B.piece[q][k]), fa.o);
              polygon.push_back({dot(r, fa.e1), dot(r, fa.e2)});
            }
            piece_cover = clipped_area(polygon, fa.T, scratch);
          }
          if (plane) {
            cover += piece_cover;
          } else if (piece_cover > 0.0 && gapped) {
            gap_cover += piece_cover;
            gap = std::max(gap, widest);
          } else if (piece_cover > 0.0) {
            overlap_cover += piece_cover;
            overlap = std::max(overlap, std::max(widest, widest_a));
          }
        }
      }
      contact.share = cover / std::min(A.measure, B.measure);
      if (!contact.pattern && !(contact.share > CONTACT_SHARE)) {
        // Not on one surface: faces across a gap, faces that overlap, or
        // none.
        const double measure = std::min(A.measure, B.measure);
        const bool over = !(gap_cover > overlap_cover);
        const double share = (over ? overlap_cover : gap_cover) / measure;
        if (!(share > GAP_SHARE)) continue;
        contact.share = share;
        contact.gap = over ? overlap : gap;
        contact.overlap = over;
        contact.wide = !over && gap > GAP_WIDTH * smaller;
        contact.smaller = smaller;
        contacts.push_back(contact);
        continue;
      }
      // The nodes of each face that lie on the other and are no node of its
      // element.
      auto lying = [&](const BoundaryFace& X, const BoundaryFace& Y) {
        for (int k = 0; k < X.nnodes; ++k) {
          const std::int32_t node = X.nodes[k];
          if (holds(row(Y.h.element), ndim_, node)) continue;
          bool on = false;
          for (int p = 0; p < Y.npieces && !on; ++p)
            on = lies_on(frame_of(CORD, Y.piece[p], Y.piece_size), Y.piece_size, at(CORD, node), tol);
          if (on) contact.on[static_cast<std::size_t>(contact.on_count++)] = node;
        }
      };
      lying(A, B);
      contact.on_a = contact.on_count;
      lying(B, A);
      contacts.push_back(contact);
    }
  }
  std::sort(contacts.begin(), contacts.end(), [](const FaceContact& x, const FaceContact& y) {
    return x.a.element != y.a.element ? x.a.element < y.a.element
           : x.a.face != y.a.face     ? x.a.face < y.a.face
           : x.b.element != y.b.element ? x.b.element < y.b.element
                                        : x.b.face < y.b.face;
  });
  return contacts;
}

namespace {

// Face f of a row (0-based) mapped by its own nodes: NODES its corners, then
// the mid-side or edge node of each of its sides where every side has one
// (QUAD); M the corners; OUT from the centre of the element's corners to the
// face's. Returns the number of nodes, 0 for a face without corners or a
// kind without topology.
int face_map(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, const double* CORD,
             std::int32_t* NODES, int& M, bool& quad, double out[3]) {
  Shape s;
  if (!shape_of(NETIP, NDIM, ROW, s) || f < 0 || f >= s.nfaces) return 0;
  std::int32_t c[4];
  M = face_corners(s, f, c);
  if (M < least_corners(s) || M > 4) return 0;
  // The mid-side node of each side of the face (corner i to i + 1).
  std::int32_t mid[4] = {0, 0, 0, 0};
  const int sides = M == 2 ? 1 : M;
  for (int k = 0; k < s.nedges; ++k) {
    const std::int32_t a = s.C[s.edges[k][0]], b = s.C[s.edges[k][1]];
    for (int i = 0; i < sides; ++i) {
      const std::int32_t p = c[i], q = c[(i + 1) % M];
      if ((a == p && b == q) || (a == q && b == p)) mid[i] = s.row[s.first_edge + k - 1];
    }
  }
  quad = true;
  for (int i = 0; i < sides; ++i) quad = quad && mid[i] >= 1;
  const int n = M + (quad ? sides : 0);
  for (int i = 0; i < M; ++i) NODES[i] = c[i];
  for (int i = 0; quad && i < sides; ++i) NODES[M + i] = mid[i];
  // Which way is out: from the element's corners' centre to the face's.
  std::int32_t rc[MAX_ROW_CORNERS];
  const int nc = row_corners(NETIP, NDIM, ROW, rc);
  for (int k = 0; k < 3; ++k) {
    double ce = 0.0, cf = 0.0;
    for (int i = 0; i < nc; ++i) ce += CORD[3 * (static_cast<std::int64_t>(rc[i]) - 1) + k] / nc;
    for (int i = 0; i < M; ++i) cf += CORD[3 * (static_cast<std::int64_t>(NODES[i]) - 1) + k] / M;
    out[k] = cf - ce;
  }
  return n;
}

// The rule of a face mapped by face_map, exact for its isoparametric map:
// visit(H, nv, w) at each point, H the face's shape functions there, nv the
// normal dx/da x dx/db (a side's tangent turned), as long as the measure of
// the map, and w the rule's weight.
template <class Visit>
void face_rule(int M, bool quad, int n, const std::int32_t* NODES, const double* CORD, Visit&& visit) {
  auto X = [&](int i, int k) { return CORD[3 * (static_cast<std::int64_t>(NODES[i]) - 1) + k]; };
  double H[8], DA[8], DB[8];
  auto point = [&](double a, double b, double w) {
    face_shape(M, quad, a, b, H, DA, DB);
    double xa[3] = {0, 0, 0}, xb[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) {
        xa[k] += DA[i] * X(i, k);
        if (M > 2) xb[k] += DB[i] * X(i, k);
      }
    double nv[3];
    if (M == 2) {
      nv[0] = xa[1], nv[1] = -xa[0], nv[2] = 0.0;
    } else {
      nv[0] = xa[1] * xb[2] - xa[2] * xb[1];
      nv[1] = xa[2] * xb[0] - xa[0] * xb[2];
      nv[2] = xa[0] * xb[1] - xa[1] * xb[0];
    }
    visit(static_cast<const double*>(H), static_cast<const double*>(nv), w);
  };
  if (M == 2) {
    for (int q = 0; q < 3; ++q) point(GAUSS3_X[q], 0.0, GAUSS3_W[q]);
  } else if (M == 3) {
    for (int q = 0; q < 7; ++q) point(TRI7_L[q][1], TRI7_L[q][2], TRI7_W[q] / 2);
  } else {
    for (int qa = 0; qa < 3; ++qa)
      for (int qb = 0; qb < 3; ++qb) point(GAUSS3_X[qa], GAUSS3_X[qb], GAUSS3_W[qa] * GAUSS3_W[qb]);
  }
}

}  // namespace

int row_face_flux_weights(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, const double* CORD,
                          bool AXISYMMETRIC, std::int32_t* NODES, double* W, double& AREA) {
  AREA = 0.0;
  int M = 0;
  bool quad = false;
  double out[3];
  const int n = face_map(NETIP, NDIM, ROW, f, CORD, NODES, M, quad, out);
  if (n == 0) return 0;
  auto X = [&](int i, int k) { return CORD[3 * (static_cast<std::int64_t>(NODES[i]) - 1) + k]; };
  for (int i = 0; i < 3 * n; ++i) W[i] = 0.0;
  double total[3] = {0.0, 0.0, 0.0};
  face_rule(M, quad, n, NODES, CORD, [&](const double* H, const double* nv, double w) {
    double r = 0.0;
    for (int i = 0; AXISYMMETRIC && i < n; ++i) r += H[i] * X(i, 0);
    const double wr = w * (AXISYMMETRIC ? r : 1.0);
    AREA += wr * std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
    for (int k = 0; k < 3; ++k) total[k] += w * nv[k];
    for (int i = 0; i < n; ++i)
      for (int k = 0; k < 3; ++k) W[3 * i + k] += wr * H[i] * nv[k];
  });
  if (total[0] * out[0] + total[1] * out[1] + total[2] * out[2] < 0.0)
    for (int i = 0; i < 3 * n; ++i) W[i] = -W[i];
  return AREA > 0.0 ? n : 0;
}

int row_face_points(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, const double* CORD,
                    std::int32_t* NODES, double* H, double* A, int& POINTS) {
  POINTS = 0;
  int M = 0;
  bool quad = false;
  double out[3];
  const int n = face_map(NETIP, NDIM, ROW, f, CORD, NODES, M, quad, out);
  if (n == 0) return 0;
  double total[3] = {0.0, 0.0, 0.0}, measure = 0.0;
  face_rule(M, quad, n, NODES, CORD, [&](const double* h, const double* nv, double w) {
    for (int i = 0; i < n; ++i) H[MAX_FACE_NODES * POINTS + i] = h[i];
    for (int k = 0; k < 3; ++k) A[3 * POINTS + k] = w * nv[k], total[k] += w * nv[k];
    measure += w * std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
    ++POINTS;
  });
  if (total[0] * out[0] + total[1] * out[1] + total[2] * out[2] < 0.0)
    for (int i = 0; i < 3 * POINTS; ++i) A[i] = -A[i];
  if (!(measure > 0.0)) POINTS = 0;
  return POINTS > 0 ? n : 0;
}

}  // namespace golt
