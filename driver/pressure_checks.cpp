// Pressure codes and prescribed pressures against the mesh (pressure_checks.hpp).
#include "driver/pressure_checks.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "base/common_records.hpp"
#include "driver/control_cards.hpp"
#include "driver/deck_checks.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/units.hpp"
#include "base/time_functions.hpp"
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

// The nodes that carry a pressure function of some element, by node;
// empty for a kind whose pressure places are not known here.
std::vector<char> pressure_carriers(const PressureDeck& d) {
  std::vector<char> carries(static_cast<std::size_t>(d.NP) + 1, 0);
  std::int32_t places[MAX_ROW_CORNERS + 3];
  for (std::int32_t e = 1; e <= d.NET; ++e) {
    const int n = row_pressure_nodes(d.NETIP, d.NDIM, row(d, e), d.NP, places);
    if (n < 0) return {};
    for (int i = 0; i < n; ++i)
      if (places[i] >= 1 && places[i] <= d.NP) carries[static_cast<std::size_t>(places[i])] = 1;
  }
  return carries;
}

const std::int32_t* zad(const PressureDeck& d, std::int32_t i) { return d.NZAD + 3 * static_cast<std::int64_t>(i - 1); }

// Whether PRESCRIBED-VALUE-CARD i is not 0 at some time: its value is not 0
// and its time function is not 0 at every point of its table.
bool nonzero_record(const PressureDeck& d, std::int32_t i) {
  const std::int32_t tf = zad(d, i)[2];
  double fmin = 0.0, fmax = 0.0;
  if (tf >= 1 && tf <= d.NTABFT) time_function_range(d.TABF, d.ITFMAX[tf - 1], tf, d.NTABFT, fmin, fmax);
  return d.ZADVR[i - 1] != 0.0 && !(fmin == 0.0 && fmax == 0.0);
}

// The PRESCRIBED-VALUE-CARD that gives each node its pressure when that
// value is not 0 at some time (the last card of the node, as in the step),
// by node; 0 for none. False when no node has one.
bool nonzero_pressure_records(const PressureDeck& d, std::vector<std::int32_t>& record) {
  record.assign(static_cast<std::size_t>(d.NP) + 1, 0);
  bool any = false;
  for (std::int32_t i = 1; i <= d.NUMZAD; ++i) {
    const std::int32_t* z = zad(d, i);
    if (z[1] == 4 && z[0] >= 1 && z[0] <= d.NP) record[static_cast<std::size_t>(z[0])] = i;
  }
  for (std::int32_t n = 1; n <= d.NP; ++n) {
    const std::int32_t i = record[static_cast<std::size_t>(n)];
    if (i == 0) continue;
    if (!nonzero_record(d, i)) record[static_cast<std::size_t>(n)] = 0;
    else any = true;
  }
  return any;
}

[[noreturn]] void refuse_record(const PressureDeck& d, std::int32_t i, const std::string& why) {
  fio::CardImage card;
  if (d.ZAD_LINES && static_cast<std::size_t>(i - 1) < d.ZAD_LINES->size())
    card.line = (*d.ZAD_LINES)[static_cast<std::size_t>(i - 1)];
  fio::deck_error(card, "PRESCRIBED-VALUE-CARD", "VALUE",
                  "value " + real_text(d.ZADVR[i - 1]) + " (time function " + std::to_string(zad(d, i)[2]) +
                      "): " + why);
}

// Each face of one element with an area: visit(holder, row, nodes, count,
// unit normal).
template <class Visit>
void for_each_boundary_face(const PressureDeck& d, const FaceIndex& faces, Visit&& visit) {
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (count != 1) return;
    std::int32_t nodes[MAX_FACE_NODES], corners[4];
    const std::int32_t* r = faces.row(h->element);
    const int nn = row_face_nodes(d.NETIP, d.NDIM, r, h->face, nodes);
    const int nc = row_face_corners(d.NETIP, d.NDIM, r, h->face, corners);
    double normal[3], centre[3], size = 0.0;
    if (face_geometry(d.CORD, corners, nc, normal, centre, size)) visit(h, r, nodes, nn, normal);
  });
}

