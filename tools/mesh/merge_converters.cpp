// The twelve MERGE.DAT converters (see merge_converters.hpp).
//
// Layouts as written, each the format string passed to the interpreter. Where
// the deck reads a field in other columns than the converter would write it,
// the field is widened, values and order kept:
//   element cards      nI10            (from I5 in MERG01-05, 07, 08, 10)
//   face records       4I10 / 5I10     (from I5 in MERG02, 07, 08, 10, 12)
//   node layout A      I10,5I5,3(1X,F10.4)   (from I5,5I5,3F10.4)
//   node layouts B, C  I10,5I5,3(1X,1PE10.3) (B was I5,5I5,3(1PE10.3))
//   node layout D      I10,5I5,3(1X,1PE13.5)
//   (A, B, C, D in 1PE24.16 where they would move or join nodes:
//   node_card_layout)
//   prescribed values  3I5,F10.4 for the inlet pressures (nodes 1-116);
//                      I10,2I5,F10.4 where the node can be any node (the
//                      pressures of MERG07, the velocities of MERG12).
// The prescribed pressures and the face records of the refining converters
// carry the merged numbers |NEWNUM| of their input nodes, so that they still
// name the nodes of the node block when input nodes coincide.
#include "tools/mesh/merge_converters.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/tet_volume.hpp"
#include "tools/mesh/hex_refine.hpp"
#include "tools/mesh/node_merge.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

constexpr int UNIT = 34;
const std::string FILE_NAME = "MERGE.DAT";

constexpr std::int32_t SECTION = 116;          // nodes of a cross-section
constexpr std::int32_t INLET_NODES = 2 * SECTION;
constexpr std::int32_t FACE_HEXAHEDRA = 100;   // hexahedra of the inlet and outlet layers

constexpr const char* FIELD_A = "F10.4";
constexpr const char* FIELD_C = "1PE10.3";
constexpr const char* FIELD_D = "1PE13.5";
constexpr const char* INLET_PRESSURE = "(3I5,F10.4)";
constexpr const char* PRESCRIBED = "(I10,2I5,F10.4)";
constexpr const char* FACE3 = "(4I10)";
constexpr const char* FACE4 = "(5I10)";

const char* const NAMES[13] = {"",       "MERG01", "MERG02", "MERG03", "MERG04",
                               "MERG05", "MERG06", "MERG07", "MERG08", "MERG09",
                               "MERG10", "MERG11", "MERG12"};

// ---- checks -------------------------------------------------------------------

void check_hexahedra(const char* routine, const MergeArgs& a) {
  require_count(routine, "NDIM", a.NDIM, 8, "each column of NEL must hold the eight corners of a hexahedron");
  require_count(routine, "the number of hexahedra NET", a.NET, 1,
                "a mesh without hexahedra has no cells to convert (the file would hold its label alone)");
  require_view(routine, "NEL", a.NEL, 8, a.NET);
}

// The corners are read as node numbers of CORD (and ID, KOD, XYZ).
void check_corners(const char* routine, const MergeArgs& a) {
  require_count(routine, "the number of nodes NP", a.NP, 0, "it cannot be negative");
  require_view(routine, "CORD", a.CORD, 3, a.NP);
  require_nodes_in_range(routine, a.NEL, 8, a.NET, a.NP);
}

void check_face_layers(const char* routine, const MergeArgs& a, const char* which) {
  require_count(routine, "the number of hexahedra NET", a.NET, FACE_HEXAHEDRA,
                std::string("the face blocks take ") + which);
}

std::int32_t checked_node_count(const char* routine, std::int64_t N) {
  if (N > std::numeric_limits<std::int32_t>::max())
    refuse_mesh(routine, "the converted mesh would have " + std::to_string(N) +
                             " nodes, more than a node number can hold");
  return static_cast<std::int32_t>(N);
}

// ---- conformity ------------------------------------------------------------------

