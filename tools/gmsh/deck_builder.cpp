/*
 * Turns a gmsh mesh and the settings of a case file into the lines of a golt deck and a summary
 * for the user. The order of the steps matters: element kind, node numbers, element rows in golt's
 * order, a table of shared faces, then the case's groups laid on those faces. From the groups
 * comes one state per node, which the velocities, the fixed/free codes, the outlets and the
 * prescribed values read; the cards are written from the finished tables. Node numbers count from
 * 1 and the arrays they index from 0. Refused input ends in an InputError, which drops the
 * half-built deck.
 */
#include "tools/gmsh/deck_builder.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "base/platform/format.hpp"
#include "tools/gmsh/face_fields.hpp"
#include "tools/gmsh/input_error.hpp"

namespace golt::gmshdeck {

// std::to_chars without a precision gives the shortest text that reads back as the same double, so
// coordinates written this way lose no digits. The point is then put in where it is lacking: 3
// gives "3" and becomes "3.0", 1e20 gives "1e+20" and becomes "1.0e+20", 0.25 stays as it is. The
// "n" in the search leaves "nan" and "inf" without a suffix.
std::string free_real(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  std::string s(buf, r.ptr);
  // A point in every real, so that nothing reads with implied decimals.
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  else if (s.find('.') == std::string::npos && s.find('e') != std::string::npos) s.insert(s.find('e'), ".0");
  return s;
}

// Right-justifies v in exactly width columns. The full text of free_real is used if it fits;
// otherwise digits are dropped until the exponent form fits, and exact, when given, tells whether
// the shortened text still reads back as v. In 10 columns 1.23456789012 becomes "1.2346E+00". A
// value that fits in no form throws and is not cut, since a cut number would read as another one.
std::string real_field(double v, int width, bool* exact) {
  if (exact) *exact = true;
  std::string s = free_real(v);
  if (static_cast<int>(s.size()) <= width) return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
  // The most digits of the exponent form that fit.
  for (int d = width - 6; d >= 1; --d) {
    // The search starts at width - 6 because the sign-free form takes d + 6 characters: a digit,
    // the point, d decimals and a four-character exponent such as E+00. A minus sign or a
    // three-digit exponent costs one more, so -1.23456789012 in 10 columns fails at d = 4 and ends
    // at d = 3 as "-1.235E+00".
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*E", d, v);
    const std::string e = buf;
    if (static_cast<int>(e.size()) <= width) {
      if (exact) *exact = std::strtod(buf, nullptr) == v;
      return std::string(static_cast<std::size_t>(width) - e.size(), ' ') + e;
    }
  }
  throw InputError("the value " + s + " does not fit in a field of " + std::to_string(width) + " columns");
}

namespace {

// Takes the first line that format_lines yields, so a layout passed here must hold its items on
// one line; values that spill onto a second line would be lost without an error.
std::string ints(std::string_view layout, std::initializer_list<fio::Item> items) {
  return fio::format_lines(layout, items).front();
}
std::string i5(long v) { return ints("(I5)", {v}); }
std::string i10(long v) { return ints("(I10)", {v}); }

// The element kinds golt runs, as gmsh writes them.
struct KindInfo {
  // nodes counts the whole element, and corners the leading nodes that span its shape. The deck
  // tables rely on the corners coming first: faces, centres and pressure nodes are all found from
  // leading row positions.
  int type, dim, nodes, corners;
};
// A null result means that golt has no loop for the kind. build_deck tests each type of the mesh's
// highest dimension for it first, which is why it may later dereference the result without a
// check.
const KindInfo* kind_info(int type) {
  static const KindInfo kinds[] = {{QUAD4, 2, 4, 4}, {QUAD9, 2, 9, 4}, {TET4, 3, 4, 4}, {TET10, 3, 10, 4}, {HEX8, 3, 8, 8},
                                   {PRISM6, 3, 6, 6}};
  for (const KindInfo& k : kinds)
    if (k.type == type) return &k;
  return nullptr;
}

// What to ask gmsh for in place of a kind golt does not run.
std::string instead_of(int type) {
  switch (type) {
    case TRI3:
    case TRI6:
      return "golt's plane loops take quadrangles: recombine the mesh (Mesh.RecombineAll = 1, or Recombine Surface "
             "in the .geo, with Mesh.Algorithm = 8), and for 9-node quadrangles Mesh.ElementOrder = 2 with "
             "Mesh.SecondOrderIncomplete = 0";
    case QUAD8:
      return "ask for complete 9-node quadrangles: Mesh.SecondOrderIncomplete = 0";
    case HEX20:
    case HEX27:
      return "golt's hexahedron loops take 8-node hexahedra: Mesh.ElementOrder = 1 (for second order take 10-node "
             "tetrahedra)";
    case PYRAMID5:
    case PYRAMID13:
    case PYRAMID14:
      return "no loop takes pyramids: mesh with tetrahedra alone (Mesh.ElementOrder = 2 for 10-node cells), or with "
             "hexahedra alone (a transfinite, recombined volume)";
    case PRISM15:
    case PRISM18:
      return "golt's cell loop takes 6-node prisms: Mesh.ElementOrder = 1 (for second order take 10-node "
             "tetrahedra)";
    default:
      return "mesh with 4- or 9-node quadrangles (2-D), or 4- or 10-node tetrahedra or 8-node hexahedra (3-D)";
  }
}

using Key = std::array<int, 4>;
// Gives a face an identity that does not depend on which corner it starts from or which way round
// it runs, so the two elements beside it and the gmsh boundary element all find the same entry.
// Corners 7, 3, 5 give {3, 5, 7, -1}. Deck numbers start at 1, so the -1 padding keeps a triangle
// apart from every quadrilateral. At most four corners fit.
Key key_of(std::vector<int> corners) {
  std::sort(corners.begin(), corners.end());
  Key k{-1, -1, -1, -1};
  for (std::size_t i = 0; i < corners.size(); ++i) k[i] = corners[i];
  return k;
}

std::string where(const Point& p) {
  std::ostringstream s;
  s << "(" << p[0] << ", " << p[1] << ", " << p[2] << ")";
  return s.str();
}

// Six digits for messages and the summary. Values that go into cards take free_real or real_field
// instead, which keep more of the number.
std::string fmt(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The condition that holds a node's velocities, by rank: the lower wins.
int rank_of(GroupKind k) {
  switch (k) {
    case GroupKind::Wall: return 0;
    case GroupKind::MovingWall: return 1;
    case GroupKind::Inlet: return 2;
    // The 9 marks kinds that do not hold the whole velocity; the code below tests rank_of(...) < 9
    // for "holds every component", so a new kind that does so needs a rank below 9. The ranks make
    // a wall win the rim of an inlet and the corners of a moving lid, whatever the order in the
    // case file.
    default: return 9;
  }
}

// One boundary group of the case as found on the mesh. rule and group point into the Case and the
// GmshMesh, which must outlive it. nodes is taken from the volume elements' faces, so it includes
// mid-side nodes, and as a sorted set it counts a node shared by several faces once.
struct GroupFaces {
  const GroupCase* rule = nullptr;
  const PhysicalGroup* group = nullptr;
  std::vector<int> faces;            // indices into the face table
  std::set<int> nodes;
  int inner = 0;                     // faces held by two elements
};

}  // namespace

BuiltDeck build_deck(const GmshMesh& mesh, const Case& c) {
  const std::string& F = mesh.file;
  BuiltDeck out;

  // ---- the element kind --------------------------------------------------
  int dim = 0;
  // The highest dimension present decides what the deck solves. Lower-dimensional blocks, such as
  // the triangles on the skin of a tetrahedral mesh, are not counted as elements; they serve later
  // to find the faces of the physical groups.
  for (const ElementBlock& b : mesh.blocks) dim = std::max(dim, b.dim);
  if (dim < 2) throw InputError(F + ": the mesh holds no elements of 2 or 3 dimensions (mesh it: gmsh -2 or -3)");
  std::map<int, std::size_t> counts;
  for (const ElementBlock& b : mesh.blocks)
    if (b.dim == dim) counts[b.type] += b.tags.size();
  for (const auto& [type, count] : counts)
    if (!kind_info(type))
      throw InputError(F + ": the mesh holds " + std::to_string(count) + " " + gmsh_type_name(type, count) + ", a kind golt cannot run; " + instead_of(type));
  // Prisms, alone or with 4-node tetrahedra (a boundary-layer mesh), make
  // one table of 8-node cell rows: prism rows 1 2 3 3 5 6 7 7 and
  // tetrahedron rows a b c d 0 0 0 0 (DECKS 7.4).
  const bool cells = counts.count(PRISM6) && counts.size() <= 2 && (counts.size() == 1 || counts.count(TET4));
  std::string kinds_list;
  for (const auto& [type, count] : counts) kinds_list += (kinds_list.empty() ? "" : " and ") + std::to_string(count) + " " + gmsh_type_name(type, count);
  if (counts.size() > 1 && !cells)
    throw InputError(F + ": the mesh mixes " + kinds_list + "; no golt loop takes more than one kind: mesh the whole " +
                     (dim == 3 ? "volume with tetrahedra alone or hexahedra alone (or 6-node prisms with 4-node tetrahedra, "
                                 "which the cell loop of METOD = 4 takes)"
                               : "surface with one kind of quadrangle"));
  // For a cell table kind is the prism even when tetrahedra are mixed in, so its nodes and corners
  // do not describe every row. Code that depends on the row's shape must test cells first, as the
  // row, face and corner code below does.
  const KindInfo& kind = *kind_info(cells ? PRISM6 : counts.begin()->first);
  if (cells) {
    // Only the cell loop WEDS3D takes prism rows: METOD = 4 in the penalty
    // form. Any other choice is refused here, naming the loop it selects.
    const long metod = c.get_int("METOD", 1);
    const double penalt = c.get_real("PENALT", 0.0);
    // Written as !(penalt >= 1.0) and not penalt < 1.0, so that a NaN is refused as well. With
    // neither key in the case the defaults are METOD = 1 and PENALT = 0, and the message marks
    // both as defaults.
    if (metod != 4 || !(penalt >= 1.0)) {
      auto given = [&](const std::string& key, const std::string& value) {
        return key + " = " + value + (c.line_of(key) > 0 ? " (line " + std::to_string(c.line_of(key)) + ")" : " (the default)");
      };
      // The tests run in this order because several can hold at once: METOD = 2 is named whatever
      // PENALT is, then a missing penalty, and METOD = 1 is blamed on the hexahedron loop only
      // when the penalty form was chosen. METOD = 4 without PENALT therefore reports the mixed
      // form.
      const std::string loop = metod == 2 ? "the explicit-implicit step EXIM3D, which maps 8-node rows as hexahedra"
                               : !(penalt >= 1.0) ? "the mixed form, which no loop of 8-node rows solves"
                               : metod == 1 ? "the hexahedron loop HEXA3D, which takes hexahedra only"
                                            : "no loop of 8-node rows";
      throw InputError(c.file + ": " + F + " holds " + kinds_list + ", which golt-gmsh writes as 8-node cell rows for the "
                       "cell loop WEDS3D of the segregated method alone, selected by METOD = 4 in the penalty form "
                       "(PENALT >= 1, e.g. PENALT = 1.0e4); " + given("METOD", std::to_string(metod)) + " with " +
                       given("PENALT", free_real(penalt)) + " selects " + loop +
                       ": set METOD = 4 and PENALT in the case file, or mesh with tetrahedra or hexahedra alone");
    }
  }
  const long indax = c.get_int("INDAX", 0);
  if (indax != 0 && indax != 1)
    throw InputError(c.file + ", line " + std::to_string(c.line_of("INDAX")) + ": INDAX takes 0 (plane) or 1 (axisymmetric)");
  if (indax == 1 && dim == 3)
    throw InputError(c.file + ", line " + std::to_string(c.line_of("INDAX")) +
                     ": INDAX = 1 (axisymmetric) takes a 2-D mesh of the meridian plane, and " + F + " is a 3-D mesh");
  int np2dmx = cells ? 8 : kind.nodes;
  if (c.ints.count("NP2DMX")) {
    const long want = c.ints.at("NP2DMX");
    // A tetrahedral mesh may ask for one node more than gmsh gave, 5 for 4 or 11 for 10; that
    // extra node is made further down. No other difference between NP2DMX and the mesh can be
    // bridged, so the rest is refused.
    const bool bubble = (kind.type == TET4 && want == 5) || (kind.type == TET10 && want == 11);
    if (cells && want != 8)
      throw InputError(c.file + ", line " + std::to_string(c.line_of("NP2DMX")) + ": NP2DMX = " + std::to_string(want) +
                       " does not fit the mesh's " + kinds_list + ": prisms are written as 8-node cell rows (NP2DMX = 8; "
                       "6-node prism tables are not solved)");
    if (!cells && want != kind.nodes && !bubble)
      throw InputError(c.file + ", line " + std::to_string(c.line_of("NP2DMX")) + ": NP2DMX = " + std::to_string(want) +
                       " does not fit the mesh's " + gmsh_type_name(kind.type, 2) +
                       " (they give " + std::to_string(kind.nodes) +
                       (kind.type == TET4 ? ", or 5 with the centre node added" : kind.type == TET10 ? ", or 11 with the centre node added" : "") + ")");
    np2dmx = static_cast<int>(want);
  }
  const bool bubble = np2dmx == 5 || np2dmx == 11;

  // ---- the groups --------------------------------------------------------
  auto find_group = [&](const std::string& label, int want_dim) -> const PhysicalGroup* {
    // A group may be called by its label or, if it has a name, by its tag as well: a group "inlet"
    // of tag 3 answers to both "inlet" and "3". The dimension must match too, so a surface and a
    // volume of the same name are not confused. The first match in mesh order is returned, null if
    // there is none.
    for (const PhysicalGroup& g : mesh.groups)
      if (g.dim == want_dim && (g.label() == label || (!g.name.empty() && std::to_string(g.tag) == label))) return &g;
    return nullptr;
  };
  auto labels_of = [&](int want_dim) {
    std::string s;
    for (const PhysicalGroup& g : mesh.groups)
      if (g.dim == want_dim) s += (s.empty() ? "" : ", ") + g.label();
    return s.empty() ? std::string("none") : s;
  };
  const std::string volume_word = dim == 3 ? "physical volume" : "physical surface";
  const std::string face_word = dim == 3 ? "physical surface" : "physical curve";

  // The material of each volume entity.
  std::map<int, int> material_of_entity;
  for (std::size_t m = 0; m < c.materials.size(); ++m) {
    const MaterialCase& mc = c.materials[m];
    const PhysicalGroup* g = find_group(mc.name, dim);
    if (!g) {
      const bool other = find_group(mc.name, dim - 1) != nullptr;
      throw InputError(c.file + ", line " + std::to_string(mc.line) + ": material " + mc.name + ": " + F + " has no " +
                       volume_word + " " + mc.name + (other ? " (it is a " + face_word + ", a boundary)" : "") +
                       "; its " + volume_word + "s are: " + labels_of(dim));
    }
    for (const int e : g->entities) {
      // emplace keeps the first material of an entity, so a second one shows up as a stored index
      // that differs from m. An entity met twice under the same material passes. The index counts
      // from 0 in case-file order and becomes the deck's material number when 1 is added below, so
      // the material cards must be written in that same order.
      const auto [it, fresh] = material_of_entity.emplace(e, static_cast<int>(m));
      if (!fresh && it->second != static_cast<int>(m))
        throw InputError(c.file + ", line " + std::to_string(mc.line) + ": material " + mc.name + ": its " + volume_word +
                         " shares entity " + std::to_string(e) + " with material " + c.materials[static_cast<std::size_t>(it->second)].name +
                         ": an element takes one material");
    }
  }

  // ---- nodes and elements ------------------------------------------------
  std::map<std::size_t, int> number;       // gmsh node tag -> deck node number
  std::vector<const ElementBlock*> volume_blocks;
  for (const ElementBlock& b : mesh.blocks)
    if (b.dim == dim) {
      if (!material_of_entity.count(b.entity))
        throw InputError(F + ": the " + std::to_string(b.tags.size()) + " elements of entity " + std::to_string(b.entity) +
                         " lie in no " + volume_word + " that the case file gives a material ([material.NAME]; the mesh's " +
                         volume_word + "s: " + labels_of(dim) + ")");
      volume_blocks.push_back(&b);
      for (const std::size_t n : b.nodes) number.emplace(n, 0);
    }
  std::vector<Point> X;
  // The map runs in ascending gmsh tags, so the deck numbers follow that order without gaps: tags
  // 4, 9 and 20 become 1, 2 and 3. Only nodes of the volume elements were entered, so a stray
  // geometry point gets no number and no equation. X[n - 1] is the position of node n from here
  // on.
  for (auto& [tag, n] : number) {
    X.push_back(mesh.nodes.at(tag));
    n = static_cast<int>(X.size());
  }
  if (dim == 2)
    for (const auto& [tag, n] : number)
      if (X[static_cast<std::size_t>(n - 1)][2] != 0.0)
        throw InputError(F + ": node " + std::to_string(tag) + " of the 2-D mesh lies at z = " + fmt(X[static_cast<std::size_t>(n - 1)][2]) +
                         ": a plane or axisymmetric deck takes the mesh in the plane z = 0");

  // nodes holds deck node numbers in golt's order, not gmsh's, with 0 for the unused words of a
  // tetrahedron in the cell table. material counts from 1.
  struct Row { std::vector<int> nodes; int material; };
  std::vector<Row> rows;
  for (const ElementBlock* b : volume_blocks) {
    const int m = material_of_entity.at(b->entity) + 1;
    const int block_nodes = cells ? b->nodes_per_element : kind.nodes;
    for (std::size_t e = 0; e < b->tags.size(); ++e) {
      // g is the element in gmsh's order, already in deck numbers, and r the row in golt's order.
      // The branches below differ only in how they permute g into r.
      std::vector<int> g(static_cast<std::size_t>(block_nodes));
      for (int i = 0; i < block_nodes; ++i) g[static_cast<std::size_t>(i)] = number.at(b->nodes[e * static_cast<std::size_t>(b->nodes_per_element) + static_cast<std::size_t>(i)]);
      auto P = [&](int i) { return X[static_cast<std::size_t>(g[static_cast<std::size_t>(i)] - 1)]; };
      std::vector<int> r;
      if (cells && b->type == PRISM6) {
        // gmsh's prism: the triangle 0 1 2, and 3 4 5 opposite 0 1 2. The cell
        // loop cuts the row 1 2 3 3 5 6 7 7 into the tetrahedra 1237, 1276,
        // 1567: the quadrilateral faces on the diagonals 1-6, 2-7 and 1-7.
        // Each face is given the diagonal through its lowest node number,
        // which the prism on its other side gives it too, so the cut
        // tetrahedra of neighbours meet face to face whichever way either
        // is numbered: word 1 is the prism's lowest node (its two faces'
        // diagonals leave from it), its triangle the first, and words 2, 3
        // are ordered so that the third face's diagonal 2-7 leaves from
        // that face's lowest node too. Either turn of the triangles is
        // taken (the loop orients each tetrahedron itself).
        int low = 0;
        for (int i = 1; i < 6; ++i)
          if (g[static_cast<std::size_t>(i)] < g[static_cast<std::size_t>(low)]) low = i;
        // side is the offset of the triangle with the lowest node, other that of the opposite one,
        // and a the corner's place within its triangle. For g = 12 7 9 3 15 8 the lowest node 3 is
        // at index 3, so side = 3, other = 0 and a = 0; first() then reads 3 15 8 and second()
        // reads 12 7 9.
        const int side = low < 3 ? 0 : 3, other = 3 - side, a = low % 3;
        int bb = (a + 1) % 3, cc = (a + 2) % 3;
        auto first = [&](int k) { return g[static_cast<std::size_t>(side + k)]; };
        auto second = [&](int k) { return g[static_cast<std::size_t>(other + k)]; };
        // The third face is the one without word 1. With g = 12 7 9 3 15 8 its nodes are 15, 8, 7
        // and 9; the lowest, 7, is second(bb), so bb and cc are swapped and the row becomes 3 8 15
        // 15 12 9 7 7. Its diagonal 2-7 then joins 8 and 7. Without the swap it would join 15 and
        // 9 and could cross the neighbour's cut.
        const int face_low = std::min({first(bb), first(cc), second(bb), second(cc)});
        if (face_low == first(cc) || face_low == second(bb)) std::swap(bb, cc);
        r = {first(a), first(bb), first(cc), first(cc), second(a), second(bb), second(cc), second(cc)};
      } else if (kind.dim == 2) {
        // The sum is twice the signed area of the corners, positive when they run
        // counter-clockwise. A clockwise element keeps corner 0 and is walked backwards, and its
        // mid-side nodes must move along: the first side is then 0-3, whose middle node is 7, so
        // the sides read 7 6 5 4. The centre node 8 stays. Four-node elements use the first four
        // entries.
        double area = 0.0;
        for (int i = 0; i < 4; ++i) area += P(i)[0] * P((i + 1) % 4)[1] - P((i + 1) % 4)[0] * P(i)[1];
        static const int same[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8}, reversed[9] = {0, 3, 2, 1, 7, 6, 5, 4, 8};
        const int* map = area > 0 ? same : reversed;
        for (int i = 0; i < kind.nodes; ++i) r.push_back(g[static_cast<std::size_t>(map[i])]);
      } else if (kind.type == HEX8) {
        static const int top[8] = {4, 5, 6, 7, 0, 1, 2, 3}, bottom[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        auto centre = [&](const int* map, int from) {
          Point s{};
          for (int i = from; i < from + 4; ++i)
            for (int d = 0; d < 3; ++d) s[d] += P(map[i])[d] / 4;
          return s;
        };
        const int* map = top;
        // n is the normal of the first face, from its two diagonals, and points to the side from
        // which that face runs counter-clockwise. If it points towards the opposite face, the face
        // would be counter-clockwise from inside, so the other one is put first. For a unit cube
        // in gmsh's usual order the top face gives a normal away from the bottom, and top stays.
        const Point n = cross(minus(P(map[2]), P(map[0])), minus(P(map[3]), P(map[1])));
        if (dot(n, minus(centre(map, 4), centre(map, 0))) > 0) map = bottom;
        for (int i = 0; i < 8; ++i) r.push_back(g[static_cast<std::size_t>(map[i])]);
      } else {
        // Tetrahedra: 4- and 5-node cells run counter-clockwise seen from
        // corner 4, 10- and 11-node cells clockwise; the edge nodes follow
        // golt's edges 1-2, 2-3, 3-1, 1-4, 2-4, 3-4.
        const double det = dot(cross(minus(P(1), P(0)), minus(P(2), P(0))), minus(P(3), P(0)));
        const bool want_positive = kind.type == TET4 || cells;
        std::array<int, 4> corner = {0, 1, 2, 3};
        r.reserve(10);
        if ((det > 0) != want_positive) std::swap(corner[1], corner[2]);
        for (const int i : corner) r.push_back(g[static_cast<std::size_t>(i)]);
        if (cells) r.insert(r.end(), {0, 0, 0, 0});   // a tetrahedron row of the cell table
        if (kind.type == TET10) {
          // gmsh's edge nodes: 0-1, 1-2, 2-0, 0-3, 2-3, 1-3.
          static const int gmsh_edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {2, 3}, {1, 3}};
          // Edge nodes are looked up by the corners they join, after any swap, so they stay on
          // their own edges. With corners 0 1 2 3 the row takes gmsh nodes 4 5 6 7 9 8, with the
          // swapped 0 2 1 3 it takes 6 5 4 7 8 9. The six pairs cover every pair of four corners,
          // so the 0 at the end is not reached.
          auto edge = [&](int a, int b) {
            for (int k = 0; k < 6; ++k)
              if ((gmsh_edges[k][0] == a && gmsh_edges[k][1] == b) || (gmsh_edges[k][0] == b && gmsh_edges[k][1] == a))
                return g[static_cast<std::size_t>(4 + k)];
            return 0;
          };
          static const int golt_edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
          for (const auto& ed : golt_edges) r.push_back(edge(corner[static_cast<std::size_t>(ed[0])], corner[static_cast<std::size_t>(ed[1])]));
        }
      }
      rows.push_back({r, m});
    }
  }
  // The row words of a row's corners: a prism row's six (words 4 and 8
  // repeat 3 and 7), a tetrahedron row's four.
  auto corner_words = [&](const Row& row) -> std::vector<int> {
    // Word 5 tells the two shapes of the cell table apart: a tetrahedron row has 0 there, and a
    // prism row a node number, which is at least 1. Leaving out the repeated words keeps a prism's
    // corners from being counted twice in centres.
    if (cells) return row.nodes[4] ? std::vector<int>{0, 1, 2, 4, 5, 6} : std::vector<int>{0, 1, 2, 3};
    std::vector<int> w(static_cast<std::size_t>(kind.corners));
    for (int i = 0; i < kind.corners; ++i) w[static_cast<std::size_t>(i)] = i;
    return w;
  };
  // Taken before centre nodes are added, so that the summary can give the mesh's own count beside
  // NP.
  const int mesh_nodes = static_cast<int>(X.size());
  if (bubble) {
    // The centre node: the mean of the corners (4-node cells), the image of
    // the centroid under the cell's map (10-node cells).
    for (Row& row : rows) {
      Point p{};
      for (int i = 0; i < 4; ++i)
        for (int d = 0; d < 3; ++d) {
          const double x = X[static_cast<std::size_t>(row.nodes[static_cast<std::size_t>(i)] - 1)][d];
          // These are the weights of the quadratic tetrahedron at its centroid, where each
          // barycentric coordinate is 1/4: a corner gives 1/4 x (2/4 - 1) = -1/8 and an edge node
          // 4 x 1/4 x 1/4 = 1/4. They sum to 4 x (-1/8) + 6 x 1/4 = 1. With straight edges and
          // mid-edge nodes this is the mean of the corners.
          p[d] += kind.type == TET4 ? x / 4 : -x / 8;
        }
      if (kind.type == TET10)
        for (int i = 4; i < 10; ++i)
          for (int d = 0; d < 3; ++d) p[d] += X[static_cast<std::size_t>(row.nodes[static_cast<std::size_t>(i)] - 1)][d] / 4;
      // Each cell has its own centre node, numbered after the mesh's nodes in row order: with 100
      // mesh nodes, the third cell gets 103. It is the last word of the row, so the corner and
      // edge positions used for faces do not shift.
      X.push_back(p);
      row.nodes.push_back(static_cast<int>(X.size()));
    }
  }
  const int NP = static_cast<int>(X.size());
  const int NET = static_cast<int>(rows.size());

  // ---- faces -------------------------------------------------------------
  std::vector<Face> faces;
  // Maps a face's corner key to its index in faces. Entries are only appended, so these indices
  // stay good; the groups, the outlets and the --wall-forces bodies all refer to faces by them.
  std::map<Key, int> face_of;
  {
    std::vector<std::pair<FaceShape, std::vector<int>>> local;
    if (kind.dim == 2) {
      for (int s = 0; s < 4; ++s) {
        std::vector<int> n = {s, (s + 1) % 4};
        // In a 9-node row the middle node of side s, which joins corners s and s + 1, is word 4 +
        // s. This holds only because the rows were already put in golt's order.
        if (kind.nodes == 9) n.push_back(4 + s);
        local.emplace_back(kind.nodes == 9 ? FaceShape::Line3 : FaceShape::Line2, n);
      }
    } else if (kind.type == HEX8) {
      for (const auto& f : std::vector<std::vector<int>>{{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}})
        local.emplace_back(FaceShape::Quad4, f);
    } else {
      auto edge = [](int a, int b) {
        static const int golt_edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
        for (int k = 0; k < 6; ++k)
          if ((golt_edges[k][0] == a && golt_edges[k][1] == b) || (golt_edges[k][0] == b && golt_edges[k][1] == a)) return 4 + k;
        return -1;
      };
      for (const auto& f : std::vector<std::array<int, 3>>{{0, 1, 2}, {0, 1, 3}, {1, 2, 3}, {0, 2, 3}}) {
        std::vector<int> n = {f[0], f[1], f[2]};
        // Corners go first and edge nodes after them. The key below takes the leading corner_count
        // nodes, and the OUTLET-FACE-CARDs do the same, so this order must be kept for each shape.
        if (kind.type == TET10) n.insert(n.end(), {edge(f[0], f[1]), edge(f[1], f[2]), edge(f[2], f[0])});
        local.emplace_back(kind.type == TET10 ? FaceShape::Tri6 : FaceShape::Tri3, n);
      }
    }
    // The cell table's rows: a prism's two triangles and three
    // quadrilaterals, a tetrahedron row's four triangles.
    const std::vector<std::pair<FaceShape, std::vector<int>>> prism_faces = {
        {FaceShape::Tri3, {0, 1, 2}}, {FaceShape::Tri3, {4, 5, 6}}, {FaceShape::Quad4, {0, 1, 5, 4}},
        {FaceShape::Quad4, {1, 2, 6, 5}}, {FaceShape::Quad4, {2, 0, 4, 6}}};
    const std::vector<std::pair<FaceShape, std::vector<int>>> tet_faces = {
        {FaceShape::Tri3, {0, 1, 2}}, {FaceShape::Tri3, {0, 1, 3}}, {FaceShape::Tri3, {1, 2, 3}}, {FaceShape::Tri3, {0, 2, 3}}};
    for (int e = 0; e < NET; ++e)
      for (const auto& [shape, ln] : !cells ? local : rows[static_cast<std::size_t>(e)].nodes[4] ? prism_faces : tet_faces) {
        Face f{shape, {}, e, 1};
        for (const int i : ln) f.nodes.push_back(rows[static_cast<std::size_t>(e)].nodes[static_cast<std::size_t>(i)]);
        const Key k = key_of(std::vector<int>(f.nodes.begin(), f.nodes.begin() + corner_count(shape)));
        // The first element to bring a face owns it, and a later one with the same corners only
        // raises holders. A face with holders = 1 is thus on the boundary, and its element field
        // names the one element behind it; for an inner face it names the first of the two.
        const auto [it, fresh] = face_of.emplace(k, static_cast<int>(faces.size()));
        if (fresh) faces.push_back(std::move(f));
        else ++faces[static_cast<std::size_t>(it->second)].holders;
      }
  }
  auto element_centre = [&](int e) {
    Point p{};
    const std::vector<int> words = corner_words(rows[static_cast<std::size_t>(e)]);
    const double corners = static_cast<double>(words.size());
    for (const int i : words)
      for (int d = 0; d < 3; ++d) p[d] += X[static_cast<std::size_t>(rows[static_cast<std::size_t>(e)].nodes[static_cast<std::size_t>(i)] - 1)][d] / corners;
    return p;
  };
  // The normal of a face into the element that holds it.
  auto inward = [&](const Face& f) {
    // The direction of face_normal follows the order of the face's nodes, which differs from one
    // local face to the next. Comparing it with the way from the face to its element's centre
    // settles the sign. Inlets refuse inner faces, so for them this points into the flow.
    Point n = face_normal(f, X);
    if (dot(n, minus(element_centre(f.element), face_centre(f, X))) < 0) n = {-n[0], -n[1], -n[2]};
    return n;
  };

  // ---- the case's groups on the mesh ---------------------------------------
  std::vector<GroupFaces> groups;
  std::set<int> taken_faces;
  for (const GroupCase& gc : c.groups) {
    const PhysicalGroup* g = find_group(gc.name, dim - 1);
    if (!g) {
      const bool volume = find_group(gc.name, dim) != nullptr;
      throw InputError(c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name + ": " + F + " has no " + face_word +
                       " " + gc.name + (volume ? " (it is a " + volume_word + ": give it a [material." + gc.name + "])" : "") +
                       "; its " + face_word + "s are: " + labels_of(dim - 1));
    }
    GroupFaces gf;
    gf.rule = &gc;
    gf.group = g;
    const std::set<int> entities(g->entities.begin(), g->entities.end());
    for (const ElementBlock& b : mesh.blocks) {
      if (b.dim != dim - 1 || !entities.count(b.entity)) continue;
      // A boundary element type without an entry here gets 0 corners, so on_mesh stays false and
      // the element is refused below as no face of the mesh.
      const int corners = (b.type == LINE2 || b.type == LINE3) ? 2 : (b.type == TRI3 || b.type == TRI6) ? 3 : (b.type == QUAD4 || b.type == QUAD9 || b.type == QUAD8) ? 4 : 0;
      for (std::size_t e = 0; e < b.tags.size(); ++e) {
        std::vector<int> cn;
        bool on_mesh = corners > 0;
        for (int i = 0; i < corners && on_mesh; ++i) {
          const auto it = number.find(b.nodes[e * static_cast<std::size_t>(b.nodes_per_element) + static_cast<std::size_t>(i)]);
          if (it == number.end()) on_mesh = false;
          else cn.push_back(it->second);
        }
        // The match is by corners alone. Mid-side nodes are then copied from the volume element's
        // face, so the group's node set fits the deck whatever order gmsh gives the boundary
        // element's middle nodes. A corner without a deck number, one that no volume element uses,
        // also ends in the error.
        const auto it = on_mesh ? face_of.find(key_of(cn)) : face_of.end();
        if (it == face_of.end())
          throw InputError(F + ": " + face_word + " " + g->label() + ": its " + gmsh_type_name(b.type) + " " + std::to_string(b.tags[e]) +
                           " is no face of the mesh's " + gmsh_type_name(kind.type, 2));
        gf.faces.push_back(it->second);
        taken_faces.insert(it->second);
        if (faces[static_cast<std::size_t>(it->second)].holders > 1) ++gf.inner;
        for (const int n : faces[static_cast<std::size_t>(it->second)].nodes) gf.nodes.insert(n);
      }
    }
    if (gf.faces.empty())
      throw InputError(F + ": " + face_word + " " + g->label() + " holds no faces of the mesh (mesh it, or leave it out of the case file)");
    if (gc.kind == GroupKind::Inlet && gf.inner)
      throw InputError(c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name + ": " + std::to_string(gf.inner) +
                       " of its faces lie inside the mesh (two elements hold each): an inlet lies on the boundary");
    groups.push_back(std::move(gf));
  }

  // Boundary faces that no group of the case takes.
  std::vector<int> ungrouped;
  // A face counts as left over when one element holds it and no group claimed it. This has to wait
  // until the loop above has run over all groups, or faces of later groups would be reported.
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (faces[f].holders == 1 && !taken_faces.count(static_cast<int>(f))) ungrouped.push_back(static_cast<int>(f));
  if (!ungrouped.empty()) {
    // The mesh's groups that hold them, if any.
    std::set<std::string> holders;
    for (const PhysicalGroup& g : mesh.groups) {
      if (g.dim != dim - 1) continue;
      bool in_case = false;
      // Pointers are compared and not names, because the case file may call a named group by its
      // tag. find_group returns addresses inside mesh.groups, so the same group gives the same
      // pointer.
      for (const GroupCase& gc : c.groups) in_case |= find_group(gc.name, dim - 1) == &g;
      if (!in_case) holders.insert(g.label());
    }
    std::string named;
    for (const std::string& h : holders) named += (named.empty() ? "" : ", ") + h;
    const std::string what = std::to_string(ungrouped.size()) + " boundary face" + (ungrouped.size() == 1 ? "" : "s") +
                             " in no group of the case file (the first at " + where(face_centre(faces[static_cast<std::size_t>(ungrouped.front())], X)) + ")" +
                             (named.empty() ? "" : "; the mesh's groups the case does not name: " + named);
    if (!c.ungrouped_open)
      throw InputError(F + ": " + what + ": give every boundary a group and the group a kind in " + c.file +
                       ", or write ungrouped_faces = \"open\" to leave them open (free velocities, as an outlet)");
    out.summary.push_back("ungrouped: " + what + ", left open (ungrouped_faces = \"open\")");
  }

  // ---- control values ----------------------------------------------------
  const long INDFL = c.get_int("INDFL", 1);
  const double PENALT = c.get_real("PENALT", 0.0);
  const bool penalty = PENALT >= 1.0;
  const bool flow = INDFL != 2;
  // golt takes 11-node tetrahedra in the penalty form alone: refuse here what
  // golt would refuse, rather than write a deck it cannot run.
  if (np2dmx == 11 && flow && !penalty)
    throw InputError(c.file + ", line " + std::to_string(c.line_of("NP2DMX")) +
                     ": NP2DMX = 11 (10-node tetrahedra with the centre node) has no mixed form in golt: give PENALT "
                     "(a penalty factor of 1 or more, e.g. PENALT = 1.0e6), or use NP2DMX = 10 for the mixed form");
  const bool heat = INDFL == 0 || INDFL == 2;
  const bool axisymmetric = indax == 1;
  for (const GroupCase& gc : c.groups)
    if (gc.temperature && !heat)
      throw InputError(c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name +
                       " gives a temperature, and the deck solves flow only (INDFL = " + std::to_string(INDFL) +
                       "): set INDFL = 0 (flow with heat) or 2 (heat only)");
  const int velocity_components = dim;   // u, v (w) that a condition can hold

  // ---- conditions at the nodes ---------------------------------------------
  struct NodeState {
    // Indices into groups, with -1 for none. full and zero are kept apart because they combine
    // differently: one group wins the full velocity, while zero flags from several planes add up.
    int full = -1;                     // the group that holds every velocity component
    std::array<char, 3> zero{};        // components held 0 by symmetry planes and parallel outlets
    int temperature = -1;              // the group whose temperature the node takes
    // Filled in later for nodes won by a moving wall or an inlet. It stays 0 at nodes of a fixed
    // wall, which is the value they need.
    Point velocity{};
  };
  std::vector<NodeState> state(static_cast<std::size_t>(NP));
  std::vector<int> contested(groups.size(), 0), temperature_contested(groups.size(), 0);
  // The axis a plane's normal runs along (symmetry planes, parallel outlets).
  auto normal_axis = [&](const GroupFaces& gf) {
    // Stays -1 until the first face has set it; each later face must then have the same axis. The
    // sign of the normal does not matter, as its components are compared by size, and 1e-9 leaves
    // room for rounding but not for a slightly tilted plane.
    int axis = -1;
    for (const int fi : gf.faces) {
      const Point n = face_normal(faces[static_cast<std::size_t>(fi)], X);
      int a = -1;
      for (int d = 0; d < 3; ++d)
        if (std::fabs(n[d]) > 1.0 - 1e-9) a = d;
      if (a < 0 || (axis >= 0 && a != axis))
        throw InputError(c.file + ", line " + std::to_string(gf.rule->line) + ": group " + gf.rule->name + " (" + kind_name(gf.rule->kind) +
                         "): the deck holds velocity components along x, y and z, so the plane must be normal to one of them, "
                         "and its face at " + where(face_centre(faces[static_cast<std::size_t>(fi)], X)) + " is not normal to " +
                         (axis >= 0 ? std::string(1, "xyz"[axis]) + " as the others are" : std::string("x, y or z")));
      axis = a;
    }
    return axis;
  };
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const GroupFaces& gf = groups[gi];
    const GroupCase& gc = *gf.rule;
    if (flow) {
      if (rank_of(gc.kind) < 9) {
        for (const int n : gf.nodes) {
          NodeState& s = state[static_cast<std::size_t>(n - 1)];
          // The first group takes a free node, and a later one takes it over only with a strictly
          // lower rank. Between two groups of equal rank, such as two inlets that meet, the one
          // named earlier in the case file keeps the node.
          if (s.full < 0) s.full = static_cast<int>(gi);
          else if (rank_of(gc.kind) < rank_of(groups[static_cast<std::size_t>(s.full)].rule->kind)) {
            ++contested[static_cast<std::size_t>(s.full)];
            s.full = static_cast<int>(gi);
          } else
            ++contested[gi];
        }
      } else if (gc.kind == GroupKind::Symmetry || (gc.kind == GroupKind::Outlet && gc.parallel)) {
        // A symmetry plane holds the component along its normal, a parallel outlet holds the
        // others. With the normal along x, symmetry sets u to 0 and leaves v and w free, while the
        // outlet holds v and w and leaves u free. A node on two symmetry planes loses both normal
        // components.
        const int axis = normal_axis(gf);
        for (const int n : gf.nodes)
          for (int d = 0; d < velocity_components; ++d)
            if ((gc.kind == GroupKind::Symmetry) == (d == axis)) state[static_cast<std::size_t>(n - 1)].zero[static_cast<std::size_t>(d)] = 1;
      }
    }
    if (gc.temperature)
      for (const int n : gf.nodes) {
        NodeState& s = state[static_cast<std::size_t>(n - 1)];
        // Temperatures have no ranking: the first group in the case file that gives one keeps the
        // node, whatever its kind. The count of refused nodes is printed in the summary, so that
        // the user can reorder the groups.
        if (s.temperature < 0) s.temperature = static_cast<int>(gi);
        else if (s.temperature != static_cast<int>(gi)) ++temperature_contested[gi];
      }
  }

