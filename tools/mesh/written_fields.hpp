// The field layout of the cards the mesh tools and the deck writers write:
// whether a fixed Fortran field keeps every node (or value) where it is,
// the full-precision field where it would not, and the coordinates and
// sizes of the nodes a writer writes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/work_array.hpp"

namespace golt {

// What writing the coordinates of NODES in the Fortran edit descriptor FIELD
// (e.g. "1PE10.3", three to a card) does to them: the largest move of a
// coordinate as a share of the node's size SIZE(n), the number of nodes
// written at the place of another (DISTINCT: values of distinct nodes; not
// counted otherwise), and whether a field turned to asterisks.
struct WrittenMoves {
  double share = 0.0;
  std::int64_t joined = 0;
  bool unreadable = false;
  // Every node within WRITTEN_SHARE of its size, none joined, all readable.
  bool holds() const;
};
WrittenMoves written_moves(const RView2& XYZ, std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                           std::string_view field, bool distinct = true);
// A writer whose cards this program's deck reads in free layout keeps FIELD
// where written_moves holds, and otherwise writes FULL_PRECISION_FIELD (17
// significant digits, which read back to the same double) and says so in
// one console line of ROUTINE (WHAT: "NODE CARDS", ...): a fixed layout
// meant for cells of ordinary size would move, or join, the nodes of small
// cells far from the origin. For values (DISTINCT false) SIZE is the
// measure they are held to (1e-3 of the largest of them).
inline constexpr double WRITTEN_SHARE = 1.0e-3;
inline constexpr const char* FULL_PRECISION_FIELD = "1PE24.16";
bool written_coordinates_hold(const RView2& XYZ, std::span<const std::int32_t> nodes,
                              std::span<const double> SIZE, std::string_view field);
std::string_view written_field(std::string_view routine, std::string_view what, const RView2& XYZ,
                               std::span<const std::int32_t> nodes, std::span<const double> SIZE,
                               std::string_view field, bool distinct = true);
// The field of the prescribed-value cards (read in free layout): FIELD
// where it writes every one of VALUES within WRITTEN_SHARE of its own size
// (a value of several digits below the field's last decimal, or one too
// large for it, does not), otherwise FULL_PRECISION_FIELD with one console
// line of ROUTINE naming WHAT ("PRESCRIBED VALUES").
std::string_view value_field(std::string_view routine, std::string_view what, std::span<const double> values,
                             std::string_view field);
// The layout "(I10,5I5,3(1X,FIELD))" of the node cards (number, five codes,
// x, y, z) of NODES, FIELD as written_field gives it.
std::string node_card_layout(std::string_view routine, const RView2& XYZ, std::span<const std::int32_t> nodes,
                             std::span<const double> SIZE, std::string_view field);
// A writer whose layout another program reads keeps FIELD, and where that
// moves a node by more than WRITTEN_SHARE of its size or joins two nodes,
// says on the console (one line of ROUTINE naming FILE) how far and how many.
void report_fixed_field(std::string_view routine, std::string_view file, const RView2& XYZ,
                        std::span<const std::int32_t> nodes, std::span<const double> SIZE, std::string_view field);
// The coordinates of nodes 1..NP as a writer writes them (times SCALE) and
// their sizes: the shortest edge of their records among the first NDIM
// entries of NEL, or without NEL the distance to the nearest node.
struct WrittenNodes {
  std::vector<double> w, size;
  std::vector<std::int32_t> nodes;
  RView2 W;
  WrittenNodes(const RView2& CORD, const IView2* NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
               const double (&scale)[3] = {1.0, 1.0, 1.0});
};

}  // namespace golt