// The six faces of the hexahedron in its local corners.
constexpr int HEX_FACES[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5},
                                 {2, 3, 7, 6}, {3, 4, 8, 7}, {4, 1, 5, 8}};

// The diagonal along which SPLIT cuts local face f of the hexahedron: the
// two corners of the face that the triangles of its pieces on it share
// (each split cuts every face into two triangles).
void face_diagonal(const int (*split)[4], int pieces, int f, int (&ends)[2]) {
  auto on_face = [f](int corner) {
    for (int c : HEX_FACES[f]) if (c == corner) return true;
    return false;
  };
  int count[9] = {};
  for (int s = 0; s < pieces; ++s) {
    // A triangle of piece s lies on the face when three of its corners do.
    int on = 0;
    for (int k = 0; k < 4; ++k) on += on_face(split[s][k]) ? 1 : 0;
    if (on < 3) continue;
    for (int k = 0; k < 4; ++k)
      if (on_face(split[s][k])) ++count[split[s][k]];
  }
  int n = 0;
  for (int c : HEX_FACES[f])
    if (count[c] == 2 && n < 2) ends[n++] = c;
}

// Counts the faces that two hexahedra share (the same four corners) and
// those of them the two sides cut along different diagonals, where the
// tetrahedra do not match. The corners are the input numbers, or with
// MERGED their numbers after the merge of coincident nodes (|NEWNUM|), so
// that blocks the merge glues share their faces on the seam.
struct FaceMatch {
  std::int64_t shared = 0, unmatched = 0;
};
FaceMatch face_match(const MergeArgs& a, const int (*split)[4], int pieces, bool merged) {
  auto node = [&](int k, std::int32_t i) {
    const std::int32_t n = a.NEL(k, i);
    if (!merged) return n;
    const std::int32_t m = a.NEWNUM[static_cast<std::size_t>(n - 1)];
    return m < 0 ? -m : m;
  };
  struct Face {
    std::array<std::int32_t, 4> key;
    std::array<std::int32_t, 2> cut;
  };
  int ends[6][2];
  for (int f = 0; f < 6; ++f) face_diagonal(split, pieces, f, ends[f]);
  std::vector<Face> faces;
  faces.reserve(6 * static_cast<std::size_t>(std::max(a.NET, 0)));
  for (std::int32_t i = 1; i <= a.NET; ++i)
    for (int f = 0; f < 6; ++f) {
      Face x;
      for (int k = 0; k < 4; ++k) x.key[k] = node(HEX_FACES[f][k], i);
      std::sort(x.key.begin(), x.key.end());
      x.cut = {node(ends[f][0], i), node(ends[f][1], i)};
      if (x.cut[0] > x.cut[1]) std::swap(x.cut[0], x.cut[1]);
      faces.push_back(x);
    }
  std::sort(faces.begin(), faces.end(), [](const Face& p, const Face& q) { return p.key < q.key; });
  FaceMatch m;
  for (std::size_t j = 0; j + 1 < faces.size(); ++j) {
    if (faces[j].key != faces[j + 1].key) continue;
    ++m.shared;
    if (faces[j].cut != faces[j + 1].cut) ++m.unmatched;
    ++j;
  }
  return m;
}

// One console line when the tetrahedra of SPLIT do not match across faces
// the hexahedra share: the fragment is then no conforming mesh (its inner
// triangles are each held by one cell), which penalty runs and polynomial
// answers do not show. MERGED as in face_match.
void report_unmatched_faces(const char* routine, const MergeArgs& a, const int (*split)[4], int pieces,
                            bool merged = false) {
  const FaceMatch m = face_match(a, split, pieces, merged);
  if (m.unmatched == 0) return;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(routine) + ": the cells do not match across " + std::to_string(m.unmatched) +
                   " of the " + std::to_string(m.shared) +
                   " faces the hexahedra share (the two sides cut each such face along different diagonals): "
                   "the fragment in " + FILE_NAME + " is not a conforming mesh"});
}

// ---- cards ----------------------------------------------------------------------

