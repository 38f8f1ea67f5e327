// The topology of element rows and the face index (element_topology.hpp).
#include "elements/element_topology.hpp"

#include <algorithm>
#include <cmath>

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

int row_face_nodes(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, std::int32_t* NODES) {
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
    if (on_face(s.edges[k][0]) && on_face(s.edges[k][1]) && n < MAX_FACE_NODES)
      NODES[n++] = s.row[s.first_edge + k - 1];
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

}  // namespace golt
