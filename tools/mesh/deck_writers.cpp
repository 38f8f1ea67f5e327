// The deck card writers WRINPD, WRDECK, WRU777, WRINP2, WRINP3 (see
// deck_writers.hpp).
#include "tools/mesh/deck_writers.hpp"

#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/node_merge.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

// Turns a mesh held in memory into deck fragments, with one writer for one target layout. A writer
// first checks extents and node numbers, because its loops index the views without further tests.
// Where it writes node cards, it picks one coordinate layout for the whole block from the written
// nodes and their cell sizes, so that choice has to come before the first node card. A writer
// finishes in end_tool_run, so one run gives one fragment.
constexpr int INPUT_UNIT = 45;
const std::string INPUT_FILE = "INPUT.DAT";
constexpr int MIRROR_UNIT = 777;

constexpr const char* NODE_CARD = "(I10,5I5,3E13.5)";
constexpr const char* WIDE_NODE_CARD = "(I10,5I5,3(1X,1PE24.16))";

// NODE_CARD where E13.5 holds the written nodes (within 1e-3 of their
// shortest edge, none joined), else WIDE_NODE_CARD with its console line.
const char* node_card_of(const char* routine, const RView2& W, std::span<const std::int32_t> nodes,
                         std::span<const double> size) {
  // Getting the narrow name back means that it holds these nodes. The result is one of the two
  // constants itself, and WRU777 relies on that.
  return written_field(routine, "NODE CARDS", W, nodes, size, "E13.5") == "E13.5" ? NODE_CARD : WIDE_NODE_CARD;
}
const char* node_card_of(const char* routine, const WrittenNodes& c) {
  return node_card_of(routine, c.W, c.nodes, c.size);
}

// WRINPD's target mesh: 101 cross-sections of 116 nodes, a pressure node for
// each of at most 10,000 elements, 100 after each of the first 100 sections.
constexpr std::int32_t SECTION = 116;
constexpr std::int32_t SECTIONS = 101;
constexpr std::int32_t WRINPD_NODES = SECTION * SECTIONS;
constexpr std::int32_t PRESSURE_NODES_A_SECTION = 100;
constexpr std::int32_t WRINPD_ELEMENTS = PRESSURE_NODES_A_SECTION * (SECTIONS - 1);

// WRINP3's target mesh: 11 circle columns of 1,200 elements.
constexpr std::int32_t CIRCLE_COLUMNS = 11;
constexpr std::int32_t ELEMENTS_A_COLUMN = 1200;

// The plane x = 0.005062 of WRINP2.
constexpr double PLANE_X = 0.005062;
// The comparison in WRINP2 is strict: x between 0.004962 and 0.005162 counts as on the plane, ends
// left out.
constexpr double PLANE_TOLERANCE = 0.0001;

// The arguments widen to 64 bits before they are added: 2,000,000,000 + 200,000,000 is seen to
// pass 2,147,483,647, where a 32-bit sum would already have overflowed.
void check_sum_fits(const char* routine, std::int64_t a, std::int64_t b, const char* what) {
  if (a + b > std::numeric_limits<std::int32_t>::max())
    refuse_mesh(routine, std::string(what) + " would pass the largest node number");
}

// need is the number of leading row entries the writer uses; NDIM may be larger, and entries past
// need are left out of the range test. The counts come first since the view checks take them as
// extents.
void check_rows(const char* routine, std::int32_t NDIM, std::int32_t need, const IView2& NEL,
                std::int32_t NET, std::int32_t NP, const RView2& CORD) {
  require_count(routine, "NDIM", NDIM, need,
                "each element row must hold " + std::to_string(need) + " nodes");
  require_count(routine, "the number of elements NET", NET, 0, "it cannot be negative");
  require_count(routine, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(routine, "NEL", NEL, need, NET);
  require_view(routine, "CORD", CORD, 3, NP);
  require_nodes_in_range(routine, NEL, need, NET, NP);
}

}  // namespace

