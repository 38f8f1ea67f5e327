// The half-model cut writer OGRAN7 (see half_model.hpp).
#include "tools/mesh/half_model.hpp"

#include <cmath>
#include <algorithm>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

void OGRAN7(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            const IView2& ID, const IView2& W, const IView2& NZAD, std::span<const double> ZADVR,
            std::int32_t NUMZAD) {
  static constexpr const char* R = "OGRAN7";
  static constexpr int UNIT = 100;
  // Within KEEP of the plane a node is kept, within ON_PLANE its w is fixed;
  // each at most a share of the node's shortest edge (1e-3 and 1e-2 of it),
  // so that in cells of micrometres the layers next to the plane are not
  // taken for the plane (cells of 0.01 and more keep the constants).
  static constexpr double KEEP = 0.00001;
  static constexpr double ON_PLANE = 0.0001;
  static constexpr double KEEP_SHARE = 1.0e-3;
  static constexpr double ON_PLANE_SHARE = 1.0e-2;
  static constexpr std::int32_t CORNERS = 8;
  enum : std::int32_t { DROPPED = 0, KEPT = 1, PULLED = 2 };

  require_count(R, "NDIM", NDIM, CORNERS, "the elements written are bricks of eight corners");
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_count(R, "the number of elements NET", NET, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 3, NP);
  require_view(R, "ID", ID, 5, NP);
  require_view(R, "W", W, 2, NP);
  require_view(R, "NEL", NEL, NDIM, NET);
  require_nodes_in_range(R, NEL, NDIM, NET, NP);
  require_records(R, NZAD, NUMZAD, NP);
  require_span(R, "ZADVR", ZADVR, NUMZAD);

  for (std::int32_t n = 1; n <= NP; ++n) W(1, n) = W(2, n) = DROPPED;
  // The shortest edge of each node's bricks, from the mesh as it was given.
  WrittenNodes cells(CORD, &NEL, CORNERS, NP, NET);
  auto near_plane = [&](std::int32_t n, double limit, double share) {
    const double size = cells.size[static_cast<std::size_t>(n - 1)];
    return std::fabs(CORD(3, n)) < std::min(limit, share * size);
  };
  open_tool_file(R, UNIT, "OGRANIC.DAT");
  for (std::int32_t n = 1; n <= NP; ++n)
    if (near_plane(n, KEEP, KEEP_SHARE) || CORD(3, n) > 0.0) W(1, n) = KEPT;

  // Pull the dropped nodes of partly cut elements onto the plane.
  for (std::int32_t e = 1; e <= NET; ++e) {
    int kept = 0;
    for (std::int32_t m = 1; m <= NDIM; ++m) kept += W(1, NEL(m, e)) == KEPT;
    if (kept < 5 || kept > 7) continue;
    for (std::int32_t m = 1; m <= NDIM; ++m) {
      const std::int32_t n = NEL(m, e);
      if (W(1, n) != DROPPED) continue;
      const std::int32_t before = NEL(m == 1 ? NDIM : m - 1, e);
      const std::int32_t after = NEL(m == NDIM ? 1 : m + 1, e);
      W(1, n) = PULLED;
      CORD(3, n) = 0.0;
      CORD(1, n) = 0.5 * (CORD(1, before) + CORD(1, after));
      CORD(2, n) = 0.5 * (CORD(2, before) + CORD(2, after));
      ID(1, n) = ID(2, n) = 1;
    }
  }

  // The node cards keep F15.7 unless it would move a written node by more
  // than 1e-3 of its shortest edge or join two (written_field).
  std::vector<std::int32_t> kept_nodes;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (W(1, n) == DROPPED) continue;
    kept_nodes.push_back(n);
    for (int d = 1; d <= 3; ++d) cells.W(d, n) = CORD(d, n);
  }
  const std::string layout = node_card_layout(R, cells.W, kept_nodes, cells.size, "F15.7");
  std::int32_t* C = HALFCD.C;
  std::int32_t nodes = 0;
  for (const std::int32_t n : kept_nodes) {
    W(2, n) = ++nodes;
    for (int k = 1; k <= 5; ++k) {
      if (ID(k, n) == 0) C[k - 1] = 1;
      else if (ID(k, n) > 0) C[k - 1] = 0;
    }
    if (near_plane(n, ON_PLANE, ON_PLANE_SHARE)) C[2] = 1;
    fio::write_fmt(UNIT, layout, {nodes, C[0], C[1], C[2], C[3], C[4], CORD(1, n), CORD(2, n), CORD(3, n)});
  }
  fio::write_free(UNIT, {"C NODES", nodes});

  // The elements kept whole. An element of more than eight nodes is kept
  // when its eight corners are and nothing else is.
  std::int32_t elements = 0;
  for (std::int32_t e = 1; e <= NET; ++e) {
    int kept = 0, corners = 0;
    for (std::int32_t m = 1; m <= NDIM; ++m)
      if (W(1, NEL(m, e)) != DROPPED) {
        ++kept;
        corners += m <= CORNERS;
      }
    if (kept != CORNERS || corners != CORNERS) continue;
    fio::write_fmt(UNIT, "(10I10)",
                   {++elements, W(2, NEL(1, e)), W(2, NEL(2, e)), W(2, NEL(3, e)), W(2, NEL(4, e)),
                    W(2, NEL(5, e)), W(2, NEL(6, e)), W(2, NEL(7, e)), W(2, NEL(8, e)), 1});
  }
  fio::write_free(UNIT, {"C ELEMENTS", elements});

  // The values written keep F15.7 where it holds each of them to 1e-3 of
  // itself (value_field).
  std::vector<double> kept_values;
  for (std::int32_t j = 1; j <= NUMZAD; ++j)
    if (CORD(3, NZAD(1, j)) >= 0.0) kept_values.push_back(ZADVR[static_cast<std::size_t>(j - 1)]);
  const std::string values = "(I10,2I5,1X," + std::string(value_field(R, "PRESCRIBED VALUES", kept_values, "F15.7")) + ")";
  std::int32_t written = 0;
  for (std::int32_t j = 1; j <= NUMZAD; ++j) {
    const std::int32_t n = NZAD(1, j);
    if (!(CORD(3, n) >= 0.0)) continue;
    fio::write_fmt(UNIT, values,
                   {W(2, n), NZAD(2, j), NZAD(3, j), ZADVR[static_cast<std::size_t>(j - 1)]});
    ++written;
  }
  fio::write_free(UNIT, {"C PRESCRIBED VELOCITY ", written});
  fio::close_unit(UNIT);
}

}  // namespace golt
