// The net flux of the prescribed velocities through a closed boundary
// (flux_check.hpp): one pass over the boundary faces of the face index
// gathers each node's flux weights (the integral of N n dA over its faces),
// and the flux at any time is then a sum over the velocity cards.
#include "driver/flux_check.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "driver/control_cards.hpp"
#include "base/platform/cards.hpp"
#include "base/run_clock.hpp"
#include "base/time_functions.hpp"
#include "elements/element_topology.hpp"

namespace golt {

namespace {

// A normal's component above this share of its length crosses the face.
constexpr double NORMAL_SHARE = 1e-6;
// The net flux a closed boundary may show, of its scale: rounding of
// coordinates and values written with four or five digits stays below it.
constexpr double FLUX_SHARE = 1e-3;

std::string number(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4g", v);
  return b;
}

}  // namespace

void check_closed_flux(const ClosedFluxDeck& d, const FaceIndex& faces) {
  if (d.mesh_motion || d.NP < 1 || d.NUMZAD < 1 || !has_element_topology(d.NETIP, d.NDIM)) return;
  const int dims = d.NETIP == 2 ? 2 : 3;
  auto code = [&](std::int32_t n, int k) { return d.IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };
  bool free_velocity = false;
  for (std::int32_t n = 1; n <= d.NP && !free_velocity; ++n)
    for (int k = 1; k <= dims; ++k) free_velocity = free_velocity || code(n, k) == 0;
  if (!free_velocity) return;

  // The faces under traction records, which count as open.
  std::vector<std::array<std::int32_t, 4>> recorded;
  for (std::int32_t r = 0; r < d.NUMST; ++r) {
    const std::int32_t* rec = d.NGPSIL + 8 * static_cast<std::int64_t>(r);
    std::int32_t corners[4];
    int m = 0;
    for (int k = 1; k <= (dims == 2 ? 2 : 4); ++k)
      if (rec[k] != 0) corners[m++] = rec[k];
    recorded.push_back(FaceIndex::key_of(corners, m));
  }
  std::sort(recorded.begin(), recorded.end());

  // Each boundary node's flux weights, and the boundary's size; an open
  // face ends the check.
  std::vector<double> weight(3 * (static_cast<std::size_t>(d.NP) + 1), 0.0);
  double size = 0.0;
  bool open = false;
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (open || count != 1) return;
    if (std::binary_search(recorded.begin(), recorded.end(), h->key)) {
      open = true;
      return;
    }
    const std::int32_t* row = faces.row(h->element);
    std::int32_t nodes[MAX_FACE_NODES], corners[4];
    double W[3 * MAX_FACE_NODES], area = 0.0;
    const int n = row_face_flux_weights(d.NETIP, d.NDIM, row, h->face, d.CORD, d.INDAX == 1, nodes, W, area);
    const int nc = row_face_corners(d.NETIP, d.NDIM, row, h->face, corners);
    double normal[3], centre[3], extent = 0.0;
    if (n == 0 || !face_geometry(d.CORD, corners, nc, normal, centre, extent)) return;
    std::int32_t all[MAX_FACE_NODES];
    const int nn = row_face_nodes(d.NETIP, d.NDIM, row, h->face, all);
    for (int i = 0; i < nn && !open; ++i)
      for (int k = 1; k <= dims; ++k)
        if (all[i] >= 1 && all[i] <= d.NP && code(all[i], k) == 0 && std::fabs(normal[k - 1]) > NORMAL_SHARE)
          open = true;
    if (open) return;
    size += area;
    for (int i = 0; i < n; ++i)
      if (nodes[i] >= 1 && nodes[i] <= d.NP)
        for (int k = 0; k < dims; ++k) weight[3 * static_cast<std::size_t>(nodes[i]) + k] += W[3 * i + k];
  });
  if (open || !(size > 0.0)) return;

  // The card that gives each velocity its value (the last, as the step
  // takes it), and the time functions those cards use.
  std::vector<std::int32_t> card_of(3 * (static_cast<std::size_t>(d.NP) + 1), 0);
  std::vector<std::int32_t> functions;
  auto zad = [&](std::int32_t i, int w) { return d.NZAD[3 * static_cast<std::int64_t>(i - 1) + w]; };
  for (std::int32_t i = 1; i <= d.NUMZAD; ++i) {
    const std::int32_t n = zad(i, 0), k = zad(i, 1), tf = zad(i, 2);
    if (n < 1 || n > d.NP || k < 1 || k > dims || tf < 1 || tf > d.NTABFT) continue;
    card_of[3 * static_cast<std::size_t>(n) + (k - 1)] = i;
    functions.push_back(tf);
  }
  std::sort(functions.begin(), functions.end());
  functions.erase(std::unique(functions.begin(), functions.end()), functions.end());
  if (functions.empty()) return;

  // The times looked at: the first and the last step's, and the points of
  // the functions between them (the flux is linear in time between them).
  // (The last as the periods state it: RunClock::stated_end.)
  const RunClock clock = RunClock{}.with_periods(d.NKORP, d.DT, d.NPER);
  RunStep first_step;
  double first = 0.0, last = 0.0;
  if (clock.first(first_step)) first = first_step.time, last = clock.stated_end();
  if (d.START != 0.0) first += d.START, last += d.START;
  if (last < first) std::swap(first, last);
  std::vector<double> times{first, last};
  for (std::int32_t tf : functions)
    for (std::int32_t j = 1; j <= d.ITFMAX[tf - 1]; ++j) {
      const double t = d.TABF[2 * (static_cast<std::int64_t>(j - 1) * d.NTABFT + (tf - 1))];
      if (t > first && t < last) times.push_back(t);
    }

  std::vector<double> f(static_cast<std::size_t>(d.NTABFT) + 1, 0.0);
  for (double t : times) {
    for (std::int32_t tf : functions)
      time_function_value(d.TABF, d.ITFMAX[tf - 1], tf, d.NTABFT, std::max(t, 1e-20), f[static_cast<std::size_t>(tf)]);
    double flux = 0.0, speed = 0.0;
    for (std::size_t c = 3; c < card_of.size(); ++c) {
      const std::int32_t i = card_of[c];
      if (i == 0) continue;
      const double u = d.ZADVR[i - 1] * f[static_cast<std::size_t>(zad(i, 2))];
      flux += weight[c] * u;
      speed = std::max(speed, std::fabs(u));
    }
    const double scale = speed * size;
    if (!(std::fabs(flux) > FLUX_SHARE * scale)) continue;
    // The card that carries the most of the net flux.
    std::int32_t worst = 0;
    double most = 0.0;
    for (std::size_t c = 3; c < card_of.size(); ++c) {
      const std::int32_t i = card_of[c];
      if (i == 0) continue;
      const double part = weight[c] * d.ZADVR[i - 1] * f[static_cast<std::size_t>(zad(i, 2))];
      if (part * flux > most) most = part * flux, worst = i;
    }
    const long line = d.ZAD_LINES && worst >= 1 && static_cast<std::size_t>(worst) <= d.ZAD_LINES->size()
                          ? (*d.ZAD_LINES)[static_cast<std::size_t>(worst - 1)]
                          : 0;
    static constexpr const char* AXIS[3] = {"x", "y", "z"};
    const std::string measure = d.NETIP == 2 ? (d.INDAX == 1 ? "length times radius" : "length") : "area";
    fio::deck_error(
        line, "PRESCRIBED-VALUE-CARD",
        "field VALUE: the prescribed velocities carry a net " + std::string(flux > 0 ? "outflow" : "inflow") +
            " of " + number(std::fabs(flux)) + " through the boundary at t = " + number(t) + " (" +
            number(std::fabs(flux) / scale * 100.0) + " % of its scale " + number(scale) +
            ", the largest prescribed speed " + number(speed) + " times the boundary's " + measure + " " +
            number(size) + (d.INDAX == 1 ? ", the flux weighted by the radius x" : "") +
            "), but no boundary is open (every boundary face has its normal velocity fixed and none carries a "
            "SURFACE-TRACTION-CARD) and the mesh does not move, so the fluid has nowhere to go and no flow "
            "conserves mass; this card, node " +
            std::to_string(worst >= 1 ? zad(worst, 0) : 0) + ", " + (worst >= 1 ? AXIS[zad(worst, 1) - 1] : "x") +
            " velocity, carries the most of it: give the flow an outlet (free velocities on a boundary face, or a "
            "SURFACE-TRACTION-CARD), or prescribe velocities whose flux through the closed boundary is 0");
  }
}

}  // namespace golt