// Pressure nodes 11717-11816 come after nodes 1-116, and 11817-11916 after nodes 117-232. Node
// numbers therefore do not rise steadily through the block, and an element names its pressure node
// by number, not by place.
void WRINPD(const RView2& CORD, std::int32_t NP, const IView2& ID, const IView2& NEL,
            std::int32_t NDIM, std::int32_t NET, std::int32_t IUNIT) {
  static constexpr const char* R = "WRINPD";
  require_count(R, "the number of nodes NP", NP, WRINPD_NODES,
                "the node block reads nodes 1-11716 (101 cross-sections of 116)");
  if (NP > WRINPD_NODES)
    refuse_mesh(R, "the number of nodes NP is " + std::to_string(NP) +
                       "; the node block takes nodes 1-11716 only, nodes 11717-" +
                       std::to_string(NP) + " would be left out");
  if (NET > WRINPD_ELEMENTS)
    refuse_mesh(R, "the number of elements NET is " + std::to_string(NET) +
                       "; the node block holds 10000 pressure nodes, one for each of at most "
                       "10000 elements");
  check_rows(R, NDIM, 8, NEL, NET, NP, CORD);
  require_view(R, "ID", ID, 3, NP);

  const WrittenNodes written(CORD, &NEL, 8, NP, NET);
  open_tool_file(R, INPUT_UNIT, INPUT_FILE);
  const char* layout = node_card_of(R, written);
  fio::write_free(IUNIT, {"CVOROVI"});
  std::int32_t generated = NP;
  for (std::int32_t k = 1; k <= SECTIONS; ++k) {
    for (std::int32_t n = SECTION * (k - 1) + 1; n <= SECTION * k; ++n)
      fio::write_fmt(IUNIT, layout,
                     {n, fixed_code(ID(1, n)), fixed_code(ID(2, n)), fixed_code(ID(3, n)), 1, 1,
                      CORD(1, n), CORD(2, n), CORD(3, n)});
    if (k == SECTIONS) break;
    // Pressure is free here (fourth code 0) and fixed on the mesh nodes above (fourth code 1). The
    // full 10,000 cards are written even when NET is smaller.
    for (std::int32_t m = 1; m <= PRESSURE_NODES_A_SECTION; ++m)
      fio::write_fmt(IUNIT, layout, {++generated, 1, 1, 1, 0, 1, 0.0, 0.0, 0.0});
  }
  fio::write_free(IUNIT, {"ELEMENTS"});
  for (std::int32_t i = 1; i <= NET; ++i)
    fio::write_fmt(IUNIT, "(10I10)",
                   {i, NEL(1, i), NEL(2, i), NEL(3, i), NEL(4, i), NEL(5, i), NEL(6, i), NEL(7, i),
                    NEL(8, i), NP + i});
  fio::flush_unit(INPUT_UNIT);
  end_tool_run(IUNIT, true);
}

// Writes as nodes the centres alone: the mesh nodes 1 ... NP named in the element rows get no card
// here. With NET = 0 the two keywords still go out.
void WRDECK(const RView2& CORD, std::int32_t NP, const IView2& /*ID*/, const IView2& NEL,
            std::int32_t NDIM, std::int32_t NET, std::int32_t IUNIT) {
  static constexpr const char* R = "WRDECK";
  check_rows(R, NDIM, 4, NEL, NET, NP, CORD);
  check_sum_fits(R, NP, NET, "the centre nodes NP + 1 ... NP + NET");

  fio::write_free(IUNIT, {"elements"});
  for (std::int32_t e = 1; e <= NET; ++e)
    fio::write_fmt(IUNIT, "(7I10)", {e, NEL(1, e), NEL(2, e), NEL(3, e), NEL(4, e), NP + e});
  // The centres, each measured against its own element's shortest edge.
  const std::size_t net = static_cast<std::size_t>(NET);
  std::vector<double> centre(3 * net), size(net);
  std::vector<std::int32_t> nodes(net);
  const RView2 C(centre.data(), 3, NET);
  for (std::int32_t e = 1; e <= NET; ++e) {
    for (int d = 1; d <= 3; ++d) {
      double s = 0.0;
      for (int k = 1; k <= 4; ++k) s += CORD(d, NEL(k, e));
      C(d, e) = 0.25 * s;
    }
    // The number kept here is the column of C, 1 ... NET, not the deck number; NP is added when
    // the card is written.
    nodes[static_cast<std::size_t>(e - 1)] = e;
    size[static_cast<std::size_t>(e - 1)] = record_size(CORD, NEL, 4, e);
  }
  const char* layout = node_card_of(R, C, nodes, size);
  fio::write_free(IUNIT, {"nodes"});
  for (std::int32_t e = 1; e <= NET; ++e) fio::write_fmt(IUNIT, layout, {NP + e, 0, 0, 0, 1, 1, C(1, e), C(2, e), C(3, e)});
  end_tool_run(IUNIT, true);
}

// Node NP + n takes the codes of node n. With NP = 8 and NET = 1 the row 1-8 becomes element 2
// with nodes 13 14 15 16 9 10 11 12. The original half is not written, and a node on y = 0 gets a
// second number at the same place.
void WRU777(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP,
            std::int32_t NET, const IView2& ID) {
  static constexpr const char* R = "WRU777";
  check_rows(R, NDIM, 8, NEL, NET, NP, CORD);
  require_view(R, "ID", ID, 3, NP);
  check_sum_fits(R, NP, NP, "the mirrored nodes NP + 1 ... 2 NP");
  check_sum_fits(R, NET, NET, "the mirrored elements NET + 1 ... 2 NET");

  WrittenNodes mirror(CORD, &NEL, 8, NP, NET);
  // Subtracting from 0.0 gives +0.0 for a node on the plane; a plain minus sign would give -0.0,
  // which can print with a sign.
  for (std::int32_t n = 1; n <= NP; ++n) mirror.W(2, n) = 0.0 - CORD(2, n);
  // This compares pointers, not text, and works because node_card_of returns NODE_CARD itself.
  const char* layout = node_card_of(R, mirror) == NODE_CARD ? "(I10,5I5,3(E13.5))" : WIDE_NODE_CARD;
  for (std::int32_t n = 1; n <= NP; ++n)
    fio::write_fmt(MIRROR_UNIT, layout,
                   {NP + n, fixed_code(ID(1, n)), fixed_code(ID(2, n)), fixed_code(ID(3, n)), 1, 1,
                    mirror.W(1, n), mirror.W(2, n), mirror.W(3, n)});
  // The mirror turns a hexahedron inside out; taking the face 5-6-7-8 first
  // turns it back.
  for (std::int32_t e = 1; e <= NET; ++e)
    fio::write_fmt(MIRROR_UNIT, "(10I10)",
                   {NET + e, NEL(5, e) + NP, NEL(6, e) + NP, NEL(7, e) + NP, NEL(8, e) + NP,
                    NEL(1, e) + NP, NEL(2, e) + NP, NEL(3, e) + NP, NEL(4, e) + NP, 1});
  end_tool_run(MIRROR_UNIT, true);
}