void label(const char* text) { fio::write_free(UNIT, {text}); }

// Corner k of hexahedron j as the face and pressure blocks name it.
using CornerOf = std::int32_t (*)(const MergeArgs&, int k, std::int32_t j);
std::int32_t input_corner(const MergeArgs& a, int k, std::int32_t j) { return a.NEL(k, j); }
std::int32_t merged_corner(const MergeArgs& a, int k, std::int32_t j) { return a.KELEM(k, j); }

std::int32_t merged_node(const MergeArgs& a, std::int32_t n) {
  const std::int32_t m = a.NEWNUM[static_cast<std::size_t>(n - 1)];
  return m < 0 ? -m : m;
}

// Faces F6: the triangles of pieces 3 and 4 (six-split) on face 5-6-7-8.
void faces_f6(const MergeArgs& a, CornerOf c) {
  for (std::int32_t j = 1; j <= FACE_HEXAHEDRA; ++j) {
    fio::write_fmt(UNIT, FACE3, {6 * j - 3, c(a, 6, j), c(a, 5, j), c(a, 7, j)});
    fio::write_fmt(UNIT, FACE3, {6 * j - 2, c(a, 7, j), c(a, 5, j), c(a, 8, j)});
  }
}

// Faces F5: the triangles of pieces 3 and 5 (five-split) on face 5-6-7-8.
void faces_f5(const MergeArgs& a, CornerOf c) {
  for (std::int32_t j = 1; j <= FACE_HEXAHEDRA; ++j) {
    fio::write_fmt(UNIT, FACE3, {5 * j - 2, c(a, 5, j), c(a, 8, j), c(a, 6, j)});
    fio::write_fmt(UNIT, FACE3, {5 * j, c(a, 6, j), c(a, 8, j), c(a, 7, j)});
  }
}

// Faces O6: the triangles of pieces 1 and 2 (six-split) on face 1-2-3-4 of
// the last 100 hexahedra.
void faces_o6(const MergeArgs& a, CornerOf c) {
  for (std::int32_t j = a.NET - FACE_HEXAHEDRA + 1; j <= a.NET; ++j) {
    fio::write_fmt(UNIT, FACE3, {6 * j - 5, c(a, 1, j), c(a, 4, j), c(a, 2, j)});
    fio::write_fmt(UNIT, FACE3, {6 * j - 4, c(a, 2, j), c(a, 4, j), c(a, 3, j)});
  }
}

// "C numzad pressure": pressure 1.0 on the inlet nodes 1-116.
void inlet_pressures(const MergeArgs& a, bool merged) {
  label("C numzad pressure");
  for (std::int32_t i = 1; i <= SECTION; ++i)
    fio::write_fmt(UNIT, INLET_PRESSURE, {merged ? merged_node(a, i) : i, 4, 1, 1.0});
}

// Signed volume (times six) of the tetrahedron of nodes n[0..3].
double volume6(const RView2& CORD, const std::int32_t (&n)[4]) {
  return tet_volume6(&CORD(1, n[0]), &CORD(1, n[1]), &CORD(1, n[2]), &CORD(1, n[3]));
}

// The corners a, b, c, d of piece P of hexahedron i as the plain converters
// write them: the deck refuses a tetrahedron whose nodes 1, 2, 3 run
// clockwise seen from node 4, so a piece that comes out so from the
// hexahedron's handedness has its second and third corner exchanged (the
// relation of the two six-split orders).
void positive_corners(const MergeArgs& a, const int* p, std::int32_t i, std::int32_t (&n)[4]) {
  for (int k = 0; k < 4; ++k) n[k] = a.NEL(p[k], i);
  if (volume6(a.CORD, n) < 0.0) std::swap(n[1], n[2]);
}

