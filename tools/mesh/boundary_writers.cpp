// The boundary-code and wall-face writers OGRAN1 ... OGRAN6, WR3DDT and
// WRFLUX (see boundary_writers.hpp).
#include "tools/mesh/boundary_writers.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

constexpr int UNIT = 100;
const std::string OGRANIC = "OGRANIC.DAT";
constexpr const char* F7 = "F15.7";
constexpr const char* F5 = "F15.5";

// The counts of the interior nodes of brick and quadrilateral meshes.
constexpr std::int32_t BRICK_INTERIOR = 8;
constexpr std::int32_t QUAD_INTERIOR = 4;

// WR3DDT's target tube.
constexpr std::int32_t TUBE_ELEMENTS = 2380;

// Faces of a hexahedron, in local node numbers, in the order they are tried.
constexpr int FACES[6][4] = {{8, 4, 5, 1}, {7, 3, 6, 2}, {6, 2, 5, 1},
                             {7, 3, 8, 4}, {3, 2, 4, 1}, {7, 6, 8, 5}};
// The 32-bit value of 1e-6.
constexpr double FACE_MATCH = 9.999999974752427E-07;

// WR3DDT's side faces, by position in the element's node list.
constexpr int SIDE_FACES[4][4] = {{1, 5, 6, 2}, {1, 4, 8, 5}, {4, 8, 7, 3}, {3, 7, 6, 2}};

std::int32_t& at(std::span<std::int32_t> a, std::int32_t n) { return a[static_cast<std::size_t>(n - 1)]; }

void check_counts(const char* routine, std::int32_t NP, std::int32_t NET, std::int32_t NDIM) {
  require_count(routine, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_count(routine, "the number of elements NET", NET, 0, "it cannot be negative");
  require_count(routine, "NDIM", NDIM, 0, "it cannot be negative");
}

// What the element-based writers need: the coordinates, the mark array and
// an element table of NDIM node numbers 1..NP a row.
void check_mesh(const char* routine, const RView2& CORD, const IView2& NEL, std::int32_t NDIM,
                std::int32_t NP, std::int32_t NET, std::span<std::int32_t> MARK) {
  check_counts(routine, NP, NET, NDIM);
  require_view(routine, "CORD", CORD, 3, NP);
  require_span(routine, "the mark array", MARK, NP);
  require_view(routine, "NEL", NEL, NDIM, NET);
  require_nodes_in_range(routine, NEL, NDIM, NET, NP);
}

// MARK(n) = the number of times n occurs among the first NDIM entries of the
// element rows.
void membership_counts(const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
                       std::span<std::int32_t> MARK) {
  for (std::int32_t n = 1; n <= NP; ++n) at(MARK, n) = 0;
  for (std::int32_t e = 1; e <= NET; ++e)
    for (std::int32_t k = 1; k <= NDIM; ++k) ++at(MARK, NEL(k, e));
}

// One node card: n, the five codes, the coordinates times SCALE, the mark.
void node_card(const char* layout, std::int32_t n, const std::int32_t (&code)[5], const RView2& CORD,
               const double (&scale)[3], std::int32_t mark) {
  fio::write_fmt(UNIT, layout,
                 {n, code[0], code[1], code[2], code[3], code[4], scale[0] * CORD(1, n),
                  scale[1] * CORD(2, n), scale[2] * CORD(3, n), mark});
}

// The layout of the node cards (I10,5I5,3(1X,FIELD),I5) (without the last
// I5 for OGRAN4, TAIL false): FIELD unless it would move a written node (the
// coordinates times SCALE) by more than 1e-3 of its elements' shortest edge
// (NEL null: of the distance to its nearest node) or join two, then
// 1PE24.16 and a console line (written_field).
std::string card_layout(const char* routine, const RView2& CORD, const IView2* NEL, std::int32_t NDIM,
                        std::int32_t NP, std::int32_t NET, const double (&scale)[3], const char* field,
                        bool tail = true) {
  const WrittenNodes c(CORD, NEL, NDIM, NP, NET, scale);
  return "(I10,5I5,3(1X," + std::string(written_field(routine, "NODE CARDS", c.W, c.nodes, c.size, field)) +
         (tail ? "),I5)" : "))");
}

// The count-based writers: the codes of node n from its count.
template <class Codes>
void write_by_counts(const char* routine, const RView2& CORD, const IView2& NEL, std::int32_t NDIM,
                     std::int32_t NP, std::int32_t NET, std::span<std::int32_t> MARK, const char* field,
                     const double (&scale)[3], Codes codes) {
  membership_counts(NEL, NDIM, NP, NET, MARK);
  const std::string layout = card_layout(routine, CORD, &NEL, NDIM, NP, NET, scale, field);
  open_tool_file(routine, UNIT, OGRANIC);
  for (std::int32_t n = 1; n <= NP; ++n) {
    std::int32_t code[5];
    codes(n, at(MARK, n), code);
    node_card(layout.c_str(), n, code, CORD, scale, at(MARK, n));
  }
  fio::close_unit(UNIT);
}

constexpr double AS_IS[3] = {1.0, 1.0, 1.0};

}  // namespace