void WRINP2(const RView2& CORD, std::int32_t NP, const IView2& ID) {
  static constexpr const char* R = "WRINP2";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 3, NP);
  require_view(R, "ID", ID, 5, NP);

  auto on_plane = [&](std::int32_t n) { return std::fabs(CORD(1, n) - PLANE_X) < PLANE_TOLERANCE; };
  // No element table: each node is measured against its nearest node.
  const WrittenNodes written(CORD, nullptr, 0, NP, 0);
  open_tool_file(R, INPUT_UNIT, INPUT_FILE);
  // A card has nine values (number, five codes, three coordinates), so the closing 2I2 finds none
  // left and writes nothing.
  const std::string layout = "(I10,5(3X,I2),3(1X," +
                             std::string(written_field(R, "NODE CARDS", written.W, written.nodes, written.size,
                                                       "1PE10.3")) +
                             "),2I2)";
  for (std::int32_t n = 1; n <= NP; ++n) {
    std::int32_t c1 = fixed_code(ID(1, n)), c2 = fixed_code(ID(2, n)), c5 = fixed_code(ID(5, n));
    // Fixes the temperature too, since the records after the node cards prescribe freedom 5 at
    // these nodes; both loops ask on_plane, so codes and values agree.
    if (on_plane(n)) c1 = c2 = c5 = 1;
    fio::write_fmt(INPUT_UNIT, layout, {n, c1, c2, 1, 1, c5, CORD(1, n), CORD(2, n), CORD(3, n)});
  }
  fio::write_free(INPUT_UNIT, {"C NNODE, INDPR, ITIMF, VALUE"});
  const double value = static_cast<double>(1.0f);
  for (std::int32_t n = 1; n <= NP; ++n)
    if (on_plane(n)) fio::write_fmt(INPUT_UNIT, "(I10,2I5,1P,E10.3)", {n, 5, 2, value});
  end_tool_run(INPUT_UNIT);
}

void WRINP3(const RView2& CORD, std::int32_t /*UNUSED2*/, std::int32_t /*UNUSED3*/,
            const IView2& NEL, std::int32_t NDIM) {
  static constexpr const char* R = "WRINP3";
  const std::int32_t rows = CIRCLE_COLUMNS * ELEMENTS_A_COLUMN;
  require_count(R, "NDIM", NDIM, 4, "each element row must hold four nodes");
  require_count(R, "the number of element rows of NEL", NEL.n2, rows,
                "the edge search reads rows 1-13200 (11 circle columns of 1200)");
  require_view(R, "NEL", NEL, 4, rows);
  require_nodes_in_range(R, NEL, 4, rows, CORD.n2);
  require_view(R, "CORD", CORD, 3, 0);

  open_tool_file(R, INPUT_UNIT, INPUT_FILE);
  for (int k = 1; k <= 3; ++k) {
    const double y0 = 0.0005 * k;
    for (int i = 0; i < CIRCLE_COLUMNS; ++i) {
      const double x0 = 0.0005 * i;
      // Column i owns a fixed block of rows: i = 2 takes elements 2401-3600 with x0 = 0.001. As k
      // is the outer loop, an element can have a record in each of the three passes.
      for (std::int32_t e = ELEMENTS_A_COLUMN * i + 1; e <= ELEMENTS_A_COLUMN * (i + 1); ++e) {
        // The element's first four nodes within 0.0002 of the centre, to 1e-8
        // in the squared radius.
        std::int32_t on[4];
        int count = 0;
        for (int m = 1; m <= 4; ++m) {
          const std::int32_t n = NEL(m, e);
          const double dx = CORD(1, n) - x0, dy = CORD(2, n) - y0;
          // The test accepts a ring: the squared radius must lie between 3e-8 and 5e-8, a radius
          // of about 0.000173 to 0.000224. At 0.00021 it is 4.41e-8 and the node counts; at
          // 0.00023 it is 5.29e-8 and it does not.
          if (std::fabs(dx * dx - 4.0e-8 + dy * dy) < 1.0e-8) on[count++] = n;
        }
        // Two hits make an edge, written in row order; one, three or four hits write nothing.
        if (count == 2) fio::write_fmt(INPUT_UNIT, "(6I10)", {e, on[0], on[1], 3});
      }
    }
  }
  end_tool_run(INPUT_UNIT);
}

}  // namespace golt