// Cards of 4-node pieces.
void four_node_pieces(const MergeArgs& a, const int (*split)[4], int pieces) {
  label("c tethra4 elements");
  for (std::int32_t i = 1; i <= a.NET; ++i)
    for (int s = 0; s < pieces; ++s) {
      std::int32_t n[4];
      positive_corners(a, split[s], i, n);
      fio::write_fmt(UNIT, "(5I10)", {pieces * (i - 1) + s + 1, n[0], n[1], n[2], n[3]});
    }
}

// MERG03, MERG04: an added pressure node per piece, then the pieces.
void pressure_node_pieces(const char* routine, MergeArgs& a, const int (*split)[4], int pieces) {
  check_hexahedra(routine, a);
  check_corners(routine, a);
  const std::int32_t N =
      checked_node_count(routine, static_cast<std::int64_t>(a.NP) + static_cast<std::int64_t>(pieces) * a.NET);
  report_unmatched_faces(routine, a, split, pieces);
  // The added node is the cell's fifth node, which the deck's 5-node cell
  // takes as its velocity bubble: at the centroid of the corners, with free
  // velocities and a fixed pressure (no pressure function belongs to it), as
  // the centroids of MERG09 and MERG10. (Written at the origin with the
  // codes 1 1 1 0 1, it was refused by every solving deck.) The input nodes
  // and the centroids side by side, with the pieces as records (corners,
  // then the centroid), give each centroid the shortest edge of its piece.
  const std::int32_t M = N - a.NP;
  std::vector<double> xyz(3 * static_cast<std::size_t>(N));
  std::vector<std::int32_t> rec(5 * static_cast<std::size_t>(M));
  const RView2 XYZ(xyz.data(), 3, N);
  const IView2 REC(rec.data(), 5, M);
  for (std::int32_t n = 1; n <= a.NP; ++n)
    for (int q = 1; q <= 3; ++q) XYZ(q, n) = a.CORD(q, n);
  for (std::int32_t i = 1; i <= a.NET; ++i)
    for (int s = 0; s < pieces; ++s) {
      const std::int32_t e = pieces * (i - 1) + s + 1;
      double g[3] = {0.0, 0.0, 0.0};
      for (int k = 0; k < 4; ++k) {
        REC(k + 1, e) = a.NEL(split[s][k], i);
        for (int q = 0; q < 3; ++q) g[q] += a.CORD(q + 1, a.NEL(split[s][k], i));
      }
      REC(5, e) = a.NP + e;
      for (int q = 0; q < 3; ++q) XYZ(q + 1, a.NP + e) = 0.25 * g[q];
    }
  std::vector<double> size(static_cast<std::size_t>(N));
  node_sizes(XYZ, N, REC, 5, 4, M, size);
  std::vector<std::int32_t> added(static_cast<std::size_t>(M));
  for (std::int32_t e = 1; e <= M; ++e) added[static_cast<std::size_t>(e - 1)] = a.NP + e;
  const std::string layout = node_card_layout(routine, XYZ, added, size, FIELD_A);
  open_tool_file(routine, UNIT, FILE_NAME);
  label("c nodes");
  for (const std::int32_t n : added)
    fio::write_fmt(UNIT, layout, {n, 0, 0, 0, 1, 1, XYZ(1, n), XYZ(2, n), XYZ(3, n)});
  label("c tethra41 elements");
  for (std::int32_t i = 1; i <= a.NET; ++i)
    for (int s = 0; s < pieces; ++s) {
      const std::int32_t e = pieces * (i - 1) + s + 1;
      std::int32_t n[4];
      positive_corners(a, split[s], i, n);
      fio::write_fmt(UNIT, "(6I10)", {e, n[0], n[1], n[2], n[3], a.NP + e});
    }
  end_tool_run(UNIT);
}

// ---- refining converters ---------------------------------------------------------

