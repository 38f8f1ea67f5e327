// The pressure level of the segregated passes on a closed flow (see the header).
#include "driver/segregated_level.hpp"

#include <cmath>

#include "driver/iteration_driver.hpp"
#include "elements/element_topology.hpp"

namespace golt {

namespace {

// A normal component below this counts as none (a face in a coordinate
// plane whose tangential velocities are free: a slip plane).
constexpr double NORMAL_ZERO = 1.0e-6;

}  // namespace

// Gives up with 0 as soon as one condition fails: first the cheap checks on the form of the deck,
// then the search for a single prescribed pressure node, and last the walk over the boundary
// faces.
std::int32_t closed_flow_level_node(const StepContext& s) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT, NET = ic.NET, NDIM = ic.NDIM, NETIP = ic.NETIP;
  if (s.rc->PENALT >= 1.0 || (NETIP != 2 && NETIP != 3) || NET < 1 || ic.MAXSIL > 0) return 0;
  if (!has_element_topology(NETIP, NDIM) || s.NEL == nullptr || s.IDKOD == nullptr || s.CORD == nullptr) return 0;
  // Node n and code k both count from 1, six codes to a node: code(3, 4) reads IDKOD[15], the
  // pressure code of node 3.
  auto code = [&](std::int32_t n, int k) { return s.IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };

  // The one pressure node with its pressure prescribed.
  std::int32_t level = 0;
  for (std::int32_t e = 1; e <= NET; ++e) {
    std::int32_t nodes[32];
    const std::int32_t* row = s.NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    const int count = row_pressure_nodes(NETIP, NDIM, row, NP, nodes);
    if (count < 0) return 0;
    for (int i = 0; i < count; ++i) {
      const std::int32_t n = nodes[i];
      if (n < 1 || n > NP || code(n, 4) == 0) continue;
      // Neighbouring elements share nodes, so meeting the same node again is expected; only a
      // second, different node ends the search.
      if (level != 0 && level != n) return 0;
      level = n;
    }
  }
  if (level == 0) return 0;

  // Closed: no boundary face has a free velocity along its normal.
  FaceIndex faces;
  faces.build(NETIP, NDIM, NET, s.NEL);
  const int dims = NETIP == 2 ? 2 : 3;
  bool open = false;
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    // A face held by one element lies on the boundary; a shared one is interior.
    if (count != 1 || open) return;
    const std::int32_t* row = faces.row(h->element);
    std::int32_t corners[MAX_ROW_CORNERS], nodes[MAX_FACE_NODES];
    const int nc = row_face_corners(NETIP, NDIM, row, h->face, corners);
    const int nn = row_face_nodes(NETIP, NDIM, row, h->face, nodes);
    double N[3] = {0.0, 0.0, 0.0}, centre[3], size = 0.0;
    if (nc < 2 || !face_geometry(s.CORD, corners, nc, N, centre, size)) return;
    for (int i = 0; i < nn && !open; ++i) {
      if (nodes[i] < 1 || nodes[i] > NP) continue;
      // Code 0 is a free velocity. On a face with normal (0, 0, 1), free x and y velocities leave
      // the flow closed, a free z velocity opens it.
      for (int k = 1; k <= dims; ++k)
        if (code(nodes[i], k) == 0 && std::fabs(N[k - 1]) > NORMAL_ZERO) open = true;
    }
  });
  return open ? 0 : level;
}

void number_level_node(std::int32_t* ID, std::int32_t node, std::int32_t& NEQ) {
  if (node < 1) return;
  std::int32_t& e = ID[6 * static_cast<std::int64_t>(node - 1) + 3];
  // With NEQ = 40 the node gets equation 41 and NEQ becomes 41. A node already numbered keeps its
  // equation, so a repeated call adds nothing.
  if (e == 0) e = ++NEQ;
}

void take_net_flux_at_level(double* R, const std::int32_t* ID, std::int32_t node, double SUM) {
  if (node < 1) return;
  const std::int32_t at = ID[6 * static_cast<std::int64_t>(node - 1) + 3];
  // Equation numbers count from 1 and 0 means no equation, hence the test and the at - 1.
  if (at != 0) R[at - 1] -= SUM;
}

void shift_to_level(double* X, const std::int32_t* ID, std::int32_t NP, std::int32_t node, double PLEVEL) {
  if (node < 1) return;
  const std::int32_t at = ID[6 * static_cast<std::int64_t>(node - 1) + 3];
  if (at == 0) return;
  // Taken before the loop, which also changes X[at - 1]. With PLEVEL = 0 and 2.5 at the level
  // node, each numbered pressure drops by 2.5 and their differences stay.
  const double shift = PLEVEL - X[at - 1];
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t e = ID[6 * n + 3];
    if (e != 0) X[e - 1] += shift;
  }
}

}  // namespace golt
