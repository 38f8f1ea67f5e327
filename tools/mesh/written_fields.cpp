// The field layout of the written cards (see written_fields.hpp).
#include "tools/mesh/written_fields.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "driver/control_cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/node_merge.hpp"

namespace golt {

// Measures what a Fortran field does to coordinates by formatting each node, reading the text back
// and comparing it with memory. The other functions act on that result: written_field and
// value_field fall back to the full-precision field with a console line, node_card_layout builds
// the card format from that choice, and report_fixed_field only reports. WrittenNodes prepares the
// scaled coordinates and node sizes that such a test needs. Node numbers are 1-based throughout,
// and SIZE is looked up by node number, not by position in the list.
WrittenMoves written_moves(const RView2& XYZ, std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                           std::string_view field, bool distinct) {
  // For 1PE10.3 this gives (3(1X,1PE10.3)). The blank before each field keeps full-width numbers
  // apart when strtod walks along the line.
  const std::string layout = "(3(1X," + std::string(field) + "))";
  WrittenMoves m;
  // Each node's written place beside its place in memory.
  std::vector<std::pair<std::array<double, 3>, std::array<double, 3>>> written;
  written.reserve(nodes.size());
  for (const std::int32_t n : nodes) {
    std::vector<std::string> line = fio::format_lines(layout, {XYZ(1, n), XYZ(2, n), XYZ(3, n)});
    // A D exponent (D13.5) reads as an E one.
    if (!line.empty())
      for (char& ch : line.front())
        if (ch == 'D') ch = 'E';
    std::array<double, 3> w{};
    const char* p = line.empty() ? "" : line.front().c_str();
    for (int k = 0; k < 3; ++k) {
      char* end = nullptr;
      w[k] = std::strtod(p, &end);
      // A field the reader cannot take back (asterisks) holds nothing.
      if (end == p) {
        // Stops at the first unreadable field, so share and joined then cover only the nodes seen
        // so far.
        m.unreadable = true;
        return m;
      }
      // The next conversion starts where this one ended, which takes x, y and z in turn.
      p = end;
      const double moved = std::fabs(w[k] - XYZ(k + 1, n));
      const double size = SIZE[static_cast<std::size_t>(n - 1)];
      // 1.23456 written as 1.235 moves by 0.00044; for a size of 0.1 the share is 0.0044, above
      // the limit of 0.001. A move at a node of size 0 counts as infinite, but a coordinate
      // written exactly costs nothing whatever the size.
      if (moved > 0.0) m.share = std::max(m.share, size > 0.0 ? moved / size : std::numeric_limits<double>::infinity());
    }
    // The written place comes first in the pair, so sorting puts nodes with the same written place
    // next to each other.
    written.push_back({w, {XYZ(1, n), XYZ(2, n), XYZ(3, n)}});
  }
  if (!distinct) return m;
  // Nodes at distinct places must stay apart in the file: a written place
  // that holds nodes of more than one place in memory joins them all.
  // Nodes that coincide in memory (two blocks each with its own nodes on a
  // seam) are not joined by the writing.
  std::sort(written.begin(), written.end());
  // Takes one run [a, b) of equal written places at a time.
  for (std::size_t a = 0; a < written.size();) {
    std::size_t b = a + 1;
    bool apart = false;
    // Comparing with the first member is enough: if none differs from it, all share one place in
    // memory.
    for (; b < written.size() && written[b].first == written[a].first; ++b)
      apart = apart || written[b].second != written[a].second;
    // The whole run is counted. Three nodes written at one place, two of them coincident in memory
    // and one elsewhere, add 3.
    if (apart) m.joined += static_cast<std::int64_t>(b - a);
    a = b;
  }
  return m;
}

// A share of exactly WRITTEN_SHARE still holds, and so does an empty node list, whose result keeps
// its defaults.
bool WrittenMoves::holds() const { return !unreadable && !(share > WRITTEN_SHARE) && joined == 0; }

bool written_coordinates_hold(const RView2& XYZ, std::span<const std::int32_t> nodes,
                              std::span<const double> SIZE, std::string_view field) {
  return written_moves(XYZ, nodes, SIZE, field).holds();
}

std::string_view written_field(std::string_view routine, std::string_view what, const RView2& XYZ,
                               std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                               std::string_view field, bool distinct) {
  // The returned view refers either to the caller's FIELD or to the constant, so the text behind
  // FIELD must outlive the result.
  if (written_moves(XYZ, nodes, SIZE, field, distinct).holds()) return field;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(" ").append(routine) + ": THE " + std::string(what) + " ARE WRITTEN IN " +
                   FULL_PRECISION_FIELD + ": IN " + std::string(field) +
                   (distinct ? " THE COORDINATES WOULD MOVE A NODE BY MORE THAN " + real_text(WRITTEN_SHARE) +
                                   " OF ITS SHORTEST EDGE, OR JOIN TWO NODES"
                             : " THE VALUES WOULD MOVE BY MORE THAN " + real_text(WRITTEN_SHARE) +
                                   " OF THE LARGEST OF THEM")});
  return FULL_PRECISION_FIELD;
}