void OGRAN1(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK, const IView2& NZAD, std::span<const double> ZADVR,
            std::int32_t NUMZAD) {
  static constexpr const char* R = "OGRAN1";
  check_mesh(R, CORD, NEL, NDIM, NP, NET, MARK);
  require_records(R, NZAD, NUMZAD, NP);
  require_span(R, "ZADVR", ZADVR, NUMZAD);
  // A node with a prescribed value above 1.0 keeps free velocity codes.
  std::vector<char> driven(static_cast<std::size_t>(NP) + 1, 0);
  for (std::int32_t j = 1; j <= NUMZAD; ++j)
    if (ZADVR[static_cast<std::size_t>(j - 1)] > 1.0) driven[static_cast<std::size_t>(NZAD(1, j))] = 1;
  write_by_counts(R, CORD, NEL, NDIM, NP, NET, MARK, F7, AS_IS,
                  [&](std::int32_t n, std::int32_t count, std::int32_t (&code)[5]) {
                    const std::int32_t c = count != BRICK_INTERIOR && !driven[static_cast<std::size_t>(n)];
                    code[0] = code[1] = code[2] = c;
                    code[3] = code[4] = 1;
                  });
}

void OGRAN2(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK) {
  static constexpr const char* R = "OGRAN2";
  require_count(R, "NDIM", NDIM, 8, "the face search reads eight corners a row");
  check_mesh(R, CORD, NEL, 8, NP, NET, MARK);

  for (std::int32_t n = 1; n <= NP; ++n) at(MARK, n) = 0;
  open_tool_file(R, UNIT, OGRANIC);
  // The coordinate sums of every face, formed once.
  const std::size_t faces = 6 * static_cast<std::size_t>(NET);
  std::vector<double> S(3 * faces);
  for (std::int32_t e = 1; e <= NET; ++e)
    for (int f = 0; f < 6; ++f) {
      double* s = &S[3 * (6 * static_cast<std::size_t>(e - 1) + static_cast<std::size_t>(f))];
      for (int d = 1; d <= 3; ++d) {
        double sum = 0.0;
        for (int k : FACES[f]) sum += CORD(d, NEL(k, e));
        s[d - 1] = sum;
      }
    }
  auto matches = [&](std::size_t a, std::size_t b) {
    const double* p = &S[3 * a];
    const double* q = &S[3 * b];
    return std::fabs(p[0] - q[0]) < FACE_MATCH && std::fabs(p[1] - q[1]) < FACE_MATCH &&
           std::fabs(p[2] - q[2]) < FACE_MATCH;
  };
  for (std::int32_t i = 1; i <= NET; ++i)
    for (int f = 0; f < 6; ++f) {
      const std::size_t a = 6 * static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(f);
      bool found = false;
      for (std::int32_t j = 1; j <= NET && !found; ++j) {
        if (j == i) continue;
        for (std::size_t g = 0; g < 6 && !found; ++g) found = matches(a, 6 * static_cast<std::size_t>(j - 1) + g);
      }
      if (!found)
        for (int k : FACES[f]) at(MARK, NEL(k, i)) = 1;
    }
  const std::string layout = card_layout(R, CORD, &NEL, 8, NP, NET, AS_IS, F7);
  for (std::int32_t n = 1; n <= NP; ++n) {
    const std::int32_t m = at(MARK, n) == 1 ? 1 : 0;
    node_card(layout.c_str(), n, {m, m, m, 1, 1}, CORD, AS_IS, at(MARK, n));
  }
  fio::close_unit(UNIT);
}

void OGRAN3(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK) {
  static constexpr const char* R = "OGRAN3";
  // The temperature is fixed on the last 1,594 nodes (the outlet of its mesh).
  static constexpr std::int32_t OUTLET_NODES = 1594;
  check_mesh(R, CORD, NEL, NDIM, NP, NET, MARK);
  write_by_counts(R, CORD, NEL, NDIM, NP, NET, MARK, F5, {1.0, 10.0, 1.0},
                  [&](std::int32_t n, std::int32_t count, std::int32_t (&code)[5]) {
                    const std::int32_t c = count < BRICK_INTERIOR;
                    code[0] = code[1] = code[2] = c;
                    code[3] = 1;
                    code[4] = n > NP - OUTLET_NODES;
                  });
}