// The open faces of the mesh: faces of one element with a velocity
// component along their normal free at one of their nodes, not under a
// traction record that loads them with the state's traction in that
// direction. visit(row, nodes, count, crosses, k, m, normal) for each,
// with the element's row, the face's nodes, a test crosses(n, k) of node
// n's component k, the first such component k and its node m, and the
// face's unit normal.
// The faces under traction records that load them with the state's
// traction (records_take_traction), with their direction flags, sorted.
class RecordedFaces {
 public:
  explicit RecordedFaces(const PressureDeck& d) {
    const int dims = d.NETIP == 2 ? 2 : 3;
    for (std::int32_t r = 0; r < d.NUMST && d.records_take_traction; ++r) {
      const std::int32_t* rec = d.NGPSIL + 8 * static_cast<std::int64_t>(r);
      std::int32_t corners[4];
      int m = 0;
      for (int k = 1; k <= (dims == 2 ? 2 : 4); ++k)
        if (rec[k] != 0) corners[m++] = rec[k];
      unsigned flags = 0;
      for (int c = 0; c < dims; ++c)
        if (rec[(dims == 2 ? 3 : 5) + c] != 0) flags |= 1u << c;
      loaded_.push_back({FaceIndex::key_of(corners, m), flags});
    }
    std::sort(loaded_.begin(), loaded_.end());
  }
  // The directions (bit k - 1 for component k) the records of a face load.
  unsigned flags(const std::array<std::int32_t, 4>& key) const {
    unsigned f = 0;
    auto at = std::lower_bound(loaded_.begin(), loaded_.end(), std::make_pair(key, 0u));
    for (; at != loaded_.end() && at->first == key; ++at) f |= at->second;
    return f;
  }
  bool empty() const { return loaded_.empty(); }

 private:
  std::vector<std::pair<std::array<std::int32_t, 4>, unsigned>> loaded_;
};

// The open faces of the mesh: faces of one element with a velocity
// component along their normal free at one of their nodes, not under a
// traction record that loads them with the state's traction in that
// direction. visit(row, nodes, count, crosses, k, m, normal) for each,
// with the element's row, the face's nodes, a test crosses(n, k) of node
// n's component k, the first such component k and its node m, and the
// face's unit normal.
template <class Visit>
void for_each_open_face(const PressureDeck& d, const FaceIndex& faces, const RecordedFaces& recorded,
                        Visit&& visit) {
  const int dims = d.NETIP == 2 ? 2 : 3;
  for_each_boundary_face(d, faces, [&](const FaceHolder* h, const std::int32_t* r, const std::int32_t* nodes,
                                       int nn, const double* normal) {
    const unsigned traction = recorded.flags(h->key);
    auto crosses = [&](std::int32_t n, int k) {
      return n >= 1 && n <= d.NP && code(d, n, k) == 0 && std::fabs(normal[k - 1]) > NORMAL_SHARE &&
             !(traction & (1u << (k - 1)));
    };
    for (int i = 0; i < nn; ++i)
      for (int k = 1; k <= dims; ++k)
        if (crosses(nodes[i], k)) {
          visit(r, nodes, nn, crosses, k, nodes[i], normal);
          return;
        }
  });
}

}  // namespace

