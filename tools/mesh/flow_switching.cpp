// Flow-driven switching BCSWIT and the moving body MOVBOD (see
// flow_switching.hpp).
#include "tools/mesh/flow_switching.hpp"

#include <cmath>
#include <string>

#include "base/platform/format.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"
#include "tools/mesh/valve_switching.hpp"

namespace golt {

namespace {

// Rewrites which velocities are fixed, from the current flow or from the time, and then numbers
// the equations again. The routines first leave marks in ID, 0 for fixed and nonzero for free;
// renumber then turns the nonzero marks into equation numbers and rebuilds the matrix profile. So
// the marks have to be complete before renumber runs, and the flow has to be read before it too,
// because it zeroes the fixed values in GNODE.
constexpr std::int32_t SLOTS = 6;

void check_tables(const char* R, const RView3& GNODE, const IView2& ID, const IView2& NEL, std::int32_t NET,
                  std::int32_t NP, std::int32_t NNOD) {
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  if (ID.n1 != SLOTS || ID.n2 < NP || (NP > 0 && ID.p == nullptr))
    refuse_mesh(R, "ID holds " + std::to_string(ID.n1) + " x " + std::to_string(ID.n2) +
                       " entries; it needs 6 x " + std::to_string(NP) + " (six entries a node)");
  require_view(R, "GNODE", GNODE, 2, 2, NP);
  require_element_rows(R, NEL, NET, NNOD, NP);
  // renumber hands out numbers from 1 again and leaves entries 3-6 alone, so a positive one there,
  // say equation 5, could share its number with a velocity. Zero and negative entries pass.
  for (std::int32_t n = 1; n <= NP; ++n)
    for (int k = 3; k <= SLOTS; ++k)
      if (ID(k, n) > 0)
        refuse_mesh(R, "entry " + std::to_string(k) + " of node " + std::to_string(n) + " of ID is equation " +
                           std::to_string(ID(k, n)) + "; only the two velocities are numbered here");
}

// Numbers the velocities anew (a fixed one gets its values zeroed), then the
// profile.
void renumber(const char* R, const RView3& GNODE, const IView2& ID, const IView2& NEL, std::int32_t NET,
              std::int32_t NP, std::int32_t NNOD, std::int32_t& NEQ, std::int32_t& NWK,
              std::span<std::int32_t> MHT, std::span<std::int32_t> MAXA, std::int32_t IUNIT) {
  std::int32_t neq = 0;
  for (std::int32_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 2; ++k) {
      // A nonzero mark may be -1, 1 or an old number: entries (0, -1) of node 1 and (7, 8) of node
      // 2 become (0, 1) and (2, 3), and neq ends at 3.
      if (ID(k, n) == 0) {
        GNODE(1, k, n) = GNODE(2, k, n) = 0.0;
      } else {
        ID(k, n) = ++neq;
      }
    }
  // MAXATE clears MHT(1..NEQ) before it raises the heights.
  rebuild_profile(R, MAXA, MHT, ID, NEL, NET, NNOD, neq, NWK, SLOTS, IUNIT);
  NEQ = neq;
}

// A quarter of the sum of the current vy over the element's nodes.
double mean_vy(const RView3& GNODE, const IView2& NEL, std::int32_t NNOD, std::int32_t e) {
  double s = 0.0;
  for (std::int32_t m = 1; m <= NNOD; ++m) s += GNODE(2, 2, NEL(m, e));
  return 0.25 * s;
}

}  // namespace

void BCSWIT(const RView3& GNODE, const IView2& ID, const IView2& NEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NNOD, std::int32_t& NEQ, std::int32_t& NWK, std::span<std::int32_t> MHT,
            std::span<std::int32_t> MAXA, std::int32_t IUNIT) {
  static constexpr const char* R = "BCSWIT";
  require_count(R, "NNOD", NNOD, 4, "the strip is read from four-node quadrilaterals");
  require_count(R, "the number of elements NET", NET, 1, "the strip is read from its first element");
  check_tables(R, GNODE, ID, NEL, NET, NP, NNOD);
  // Local node 4 lies one node row past local node 1: a first element 1 2 7 6 gives W = 5, hence 4
  // elements a row.
  const std::int32_t W = NEL(4, 1) - NEL(1, 1);
  if (W < 2)
    refuse_mesh(R, "the first element gives " + std::to_string(W) + " nodes a row (NEL(4,1) - NEL(1,1)); the strip "
                                                                  "needs at least two nodes a row");
  const std::int32_t per_row = W - 1;
  if (NET % per_row != 0)
    refuse_mesh(R, "the number of elements NET is " + std::to_string(NET) + ", not a whole number of rows of " +
                       std::to_string(per_row) + " elements");
  auto group = [&](std::int32_t e) { return NEL(NNOD + 1, e); };

  const std::int32_t rows = NET / per_row;
  for (std::int32_t r = 1; r <= rows; ++r) {
    const std::int32_t f = (r - 1) * per_row + 1;
    if (group(f) != 1) continue;
    double S = 0.0;
    for (std::int32_t e = f; e <= f + per_row - 2; ++e) {
      if (group(e) == 1) {
        // The sum grows along the row: with means 0.3 and -0.5, a group-2 element between the two
        // sees 0.3 and opens, one after both sees -0.2 and closes.
        S += mean_vy(GNODE, NEL, NNOD, e);
      } else if (group(e) == 2) {
        const std::int32_t open = S >= 0.0 ? 1 : 0;
        // Neighbouring elements share nodes, so the group-2 element visited last decides for a
        // shared node.
        for (std::int32_t m = 1; m <= NNOD; ++m) ID(1, NEL(m, e)) = ID(2, NEL(m, e)) = open;
      }
    }
  }

  bool any1 = false, any2 = false;
  for (std::int32_t e = 1; e <= NET; ++e) {
    any1 = any1 || group(e) == 1;
    any2 = any2 || group(e) == 2;
  }
  if (!any1 && any2) {
    // NET = 12 with 4 elements a row reads element 9. The row loop above has changed nothing in
    // this case, as it needs a group-1 element.
    const double S = mean_vy(GNODE, NEL, NNOD, NET - per_row + 1);
    for (std::int32_t e = 1; e <= NET; ++e)
      if (group(e) == 2)
        for (std::int32_t m = 1; m <= NNOD; m += 3) ID(2, NEL(m, e)) = S >= 0.0 ? 1 : 0;
  }
  renumber(R, GNODE, ID, NEL, NET, NP, NNOD, NEQ, NWK, MHT, MAXA, IUNIT);
}

void MOVBOD(const RView3& GNODE, const IView2& ID, const IView2& NEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NNOD, std::int32_t& NEQ, std::int32_t& NWK, std::span<std::int32_t> MHT,
            std::span<std::int32_t> MAXA, const RView2& CORD, double TIME, std::int32_t IUNIT) {
  static constexpr const char* R = "MOVBOD";
  static constexpr double RADIUS = 10.0;
  check_tables(R, GNODE, ID, NEL, NET, NP, NNOD);
  require_view(R, "CORD", CORD, 2, NP);

  const double s = std::sin(0.06283185307179587 * TIME);
  const double cx = 30.0 + TIME, cy = 15.0 * s;
  // The first 101 and the last 100 nodes keep their marks: NP = 500 visits nodes 102-400.
  if (NP - 100 > 101)
    for (std::int32_t n = 102; n <= NP - 100; ++n) {
      const double x = CORD(1, n), y = CORD(2, n);
      if (!(x >= 0.00001)) continue;
      if (ID(1, n) == 0) fio::write_free(IUNIT, {"STARI POLOZAJ= ", n});
      // Frees first, so that a node the disc has left is open again; the 0 set below for covered
      // nodes also makes renumber zero their velocities.
      ID(1, n) = ID(2, n) = -1;
      if (std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) < RADIUS) {
        fio::write_free(IUNIT, {"MOVING BODY = ", n});
        ID(1, n) = ID(2, n) = 0;
      }
    }
  renumber(R, GNODE, ID, NEL, NET, NP, NNOD, NEQ, NWK, MHT, MAXA, IUNIT);
}

}  // namespace golt