  // Velocities of moving walls and inlets.
  std::vector<double> flow_rate(groups.size(), 0.0), area(groups.size(), 0.0);
  // Marks nodes won by a fixed or a moving wall. It needs the final winners of the loop above and
  // must be ready before the first inlet, because the developed profiles read it to learn where
  // their velocity is 0.
  std::vector<char> held(static_cast<std::size_t>(NP), 0);   // held by a wall (the rim of an inlet)
  for (int n = 0; n < NP; ++n) {
    const int g = state[static_cast<std::size_t>(n)].full;
    if (g >= 0 && groups[static_cast<std::size_t>(g)].rule->kind != GroupKind::Inlet) held[static_cast<std::size_t>(n)] = 1;
  }
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const GroupFaces& gf = groups[gi];
    const GroupCase& gc = *gf.rule;
    std::vector<Face> own;
    for (const int fi : gf.faces) own.push_back(faces[static_cast<std::size_t>(fi)]);
    for (const Face& f : own) area[gi] += face_integral(f, X, [](int) { return 1.0; }, axisymmetric);
    // The area is integrated before this test, since the summary prints it for walls, outlets and
    // symmetry planes even when the deck solves heat alone.
    if (!flow) continue;
    auto wins = [&](int n) { return state[static_cast<std::size_t>(n - 1)].full == static_cast<int>(gi); };
    if (gc.kind == GroupKind::MovingWall) {
      if (dim == 2 && gc.velocity[2] != 0.0)
        throw InputError(c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name +
                         " (moving_wall): a 2-D mesh's velocity has no z component, and its velocity gives w = " + fmt(gc.velocity[2]));
      const Point& w = gc.angular_velocity;
      if (dim == 2 && (w[0] != 0.0 || w[1] != 0.0))
        throw InputError(c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name +
                         " (moving_wall): a 2-D mesh turns about z only, and its angular_velocity is [" + fmt(w[0]) + ", " +
                         fmt(w[1]) + ", " + fmt(w[2]) + "]");
      for (const int n : gf.nodes) {
        if (!wins(n)) continue;
        const Point& x = X[static_cast<std::size_t>(n - 1)];
        const Point r = {x[0] - gc.center[0], x[1] - gc.center[1], x[2] - gc.center[2]};
        // The velocity plus the cross product of w and r. With w = (0, 0, 2), the centre at the
        // origin and a node at (3, 0, 0) the turning adds (0, 6, 0). Nodes of the group that a
        // fixed wall won were skipped above and stay at 0.
        state[static_cast<std::size_t>(n - 1)].velocity = {gc.velocity[0] + w[1] * r[2] - w[2] * r[1],
                                                           gc.velocity[1] + w[2] * r[0] - w[0] * r[2],
                                                           gc.velocity[2] + w[0] * r[1] - w[1] * r[0]};
      }
      continue;
    }
    if (gc.kind != GroupKind::Inlet) continue;
    const std::string at = c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name + " (inlet): ";
    // The direction: the inward normal of a plane section, or the given one.
    Point normal = inward(own.front());
    // Without a given direction the first face's normal serves for the whole inlet, so each other
    // face must agree with it. With a direction, curved inlets are allowed for the uniform
    // profile.
    for (const Face& f : own) {
      const Point m = inward(f);
      if (!gc.direction && dot(m, normal) < 1.0 - 1e-6)
        throw InputError(at + "its faces do not lie in one plane (the face at " + where(face_centre(f, X)) +
                         " turns away from the first): give the inflow's direction = [x, y, z]" +
                         (gc.profile == InletProfile::Developed ? ", and a plane section for the developed profile" : ""));
    }
    Point dir = normal;
    if (gc.direction) {
      // Only the way the vector points is used: [3, 4, 0] becomes (0.6, 0.8, 0). The size of the
      // inflow comes from speed or flow_rate.
      const Point& d = *gc.direction;
      const double l = norm(d);
      dir = {d[0] / l, d[1] / l, d[2] / l};
      if (dim == 2 && dir[2] != 0.0) throw InputError(at + "a 2-D mesh's inflow has no z component");
    }
    if (gc.profile == InletProfile::Developed && gc.direction && dot(dir, normal) < 1.0 - 1e-9)
      throw InputError(at + "the developed profile flows normal to its section; leave out the direction");
    // The shape w of the profile at each node the inlet holds.
    std::vector<double> w(static_cast<std::size_t>(NP), 0.0);
    if (gc.profile == InletProfile::Uniform) {
      for (const int n : gf.nodes) w[static_cast<std::size_t>(n - 1)] = wins(n) ? 1.0 : 0.0;
    } else if (dim == 3) {
      if (!developed_profile(own, X, held, w))
        throw InputError(at + "the developed profile needs a wall along the rim of its section (w = 0 there), and no wall group holds a node of it");
      // The section must be plane for the profile to be the developed one.
      const Point o = X[static_cast<std::size_t>(*gf.nodes.begin() - 1)];
      // Equal normals do not prove a plane section, as two faces on parallel planes a step apart
      // have them too. So the distance of each node from the plane through one of them is
      // measured, and allowed up to one millionth of the section's extent.
      double extent = 0.0, off = 0.0;
      for (const int n : gf.nodes) {
        const Point d = minus(X[static_cast<std::size_t>(n - 1)], o);
        extent = std::max(extent, norm(d));
        off = std::max(off, std::fabs(dot(d, normal)));
      }
      if (off > 1e-6 * extent)
        throw InputError(at + "the developed profile takes a plane section, and its nodes lie up to " + fmt(off) + " off its plane");
    } else {
      // A straight side: the exact developed profile along it.
      const Point t = {-normal[1], normal[0], 0.0};
      // s measures the position along the side, in the direction t, a quarter turn from the
      // normal. The nodes at both ends are remembered because held tells at them whether the side
      // ends on a wall.
      double lo = 1e300, hi = -1e300;
      int node_lo = *gf.nodes.begin(), node_hi = node_lo;
      for (const int n : gf.nodes) {
        const double s = dot(X[static_cast<std::size_t>(n - 1)], t);
        if (s < lo) lo = s, node_lo = n;
        if (s > hi) hi = s, node_hi = n;
      }
      const double L = hi - lo;
      const bool held_lo = held[static_cast<std::size_t>(node_lo - 1)] != 0, held_hi = held[static_cast<std::size_t>(node_hi - 1)] != 0;
      if (axisymmetric) {
        if (std::fabs(normal[0]) > 1e-9)
          throw InputError(at + "the developed profile of an axisymmetric inlet takes a section across the axis (y = const)");
        const double r1 = std::min(X[static_cast<std::size_t>(node_lo - 1)][0], X[static_cast<std::size_t>(node_hi - 1)][0]);
        const double r2 = std::max(X[static_cast<std::size_t>(node_lo - 1)][0], X[static_cast<std::size_t>(node_hi - 1)][0]);
        const int n_outer = X[static_cast<std::size_t>(node_lo - 1)][0] > X[static_cast<std::size_t>(node_hi - 1)][0] ? node_lo : node_hi;
        const int n_inner = n_outer == node_lo ? node_hi : node_lo;
        // An inner end on the axis needs no wall, since the profile has its peak there. Only if
        // the inner radius is clearly above 0 does the formula below take the logarithm of r2 /
        // r1, which would fail at r1 = 0.
        const bool axis = r1 <= 1e-9 * (r2 - r1);
        if (!held[static_cast<std::size_t>(n_outer - 1)] || (!axis && !held[static_cast<std::size_t>(n_inner - 1)]))
          throw InputError(at + "the developed profile of an axisymmetric inlet runs from the axis or a wall to a wall, and a wall group holds neither end");
        // The profile between radii r1 and r2, up to a factor. From the axis with r2 = 2 it gives
        // 1 at r = 0, 3/4 at r = 1 and 0 at the wall. In a ring the logarithmic term cancels the
        // first at r = r1, so the velocity is 0 at both walls.
        for (const int n : gf.nodes) {
          const double r = X[static_cast<std::size_t>(n - 1)][0];
          w[static_cast<std::size_t>(n - 1)] = axis ? (r2 * r2 - r * r) / 4
                                                    : (r2 * r2 - r * r) / 4 + (r2 * r2 - r1 * r1) * std::log(r / r2) / (4 * std::log(r2 / r1));
        }
      } else {
        if (!held_lo && !held_hi)
          throw InputError(at + "the developed profile needs a wall at one end of its side at least, and no wall group holds either end");
        for (const int n : gf.nodes) {
          const double s = dot(X[static_cast<std::size_t>(n - 1)], t);
          // A parabola that is 0 at the held end or ends. With a wall at one end, the free end is
          // treated as the middle of a channel twice as wide: for lo = 0, hi = 2 and a wall at lo,
          // v is 0, 1.5 and 2 at s = 0, 1 and 2 and level at the free end. With walls at both ends
          // the middle has 0.5.
          double v;
          if (held_lo && held_hi) v = (s - lo) * (hi - s) / 2;
          else if (held_lo) v = (s - lo) * (2 * hi - lo - s) / 2;
          else v = (hi - s) * (hi + s - 2 * lo) / 2;
          w[static_cast<std::size_t>(n - 1)] = v;
        }
        // The side must be straight.
        for (const int n : gf.nodes) {
          const double off = std::fabs(dot(minus(X[static_cast<std::size_t>(n - 1)], X[static_cast<std::size_t>(node_lo - 1)]), normal));
          if (off > 1e-6 * L) throw InputError(at + "the developed profile takes a straight side, and its node " + std::to_string(n) + " lies " + fmt(off) + " off it");
        }
      }
      // Clears the shape where another group won the node. This must come before the flux is
      // integrated, or the scale would count flow through nodes that do not carry this inlet's
      // velocity.
      for (const int n : gf.nodes)
        if (!wins(n)) w[static_cast<std::size_t>(n - 1)] = 0.0;
    }
    // Scaled to the flow rate, or to the mean speed over the section.
    double carried = 0.0;
    for (const Face& f : own) carried += face_integral(f, X, [&](int n) { return w[static_cast<std::size_t>(n - 1)] * dot(dir, inward(f)); }, axisymmetric);
    if (!(carried > 0.0)) throw InputError(at + "the inflow carries nothing through the section (its direction runs along it, or a wall holds every node)");
    // One of flow_rate and speed must be set by now, as speed is read without a check when
    // flow_rate is absent. For a developed profile speed is the mean: area 2 and speed 3 give a
    // target of 6, and if the unscaled shape carries 0.5 the scale is 12.
    const double target = gc.flow_rate ? *gc.flow_rate : *gc.speed * area[gi];
    // A uniform inlet given by its speed keeps that speed at each node it holds, so nodes lost to
    // a wall lower the flow rate. One given by its flow rate is scaled up to make good for them.
    const double scale = (gc.profile == InletProfile::Uniform && gc.speed) ? *gc.speed : target / carried;
    for (const int n : gf.nodes)
      if (wins(n))
        for (int d = 0; d < 3; ++d) state[static_cast<std::size_t>(n - 1)].velocity[static_cast<std::size_t>(d)] = scale * w[static_cast<std::size_t>(n - 1)] * dir[static_cast<std::size_t>(d)];
    // The flow rate the nodal values really carry, which the summary prints. For a uniform inlet
    // with a speed it can be below speed times area.
    flow_rate[gi] = scale * carried;
  }

