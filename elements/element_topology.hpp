// The topology of the element rows of every kind the deck reader takes: the
// corners of a row, its faces (the sides of a plane element), the nodes
// that lie on each face, and the nodes that carry the element's pressure;
// and FaceIndex, the faces of a whole element table found once, so that the
// elements holding each face sit next to each other.
//
// Kinds (NETIP, NDIM), rows as NEL holds them:
// - plane quadrilaterals of 4 and 9 nodes: corners 1-4, the sides 1-2, 2-3,
//   3-4, 4-1 with their mid-side nodes 5-8, node 9 at the centre;
// - tetrahedra of 4, 5, 10 and 11 nodes: corners 1-4, edge nodes 5 (1-2),
//   6 (2-3), 7 (3-1), 8 (1-4), 9 (2-4), 10 (3-4); the fifth node of 5-node
//   cells and the eleventh of 11-node cells lie inside;
// - 8-node rows by cell_kind (cell_rows.hpp): hexahedra, prisms (word 4 =
//   word 3, word 8 = word 7; the face 3-4-8-7 collapses to an edge and is no
//   face) and tetrahedra (words 5-8 zero);
// - 21-node hexahedra: the corners of the 8-node row, mid-side nodes 9-20
//   (hexahedron.hpp), node 21 at the centre;
// - 6-node prisms (triangles 1-2-3 and 4-5-6), read as the prism row
//   SIX_TO_EIGHT makes of them.
// A face is known by its corners: two elements hold the same face when
// their faces have the same set of corners. A face whose corners repeat is
// that of a collapsed element: in 6-, 8- and 21-node rows it is no face
// (the prism's edge) when fewer than 3 distinct corners remain; in rows of
// quadrilaterals and tetrahedra, which collapse by no design, it is still
// the element's face, known by its corner words as they stand, so that the
// checks made before the element check refuses the element count it.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace golt {

// The most corners of a row (hexahedra) and the most nodes on one face (the
// four corners and four mid-side nodes of a 21-node hexahedron's face).
inline constexpr int MAX_ROW_CORNERS = 8;
inline constexpr int MAX_FACE_NODES = 8;

// Whether the kind has a row of the table above.
bool has_element_topology(std::int32_t NETIP, std::int32_t NDIM);

// The distinct corner nodes of one row (zero words skipped), in row order;
// returns their number (0 for a kind without topology).
int row_corners(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, std::int32_t* CORNERS);

// The faces of one row: their number, and for local face f (0-based) its
// distinct corners in cyclic order (2 for a plane side, 3 or 4 for a face;
// returns their number, 0 for a collapsed face, which has no geometry) and
// every node on it (its distinct corners, then the mid-side or edge nodes
// between two of its corner words; returns their number, 0 for a collapsed
// face that is no face, as above). With ENDS, ENDS[i] are the two corner
// nodes of the side or edge whose mid node is NODES[i] (i past the corners).
int row_face_count(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW);
int row_face_corners(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f,
                     std::int32_t* CORNERS);
int row_face_nodes(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, std::int32_t* NODES,
                   std::int32_t (*ENDS)[2] = nullptr);

// The nodes that carry a pressure function of the row in the mixed form:
// the corners of quadrilaterals, hexahedra, prisms and tetrahedron rows of
// 8-node tables; of 4-, 5- and 10-node tetrahedra the node of the word
// after the nodes when it names one (1..NP), else the corners; every node of
// 11-node cells. Returns their number, or -1 for a kind whose pressure
// places are not known here (6- and 21-node rows, which no loop takes in
// the mixed form).
int row_pressure_nodes(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, std::int32_t NP,
                       std::int32_t* NODES);

// The geometry of a face from its distinct corners (cyclic, 1-based nodes
// of CORD(3, NP)): its unit normal (Newell's for 3 or 4 corners; for a
// plane side of 2, the normal in the x-y plane), its centre (the mean of
// the corners) and its size (the largest distance of a corner from the
// centre). False, with N zero, for a face without area.
bool face_geometry(const double* CORD, const std::int32_t* corners, int count, double N[3], double CENTRE[3],
                   double& SIZE);

// The flux weights of face f of a row (0-based), out of the element: for
// each node on the face (as row_face_nodes gives them, NODES) and each
// component k, W[3 * i + k] = the integral over the face of N_i n_k dA, so
// that the outward flux of a nodal field u is the sum of W[3 i + k] u_k of
// node i; AREA the integral of dA. The face is mapped by its own nodes, the
// corners and, where every side of it has one, the mid-side or edge nodes
// (isoparametric), and the rules are exact for such maps: a uniform rotation
// on a curved side has no flux to rounding. A plane side's dA is its arc
// length, times the radius x where AXISYMMETRIC. Returns the number of
// nodes, 0 for a face without area or a kind without topology. CORD is
// CORD(3, NP), 1-based nodes.
int row_face_flux_weights(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, const double* CORD,
                          bool AXISYMMETRIC, std::int32_t* NODES, double* W, double& AREA);