// Record places of the nodes of piece s (0-based) of hexahedron i of
// converter `conv`, in the order of its element kind; returns their count.
int piece_places(const MergeArgs& a, int conv, std::int32_t i, int s, std::int32_t (&places)[21]) {
  const RefiningKind& kind = refining_kind(conv);
  switch (conv) {
    case 6:
    case 8:
    case 12: {
      // The deck's 10- and 11-node cells run their corners 1, 2, 3
      // clockwise seen from corner 4 (negative volume); a piece that comes
      // out the other way from the hexahedron's handedness is taken as
      // a, c, b, d, with its edge nodes following.
      int piece[4] = {kind.split[s][0], kind.split[s][1], kind.split[s][2], kind.split[s][3]};
      std::int32_t c[4];
      for (int k = 0; k < 4; ++k) c[k] = a.KELEM(piece[k], i);
      if (volume6(a.XYZ, c) > 0.0) std::swap(piece[1], piece[2]);
      int slots[10];
      tet10_slots(piece, slots);
      for (int k = 0; k < 10; ++k) places[k] = slots[k];
      if (conv != 12) return 10;
      places[10] = 27 + s + 1;
      return 11;
    }
    case 7:
      for (int k = 0; k < 21; ++k) places[k] = k + 1;
      return 21;
    case 9:
    case 10:
      for (int k = 0; k < 4; ++k) places[k] = kind.split[s][k];
      places[4] = 8 + s + 1;
      return 5;
    case 11: {
      for (int k = 0; k < 4; ++k) places[k] = kind.split[s][k];
      for (int f = 1; f <= 4; ++f) places[3 + f] = 4 + 4 * (s + 1) + f;
      // The face-bubble kernel puts corner 4 at the origin of its volume
      // coordinates, as the quadratic ones: a piece of positive volume is
      // taken as a, c, b, d, whose faces a-c-d and a-b-d are the second and
      // third (t(abc) and t(bcd) keep their places).
      std::int32_t c[4];
      for (int k = 0; k < 4; ++k) c[k] = a.KELEM(places[k], i);
      if (volume6(a.XYZ, c) > 0.0) {
        std::swap(places[1], places[2]);
        std::swap(places[5], places[6]);
      }
      return 8;
    }
    default:
      return 0;
  }
}

void element_cards(const MergeArgs& a, int conv) {
  const RefiningKind& kind = refining_kind(conv);
  static constexpr const char* FORMATS[13] = {nullptr, nullptr, nullptr, nullptr, nullptr,
                                              nullptr, "(11I10)", nullptr, "(11I10)", "(6I10)",
                                              "(6I10)", "(9I10)", "(12I10)"};
  label(conv == 7 ? "c 21-node elements" : "c tethra elements");
  std::vector<fio::Item> items;
  items.reserve(22);
  std::int32_t places[21];
  for (std::int32_t i = 1; i <= a.NET; ++i) {
    if (conv == 7) {
      // The deck's hexahedron has face 1-2-3-4 counter-clockwise seen from
      // the side away from 5-8, which makes its six-split pieces negative;
      // a hexahedron of the mirror handedness is written with its faces
      // 1-2-3-4 and 5-6-7-8 exchanged (and their mid-side nodes 9-12 and
      // 13-16); the nodes 17-20 between them and the centre stay.
      double v = 0.0;
      for (const auto& p : SIX_SPLIT_A) {
        const std::int32_t c[4] = {a.KELEM(p[0], i), a.KELEM(p[1], i), a.KELEM(p[2], i), a.KELEM(p[3], i)};
        v += volume6(a.XYZ, c);
      }
      static constexpr int DECK[21] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
      static constexpr int MIRROR[21] = {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20, 21};
      const int* order = v > 0.0 ? MIRROR : DECK;
      items.clear();
      items.emplace_back(i);
      for (int k = 0; k < 8; ++k) items.emplace_back(a.KELEM(order[k], i));
      fio::write_fmt(UNIT, "(9I10)", items);
      items.clear();
      for (int k = 8; k < 21; ++k) items.emplace_back(a.KELEM(order[k], i));
      fio::write_fmt(UNIT, "(13I10)", items);
      continue;
    }
    for (int s = 0; s < kind.pieces; ++s) {
      const int n = piece_places(a, conv, i, s, places);
      if (conv == 9 || conv == 10) {
        // 5-node pieces: corners in the order of positive volume, as the
        // 4-node pieces (the bubble node stays fifth).
        std::int32_t c[4];
        for (int k = 0; k < 4; ++k) c[k] = a.KELEM(places[k], i);
        if (volume6(a.XYZ, c) < 0.0) std::swap(places[1], places[2]);
      }
      items.clear();
      items.emplace_back(kind.pieces * (i - 1) + s + 1);
      for (int k = 0; k < n; ++k) items.emplace_back(a.KELEM(places[k], i));
      fio::write_fmt(UNIT, FORMATS[conv], items);
    }
  }
}