void OGRAN4(const RView2& CORD, const IView2& /*UNUSED2*/, std::int32_t /*UNUSED3*/, std::int32_t NP,
            std::int32_t /*UNUSED5*/, std::span<std::int32_t> MARK, const IView2& NZAD,
            std::span<const double> /*UNUSED8*/, std::int32_t NUMZAD) {
  static constexpr const char* R = "OGRAN4";
  check_counts(R, NP, 0, 0);
  require_view(R, "CORD", CORD, 3, NP);
  require_span(R, "the mark array", MARK, NP);
  require_records(R, NZAD, NUMZAD, NP);

  open_tool_file(R, UNIT, OGRANIC);
  for (std::int32_t n = 1; n <= NP; ++n) at(MARK, n) = 0;
  for (std::int32_t j = 1; j <= NUMZAD; ++j)
    if (NZAD(2, j) == 5) at(MARK, NZAD(1, j)) = 1;
  // No element table: each node measured against its nearest node.
  const std::string layout = card_layout(R, CORD, nullptr, 0, NP, 0, AS_IS, F7, false);
  for (std::int32_t n = 1; n <= NP; ++n)
    fio::write_fmt(UNIT, layout, {n, 0, 0, 0, 1, at(MARK, n), CORD(1, n), CORD(2, n), CORD(3, n)});
  end_tool_run(UNIT);
}

void OGRAN5(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK) {
  static constexpr const char* R = "OGRAN5";
  check_mesh(R, CORD, NEL, NDIM, NP, NET, MARK);
  write_by_counts(R, CORD, NEL, NDIM, NP, NET, MARK, F7, {3.0, 3.0, 3.0},
                  [&](std::int32_t, std::int32_t count, std::int32_t (&code)[5]) {
                    const std::int32_t c = count < BRICK_INTERIOR;
                    code[0] = code[1] = code[2] = c;
                    code[3] = 1;
                    code[4] = 0;
                  });
}

void OGRAN6(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            std::span<std::int32_t> MARK) {
  static constexpr const char* R = "OGRAN6";
  check_mesh(R, CORD, NEL, NDIM, NP, NET, MARK);
  write_by_counts(R, CORD, NEL, NDIM, NP, NET, MARK, F5, AS_IS,
                  [&](std::int32_t, std::int32_t count, std::int32_t (&code)[5]) {
                    const std::int32_t c = count < QUAD_INTERIOR;
                    code[0] = code[1] = c;
                    code[2] = code[3] = code[4] = 1;
                  });
}

void WR3DDT(const RView2& /*UNUSED1*/, const IView2& NEL, std::int32_t NDIM, std::int32_t NP,
            std::int32_t NET, std::span<std::int32_t> MARK) {
  static constexpr const char* R = "WR3DDT";
  require_count(R, "NDIM", NDIM, 8, "the side faces read eight corners a row");
  require_count(R, "the number of elements NET", NET, TUBE_ELEMENTS,
                "the face search reads elements 1-2380 (its tube mesh)");
  if (NET > TUBE_ELEMENTS)
    refuse_mesh(R, "the number of elements NET is " + std::to_string(NET) +
                       "; the face search takes elements 1-2380 only, elements 2381-" +
                       std::to_string(NET) + " would be left out");
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_span(R, "the mark array", MARK, NP);
  require_view(R, "NEL", NEL, NDIM, NET);
  require_nodes_in_range(R, NEL, NDIM, NET, NP);

  open_tool_file(R, UNIT, "3D.DAT");
  membership_counts(NEL, NDIM, NP, NET, MARK);
  for (std::int32_t e = 1; e <= TUBE_ELEMENTS; ++e)
    for (const auto& face : SIDE_FACES) {
      bool wall = true;
      for (int k : face) wall = wall && at(MARK, NEL(k, e)) < BRICK_INTERIOR;
      if (wall)
        fio::write_fmt(UNIT, "(5I10)",
                       {e, NEL(face[0], e), NEL(face[1], e), NEL(face[2], e), NEL(face[3], e)});
    }
  fio::close_unit(UNIT);
}

void WRFLUX(const RView2& CORD, const IView2& /*UNUSED2*/, std::int32_t /*UNUSED3*/, std::int32_t NP) {
  static constexpr const char* R = "WRFLUX";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 3, NP);
  // The file is a bare list of coordinates, no deck card: its layout stays,
  // and the console says when E13.5 moves or joins the nodes it lists (each
  // against the distance to its nearest node, as scaled).
  static constexpr double SCALE[3] = {300.0, 300.0, 600.0};
  const WrittenNodes c(CORD, nullptr, 0, NP, 0, SCALE);
  open_tool_file(R, UNIT, "FLUX.DAT");
  report_fixed_field(R, "FLUX.DAT", c.W, c.nodes, c.size, "E13.5");
  for (std::int32_t n = 1; n <= NP; ++n) fio::write_fmt(UNIT, "(3(E13.5,1X))", {c.W(1, n), c.W(2, n), c.W(3, n)});
  end_tool_run(UNIT);
}

}  // namespace golt