// The points of the rule row_face_flux_weights integrates face f with, for
// a term that is no linear flux: at point q (0-based, POINTS of them, at
// most MAX_FACE_POINTS) H[MAX_FACE_NODES * q + i] the shape function of
// node i of the face (NODES, as row_face_nodes gives them) and A[3 q + k]
// the rule's weight times the normal out of the element, as long as the
// face's measure at the point (the radius not in it), so that the sum over
// the points of g(q) |A(q)| is the integral of g dA. Returns the number of
// nodes, 0 (POINTS 0) for a face without area or a kind without topology.
inline constexpr int MAX_FACE_POINTS = 9;
int row_face_points(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* ROW, int f, const double* CORD,
                    std::int32_t* NODES, double* H, double* A, int& POINTS);

// A face of the table and one element that holds it: KEY its corners in
// ascending order after as many leading zeros as it has fewer than four.
struct FaceHolder {
  std::array<std::int32_t, 4> key;
  std::int32_t element;   // 1-based
  std::int32_t face;      // local face of the element, 0-based
};

// Two faces on the boundary of the mesh (each held by one element alone),
// of two elements, that meet over part of their extent: they lie on one
// surface, facing each other, so that each element ends where the other
// goes on and neither is joined to the other there (a slit inside the
// domain), or they share three corners but not their pattern (a face turned
// or numbered from another corner: the two elements leave a gap). Or they
// face each other across a narrow gap outside both elements (GAP above 0):
// the two sides of a seam that the gap keeps apart; or each lies behind the
// other, inside the other element (OVERLAP, GAP the overlap's width): the
// two sides of a seam pushed into each other.
struct FaceContact {
  FaceHolder a, b;           // a's element below b's
  bool pattern = false;      // three corners shared, faces that do not match
  double share = 0.0;        // the share of the smaller face the two cover together
  double gap = 0.0;          // across a gap or overlapping: its widest width over the faces' pieces, else 0
  bool overlap = false;      // the faces lie behind each other (the elements overlap by GAP)
  bool wide = false;         // across a gap above a tenth of the smaller face's size
  double smaller = 0.0;      // across a gap: the smaller face's size (the largest extent of its box)
  // Nodes of either face that lie on the other but are no node of its
  // element: a's on b first (ON_A of them), then b's on a.
  int on_a = 0, on_count = 0;
  std::array<std::int32_t, 2 * MAX_FACE_NODES> on{};
};

class FaceIndex {
 public:
  // The faces of elements 1..NET of NEL(NDIM + 1, NET), found and sorted
  // once. A kind without topology gives an empty index.
  void build(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET, const std::int32_t* NEL);

  std::int32_t NETIP() const { return netip_; }
  std::int32_t NDIM() const { return ndim_; }
  const std::int32_t* row(std::int32_t e) const { return nel_ + static_cast<std::int64_t>(ndim_ + 1) * (e - 1); }

  // f(first, count) for each face: its holders first[0 .. count-1], in
  // element order (count 1: a face on the boundary of the mesh).
  template <class F>
  void for_each_face(F&& f) const {
    for (std::size_t i = 0; i < holders_.size();) {
      std::size_t j = i + 1;
      while (j < holders_.size() && holders_[j].key == holders_[i].key) ++j;
      f(&holders_[i], j - i);
      i = j;
    }
  }

  // The holders of the face with corners KEY (ascending, leading zeros as
  // above): a pointer to the first and their number (0 when none).
  std::size_t holders_of(const std::array<std::int32_t, 4>& key, const FaceHolder*& first) const;

  // The key of a face from its distinct corners (any order).
  static std::array<std::int32_t, 4> key_of(const std::int32_t* corners, int count);

  // The contacts of the faces on the boundary of the mesh, CORD(3, NP) the
  // coordinates: each boundary face is cut into segments (plane sides) or
  // triangles (faces) through its mid-side nodes, and two faces meet where
  // pieces of theirs lie on one line or plane (within 1e-3 of the smaller
  // face's size, so that a graded mesh is judged at the scale of each face)
  // with opposite normals and cover each other over more than 1e-3 of the
  // smaller one. Faces that face each other in the same way but apart, each
  // in front of the other, across less than a fifth of the smaller face's
  // size, and cover each other (in projection) over more than a tenth of
  // it, are given with their gap (no nodes lie on the other face then;
  // WIDE where the gap is above a tenth);
  // faces each behind the other, inside the other element, by at most half
  // the smaller face's size, with their overlap (OVERLAP set). A
  // spatial hash of the faces by their size (cells of up to twice a face's
  // size, one grid per size) keeps it near one pass over them.
  std::vector<FaceContact> boundary_contacts(const double* CORD) const;

 private:
  std::int32_t netip_ = 0, ndim_ = 0;
  const std::int32_t* nel_ = nullptr;
  std::vector<FaceHolder> holders_;
};

}  // namespace golt
