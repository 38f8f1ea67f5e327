/*
 * Turns the outlet cards of a deck into the list outlets::all(), then logs that list step by step
 * to a CSV file. Reading refuses a bad card at once through deck_error; an accepted outlet carries
 * merged nodal weights summed over its faces, and is echoed to the listing once every outlet is
 * in. The history functions share one open file and take their columns from the same list, so the
 * cards must be read first, then start_outlet_history called, then write_outlet_history once per
 * step.
 */
#include "driver/outlet_cards.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/run_clock.hpp"
#include "driver/command_line.hpp"
#include "driver/console_dialogue.hpp"
#include "driver/control_cards.hpp"
#include "elements/loop/outlets.hpp"

namespace golt {

namespace {

using fio::In;

// Six significant digits serve the messages and the echo only; the history file prints its own
// values at full precision.
std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// Zero passes unless positive is set; negative values, infinities and NaN are refused either way.
void need_constant(const fio::CardImage& card, std::string_view CARD, std::string_view field, double v,
                   bool positive) {
  if (!std::isfinite(v) || v < 0.0 || (positive && v == 0.0))
    fio::deck_error(card, CARD, field,
                    "value " + num(v) + (positive ? " is not a finite positive number" : " is not a finite number of at least 0") +
                        ": an outlet's resistances and compliance are " + (positive ? "above 0" : "0 or more"));
}

// The points of a face's rule for backflow stabilisation, and the density
// of its element (ELEM2D and HEXA3D take each element's material, TETR3D
// the last material's).
outlets::Outlet::FaceRule backflow_rule(const OutletDeck& d, const std::int32_t* row, int face) {
  // The rule's nodes, shape values, weights and points are filled by row_face_points; the density
  // starts as DENS and is replaced only when each element brings its own. The word after the NDIM
  // nodes of a row is the material number, counted from 1, hence the - 1.
  outlets::Outlet::FaceRule r;
  r.n = row_face_points(d.NETIP, d.NDIM, row, face, d.CORD, r.nodes, r.H, r.A, r.points);
  r.rho = d.DENS;
  // The element's material was checked against the table at input.
  if (d.element_density) r.rho = MATPRP.DENS[row[d.NDIM] - 1];
  return r;
}

}  // namespace

// The list is cleared and the flow factor set before the test of announced, so a deck without the
// block leaves no outlets or factor of an earlier deck behind. An outlet joins the list only after
// all its faces have passed.
void read_outlet_cards(const OutletDeck& d, bool announced) {
  std::vector<outlets::Outlet>& all = outlets::all();
  all.clear();
  // An axisymmetric run (INDAX = 1) integrates over one radian, so its flows and areas take 2 pi
  // to cover the full turn; other runs take 1.
  outlets::set_flow_factor(d.INDAX == 1 ? 2.0 * 3.14159265358979323846 : 1.0);
  if (!announced) return;

  static constexpr std::string_view COUNT = "OUTLET-COUNT-CARD";
  static constexpr std::string_view CARD = "OUTLET-CARD";
  static constexpr std::string_view FACE = "OUTLET-FACE-CARD";
  fio::CardImage count_card;
  RDCARD(count_card, d.IUNIT, COUNT);
  std::int32_t NOUTL = 0;
  fio::read_free(count_card, COUNT, {In(NOUTL, "NOUTL")}, 1u);
  check_min(count_card, COUNT, "NOUTL", NOUTL, 1);
  if (!d.loop_takes_outlets)
    fio::deck_error(count_card, COUNT, "NOUTL",
                    std::string("the loop ") + d.loop +
                        " of this run takes no outlets (INDOUT = 2 on the BOUNDARY-COUNT-CARD): outlets are "
                        "applied by the coupled Newton loops ELEM2D (plane and axisymmetric, mixed form), "
                        "TETR3D (tetrahedra, mixed form) and HEXA3D (8-node hexahedra); the explicit-implicit "
                        "step (METOD = 2), the segregated passes (METOD = 4), the moving-mesh loops and the "
                        "penalty form of the other loops take none");
  const bool plane = d.NETIP == 2;
  // The corners that name a face: hexahedra (the 8-node rows of HEXA3D,
  // and 21-node rows, which the run refuses after the input) have
  // quadrilateral faces, tetrahedra triangles.
  const int corners = plane ? 2 : d.NDIM == 8 || d.NDIM == 21 ? 4 : 3;
  // Kept across all outlets, not reset for each, so a face given twice is found both within one
  // outlet and between two.
  std::vector<std::array<std::int32_t, 4>> taken;   // faces of every outlet so far
  // Runs parallel to the outlet list: entry o belongs to outlet o, so both must be pushed
  // together.
  std::vector<std::string> named;                    // each outlet's faces, for the echo
  for (std::int32_t o = 1; o <= NOUTL; ++o) {
    fio::CardImage card;
    RDCARD(card, d.IUNIT, CARD);
    outlets::Outlet out;
    out.line = card.line;
    std::int32_t kind = 0, nfaces = 0;
    // BETA, the eighth value, came after the others: a card of seven values
    // reads as before, without stabilisation.
    fio::read_free(card, CARD,
                   {In(kind, "KIND"), In(nfaces, "NFACES"), In(out.function, "TIME FUNCTION"), In(out.value, "VALUE"),
                    In(out.R, "R"), In(out.C, "C"), In(out.Rd, "RD"), In(out.beta, "BETA")},
                   0x0Fu, false, 1);
    check_switch(card, CARD, "KIND", kind, 1, 3, "1 pressure, 2 resistance, 3 RCR");
    check_min(card, CARD, "NFACES", nfaces, 1);
    check_range(card, CARD, "TIME FUNCTION", out.function, 1, d.NTABFT);
    // The range check above must come first, since the function number, less 1, indexes ITFMAX
    // here.
    if (d.ITFMAX[out.function - 1] < 1)
      fio::deck_error(card, CARD, "TIME FUNCTION",
                      "time function " + std::to_string(out.function) + " has no points: the outlet's pressure would be 0");
    if (!std::isfinite(out.value)) fio::deck_error(card, CARD, "VALUE", "the value is not a finite number");
    // The cast relies on the switch check: only 1, 2 and 3 arrive here, and the same numbers index
    // the KIND names in the echo.
    out.kind = static_cast<outlets::Kind>(kind);
    if (out.kind == outlets::Kind::Pressure) {
      // Constants the kind does not read must be 0, so that a value typed under the wrong kind
      // stops the run rather than being silently ignored.
      for (auto [v, f] : {std::pair{out.R, "R"}, {out.C, "C"}, {out.Rd, "RD"}})
        if (v != 0.0)
          fio::deck_error(card, CARD, f, "value " + num(v) + ": a pressure outlet (KIND 1) reads no R, C or RD; leave it 0");
    } else if (out.kind == outlets::Kind::Resistance) {
      need_constant(card, CARD, "R", out.R, false);
      for (auto [v, f] : {std::pair{out.C, "C"}, {out.Rd, "RD"}})
        if (v != 0.0)
          fio::deck_error(card, CARD, f, "value " + num(v) + ": a resistance outlet (KIND 2) reads no C or RD; leave it 0");
    } else {
      // The RCR kind may have R = 0, but C and RD must be above 0.
      need_constant(card, CARD, "R", out.R, false);
      need_constant(card, CARD, "C", out.C, true);
      need_constant(card, CARD, "RD", out.Rd, true);
    }
    if (!std::isfinite(out.beta) || out.beta < 0.0)
      fio::deck_error(card, CARD, "BETA",
                      "value " + num(out.beta) +
                          " is not a finite number of at least 0: the backflow stabilisation's factor is 0 (none) "
                          "or more (1 takes the energy a backflow brings in)");
    out.faces = nfaces;
    std::string list;
    for (std::int32_t j = 1; j <= nfaces; ++j) {
      fio::CardImage fc;
      RDCARD(fc, d.IUNIT, FACE);
      // A plane side by its two corners, a tetrahedron's face by its three,
      // a hexahedron's by its four.
      std::int32_t f[5] = {};
      // f[0] takes the element and f[1] onwards the corners. The mask has one bit per value: 0x7
      // for three values, 0xF for four, 0x1F for five.
      if (corners == 2)
        fio::read_free(fc, FACE, {In(f[0], "ELEMENT"), In(f[1], "NODE 1"), In(f[2], "NODE 2")}, 0x7u);
      else if (corners == 3)
        fio::read_free(fc, FACE, {In(f[0], "ELEMENT"), In(f[1], "NODE 1"), In(f[2], "NODE 2"), In(f[3], "NODE 3")},
                       0xFu);
      else
        fio::read_free(fc, FACE,
                       {In(f[0], "ELEMENT"), In(f[1], "NODE 1"), In(f[2], "NODE 2"), In(f[3], "NODE 3"),
                        In(f[4], "NODE 4")},
                       0x1Fu);
      check_range(fc, FACE, "ELEMENT", f[0], 1, d.NET);
      static const char* const NODE[] = {"NODE 1", "NODE 2", "NODE 3", "NODE 4"};
      for (int k = 1; k <= corners; ++k) check_range(fc, FACE, NODE[k - 1], f[k], 1, d.NP);
      // The key is made from the corners alone, without the element, so the same face named
      // through another element still matches.
      const std::array<std::int32_t, 4> key = FaceIndex::key_of(f + 1, corners);
      const FaceHolder* h = nullptr;
      const std::size_t holders = d.faces->holders_of(key, h);
      const char* what = plane ? "side" : "face";
      std::string nodes = std::to_string(f[1]);
      for (int k = 2; k <= corners; ++k) nodes.append(" ").append(std::to_string(f[k]));
      const FaceHolder* mine = nullptr;
      // Picks the holder that is the card's own element. None is found when the nodes form no face
      // at all and also when they form a face of some other element. This is settled before the
      // test for a shared face, whose message takes for granted that the face belongs to the
      // element.
      for (std::size_t k = 0; k < holders; ++k)
        if (h[k].element == f[0]) mine = &h[k];
      if (mine == nullptr)
        fio::deck_error(fc, FACE, "NODE 1",
                        "nodes " + nodes + " are not the corners of one " + what + " of element " + std::to_string(f[0]));
      if (holders > 1)
        fio::deck_error(fc, FACE, "ELEMENT",
                        std::string("the ") + what + " of nodes " + nodes + " of element " + std::to_string(f[0]) +
                            " is shared by another element: it is not on the boundary, and an outlet lies on the boundary");
      for (const auto& t : taken)
        if (t == key)
          fio::deck_error(fc, FACE, "NODE 1",
                          std::string("the ") + what + " of nodes " + nodes + " belongs to an outlet already: give each " +
                              what + " to one outlet once");
      taken.push_back(key);
      list += (list.empty() ? "" : ", ") + std::to_string(f[0]) + " (" + nodes + ")";
      const std::int32_t* row = d.faces->row(f[0]);
      std::int32_t fn[MAX_FACE_NODES];
      double W[3 * MAX_FACE_NODES], area = 0.0;
      // W receives three weights per face node, in the order of fn, and area the face's size; a
      // return of 0 means a face without area, which is refused.
      const int n = row_face_flux_weights(d.NETIP, d.NDIM, row, mine->face, d.CORD, d.INDAX == 1, fn, W, area);
      if (n == 0)
        fio::deck_error(fc, FACE, "NODE 1", std::string("the ") + what + " of nodes " + nodes + " has no area");
      double WL[3 * MAX_FACE_NODES], length = 0.0;
      std::int32_t ln[MAX_FACE_NODES];
      // WL holds the weights without the axisymmetric treatment, and equals W in other runs. The
      // nodes in ln are not read: WL is matched with fn below, so both calls must list the nodes
      // in the same order.
      if (d.INDAX == 1) row_face_flux_weights(d.NETIP, d.NDIM, row, mine->face, d.CORD, false, ln, WL, length);
      else std::copy_n(W, 3 * n, WL);
      // A face whose velocities are all prescribed takes no traction.
      bool free_velocity = false;
      // IDKOD has six codes per node and 0 means free: component k = 1 of node 5 is at 6 * 4 + 1 =
      // 25. The 64-bit cast keeps the product from overflowing on large meshes. One free component
      // at one node is enough to accept the face.
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < (plane ? 2 : 3); ++k)
          free_velocity = free_velocity || d.IDKOD[6 * static_cast<std::int64_t>(fn[i] - 1) + k] == 0;
      if (!free_velocity)
        fio::deck_error(fc, FACE, "NODE 1",
                        std::string("every velocity of the ") + what + " of nodes " + nodes +
                            " is prescribed (codes 1 on its NODE-CARDs): an outlet there would load fixed values "
                            "and do nothing; free the velocities of its nodes, or leave the " + what + " out");
      // One rule per face, and none at all when BETA is 0.
      if (out.beta > 0.0) out.rules.push_back(backflow_rule(d, row, mine->face));
      out.area += area;
      // Adjacent faces share nodes, so each node is entered once and its weights are summed. If
      // node 7 lies on two faces, the first appends it with three zeros in W and L and adds its
      // share, and the second finds it and adds to the same three places. W and L therefore stay
      // at three values per entry of nodes, with node at starting at 3 * at.
      for (int i = 0; i < n; ++i) {
        std::size_t at = 0;
        while (at < out.nodes.size() && out.nodes[at] != fn[i]) ++at;
        if (at == out.nodes.size()) {
          out.nodes.push_back(fn[i]);
          out.W.insert(out.W.end(), {0.0, 0.0, 0.0});
          out.L.insert(out.L.end(), {0.0, 0.0, 0.0});
        }
        for (int k = 0; k < 3; ++k) out.W[3 * at + k] += W[3 * i + k], out.L[3 * at + k] += WL[3 * i + k];
      }
    }
    all.push_back(std::move(out));
    named.push_back(std::move(list));
  }
  // The echo.
  fio::write_fmt(d.IOUT, "(A)", {std::string_view(" O U T L E T S")});
  static const char* const KIND[] = {"", "PRESSURE", "RESISTANCE", "RCR"};
  // The stored area lacks the flow factor, so the echo applies it: 0.5 in an axisymmetric run
  // prints as 3.14159.
  for (std::size_t o = 0; o < all.size(); ++o) {
    const outlets::Outlet& out = all[o];
    const std::string line = "     OUTLET " + std::to_string(o + 1) + ": " + KIND[static_cast<int>(out.kind)] + ", " +
                             std::to_string(out.faces) + (plane ? " SIDES" : " FACES") + ", AREA " +
                             num(out.area * outlets::flow_factor()) + ", P_D = " + num(out.value) +
                             " X TIME FUNCTION " + std::to_string(out.function) +
                             (out.kind == outlets::Kind::Pressure ? std::string()
                              : out.kind == outlets::Kind::Resistance
                                  ? ", R = " + num(out.R)
                                  : ", R_P = " + num(out.R) + ", C = " + num(out.C) + ", R_D = " + num(out.Rd)) +
                             (out.beta > 0.0 ? ", BACKFLOW BETA = " + num(out.beta) : std::string());
    fio::write_fmt(d.IOUT, "(A)", {std::string_view(line)});
    // The faces as ELEMENT (CORNERS), several to a line.
    std::string faces = "       " + std::string(plane ? "SIDES" : "FACES") + ", ELEMENT (CORNERS): ";
    const std::string& list = named[o];
    // Breaks the list after about 100 characters, at a separator where there is one. Corners are
    // joined by blanks, so a comma occurs only between entries and no entry is split there. With
    // at = 0 and the last separator at 96, end becomes 98 and the comma stays on the old line; a
    // separator starting at 100 gives 102. Without a separator past at, the cut falls at 100, so
    // the loop always advances.
    for (std::size_t at = 0; at < list.size();) {
      std::size_t end = std::min(list.size(), at + 100);
      if (end < list.size()) {
        const std::size_t cut = list.rfind(", ", end);
        if (cut != std::string::npos && cut > at) end = cut + 2;
      }
      faces += list.substr(at, end - at);
      fio::write_fmt(d.IOUT, "(A)", {std::string_view(faces)});
      faces = "         ";
      at = end;
    }
  }
}