void check_free_pressures(const PressureDeck& d) {
  if (!(d.PENALT < 1.0) || d.NP < 1 || !has_element_topology(d.NETIP, d.NDIM)) return;
  const std::vector<char> carries = pressure_carriers(d);
  if (carries.empty()) return;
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

namespace {

bool valid_node(const PressureDeck& d, std::int32_t n) { return n >= 1 && n <= d.NP; }

// The PRESCRIBED-VALUE-CARDs that give a node its pressure, not 0 at some
// time (the last card of each node).
struct PressureRecords {
  const PressureDeck& d;
  std::vector<std::int32_t> record;
  bool any = false;
  explicit PressureRecords(const PressureDeck& deck) : d(deck) {
    any = d.NUMZAD > 0 && nonzero_pressure_records(d, record);
  }
  // The records of each node's pressure (its last card), in deck order.
  template <class Check>
  void for_each(Check&& check) const {
    for (std::int32_t i = 1; any && i <= d.NUMZAD; ++i) {
      const std::int32_t n = zad(d, i)[0];
      if (zad(d, i)[1] == 4 && valid_node(d, n) && record[static_cast<std::size_t>(n)] == i) check(i, n);
    }
  }
};

// The penalty form has no pressure unknowns: every such record is refused.
void refuse_penalty_pressures(const PressureDeck& d, const PressureRecords& records) {
  records.for_each([&](std::int32_t i, std::int32_t n) {
    refuse_record(d, i,
                  "a pressure at node " + std::to_string(n) +
                      ": the penalty form has no pressure unknowns, so the value acts on no "
                      "equation and drives no flow (the pressure it prints follows from the velocities); drive "
                      "a pressure difference dp over a length L by the equivalent body force GX = dp/(rho L) "
                      "on the FLUID-CARD with both ends open (GY or GZ for a flow along y or z), or prescribe "
                      "an inlet velocity profile, or use the mixed form (IPENAL = 0, PENALT 0)");
  });
}

// Nonzero pressures on open faces, each node with the component and the
// node that make its face open (its own free component first); the
// nodes and pressure places on open faces, and a node of one.
struct OpenFaces {
  std::vector<std::int8_t> crossing;
  std::vector<std::int32_t> through;
  std::vector<char> on_open;
  std::vector<double> open_normal;
  std::int32_t open_node = 0;
};

OpenFaces find_open_faces(const PressureDeck& d, const FaceIndex& faces, const RecordedFaces& recorded,
                          const PressureRecords& records) {
  OpenFaces o;
  o.crossing.assign(static_cast<std::size_t>(d.NP) + 1, 0);
  o.through.assign(static_cast<std::size_t>(d.NP) + 1, 0);
  o.on_open.assign(static_cast<std::size_t>(d.NP) + 1, 0);
  const int dims = d.NETIP == 2 ? 2 : 3;
  if (!d.boundary_pressure) o.open_normal.assign(3 * (static_cast<std::size_t>(d.NP) + 1), 0.0);
  if (!d.boundary_pressure)
    for_each_open_face(d, faces, recorded, [&](const std::int32_t* r, const std::int32_t* nodes, int nn, auto&& crosses,
                                     int open_k, std::int32_t open_at, const double* normal) {
      if (o.open_node == 0) o.open_node = open_at;
      for (int i = 0; i < nn; ++i) {
        const std::int32_t n = nodes[i];
        if (!valid_node(d, n)) continue;
        o.on_open[static_cast<std::size_t>(n)] = 1;
        std::copy(normal, normal + 3, o.open_normal.begin() + 3 * static_cast<std::ptrdiff_t>(n));
        if (!records.any || records.record[static_cast<std::size_t>(n)] == 0 ||
            o.through[static_cast<std::size_t>(n)] == n)
          continue;
        int own = 0;
        for (int k = 1; k <= dims && own == 0; ++k)
          if (crosses(n, k)) own = k;
        if (own != 0 || o.crossing[static_cast<std::size_t>(n)] == 0) {
          o.crossing[static_cast<std::size_t>(n)] = static_cast<std::int8_t>(own != 0 ? own : open_k);
          o.through[static_cast<std::size_t>(n)] = own != 0 ? n : open_at;
        }
      }
      // A pressure place off the face (the word after a tetrahedron's
      // nodes) belongs to the open face of its element.
      std::int32_t places[MAX_ROW_CORNERS + 3];
      if (row_pressure_nodes(d.NETIP, d.NDIM, r, d.NP, places) == 1 && valid_node(d, places[0]))
        o.on_open[static_cast<std::size_t>(places[0])] = 1;
    });
  return o;
}

// A nonzero pressure where the natural condition of an open boundary holds
// as well is refused.
void refuse_pressures_on_open_faces(const PressureDeck& d, const PressureRecords& records, const OpenFaces& o) {
  static constexpr const char* AXIS[3] = {"x", "y", "z"};
  static constexpr const char* FORCE[3] = {"GX", "GY", "GZ"};
  records.for_each([&](std::int32_t i, std::int32_t n) {
    const int k = o.crossing[static_cast<std::size_t>(n)];
    if (k == 0) return;
    const std::int32_t m = o.through[static_cast<std::size_t>(n)];
    const std::string free = AXIS[k - 1] + std::string(" velocity free (code ") + std::to_string(k) + " = 0)";
    const std::string where =
        m == n ? "node " + std::to_string(n) + ", which lies on the boundary of the mesh with its " + free
               : "node " + std::to_string(n) + ", which lies on an open boundary face of the mesh: node " +
                     std::to_string(m) + " of that face has its " + free;
    refuse_record(d, i,
                  "a nonzero pressure at " + where +
                      ", where the natural condition of an open boundary, mu du/dn - p n = 0, holds as well: the "
                      "two together give a wrong flow, and a pressure prescribed there must be 0; drive a "
                      "pressure difference dp over a length L by the equivalent body force " +
                      FORCE[k - 1] +
                      " = dp/(rho L) on the FLUID-CARD with both ends open (" +
                      (ANCTRL.METOD == 2
                           ? std::string("their pressures prescribed 0: the explicit-implicit step, METOD = 2, "
                                         "is unstable with a free pressure on an open boundary")
                           : std::string("their pressures 0 or free")) +
                      "), "
                      "or prescribe an inlet velocity profile (the inlet's velocities fixed, their values on "
                      "PRESCRIBED-VALUE-CARDs)");
  });
}

// The faces under records that take the state's traction: the nodes
// that carry their pressures (a pressure fixed there is the face's
// condition), and a free pressure of a face whose record loads a free
// velocity along its normal and that has no pressure prescribed: such a
// face imposes no condition at all.
struct TractionFaces {
  std::vector<char> on_record;
  std::int32_t unset_record_node = 0;
  std::int32_t record_open_node = 0;   // a node with a free normal velocity on a record face
};

TractionFaces find_traction_faces(const PressureDeck& d, const FaceIndex& faces, const RecordedFaces& recorded,
                                  const std::vector<char>& carries) {
  TractionFaces t;
  t.on_record.assign(static_cast<std::size_t>(d.NP) + 1, 0);
  const int dims = d.NETIP == 2 ? 2 : 3;
  if (!recorded.empty() && !carries.empty())
    for_each_boundary_face(d, faces, [&](const FaceHolder* h, const std::int32_t* r, const std::int32_t* nodes,
                                         int nn, const double* normal) {
      const unsigned traction = recorded.flags(h->key);
      if (traction == 0) return;
      bool loads_flow = false;
      for (int i = 0; i < nn; ++i)
        for (int k = 1; k <= dims; ++k)
          if (valid_node(d, nodes[i]) && code(d, nodes[i], k) == 0 && std::fabs(normal[k - 1]) > NORMAL_SHARE &&
              (traction & (1u << (k - 1)))) {
            loads_flow = true;
            if (t.record_open_node == 0) t.record_open_node = nodes[i];
          }
      std::int32_t places[MAX_ROW_CORNERS + 3];
      const bool element_place =
          row_pressure_nodes(d.NETIP, d.NDIM, r, d.NP, places) == 1 && valid_node(d, places[0]);
      const int count = element_place ? 1 : nn;
      const std::int32_t* at = element_place ? places : nodes;
      bool prescribed = false;
      std::int32_t free_at = 0;
      for (int i = 0; i < count; ++i) {
        const std::int32_t n = at[i];
        if (!valid_node(d, n) || !carries[static_cast<std::size_t>(n)]) continue;
        t.on_record[static_cast<std::size_t>(n)] = 1;
        if (code(d, n, 4) != 0) prescribed = true;
        else if (free_at == 0) free_at = n;
      }
      if (loads_flow && !prescribed && t.unset_record_node == 0) t.unset_record_node = free_at;
    });
  return t;
}

// Such a face leaves the flow undetermined unless prescribed velocities
// set it: a body force, or a pressure difference between other faces,
// may then be carried in any share by a pressure gradient (the run gives
// the fluid at rest, u = 0, where a duct driven by GX has Poiseuille).
void refuse_undetermined_traction_faces(const PressureDeck& d, std::int32_t unset_record_node) {
  if (unset_record_node == 0) return;
  const int dims = d.NETIP == 2 ? 2 : 3;
  bool velocity_drive = false, drive = d.G[0] != 0.0 || d.G[1] != 0.0 || (dims == 3 && d.G[2] != 0.0);
  for (std::int32_t i = 1; i <= d.NUMZAD; ++i) {
    const std::int32_t k = zad(d, i)[1];
    if (k < 1 || k > 4 || !nonzero_record(d, i)) continue;
    if (k == 4) drive = true;
    else velocity_drive = true;
  }
  if (drive && !velocity_drive) {
    fio::CardImage card;
    if (d.NODE_LINES && static_cast<std::size_t>(unset_record_node) < d.NODE_LINES->size())
      card.line = (*d.NODE_LINES)[static_cast<std::size_t>(unset_record_node)];
    fio::deck_error(
        card, "NODE-CARD", "CODE 4",
        "node " + std::to_string(unset_record_node) +
            " has a free pressure (code 4 = 0) on an open face under a SURFACE-TRACTION-CARD, and no pressure "
            "of that face is prescribed: the record loads the face with the traction of the current state, "
            "-p n + mu (grad u) n, so the face imposes no condition, and with no velocity prescribed nonzero "
            "the flow is not determined: any share of the drive (the body force, or a prescribed pressure "
            "difference) may be carried by a pressure gradient, and the run gives the fluid at rest; prescribe "
            "the pressure at the corner nodes of every record face (code 4 = 1, the end pressures on "
            "PRESCRIBED-VALUE-CARDs), or leave the open faces without records (their natural condition, "
            "mu du/dn - p n = 0, then holds), or feed the flow by an inlet velocity profile");
  }
}

// A nonzero value at a node that carries no pressure is never used, in
// every method (the segregated passes drop it as the coupled form does).
void refuse_unused_pressures(const PressureDeck& d, const PressureRecords& records,
                             const std::vector<char>& carries) {
  if (!carries.empty())
    records.for_each([&](std::int32_t i, std::int32_t n) {
      if (!carries[static_cast<std::size_t>(n)])
        refuse_record(d, i,
                      "a pressure at node " + std::to_string(n) + ", which carries no pressure of " + kind_name(d) +
                          " (" + role_of(d, n) + "): the value is never used; prescribe it at the corner nodes");
    });
}

// The open boundary, for fixed pressures, takes in the closed faces in
// its plane that touch it: the corner triangle of an open end whose
// corners all lie on the walls holds a corner node on no open face.
void take_in_faces_beside_open(const PressureDeck& d, const FaceIndex& faces, OpenFaces& o) {
  if (o.open_node == 0) return;
  std::vector<char> beside(o.on_open.size(), 0);
  for_each_boundary_face(d, faces, [&](const FaceHolder*, const std::int32_t*, const std::int32_t* nodes, int nn,
                                       const double* normal) {
    bool in_plane = false;
    for (int i = 0; i < nn && !in_plane; ++i) {
      if (!valid_node(d, nodes[i]) || !o.on_open[static_cast<std::size_t>(nodes[i])]) continue;
      const double* m = o.open_normal.data() + 3 * static_cast<std::ptrdiff_t>(nodes[i]);
      in_plane = std::fabs(normal[0] * m[0] + normal[1] * m[1] + normal[2] * m[2]) > 1.0 - NORMAL_SHARE;
    }
    for (int i = 0; i < nn && in_plane; ++i)
      if (valid_node(d, nodes[i])) beside[static_cast<std::size_t>(nodes[i])] = 1;
  });
  for (std::size_t n = 0; n < o.on_open.size(); ++n) o.on_open[n] = o.on_open[n] || beside[n];
}

// Continuity needs a free pressure where the flow has a free velocity (a
// deck with every pressure fixed is refused), and a fixed pressure off the
// open faces, where one sets the level, is warned of.
void check_fixed_pressures(const PressureDeck& d, const std::vector<char>& carries, const OpenFaces& o,
                           const TractionFaces& t, const RecordedFaces& recorded) {
  const int dims = d.NETIP == 2 ? 2 : 3;
  std::int32_t first = 0, carriers = 0, fixed = 0, first_fixed = 0;
  bool free_velocity = false;
  for (std::int32_t n = 1; n <= d.NP; ++n) {
    for (int k = 1; k <= dims; ++k) free_velocity = free_velocity || code(d, n, k) == 0;
    if (!carries[static_cast<std::size_t>(n)]) continue;
    ++carriers;
    if (first == 0) first = n;
    if (code(d, n, 4) == 0 || o.on_open[static_cast<std::size_t>(n)] || t.on_record[static_cast<std::size_t>(n)])
      continue;
    if (first_fixed == 0) first_fixed = n;
    ++fixed;
  }
  bool free_pressure = false;
  for (std::int32_t n = 1; n <= d.NP && !free_pressure; ++n)
    free_pressure = carries[static_cast<std::size_t>(n)] && code(d, n, 4) == 0;
  if (first != 0 && free_velocity && !free_pressure && fixed > 0) {
    fio::CardImage card;
    if (d.NODE_LINES && static_cast<std::size_t>(first) < d.NODE_LINES->size())
      card.line = (*d.NODE_LINES)[static_cast<std::size_t>(first)];
    fio::deck_error(card, "NODE-CARD", "CODE 4",
                    "node " + std::to_string(first) + " has its pressure fixed (code 4 = 1), as have all " +
                        std::to_string(carriers) + " nodes that carry a pressure of " + kind_name(d) +
                        ": in the mixed form each free pressure (code 4 = 0) keeps a continuity equation, and "
                        "with none free the velocities need not conserve mass; leave the pressures free at the "
                        "corner nodes and fix one only where no open boundary sets the level (a closed flow)" +
                        (recorded.empty() ? std::string()
                                          : std::string("; the pressures of faces under SURFACE-TRACTION-CARDs "
                                                        "(the end pressures that drive the flow) may stay fixed")));
  }

  // A fixed pressure off the open faces, where one sets the level.
  if (!d.coupled || fixed == 0) return;
  const std::string head = " *** WARNING: THE PRESSURE FIXED AT NODE " + std::to_string(first_fixed) + " (CODE 4 = 1)" +
                           (fixed > 1 ? " AND AT " + std::to_string(fixed - 1) + " MORE NODES" : "") +
                           " OVER-CONSTRAINS THE FLOW:";
  if (o.open_node != 0) {
    warn_console_and_listing(
        d.IOUT, {head,
                 "     AN OPEN BOUNDARY (A FREE NORMAL VELOCITY, AS AT NODE " + std::to_string(o.open_node) +
                     ") ALREADY SETS THE PRESSURE LEVEL,",
                 "     AND A FIXED PRESSURE OFF IT TAKES THE PLACE OF A CONTINUITY EQUATION, SO THE FLOW LOSES",
                 "     MASS THERE: FREE IT (CODE 4 = 0)"});
  } else if (t.record_open_node != 0) {
    // The open faces all carry records: a pressure fixed off them takes
    // the place of a continuity equation all the same (a duct fed by its
    // profile with four inlet corners fixed lost 42-52 % of its flow); the
    // pressures of the record faces are their condition.
    warn_console_and_listing(
        d.IOUT, {head,
                 "     THE FLOW LEAVES THROUGH FACES UNDER SURFACE-TRACTION-CARDS (A FREE NORMAL VELOCITY, AS AT NODE " +
                     std::to_string(t.record_open_node) + "),",
                 "     AND A FIXED PRESSURE OFF THEM TAKES THE PLACE OF A CONTINUITY EQUATION, SO THE FLOW LOSES",
                 "     MASS THERE: FREE IT (CODE 4 = 0); PRESCRIBE PRESSURES AT THE CORNER NODES OF THE RECORD FACES",
                 "     ONLY (THE END PRESSURES)"});
  }
}

}  // namespace

void check_pressure_records(const PressureDeck& d, const FaceIndex& faces) {
  if (d.NP < 1) return;
  const PressureRecords records(d);
  if (d.PENALT >= 1.0) {
    refuse_penalty_pressures(d, records);
    return;
  }
  const RecordedFaces recorded(d);
  OpenFaces open = find_open_faces(d, faces, recorded, records);
  refuse_pressures_on_open_faces(d, records, open);

  if (!has_element_topology(d.NETIP, d.NDIM)) return;
  const std::vector<char> carries = pressure_carriers(d);
  const TractionFaces traction = find_traction_faces(d, faces, recorded, carries);
  refuse_undetermined_traction_faces(d, traction.unset_record_node);
  refuse_unused_pressures(d, records, carries);
  if (!d.coupled && !d.pressures_hold_continuity) return;
  take_in_faces_beside_open(d, faces, open);
  if (carries.empty()) return;
  check_fixed_pressures(d, carries, open, traction, recorded);
}

}  // namespace golt