// A merge that would join two nodes of one written element (a piece, or
// MERG07's 21-node hexahedron) stops before the file is opened. The
// hexahedron's record itself may hold one node twice over (MERG11's face
// centroids of two pieces that share a face).
void refuse_collapsing_merge(const char* routine, int conv, const MergeArgs& a, std::span<const double> tol) {
  const RefiningKind& kind = refining_kind(conv);
  std::int32_t places[21], nodes[21];
  for (std::int32_t i = 1; i <= a.NET; ++i)
    for (int s = 0; s < (conv == 7 ? 1 : kind.pieces); ++s) {
      int n = 21;
      if (conv == 7)
        for (int k = 0; k < 21; ++k) places[k] = k + 1;
      else
        n = piece_places(a, conv, i, s, places);
      for (int k = 0; k < n; ++k) nodes[k] = a.KELEM(places[k], i);
      int p = 0, q = 0;
      if (!joined_places(nodes, n, a.NEWNUM, p, q)) continue;
      const std::string what =
          conv == 7 ? "hexahedron " + std::to_string(i)
                    : "element " + std::to_string(kind.pieces * (i - 1) + s + 1) + " (piece " +
                          std::to_string(s + 1) + " of hexahedron " + std::to_string(i) + ")";
      refuse_joined(routine, what, nodes[p], nodes[q], p + 1, q + 1,
                    std::min(tol[static_cast<std::size_t>(nodes[p] - 1)], tol[static_cast<std::size_t>(nodes[q] - 1)]));
    }
}

// The node cards in FIELD, or in full precision where FIELD would move a
// node by more than a small share of its hexahedra's shortest edge or join
// two written nodes (small cells far from the origin); the deck reads node
// cards in free layout, so either reads back.
void node_block(const char* routine, const MergeArgs& a, std::int32_t N, const char* field,
                std::span<const double> size) {
  std::vector<std::int32_t> kept;
  for (std::int32_t n = 1; n <= N; ++n)
    if (a.NEWNUM[static_cast<std::size_t>(n - 1)] > 0) kept.push_back(n);
  const std::string layout = node_card_layout(routine, a.XYZ, kept, size, field);
  label("C NODES");
  for (std::int32_t i = 1; i <= N; ++i) {
    const std::int32_t n = a.NODORD[static_cast<std::size_t>(i - 1)];
    const std::int32_t m = a.NEWNUM[static_cast<std::size_t>(n - 1)];
    if (m <= 0) continue;
    fio::write_fmt(UNIT, layout,
                   {m, a.KOD(1, n), a.KOD(2, n), a.KOD(3, n), a.KOD(4, n), 1, a.XYZ(1, n), a.XYZ(2, n),
                    a.XYZ(3, n)});
  }
}

void check_refining(const char* routine, const RefiningKind& kind, const MergeArgs& a) {
  check_hexahedra(routine, a);
  require_count(routine, "the number of nodes NP", a.NP, INLET_NODES,
                "the inlet rule reads nodes 1-232 (two cross-sections of 116) and the outlet "
                "rule the last 116");
  if (kind.converter != 11)
    check_face_layers(routine, a, kind.converter == 7 || kind.converter == 9
                                      ? "hexahedra 1-100 and NET-99 ... NET"
                                      : "hexahedra 1-100");
  check_corners(routine, a);
  require_view(routine, "ID", a.ID, 3, a.NP);
  const std::int32_t N = checked_node_count(routine, merge_work_nodes(kind.converter, a.NP, a.NET));
  require_span(routine, "NEWNUM", a.NEWNUM, N);
  require_span(routine, "NODORD", a.NODORD, N);
  require_view(routine, "KELEM", a.KELEM, 8 + kind.G, a.NET);
  require_view(routine, "XYZ", a.XYZ, 3, N);
  require_view(routine, "KOD", a.KOD, 4, N);
}