std::string_view value_field(std::string_view routine, std::string_view what, std::span<const double> values,
                             std::string_view field) {
  // Each value as the first coordinate of a node of its own, held to its
  // own size (zeros write exactly).
  const std::size_t n = values.size();
  // Three numbers a value, with y and z left at zero, so that written_moves can treat each value
  // as a node.
  std::vector<double> v(3 * n, 0.0), size(n);
  std::vector<std::int32_t> nodes(n);
  for (std::size_t j = 0; j < n; ++j) {
    v[3 * j] = values[j];
    // Using the value as its own size makes the share a relative error: 0.00012345 in F10.5 is
    // written 0.00012, a share of about 0.028, which is refused.
    size[j] = std::fabs(values[j]);
    nodes[j] = static_cast<std::int32_t>(j + 1);
  }
  const RView2 V(v.data(), 3, static_cast<std::int32_t>(n));
  // Values may legitimately round to the same text, so joined places are not counted.
  if (written_moves(V, nodes, size, field, false).holds()) return field;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(" ").append(routine) + ": THE " + std::string(what) + " ARE WRITTEN IN " +
                   FULL_PRECISION_FIELD + ": IN " + std::string(field) + " A VALUE WOULD MOVE BY MORE THAN " +
                   real_text(WRITTEN_SHARE) + " OF ITSELF OR NOT FIT THE FIELD"});
  return FULL_PRECISION_FIELD;
}

std::string node_card_layout(std::string_view routine, const RView2& XYZ, std::span<const std::int32_t> nodes,
                             std::span<const double> SIZE, std::string_view field) {
  // May print the console line of written_field, so each call can repeat it. The result is a
  // string of its own and does not depend on FIELD afterwards.
  return "(I10,5I5,3(1X," + std::string(written_field(routine, "NODE CARDS", XYZ, nodes, SIZE, field)) + "))";
}

void report_fixed_field(std::string_view routine, std::string_view file, const RView2& XYZ,
                        std::span<const std::int32_t> nodes, std::span<const double> SIZE, std::string_view field) {
  const WrittenMoves m = written_moves(XYZ, nodes, SIZE, field);
  // An unreadable field also ends here without a message, since its share and count are
  // incomplete.
  if (m.holds() || m.unreadable) return;
  fio::write_free(fio::CONSOLE_OUT,
                  {std::string(" ").append(routine) + ": \"" + std::string(file) + "\" KEEPS ITS LAYOUT " +
                   std::string(field) + ", WHICH MOVES A NODE BY UP TO " + real_text(m.share) +
                   " OF ITS SHORTEST EDGE (OR OF ITS DISTANCE TO THE NEAREST NODE)" +
                   (m.joined > 0 ? " AND WRITES " + std::to_string(m.joined) + " OF ITS " +
                                       std::to_string(nodes.size()) + " NODES AT THE PLACE OF ANOTHER"
                                 : std::string())});
}

WrittenNodes::WrittenNodes(const RView2& CORD, const IView2* NEL, std::int32_t NDIM, std::int32_t NP,
                           std::int32_t NET, const double (&scale)[3])
    : w(3 * static_cast<std::size_t>(std::max(NP, 0))), size(static_cast<std::size_t>(std::max(NP, 0))),
      nodes(static_cast<std::size_t>(std::max(NP, 0))), W(w.data(), 3, NP) {
  for (std::int32_t j = 1; j <= NP; ++j) {
    nodes[static_cast<std::size_t>(j - 1)] = j;
    // Scaling comes before the sizes are taken, so moves and sizes are compared in the units that
    // are written.
    for (int d = 1; d <= 3; ++d) W(d, j) = scale[d - 1] * CORD(d, j);
  }
  // A null NEL selects the distance to the nearest node in place of the edge lengths.
  if (NEL)
    node_sizes(W, NP, *NEL, NDIM, NDIM, NET, size);
  else
    nearest_spacing(W, nodes, size);
}

}  // namespace golt
