// The plane-slice deck writer WRSTRE (see plane_slice.hpp).
#include "tools/mesh/plane_slice.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "output/result_files.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

// Puts the four corners S (new numbers) at positions P (x, y) in
// counter-clockwise order around their centre, S[0] first.
void counter_clockwise(std::int32_t (&S)[4], const double (&P)[4][2]) {
  // The corners of a convex face surround their mean point, so their directions from it give the
  // cyclic order.
  const double cx = 0.25 * (P[0][0] + P[1][0] + P[2][0] + P[3][0]);
  const double cy = 0.25 * (P[0][1] + P[1][1] + P[2][1] + P[3][1]);
  double turn[4];
  const double start = std::atan2(P[0][1] - cy, P[0][0] - cx);
  for (int k = 0; k < 4; ++k) {
    double a = std::atan2(P[k][1] - cy, P[k][0] - cx) - start;
    // The difference of two atan2 values can be negative. One full turn brings it into the range
    // from 0 to 2 pi, so the angle always counts counter-clockwise from S[0].
    if (a < 0.0) a += 2.0 * std::numbers::pi;
    turn[k] = k == 0 ? 0.0 : a;
  }
  int order[4] = {0, 1, 2, 3};
  // Sorting starts at the second place, so S[0] stays first. Corners met as (0,0), (1,0), (0,1),
  // (1,1) have turns of 0, 90, 270 and 180 degrees and come out in the order 0, 1, 3, 2, which
  // uncrosses the face.
  std::stable_sort(order + 1, order + 4, [&](int a, int b) { return turn[a] < turn[b]; });
  const std::int32_t s[4] = {S[0], S[1], S[2], S[3]};
  for (int k = 0; k < 4; ++k) S[k] = s[order[k]];
}

}  // namespace

// The node pass fills NEW, and the element and velocity passes read it back, so the node pass must
// come first.
void WRSTRE(std::int32_t NP, std::int32_t NET, const RView3& GNODE, const IView2& NEL, std::int32_t NDIM,
            const RView2& CORD, std::span<std::int32_t> NEW, std::int32_t N) {
  static constexpr const char* R = "WRSTRE";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_count(R, "the number of elements NET", NET, 0, "it cannot be negative");
  require_count(R, "NDIM", NDIM, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 3, NP);
  require_span(R, "NEW", NEW, NP);
  require_view(R, "GNODE", GNODE, 2, 2, NP);
  require_view(R, "NEL", NEL, NDIM, NET);
  require_nodes_in_range(R, NEL, NDIM, NET, NP);

  const int unit = series_unit(100, N);
  open_tool_file(R, unit, "STRE" + DIGIT4(N) + ".DAT");
  auto on_plane = [&](std::int32_t n) { return CORD(3, n) == 0.0; };
  auto number = [&](std::int32_t n) -> std::int32_t& { return NEW[static_cast<std::size_t>(n - 1)]; };

  // The coordinates keep F15.4 and the velocities F15.7 unless that would
  // move a node by more than 1e-3 of its bricks' shortest edge or join two,
  // or a velocity by more than 1e-3 of the largest written (written_field).
  WrittenNodes written(CORD, &NEL, NDIM, NP, NET);
  std::vector<std::int32_t> plane;
  // Sized for all NP nodes so that UV can be indexed by the old node number; columns of nodes off
  // the plane stay zero.
  std::vector<double> uv(3 * static_cast<std::size_t>(NP), 0.0);
  const RView2 UV(uv.data(), 3, NP);
  double largest = 0.0;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (!on_plane(n)) continue;
    plane.push_back(n);
    UV(1, n) = GNODE(2, 1, n);
    UV(2, n) = GNODE(2, 2, n);
    largest = std::max({largest, std::fabs(UV(1, n)), std::fabs(UV(2, n))});
  }
  // Both layouts are settled from the whole plane before the first card is written, so every card
  // of a block has the same columns.
  const std::string node_layout = node_card_layout(R, written.W, plane, written.size, "F15.4");
  // Every node gets the same scale, the largest component, so a slow node is not held to a tighter
  // limit than a fast one.
  const std::vector<double> speed(static_cast<std::size_t>(NP), largest);
  const std::string value_layout =
      "(I10,2I5,1X," + std::string(written_field(R, "PRESCRIBED VELOCITIES", UV, plane, speed, "F15.7", false)) + ")";
  std::int32_t kept = 0;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (!on_plane(n)) {
      // The zero has to be stored, since NEW arrives with the caller's contents and the velocity
      // pass takes any other value for a kept node.
      number(n) = 0;
      continue;
    }
    number(n) = ++kept;
    fio::write_fmt(unit, node_layout, {kept, 1, 1, 1, 1, 1, CORD(1, n), CORD(2, n), CORD(3, n)});
  }

  fio::write_free(unit, {"C ELEMENTS"});
  std::int32_t elements = 0;
  for (std::int32_t e = 1; e <= NET; ++e) {
    std::int32_t S[4];
    double P[4][2];
    int count = 0;
    for (std::int32_t m = 1; m <= NDIM; ++m) {
      const std::int32_t n = NEL(m, e);
      if (!on_plane(n)) continue;
      // Only the first four places are stored, which keeps S and P within bounds, while the count
      // runs on so that a row with five or more places on the plane is rejected below.
      if (count < 4) {
        S[count] = number(n);
        P[count][0] = CORD(1, n);
        P[count][1] = CORD(2, n);
      }
      ++count;
    }
    // Places are counted, not distinct nodes: a row that repeats a plane node counts it each time.
    if (count != 4) continue;
    counter_clockwise(S, P);
    fio::write_fmt(unit, "(6I10)", {++elements, S[0], S[1], S[2], S[3], 1});
  }

  fio::write_free(unit, {"C VELOCITES"});
  std::int32_t values = 0;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (number(n) == 0) continue;
    fio::write_fmt(unit, value_layout, {number(n), 1, 1, GNODE(2, 1, n)});
    fio::write_fmt(unit, value_layout, {number(n), 2, 1, GNODE(2, 2, n)});
    values += 2;
  }
  fio::write_free(unit, {"TOTAL VELOCITIES", values});
  fio::close_unit(unit);
}

}  // namespace golt