void refining(int conv, MergeArgs& a) {
  const char* routine = NAMES[conv];
  const RefiningKind& kind = refining_kind(conv);
  check_refining(routine, kind, a);
  const std::int32_t NP0 = a.NP;
  input_node_codes(kind, a.CORD, a.NEL, a.NP, a.NET, a.ID, a.KOD, a.XYZ, a.KELEM);
  inlet_outlet_codes(a.NP, a.ID, a.KOD);
  generate_nodes(kind, a.NP, a.NET, a.KOD, a.XYZ, a.KELEM);
  const std::int32_t N = a.NP;
  // The converter's tolerance, or one that follows the hexahedron's shortest
  // edge where that would join two of its nodes; a merge that would
  // collapse a hexahedron stops before the file is opened.
  std::vector<double> size(static_cast<std::size_t>(N)), tol(static_cast<std::size_t>(N));
  node_sizes(a.XYZ, N, a.KELEM, 8 + kind.G, 8, a.NET, size);
  node_tolerances(a.XYZ, N, a.KELEM, 8 + kind.G, 8, a.NET, kind.T, tol);
  merge_coincident(a.XYZ, N, tol, a.NEWNUM);
  refuse_collapsing_merge(routine, conv, a, tol);
  // The faces counted as the fragment holds them, after the merge (the
  // 21-node hexahedra of MERG07 share whole faces).
  if (conv != 7) report_unmatched_faces(routine, a, kind.split, kind.pieces, true);
  open_tool_file(routine, UNIT, FILE_NAME);
  renumber_records(a.KELEM, 8 + kind.G, a.NET, a.NEWNUM);
  order_by_height(a.XYZ, N, a.NODORD);

  node_block(routine, a, N, conv == 9 || conv == 11 ? FIELD_D : FIELD_C, size);
  element_cards(a, conv);
  // MERG11 stops with its two blocks written and the file left open.
  if (conv == 11) end_tool_run(UNIT, true);

  if (conv == 7) {
    // Pressures 1.0 on the inlet, 0.0 on the outlet (NP, NP-1, ... of the
    // input mesh); faces of the first and last 100 hexahedra.
    label("C numzad pressure");
    for (std::int32_t i = 1; i <= SECTION; ++i)
      fio::write_fmt(UNIT, PRESCRIBED, {merged_node(a, i), 4, 1, 1.0});
    for (std::int32_t k = 0; k < SECTION; ++k)
      fio::write_fmt(UNIT, PRESCRIBED, {merged_node(a, NP0 - k), 4, 1, 0.0});
    label("C boundary conditions pressure");
    for (std::int32_t j = 1; j <= FACE_HEXAHEDRA; ++j)
      fio::write_fmt(UNIT, FACE4, {j, a.KELEM(5, j), a.KELEM(6, j), a.KELEM(7, j), a.KELEM(8, j)});
    for (std::int32_t j = a.NET - FACE_HEXAHEDRA + 1; j <= a.NET; ++j)
      fio::write_fmt(UNIT, FACE4, {j, a.KELEM(1, j), a.KELEM(2, j), a.KELEM(3, j), a.KELEM(4, j)});
    end_tool_run(UNIT);
  }
  inlet_pressures(a, true);
  label(conv == 9 ? "C boundary conditions pressure inlet" : "C boundary conditions pressure");
  if (kind.split == FIVE_SPLIT)
    faces_f5(a, merged_corner);
  else
    faces_f6(a, merged_corner);
  if (conv == 9) {
    label("C boundary conditions pressure outlet");
    faces_o6(a, merged_corner);
  }
  if (conv == 12) {
    // Velocity 1.0 in z on the nodes of the plane z = 0 that are free.
    label("C boundary conditions velocity");
    for (std::int32_t i = 1; i <= N; ++i) {
      const std::int32_t n = a.NODORD[static_cast<std::size_t>(i - 1)];
      const std::int32_t m = a.NEWNUM[static_cast<std::size_t>(n - 1)];
      if (m > 0 && a.XYZ(3, n) == 0.0 && a.KOD(1, n) == 0 && a.KOD(2, n) == 0 && a.KOD(3, n) == 0)
        fio::write_fmt(UNIT, PRESCRIBED, {m, 3, 1, 1.0});
    }
  }
  end_tool_run(UNIT);
}

}  // namespace