  // ---- codes -------------------------------------------------------------
  // Pressure nodes: the corners of the kind (not the bubble).
  std::vector<char> pressure_node(static_cast<std::size_t>(NP), 0);
  for (const Row& r : rows)
    for (const int i : corner_words(r)) pressure_node[static_cast<std::size_t>(r.nodes[static_cast<std::size_t>(i)] - 1)] = 1;
  // The codes in the order of the NODE-CARD: u, v, w, p, T, with 1 for fixed and 0 for free.
  struct Codes { std::array<int, 5> code{}; };
  std::vector<Codes> codes(static_cast<std::size_t>(NP));
  int axis_nodes = 0;
  double extent = 0.0;
  // The largest coordinate in size gives the scale for the test of x = 0 below: a mesh that
  // reaches to 2 takes nodes within 2e-9 of the axis.
  for (const Point& p : X) extent = std::max({extent, std::fabs(p[0]), std::fabs(p[1]), std::fabs(p[2])});
  for (int n = 0; n < NP; ++n) {
    auto& k = codes[static_cast<std::size_t>(n)].code;
    const NodeState& s = state[static_cast<std::size_t>(n)];
    for (int d = 0; d < 3; ++d) {
      // Unknowns that the deck does not solve are marked fixed too: the whole velocity in a heat
      // deck, and w in two dimensions.
      if (!flow || d >= velocity_components) k[static_cast<std::size_t>(d)] = 1;
      else k[static_cast<std::size_t>(d)] = (s.full >= 0 || s.zero[static_cast<std::size_t>(d)]) ? 1 : 0;
    }
    // Radial flow must vanish on the axis, and the user need not give the axis a group for it.
    // k[0] == 0 keeps nodes already held by a wall or a symmetry plane out of the count shown in
    // the summary.
    if (axisymmetric && flow && std::fabs(X[static_cast<std::size_t>(n)][0]) <= 1e-9 * extent && k[0] == 0) {
      k[0] = 1;
      ++axis_nodes;
    }
    // Pressure is a free unknown only in the mixed form and there only at corners. Mid-side and
    // centre nodes would otherwise carry a pressure that no element interpolates.
    k[3] = (!flow || penalty || !pressure_node[static_cast<std::size_t>(n)]) ? 1 : 0;
    k[4] = heat ? (s.temperature >= 0 ? 1 : 0) : 1;
  }
  // A closed flow in the mixed form: one pressure sets the level.
  bool open = c.ungrouped_open && !ungrouped.empty();
  // A temperature or insulated group sets no velocity, so its faces let fluid through and count as
  // open, just like an outlet. Walls, inlets and symmetry planes do not open the domain.
  for (const GroupFaces& gf : groups)
    open |= gf.rule->kind == GroupKind::Outlet || gf.rule->kind == GroupKind::Temperature || gf.rule->kind == GroupKind::Insulated;
  int level_node = 0;
  // In a closed domain the mixed form fixes pressure only up to a constant. Holding it at the
  // lowest-numbered corner node removes that freedom; an open boundary sets the level by itself.
  // level_node stays 0 if nothing was held.
  if (flow && !penalty && !open)
    for (int n = 0; n < NP && !level_node; ++n)
      if (pressure_node[static_cast<std::size_t>(n)]) {
        codes[static_cast<std::size_t>(n)].code[3] = 1;
        level_node = n + 1;
      }