namespace {
// The history's file and where it stands: the last step written.
struct OutletHistory {
  std::ofstream file;
  // 0 means no step written since the start; a step not above this value makes the writer reopen
  // the file.
  std::int32_t last_step = 0;
  // The name the file was opened under, compared at each step with the name the current deck
  // gives.
  std::string path;
};
OutletHistory history;

// Cuts the last four characters, the extension, from the default listing name, so that name must
// have an extension of that length. The other two results are not used.
std::string outlet_history_path() {
  std::string lst, unv;
  std::int32_t lnam = 0;
  derive_default_names(deck_path_of_run(), lst, unv, lnam);
  return lst.substr(0, lst.size() - 4) + ".outlets.csv";
}

// Opens the file: step 1 starts it (its header), a later step (the first
// of a continued run, after the steps of its restart file) appends to it.
void open_outlet_history(bool start) {
  // An open stream must be closed first, because opening it again would fail.
  if (history.file.is_open()) history.file.close();
  history.path = outlet_history_path();
  history.file.open(history.path, start ? std::ios::trunc : std::ios::app);
  // Only a fresh file gets the header; for two outlets it reads step,time,Q1,P1,Q2,P2. Appended
  // lines rely on the header already there, so the number and order of outlets must match the
  // earlier run.
  if (start) {
    history.file << "step,time";
    for (std::size_t o = 1; o <= outlets::all().size(); ++o) history.file << ",Q" << o << ",P" << o;
    history.file << "\n";
    history.file.flush();
  }
}
}  // namespace

