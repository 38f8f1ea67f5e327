// Pressure codes and prescribed pressures against the mesh (pressure_checks.hpp).
#include "driver/pressure_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "driver/common_records.hpp"
#include "driver/control_cards.hpp"
#include "driver/platform/cards.hpp"
#include "driver/time_functions.hpp"
#include "elements/element_topology.hpp"

namespace golt {

namespace {

// A normal's component above this share of its length crosses the
// boundary; below it the component lies in the boundary's plane (rounding
// of coordinates given on one plane).
constexpr double NORMAL_SHARE = 1e-6;

std::int32_t code(const PressureDeck& d, std::int32_t n, int k) {
  return d.IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)];
}

const std::int32_t* row(const PressureDeck& d, std::int32_t e) {
  return d.NEL + static_cast<std::int64_t>(d.NDIM + 1) * (e - 1);
}

std::string kind_name(const PressureDeck& d) {
  const std::string n = std::to_string(d.NDIM) + "-node ";
  if (d.NETIP == 2) return n + "quadrilaterals";
  if (d.NDIM == 4 || d.NDIM == 5 || d.NDIM == 10 || d.NDIM == 11) return n + "tetrahedra";
  return n + "cells";
}

// What node n is in the mesh, for a node that carries no pressure: the
// first element that holds it and its place there.
std::string role_of(const PressureDeck& d, std::int32_t n) {
  for (std::int32_t e = 1; e <= d.NET; ++e) {
    const std::int32_t* r = row(d, e);
    for (int w = 1; w <= d.NDIM; ++w) {
      if (r[w - 1] != n) continue;
      const std::string of = " of element " + std::to_string(e);
      if (d.NETIP == 2) return w == 9 ? "pressures live at the corners; it is the centre node" + of
                                      : "pressures live at the corners; it is a mid-side node" + of;
      if (w > 4 && d.NDIM == 5) return "pressures live at the corners; it is the velocity bubble (the fifth node)" + of;
      if (w > 4) return "pressures live at the corners; it is an edge node" + of;
      return "the pressure of element " + std::to_string(e) + " lives at node " + std::to_string(r[d.NDIM]) +
             ", the word after its nodes";
    }
  }
  return "it belongs to no element";
}

}  // namespace

void check_free_pressures(const PressureDeck& d) {
  if (!(d.PENALT < 1.0) || d.NP < 1 || !has_element_topology(d.NETIP, d.NDIM)) return;
  std::vector<char> carries(static_cast<std::size_t>(d.NP) + 1, 0);
  std::int32_t places[MAX_ROW_CORNERS + 3];
  for (std::int32_t e = 1; e <= d.NET; ++e) {
    const int n = row_pressure_nodes(d.NETIP, d.NDIM, row(d, e), d.NP, places);
    if (n < 0) return;   // a kind whose pressure places are not known here
    for (int i = 0; i < n; ++i)
      if (places[i] >= 1 && places[i] <= d.NP) carries[static_cast<std::size_t>(places[i])] = 1;
  }
  std::int32_t first = 0, count = 0;
  for (std::int32_t n = 1; n <= d.NP; ++n)
    if (code(d, n, 4) == 0 && !carries[static_cast<std::size_t>(n)]) {
      if (first == 0) first = n;
      ++count;
    }
  if (first == 0) return;
  fio::CardImage card;
  if (d.NODE_LINES && static_cast<std::size_t>(first) < d.NODE_LINES->size())
    card.line = (*d.NODE_LINES)[static_cast<std::size_t>(first)];
  fio::deck_error(card, "NODE-CARD", "CODE 4",
                  "node " + std::to_string(first) + " has a free pressure (code 4 = 0), but no pressure function of " +
                      kind_name(d) + " belongs to it (" + role_of(d, first) +
                      "), so its pressure equation has no terms: fix its pressure (code 4 = 1)" +
                      (count > 1 ? " (" + std::to_string(count) + " nodes in all have this fault)" : ""));
}

