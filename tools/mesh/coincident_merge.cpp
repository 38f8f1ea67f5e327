// The coincident-node merging writer WRMRG0 (see coincident_merge.hpp).
#include "tools/mesh/coincident_merge.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/node_merge.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

void WRMRG0(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t& NP,
            std::int32_t NET, std::int32_t /*UNUSED6*/, std::int32_t /*UNUSED7*/,
            std::span<std::int32_t> NEW, std::int32_t /*UNUSED9*/, const IView2& NZAD,
            std::span<const double> ZADVR, std::int32_t NUMZAD) {
  static constexpr const char* R = "WRMRG0";
  static constexpr int UNIT = 34;
  static constexpr double TOLERANCE = 0.001;
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_count(R, "the number of elements NET", NET, 0, "it cannot be negative");
  require_count(R, "NDIM", NDIM, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 3, NP);
  require_span(R, "NEW", NEW, NP);
  require_view(R, "NEL", NEL, NDIM, NET);
  require_nodes_in_range(R, NEL, NDIM, NET, NP);
  require_records(R, NZAD, NUMZAD, NP);
  require_span(R, "ZADVR", ZADVR, NUMZAD);

  // The tolerance is 0.001 unless that would join two nodes of an element
  // (cells below a millimetre or so), then it follows the element's own
  // size; a merge that would collapse an element stops before the file is
  // opened.
  // Each coordinate has its own tolerance: an element thin in one
  // direction (a graded wall layer) narrows the tolerance across its
  // thickness only, so that seams across it join as the 0.001 box joins
  // them elsewhere.
  std::vector<double> size(static_cast<std::size_t>(NP)), tol3(3 * static_cast<std::size_t>(NP)),
      tol(static_cast<std::size_t>(NP));
  node_sizes(CORD, NP, NEL, NDIM, NDIM, NET, size);
  node_axis_tolerances(CORD, NP, NEL, NDIM, NET, TOLERANCE, tol3);
  for (std::size_t j = 0; j < tol.size(); ++j) tol[j] = std::min({tol3[3 * j], tol3[3 * j + 1], tol3[3 * j + 2]});
  const std::int32_t remaining = merge_coincident_by_axis(CORD, NP, tol3, NEW);
  refuse_joined_nodes(R, NEL, NDIM, NET, NEW, tol);
  open_tool_file(R, UNIT, "MERGE.DAT");
  auto number = [&](std::int32_t n) {
    const std::int32_t m = NEW[static_cast<std::size_t>(n - 1)];
    return m < 0 ? -m : m;
  };
  for (std::int32_t e = 1; e <= NET; ++e)
    for (std::int32_t k = 1; k <= NDIM; ++k) NEL(k, e) = number(NEL(k, e));

  // Every node is written with all five codes fixed, in F15.7 unless that
  // would move a node by more than a small share of its elements' shortest
  // edge or join two nodes (small cells, or far from the origin): then in
  // full precision, which the deck's free-layout node cards read as well.
  std::vector<std::int32_t> kept;
  for (std::int32_t n = 1; n <= NP; ++n)
    if (NEW[static_cast<std::size_t>(n - 1)] > 0) kept.push_back(n);
  const std::string layout = node_card_layout(R, CORD, kept, size, "F15.7");
  fio::write_free(UNIT, {"C NODES"});
  for (const std::int32_t n : kept)
    fio::write_fmt(UNIT, layout,
                   {NEW[static_cast<std::size_t>(n - 1)], 1, 1, 1, 1, 1, CORD(1, n), CORD(2, n), CORD(3, n)});
  NP = remaining;

  fio::write_free(UNIT, {"C ELEMENTS"});
  std::vector<fio::Item> items;
  items.reserve(static_cast<std::size_t>(NDIM) + 2);
  for (std::int32_t e = 1; e <= NET; ++e) {
    items.clear();
    items.emplace_back(e);
    for (std::int32_t k = 1; k <= NDIM; ++k) items.emplace_back(NEL(k, e));
    items.emplace_back(1);
    fio::write_fmt(UNIT, "(10I10)", items);
  }
  // The prescribed values keep F15.7 where it holds each of them to 1e-3
  // of itself (value_field).
  const std::string values =
      "(I10,2I5,1X," + std::string(value_field(R, "PRESCRIBED VALUES", ZADVR.first(static_cast<std::size_t>(NUMZAD)),
                                               "F15.7")) + ")";
  fio::write_free(UNIT, {"C VELOCITIES"});
  for (std::int32_t j = 1; j <= NUMZAD; ++j)
    fio::write_fmt(UNIT, values,
                   {number(NZAD(1, j)), NZAD(2, j), NZAD(3, j), ZADVR[static_cast<std::size_t>(j - 1)]});
  fio::close_unit(UNIT);
}

}  // namespace golt