  // ---- outlets ---------------------------------------------------------------
  // One outlet a group with a condition, in the order of the case file: its
  // boundary faces by element and corners (DECKS 4.19a). A face whose every
  // velocity a wall or an inlet holds (a corner of the section whose nodes
  // all lie on its rim) would load fixed values, which golt refuses; it
  // carries no flow either, so it is left out.
  struct Outlet {
    std::size_t group;
    std::vector<int> faces;
    double area = 0.0;
    int held_faces = 0;
  };
  std::vector<Outlet> outlets;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const GroupFaces& gf = groups[gi];
    const GroupCase& gc = *gf.rule;
    if (gc.kind != GroupKind::Outlet || gc.condition == OutletCondition::None) continue;
    const std::string at = c.file + ", line " + std::to_string(gc.line) + ": group " + gc.name + " (outlet, condition " +
                           condition_name(gc.condition) + "): ";
    // golt applies outlets in its coupled Newton loops alone (DECKS 4.19a):
    // refuse here what golt would refuse, rather than write a deck it cannot run.
    if (!flow) throw InputError(at + "the deck solves heat only (INDFL = 2), and an outlet's condition loads the flow");
    const long METOD = c.get_int("METOD", 1);
    if (METOD != 1)
      throw InputError(at + "golt applies outlets in its coupled Newton loops (METOD = 1), and the case gives METOD = " +
                       std::to_string(METOD));
    if (penalty && kind.type != HEX8)
      throw InputError(at + "golt applies outlets on " + gmsh_type_name(kind.type, 2) +
                       " in the mixed form, and the case gives PENALT = " + fmt(PENALT) +
                       " (the penalty form); leave PENALT out (8-node hexahedra alone take outlets in the penalty form)");
    if (gf.inner)
      throw InputError(at + std::to_string(gf.inner) + " of its faces lie inside the mesh (two elements hold each): an outlet lies on the boundary");
    Outlet o{gi, {}, 0.0, 0};
    for (const int fi : gf.faces) {
      const Face& f = faces[static_cast<std::size_t>(fi)];
      // Reads the finished codes and not the winning groups, so components held by symmetry planes
      // or on the axis count as well. Every node must have every component fixed; one free
      // component at one node keeps the face. This is why outlets come after the codes.
      const bool held = std::all_of(f.nodes.begin(), f.nodes.end(), [&](int n) {
        for (int d = 0; d < velocity_components; ++d)
          if (!codes[static_cast<std::size_t>(n - 1)].code[static_cast<std::size_t>(d)]) return false;
        return true;
      });
      if (held) {
        ++o.held_faces;
        continue;
      }
      o.faces.push_back(fi);
      // Sums the kept faces alone, so an outlet's area in the summary can be smaller than the area
      // of its group.
      o.area += face_integral(f, X, [](int) { return 1.0; }, axisymmetric);
    }
    if (o.faces.empty())
      throw InputError(at + "every velocity of each of its faces is held by a wall or an inlet, so the outlet would load fixed values only");
    outlets.push_back(std::move(o));
  }
  // The segregated passes (METOD = 4, the one method of prisms) form no
  // temperature equations, and golt refuses a deck of theirs with a free
  // temperature: refuse it here, with the case's values.
  if (heat && c.get_int("METOD", 1) == 4)
    for (int n = 0; n < NP; ++n)
      if (codes[static_cast<std::size_t>(n)].code[4] == 0)
        throw InputError(c.file + ": INDFL = " + std::to_string(INDFL) + " solves heat, and the segregated passes of METOD = 4" +
                         (cells ? " (the one method that takes prisms)" : "") +
                         " form no temperature equations: the temperature of node " + std::to_string(n + 1) + " at " +
                         where(X[static_cast<std::size_t>(n)]) + " would be free; set INDFL = 1 (flow alone)" +
                         (cells ? ", or mesh with tetrahedra or hexahedra and solve heat with METOD = 1" : ", or solve heat with METOD = 1"));

  // ---- prescribed values ---------------------------------------------------
  struct Value { int node, dof, function; double value; };
  // dof counts the unknowns as the codes do, from 1: 1 to 3 for the velocity and 5 for the
  // temperature. Zero values get no card, as the code 1 on the node's card already holds them at
  // 0; a fixed wall thus adds none.
  std::vector<Value> values;
  for (int n = 0; n < NP; ++n) {
    const NodeState& s = state[static_cast<std::size_t>(n)];
    if (flow && s.full >= 0) {
      const GroupCase& gc = *groups[static_cast<std::size_t>(s.full)].rule;
      for (int d = 0; d < velocity_components; ++d)
        if (s.velocity[static_cast<std::size_t>(d)] != 0.0) values.push_back({n + 1, d + 1, gc.time_function, s.velocity[static_cast<std::size_t>(d)]});
    }
    if (heat && s.temperature >= 0) {
      const GroupCase& gc = *groups[static_cast<std::size_t>(s.temperature)].rule;
      if (*gc.temperature != 0.0) values.push_back({n + 1, 5, gc.temperature_function, *gc.temperature});
    }
  }
  if (values.size() > 99999)
    throw InputError(c.file + ": the deck would need " + std::to_string(values.size()) +
                     " PRESCRIBED-VALUE-CARDs, and its count NUMZAD holds 5 columns (at most 99999)");
  if (kind.nodes == 9 && NP > 99999)
    throw InputError(F + ": the mesh has " + std::to_string(NP) + " nodes, and the continuation card of a 9-node element holds node numbers of 5 columns (at most 99999)");

  // ---- the cards -----------------------------------------------------------
  std::vector<std::string>& L = out.lines;
  // A card holds at most 512 characters; a comment is cut well before.
  auto comment = [&](const std::string& text) { L.push_back(("C  " + text).substr(0, 400)); };
  auto real_card = [&](std::initializer_list<double> reals, int width) {
    std::string s;
    for (const double r : reals) s += real_field(r, width);
    return s;
  };
  comment("Written by golt-gmsh from the mesh " + F + " and the case file " + c.file + ".");
  comment(std::to_string(NP) + " nodes, " + std::to_string(NET) + " " +
          (bubble ? std::to_string(np2dmx) + "-node cells (" + gmsh_type_name(kind.type, 2) + " with their centre node added)"
           : cells ? "8-node cell rows (" + kinds_list + ")"
                   : gmsh_type_name(kind.type, 2)) +
          ", " + std::to_string(values.size()) + " prescribed values.");
  std::string title = c.title.empty() ? std::string("GMSH MESH ") + F : c.title;
  if (title.size() > 80) title.resize(80);
  L.push_back(title);
  comment("FORMAT-CARD: INDFOR");
  L.push_back(i5(2));
  const long NSTAC = c.get_int("NSTAC", 1);
  const long NPER = static_cast<long>(c.NKORP.size());
  // IPENAL follows PENALT unless the case file gives it, so setting PENALT = 1.0e4 alone makes it
  // 1.
  const long IPENAL = c.get_int("IPENAL", penalty ? 1 : 0);
  comment("BASIC-DATA-1: NP NGET NMATT NSTAC NPER NPRINT INDFL IPENAL IALE IBOUND");
  L.push_back(ints("(I10,9I5)", {NP, 1, static_cast<long>(c.materials.size()), NSTAC, NPER, c.get_int("NPRINT", 1), INDFL, IPENAL, 0,
                                  c.get_int("IBOUND", 1)}));
  comment("BASIC-DATA-2: IALFA INDSC IFORM MAXIT EPSTA EPSTR METOD MBAND INDFAC INDSYM INDSPA RELAXW");
  // Items go by position in the order of the comment card, so the layouts and the lists must be
  // changed together. RELAXW is last and is left off when the case does not give it, which leaves
  // the choice of a default to golt.
  L.push_back(ints("(4I5)", {c.get_int("IALFA", 1), 0, c.get_int("IFORM", 0), c.get_int("MAXIT", 15)}) +
              real_field(c.get_real("EPSTA", 0.0), 10) + real_field(c.get_real("EPSTR", 0.0), 10) +
              ints("(5I5)", {c.get_int("METOD", 1), c.get_int("MBAND", 1), c.get_int("INDFAC", 0), c.get_int("INDSYM", 0),
                             c.get_int("INDSPA", 1)}) +
              (c.reals.count("RELAXW") ? real_field(c.get_real("RELAXW", 0.0), 10) : std::string()));
  comment("RESTART-CARD: IREST INITUN; TIME-STEP-CARD per period: NKORP DT");
  L.push_back(ints("(2I5)", {c.get_int("IREST", 1), c.get_int("INITUN", 0)}));
  // One card a period, with DT read at the same index, so DT must have at least as many entries as
  // NKORP.
  for (std::size_t p = 0; p < c.NKORP.size(); ++p) L.push_back(i5(c.NKORP[p]) + real_field(c.DT[p], 10));
  comment("NODE-CARDs: node, codes u v w p T (1 = fixed), x, y, z");
  for (int n = 0; n < NP; ++n) {
    const auto& k = codes[static_cast<std::size_t>(n)].code;
    const Point& p = X[static_cast<std::size_t>(n)];
    // These cards are separated by blanks and not set in columns, so free_real can give
    // coordinates in full where a field of 10 columns would round them.
    L.push_back(std::to_string(n + 1) + " " + std::to_string(k[0]) + " " + std::to_string(k[1]) + " " + std::to_string(k[2]) + " " +
                std::to_string(k[3]) + " " + std::to_string(k[4]) + " " + free_real(p[0]) + " " + free_real(p[1]) + " " + free_real(p[2]));
  }
  comment("GROUP-CARD: NETIP NET INDAX MODMOT; GROUP-MATERIAL-CARD: - NMAT2D NP2DMX PENALT");
  L.push_back(ints("(I5,I10,2I5)", {dim, NET, indax, 0}));
  L.push_back(ints("(3I5)", {1, static_cast<long>(c.materials.size()), np2dmx}) + real_field(PENALT, 10));
  comment(dim == 2 ? "ELEMENT-CARDs: element, corners counter-clockwise, material" + std::string(kind.nodes == 9 ? "; then the mid-side nodes of 1-2 2-3 3-4 4-1 and the centre" : "")
                   : cells ? "ELEMENT-CARDs: element, prism 1 2 3 3 over 5 6 7 7 (5 opposite 1) or tetrahedron 1 2 3 4 0 0 0 0, material"
                   : kind.type == HEX8 ? "ELEMENT-CARDs: element, face 1-4 counter-clockwise seen from outside, 5-8 opposite, material"
                                       : "ELEMENT-CARDs: element, corners" + std::string(kind.type == TET10 ? ", edge nodes 1-2 2-3 3-1 1-4 2-4 3-4" : "") +
                                             (bubble ? ", centre" : ""));
  for (int e = 0; e < NET; ++e) {
    const Row& r = rows[static_cast<std::size_t>(e)];
    std::string s = i10(e + 1);
    // A plane element's first card has the four corners, and the five further nodes of a 9-node
    // element go on a second card in 5-column fields. In three dimensions the whole row stays on
    // one card, up to 12 fields of 10 columns for an 11-node cell.
    const int first = dim == 2 ? 4 : static_cast<int>(r.nodes.size());
    for (int i = 0; i < first; ++i) s += i10(r.nodes[static_cast<std::size_t>(i)]);
    if (dim == 2 || kind.type == HEX8 || cells) s += i10(r.material);
    L.push_back(s);
    if (dim == 2 && kind.nodes == 9) {
      std::string t;
      for (int i = 4; i < 9; ++i) t += i5(r.nodes[static_cast<std::size_t>(i)]);
      L.push_back(t);
    }
  }
  for (const MaterialCase& m : c.materials) {
    comment("material " + m.name + ": DENSITY-CARD (DENS INDAMI)" + std::string(heat ? ", CONDUCTION-CARD, SPECIFIC-HEAT-CARD" : "") +
            ", FLUID-CARD (GX GY GZ AMI BETA TETA0)");
    L.push_back(real_field(m.DENS, 10) + i5(m.INDAMI));
    // The two heat cards are present only when heat is solved, which INDFL on the first data card
    // announces. Both must follow the same switch, or each later card would be read as the wrong
    // one.
    if (heat) {
      L.push_back(real_field(m.CONDUC, 10));
      L.push_back(real_field(m.SPECH, 10));
    }
    L.push_back(real_card({m.GX, m.GY, m.GZ, m.AMI, m.BETA, m.TETA0}, 10));
  }
  comment("BOUNDARY-COUNT-CARD: NUMZAD NUMST INDOUT");
  // INDOUT is 2 exactly when outlet cards are appended near the end of the deck, so this field and
  // the block before STOP depend on the same test.
  L.push_back(ints("(I5,I10,I5)", {static_cast<long>(values.size()), 0, outlets.empty() ? 0 : 2}));
  if (!values.empty()) comment("PRESCRIBED-VALUE-CARDs: node, degree of freedom, time function, value");
  for (const Value& v : values)
    L.push_back(std::to_string(v.node) + " " + std::to_string(v.dof) + " " + std::to_string(v.function) + " " + free_real(v.value));
  comment("INITIAL-VALUE-CARD: Uo Vo Wo P T; TIME-FUNCTION-SIZE-CARD: NTABFT MAXTFT");
  L.push_back(real_card({0.0, 0.0, 0.0, 0.0, 0.0}, 10));
  std::vector<std::vector<std::pair<double, double>>> functions = c.time_functions;
  // Time functions are numbered from 1, and the case's groups use number 1 unless told otherwise.
  // Without any in the case file, this constant 1 from t = 0 to 1e6 gives that number a meaning
  // and makes the prescribed values steady.
  if (functions.empty()) functions.push_back({{0.0, 1.0}, {1.0e6, 1.0}});
  std::size_t most = 0;
  for (const auto& f : functions) most = std::max(most, f.size());
  L.push_back(ints("(2I5)", {static_cast<long>(functions.size()), static_cast<long>(most)}));
  for (std::size_t f = 0; f < functions.size(); ++f) {
    comment("time function " + std::to_string(f + 1) + ": TIME-FUNCTION-CARD (IFSC IMAX), TIME-POINT-CARDs (t f(t))");
    L.push_back(ints("(2I5)", {static_cast<long>(f + 1), static_cast<long>(functions[f].size())}));
    for (const auto& [t, v] : functions[f]) L.push_back(real_field(t, 10) + real_field(v, 10));
  }
  if (!outlets.empty()) {
    comment("OUTLET-COUNT-CARD: NOUTL");
    L.push_back(std::to_string(outlets.size()));
  }
  for (std::size_t o = 0; o < outlets.size(); ++o) {
    // Within this loop out is the outlet and hides the deck of the same name; cards still reach
    // the deck because L refers to its lines.
    const Outlet& out = outlets[o];
    const GroupCase& gc = *groups[out.group].rule;
    comment("outlet " + std::to_string(o + 1) + ", group " + gc.name + ": OUTLET-CARD (KIND NFACES TIME-FUNCTION VALUE R C RD BETA), "
            "OUTLET-FACE-CARDs (element, corners)");
    // The last branch stands for RCR alone, since groups without a condition were skipped when the
    // outlets were collected.
    const int KIND = gc.condition == OutletCondition::Pressure ? 1 : gc.condition == OutletCondition::Resistance ? 2 : 3;
    L.push_back(std::to_string(KIND) + " " + std::to_string(out.faces.size()) + " " + std::to_string(gc.time_function) + " " +
                free_real(gc.VALUE) + " " + free_real(gc.R) + " " + free_real(gc.C) + " " + free_real(gc.RD) + " " + free_real(gc.BETA));
    for (const int fi : out.faces) {
      const Face& f = faces[static_cast<std::size_t>(fi)];
      // f.element counts from 0 and the ELEMENT-CARDs from 1. Mid-side nodes are left out, so a
      // 6-node triangle is written with its three corners.
      std::string card = std::to_string(f.element + 1);
      for (int k = 0; k < corner_count(f.shape); ++k) card.append(" ").append(std::to_string(f.nodes[static_cast<std::size_t>(k)]));
      L.push_back(card);
    }
  }
  L.push_back("STOP");

  // ---- the summary -----------------------------------------------------------
  std::vector<std::string> head;
  head.push_back(F + ": " + (cells ? kinds_list + " written as " + std::to_string(NET) + " 8-node cell rows"
                                   : std::to_string(NET) + " " + gmsh_type_name(kind.type, static_cast<std::size_t>(NET))) +
                 (bubble ? " written as " + std::to_string(np2dmx) + "-node cells (centre node added)" : "") + ", " + std::to_string(NP) +
                 " nodes (" + std::to_string(mesh_nodes) + " of the mesh), " + (dim == 3 ? "spatial" : axisymmetric ? "axisymmetric" : "plane") +
                 ", " + std::to_string(values.size()) + " prescribed values");
  const std::string unit = dim == 3 ? "" : axisymmetric ? "" : " (per unit depth)";
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const GroupFaces& gf = groups[gi];
    const GroupCase& gc = *gf.rule;
    int own_nodes = 0;
    for (const int n : gf.nodes) {
      const NodeState& s = state[static_cast<std::size_t>(n - 1)];
      const bool mine = (rank_of(gc.kind) < 9 && flow) ? s.full == static_cast<int>(gi) : true;
      own_nodes += mine;
    }
    std::string line = "group " + gc.name + " (" + kind_name(gc.kind) + "): " + std::to_string(gf.faces.size()) + " faces, " +
                       std::to_string(gf.nodes.size()) + " nodes";
    if (rank_of(gc.kind) < 9 && flow && own_nodes != static_cast<int>(gf.nodes.size()))
      line += " (" + std::to_string(gf.nodes.size() - static_cast<std::size_t>(own_nodes)) + " of them taken by a group that wins)";
    if (gf.inner) line += ", " + std::to_string(gf.inner) + " faces inside the mesh";
    if (gc.kind == GroupKind::Inlet && flow)
      line += std::string(", ") + (gc.profile == InletProfile::Developed ? "developed" : "uniform") + " inflow, flow rate " + fmt(flow_rate[gi]) + unit +
              ", area " + fmt(area[gi]);
    if (gc.kind == GroupKind::Outlet || gc.kind == GroupKind::Symmetry || gc.kind == GroupKind::Wall || gc.kind == GroupKind::MovingWall)
      line += ", area " + fmt(area[gi]) + (dim == 2 && !axisymmetric ? " (length)" : "");
    if (gc.temperature) line += ", temperature " + fmt(*gc.temperature);
    if (gc.temperature && temperature_contested[gi])
      line += " (" + std::to_string(temperature_contested[gi]) + " nodes take an earlier group's temperature)";
    head.push_back(line);
  }
  // The bodies of golt --wall-forces (DECKS 10.6): the boundary faces all
  // of whose nodes hold a velocity component, joined where they share a
  // node, numbered from their lowest node; which groups each holds.
  if (flow) {
    // A union-find over the nodes, from 0. The larger root is hung below the smaller one, so the
    // root of a body is its lowest node: boundary faces 5-6 and 6-7 join into one body whose root
    // is index 4, printed as node 5.
    std::vector<int> parent(static_cast<std::size_t>(NP));
    for (int n = 0; n < NP; ++n) parent[static_cast<std::size_t>(n)] = n;
    auto root = [&](int n) {
      while (parent[static_cast<std::size_t>(n)] != n) n = parent[static_cast<std::size_t>(n)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(n)])];
      return n;
    };
    // One held component is enough here, unlike the test that leaves faces out of an outlet. Faces
    // on symmetry planes and parallel outlets therefore belong to bodies too, and can join walls
    // that they touch.
    auto holds = [&](int n) {
      for (int d = 0; d < velocity_components; ++d)
        if (codes[static_cast<std::size_t>(n - 1)].code[static_cast<std::size_t>(d)]) return true;
      return false;
    };
    std::vector<char> on_body(static_cast<std::size_t>(NP), 0), body_face(faces.size(), 0);
    for (std::size_t fi = 0; fi < faces.size(); ++fi) {
      const Face& f = faces[fi];
      if (f.holders != 1 || !std::all_of(f.nodes.begin(), f.nodes.end(), holds)) continue;
      body_face[fi] = 1;
      for (const int n : f.nodes) {
        on_body[static_cast<std::size_t>(n - 1)] = 1;
        const int a = root(n - 1), b = root(f.nodes.front() - 1);
        if (a != b) parent[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
      }
    }
    std::map<int, std::set<std::string>> bodies;   // lowest node -> groups
    for (std::size_t gi = 0; gi < groups.size(); ++gi)
      for (const int fi : groups[gi].faces)
        if (body_face[static_cast<std::size_t>(fi)])
          bodies[root(faces[static_cast<std::size_t>(fi)].nodes.front() - 1)].insert(groups[gi].rule->name);
    // Asking for bodies[root(n)] creates an empty entry if no group named the body, so that it
    // still takes its number and appears as "no group". This and the loop above need the final
    // roots, hence a second pass after all faces are joined.
    for (int n = 0; n < NP; ++n)
      if (on_body[static_cast<std::size_t>(n)]) bodies[root(n)];
    int k = 0;
    for (const auto& [lowest, names] : bodies) {
      std::string list;
      for (const std::string& g : names) list += (list.empty() ? "" : ", ") + g;
      head.push_back("body " + std::to_string(++k) + " of --wall-forces (from node " + std::to_string(lowest + 1) + "): " +
                     (list.empty() ? std::string("no group") : "groups " + list));
    }
  }
  for (std::size_t o = 0; o < outlets.size(); ++o) {
    const Outlet& out = outlets[o];
    const GroupCase& gc = *groups[out.group].rule;
    std::string line = "outlet " + std::to_string(o + 1) + " (group " + gc.name + "): " + condition_name(gc.condition) + ", " +
                       std::to_string(out.faces.size()) + " faces, area " + fmt(out.area) + (dim == 2 && !axisymmetric ? " (length)" : "") + ", " +
                       (gc.condition == OutletCondition::Pressure ? "P = " : "P_d = ") + fmt(gc.VALUE) + " x time function " +
                       std::to_string(gc.time_function);
    if (gc.condition == OutletCondition::Resistance) line += ", R = " + fmt(gc.R);
    if (gc.condition == OutletCondition::RCR) line += ", R = " + fmt(gc.R) + ", C = " + fmt(gc.C) + ", RD = " + fmt(gc.RD);
    line += ", backflow BETA = " + fmt(gc.BETA);
    if (out.held_faces)
      line += " (" + std::to_string(out.held_faces) + " faces left out: a wall or an inlet holds every velocity of each)";
    head.push_back(line);
  }
  if (axis_nodes) head.push_back("axis: " + std::to_string(axis_nodes) + " nodes on x = 0 have their radial velocity u held 0");
  if (level_node)
    head.push_back("pressure level: the flow is closed (no outlet), so the pressure of node " + std::to_string(level_node) + " is held 0");
  // The note on ungrouped faces was stored in the summary early on. Inserting head in front of it
  // puts the mesh line first and that note last.
  out.summary.insert(out.summary.begin(), head.begin(), head.end());
  return out;
}

}  // namespace golt::gmshdeck