void check_open_boundary_pressures(const PressureDeck& d, const FaceIndex& faces) {
  if (d.NUMZAD < 1 || d.NP < 1) return;
  // The record that gives each node its pressure (the last, as in the
  // step), when it is not 0 at some time.
  std::vector<std::int32_t> record(static_cast<std::size_t>(d.NP) + 1, 0);
  bool any = false;
  for (std::int32_t i = 1; i <= d.NUMZAD; ++i) {
    const std::int32_t* z = d.NZAD + 3 * static_cast<std::int64_t>(i - 1);
    if (z[1] == 4 && z[0] >= 1 && z[0] <= d.NP) record[static_cast<std::size_t>(z[0])] = i;
  }
  for (std::int32_t n = 1; n <= d.NP; ++n) {
    const std::int32_t i = record[static_cast<std::size_t>(n)];
    if (i == 0) continue;
    const std::int32_t tf = d.NZAD[3 * static_cast<std::int64_t>(i - 1) + 2];
    double fmin = 0.0, fmax = 0.0;
    if (tf >= 1 && tf <= d.NTABFT) time_function_range(d.TABF, d.ITFMAX[tf - 1], tf, d.NTABFT, fmin, fmax);
    if (d.ZADVR[i - 1] == 0.0 || (fmin == 0.0 && fmax == 0.0)) record[static_cast<std::size_t>(n)] = 0;
    else any = true;
  }
  if (!any) return;

  // The faces that traction records load with the state's traction, with
  // their direction flags, sorted by face.
  const int dims = d.NETIP == 2 ? 2 : 3;
  std::vector<std::pair<std::array<std::int32_t, 4>, unsigned>> loaded;
  for (std::int32_t r = 0; r < d.NUMST && d.records_take_traction; ++r) {
    const std::int32_t* rec = d.NGPSIL + 8 * static_cast<std::int64_t>(r);
    std::int32_t corners[4];
    int m = 0;
    for (int k = 1; k <= (dims == 2 ? 2 : 4); ++k)
      if (rec[k] != 0) corners[m++] = rec[k];
    unsigned flags = 0;
    for (int c = 0; c < dims; ++c)
      if (rec[(dims == 2 ? 3 : 5) + c] != 0) flags |= 1u << c;
    loaded.push_back({FaceIndex::key_of(corners, m), flags});
  }
  std::sort(loaded.begin(), loaded.end());
  auto record_flags = [&](const std::array<std::int32_t, 4>& key) {
    unsigned flags = 0;
    auto at = std::lower_bound(loaded.begin(), loaded.end(), std::make_pair(key, 0u));
    for (; at != loaded.end() && at->first == key; ++at) flags |= at->second;
    return flags;
  };

  // Each node with such a pressure on a boundary face: the first free
  // velocity component that crosses the face.
  std::vector<std::int8_t> crossing(static_cast<std::size_t>(d.NP) + 1, 0);
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (count != 1) return;
    std::int32_t nodes[MAX_FACE_NODES], corners[4];
    const std::int32_t* r = faces.row(h->element);
    const int nn = row_face_nodes(d.NETIP, d.NDIM, r, h->face, nodes);
    bool pressed = false;
    for (int i = 0; i < nn; ++i)
      pressed = pressed || (nodes[i] >= 1 && nodes[i] <= d.NP && record[static_cast<std::size_t>(nodes[i])] != 0);
    if (!pressed) return;
    const int nc = row_face_corners(d.NETIP, d.NDIM, r, h->face, corners);
    double normal[3], centre[3], size = 0.0;
    if (!face_geometry(d.CORD, corners, nc, normal, centre, size)) return;
    const unsigned traction = record_flags(h->key);
    for (int i = 0; i < nn; ++i) {
      const std::int32_t n = nodes[i];
      if (n < 1 || n > d.NP || record[static_cast<std::size_t>(n)] == 0) continue;
      for (int k = 1; k <= dims; ++k)
        if (code(d, n, k) == 0 && std::fabs(normal[k - 1]) > NORMAL_SHARE && !(traction & (1u << (k - 1))) &&
            crossing[static_cast<std::size_t>(n)] == 0)
          crossing[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(k);
    }
  });

  static constexpr const char* AXIS[3] = {"x", "y", "z"};
  for (std::int32_t i = 1; i <= d.NUMZAD; ++i) {
    const std::int32_t n = d.NZAD[3 * static_cast<std::int64_t>(i - 1)];
    if (d.NZAD[3 * static_cast<std::int64_t>(i - 1) + 1] != 4 || n < 1 || n > d.NP ||
        record[static_cast<std::size_t>(n)] != i || crossing[static_cast<std::size_t>(n)] == 0)
      continue;
    const std::string where = "node " + std::to_string(n) + ", which lies on the boundary of the mesh with its " +
                              AXIS[crossing[static_cast<std::size_t>(n)] - 1] + " velocity free (code " +
                              std::to_string(static_cast<int>(crossing[static_cast<std::size_t>(n)])) + " = 0)";
    const std::string why =
        d.PENALT >= 1.0
            ? "a pressure at " + where +
                  ": the penalty form has no pressure unknowns, so the value acts on no equation and drives "
                  "no flow"
            : "a nonzero pressure at " + where +
                  ", where the natural condition of an open boundary, mu du/dn - p n = 0, holds as well: the "
                  "two together give a wrong flow, and a pressure prescribed there must be 0";
    fio::CardImage card;
    card.line = (*d.ZAD_LINES)[static_cast<std::size_t>(i - 1)];
    fio::deck_error(card, "PRESCRIBED-VALUE-CARD", "VALUE",
                    "value " + real_text(d.ZADVR[i - 1]) + " (time function " +
                        std::to_string(d.NZAD[3 * static_cast<std::int64_t>(i - 1) + 2]) + "): " + why +
                        "; drive a pressure difference dp over a length L by the equivalent body force "
                        "GX = dp/(rho L) on the FLUID-CARD with both ends open (" +
                        (ANCTRL.METOD == 2
                             ? std::string("their pressures prescribed 0: the explicit-implicit step, METOD = 2, "
                                           "is unstable with a free pressure on an open boundary")
                             : std::string("their pressures 0 or free")) +
                        "), "
                        "or prescribe an inlet velocity profile (the inlet's velocities fixed, their values on "
                        "PRESCRIBED-VALUE-CARDs)");
  }
}

}  // namespace golt