std::int64_t merge_work_nodes(int converter, std::int32_t NP, std::int32_t NET) {
  return static_cast<std::int64_t>(NP) + static_cast<std::int64_t>(refining_kind(converter).G) * NET;
}

int merge_record_length(int converter) { return 8 + refining_kind(converter).G; }

// ---- plain converters ---------------------------------------------------------------

void MERG01(MergeArgs& a) {
  check_hexahedra("MERG01", a);
  check_corners("MERG01", a);
  report_unmatched_faces("MERG01", a, FIVE_SPLIT, 5);
  open_tool_file("MERG01", UNIT, FILE_NAME);
  label("c tethra4 elements");
  // The collapsed form a b c c d d d d of the 4-node piece, its corners
  // oriented as those of MERG05 (from either handedness of the hexahedra).
  for (std::int32_t i = 1; i <= a.NET; ++i)
    for (int s = 0; s < 5; ++s) {
      std::int32_t n[4];
      positive_corners(a, FIVE_SPLIT[s], i, n);
      fio::write_fmt(UNIT, "(9I10)", {5 * (i - 1) + s + 1, n[0], n[1], n[2], n[2], n[3], n[3], n[3], n[3]});
    }
  end_tool_run(UNIT);
}

void MERG02(MergeArgs& a) {
  check_hexahedra("MERG02", a);
  require_count("MERG02", "the number of nodes NP", a.NP, SECTION,
                "the prescribed pressures name nodes 1-116");
  check_face_layers("MERG02", a, "hexahedra 1-100");
  check_corners("MERG02", a);
  report_unmatched_faces("MERG02", a, SIX_SPLIT_A, 6);
  open_tool_file("MERG02", UNIT, FILE_NAME);
  four_node_pieces(a, SIX_SPLIT_A, 6);
  inlet_pressures(a, false);
  label("C boundary conditions pressure");
  faces_f6(a, input_corner);
  end_tool_run(UNIT);
}

void MERG03(MergeArgs& a) { pressure_node_pieces("MERG03", a, SIX_SPLIT_A, 6); }
void MERG04(MergeArgs& a) { pressure_node_pieces("MERG04", a, FIVE_SPLIT, 5); }

void MERG05(MergeArgs& a) {
  check_hexahedra("MERG05", a);
  check_corners("MERG05", a);
  report_unmatched_faces("MERG05", a, FIVE_SPLIT, 5);
  open_tool_file("MERG05", UNIT, FILE_NAME);
  four_node_pieces(a, FIVE_SPLIT, 5);
  end_tool_run(UNIT);
}

void MERG06(MergeArgs& a) { refining(6, a); }
void MERG07(MergeArgs& a) { refining(7, a); }
void MERG08(MergeArgs& a) { refining(8, a); }
void MERG09(MergeArgs& a) { refining(9, a); }
void MERG10(MergeArgs& a) { refining(10, a); }
void MERG11(MergeArgs& a) { refining(11, a); }
void MERG12(MergeArgs& a) { refining(12, a); }

}  // namespace golt
