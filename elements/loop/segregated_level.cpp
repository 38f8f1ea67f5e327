// The pressure level of the segregated passes on a closed flow (see the header).
#include "elements/loop/segregated_level.hpp"

#include <algorithm>
#include <cmath>

#include "base/step_context.hpp"
#include "elements/element_topology.hpp"

namespace golt {

namespace {

// A normal component below this counts as none (a face in a coordinate
// plane whose tangential velocities are free: a slip plane).
constexpr double NORMAL_ZERO = 1.0e-6;

}  // namespace

std::vector<std::int32_t> closed_flow_held_nodes(const StepContext& s) {
  std::vector<std::int32_t> held;
  const ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT, NET = ic.NET, NDIM = ic.NDIM, NETIP = ic.NETIP;
  if (s.rc->PENALT >= 1.0 || (NETIP != 2 && NETIP != 3) || NET < 1) return held;
  if (!has_element_topology(NETIP, NDIM) || s.NEL == nullptr || s.IDKOD == nullptr || s.CORD == nullptr) return held;
  auto code = [&](std::int32_t n, int k) { return s.IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };

  // The pressure nodes with their pressure prescribed.
  std::vector<std::uint8_t> seen(static_cast<std::size_t>(NP) + 1, 0);
  for (std::int32_t e = 1; e <= NET; ++e) {
    std::int32_t nodes[32];
    const std::int32_t* row = s.NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    const int count = row_pressure_nodes(NETIP, NDIM, row, NP, nodes);
    if (count < 0) return held;
    for (int i = 0; i < count; ++i) {
      const std::int32_t n = nodes[i];
      if (n < 1 || n > NP || code(n, 4) == 0 || seen[n]) continue;
      seen[n] = 1;
      held.push_back(n);
    }
  }
  if (held.empty()) return held;
  std::sort(held.begin(), held.end());

  // Closed: no boundary face has a free velocity along its normal. Surface
  // tractions on such faces load only velocity components along the face,
  // which a uniform pressure does not reach: they leave the flow closed.
  FaceIndex faces;
  faces.build(NETIP, NDIM, NET, s.NEL);
  const int dims = NETIP == 2 ? 2 : 3;
  bool open = false;
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (count != 1 || open) return;
    const std::int32_t* row = faces.row(h->element);
    std::int32_t corners[MAX_ROW_CORNERS], nodes[MAX_FACE_NODES];
    const int nc = row_face_corners(NETIP, NDIM, row, h->face, corners);
    const int nn = row_face_nodes(NETIP, NDIM, row, h->face, nodes);
    double N[3] = {0.0, 0.0, 0.0}, centre[3], size = 0.0;
    if (nc < 2 || !face_geometry(s.CORD, corners, nc, N, centre, size)) return;
    for (int i = 0; i < nn && !open; ++i) {
      if (nodes[i] < 1 || nodes[i] > NP) continue;
      for (int k = 1; k <= dims; ++k)
        if (code(nodes[i], k) == 0 && std::fabs(N[k - 1]) > NORMAL_ZERO) open = true;
    }
  });
  if (open) held.clear();
  return held;
}

void number_held_group(std::int32_t* ID, const std::vector<std::int32_t>& held, std::int32_t& NEQ) {
  if (held.empty()) return;
  const std::int32_t group = ++NEQ;
  for (const std::int32_t n : held) ID[6 * static_cast<std::int64_t>(n - 1) + 3] = group;
}

void take_net_flux_at_held_group(double* R, const std::int32_t* ID, const std::vector<std::int32_t>& held,
                                 double SUM) {
  if (held.empty()) return;
  const std::int32_t at = ID[6 * static_cast<std::int64_t>(held.front() - 1) + 3];
  if (at != 0) R[at - 1] -= SUM;
}

void shift_to_held_level(double* X, std::int32_t* ID, std::int32_t NP, const std::vector<std::int32_t>& held) {
  if (held.empty()) return;
  const std::int32_t at = ID[6 * static_cast<std::int64_t>(held.front() - 1) + 3];
  if (at == 0) return;
  const double correction = X[at - 1];
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t e = ID[6 * n + 3];
    if (e != 0 && e != at) X[e - 1] -= correction;
  }
  for (const std::int32_t n : held) ID[6 * static_cast<std::int64_t>(n - 1) + 3] = 0;
}

}  // namespace golt