// The reset and the close come before the early return, so a run without a history does not keep
// the file of the run before it. A continued run opens nothing here, which leaves its earlier
// lines intact until the first write appends to them.
void start_outlet_history() {
  history.last_step = 0;
  if (history.file.is_open()) history.file.close();
  if (!RUN_OPTIONS.outlet_history || outlets::all().empty() || run_continues()) return;
  open_outlet_history(true);
}

void write_outlet_history(std::int32_t step, double time) {
  const std::vector<outlets::Outlet>& all = outlets::all();
  if (!RUN_OPTIONS.outlet_history || all.empty()) return;
  // Reopens when nothing is open, when the step number has not advanced, or when the deck's name
  // has changed. A continued run whose first step is 41 finds no open file and appends; step 1
  // after start_outlet_history finds the file open with last_step 0, and goes on under the header
  // already written.
  if (!history.file.is_open() || step <= history.last_step || outlet_history_path() != history.path)
    open_outlet_history(step <= 1);
  history.last_step = step;
  char b[64];
  // Seventeen digits let each double be read back exactly. Such a number takes at most 24
  // characters, so the longest text here, two values with their commas, is 50 and fits the 64
  // bytes.
  std::snprintf(b, sizeof b, "%d,%.17g", step, time);
  history.file << b;
  for (const outlets::Outlet& o : all) {
    std::snprintf(b, sizeof b, ",%.17g,%.17g", o.Q, o.P);
    history.file << b;
  }
  history.file << "\n";
  // Flushed at each step, so the lines of accepted steps are out of the stream's buffer if the run
  // ends abruptly.
  history.file.flush();
}

}  // namespace golt
