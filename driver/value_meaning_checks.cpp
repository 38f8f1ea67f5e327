// Prescribed values and coordinates that would not mean what they say
// (value_meaning_checks.hpp).
#include "driver/value_meaning_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "driver/control_cards.hpp"
#include "driver/deck_checks.hpp"
#include "base/platform/cards.hpp"
#include "elements/element_topology.hpp"

namespace golt {

namespace {

constexpr std::string_view PV_CARD = "PRESCRIBED-VALUE-CARD";

// Reads a prescribed-value card from rows of three, where card i and column k count from 1: column
// 1 is the node, column 2 the degree of freedom. Card 2, column 2 is NZAD[3 * 1 + 1] = NZAD[4].
// The index is widened before the multiplication so that a large table cannot overflow 32 bits.
std::int32_t zad(const std::int32_t* NZAD, std::int32_t i, int k) { return NZAD[3 * static_cast<std::int64_t>(i - 1) + (k - 1)]; }

// The index is used as it stands, with nothing subtracted: callers pass a node number n and read
// entry n. An index outside the table gives 0 instead of a read out of bounds.
long line_of(const std::vector<long>& lines, std::int64_t i) {
  return i >= 0 && static_cast<std::size_t>(i) < lines.size() ? lines[static_cast<std::size_t>(i)] : 0;
}

// The axis tolerance of an axisymmetric mesh: 1e-9 of its size.
double axis_tolerance(std::int32_t NP, const double* CORD) {
  double lo[2] = {0, 0}, hi[2] = {0, 0};
  for (std::int32_t n = 0; n < NP; ++n)
    for (int k = 0; k < 2; ++k) {
      const double v = CORD[3 * static_cast<std::int64_t>(n) + k];
      // The first node seeds both bounds, so the zeros they start from don't count as a point of
      // the mesh.
      if (n == 0 || v < lo[k]) lo[k] = v;
      if (n == 0 || v > hi[k]) hi[k] = v;
    }
  // The size is the largest of the two extents and the distances from x = 0. A mesh with x from 0
  // to 0.5 and y from 0 to 10 gets 1e-8. The |x| terms matter for a thin ring far from the axis: x
  // from 100 to 100.1 and y from 0 to 0.1 gives 1e-7, not 1e-10, in step with the rounding of its
  // coordinates.
  return 1e-9 * std::max({hi[0] - lo[0], hi[1] - lo[1], std::abs(hi[0]), std::abs(lo[0])});
}

// What a plane or axisymmetric group lacks of the z velocity.
std::string no_z_velocity(std::int32_t INDAX) {
  return INDAX == 1 ? "an axisymmetric group (INDAX = 1 on the GROUP-CARD) has no circumferential (swirl) velocity"
                    : "a plane group (NETIP = 2 on the GROUP-CARD) has no z velocity";
}

}  // namespace

// Looks for nonzero values on degrees of freedom that the run doesn't solve: 6 in any group, 3
// only where NETIP is 2. LINES is read at i - 1 without a range check, so it must hold one entry
// for each of the NUMZAD cards, in card order.
void check_prescribed_dof_meaning(const std::int32_t* NZAD, const double* ZADVR, std::int32_t NUMZAD,
                                  std::int32_t NETIP, std::int32_t INDAX, const std::vector<long>& LINES) {
  for (std::int32_t i = 1; i <= NUMZAD; ++i) {
    const std::int32_t node = zad(NZAD, i, 1), dof = zad(NZAD, i, 2);
    const double value = ZADVR[i - 1];
    // A zero asks for nothing that a fixed degree of freedom without a card doesn't already have,
    // so such a card passes whatever its degree of freedom.
    if (value == 0.0) continue;
    const std::string head = "field DOF: node " + std::to_string(node) + ", degree of freedom " + std::to_string(dof);
    if (dof == 6)
      fio::deck_error(LINES[static_cast<std::size_t>(i - 1)], PV_CARD,
                      head + " (the electric potential) is given " + real_text(value) +
                          ", but no element loop solves degree of freedom 6 (it has no equation in any deck), so "
                          "the value would change no result; the temperature is degree of freedom 5 (the degrees "
                          "of freedom are u, v, w, p, T = 1-5): give the temperature there, or remove this card");
    if (dof == 3 && NETIP == 2)
      fio::deck_error(LINES[static_cast<std::size_t>(i - 1)], PV_CARD,
                      head + " (the z velocity) is given " + real_text(value) + ", but " +
                          no_z_velocity(INDAX) +
                          ", so the value would be dropped; the pressure is degree of freedom 4 (u, v, w, p, T = "
                          "1-5, w fixed in plane and axisymmetric decks): give a pressure on degree of freedom 4, "
                          "or remove this card");
  }
}

// Scans all nodes first and then raises one error, naming the first free node and the total,
// instead of one error per node.
void check_free_z_velocities(std::int32_t NETIP, std::int32_t INDAX, std::int32_t NP, const std::int32_t* IDKOD,
                             const std::vector<long>& NODE_LINES) {
  if (NETIP != 2 || NP < 1) return;
  std::int32_t first = 0, count = 0;
  // IDKOD holds six codes per node, and offset 2 is the code of w. The count rises only when the
  // code is 0, because && stops before count++ otherwise. With nodes 4, 7 and 9 free, first stays
  // 4 and count ends at 3.
  for (std::int32_t n = 1; n <= NP; ++n)
    if (IDKOD[6 * static_cast<std::int64_t>(n - 1) + 2] == 0 && count++ == 0) first = n;
  // Node numbers begin at 1, so 0 can stand for "no free node found".
  if (first == 0) return;
  fio::CardImage card;
  card.line = line_of(NODE_LINES, first);
  fio::deck_error(card, "NODE-CARD", "CODE 3",
                  "node " + std::to_string(first) + " has a free z velocity w (code 3 = 0), but " +
                      no_z_velocity(INDAX) +
                      ", so no element gives its equation a term and the system is singular: fix w (code 3 = 1) "
                      "at every node" +
                      (INDAX == 1 ? " (the axisymmetric form has no swirl: Taylor-Couette flow, swirling inflows "
                                    "and rotating discs cannot be posed)"
                                  : "") +
                      (count > 1 ? " (" + std::to_string(count) + " nodes in all have this fault)" : ""));
}

// Applies only when INDAX is 1 and NETIP is 2 together; a plane mesh may extend to negative x.
void check_axisymmetric_nodes(std::int32_t INDAX, std::int32_t NETIP, std::int32_t NP, const double* CORD,
                              const std::vector<long>& NODE_LINES) {
  if (INDAX != 1 || NETIP != 2 || NP < 1) return;
  const double tol = axis_tolerance(NP, CORD);
  for (std::int32_t n = 1; n <= NP; ++n) {
    const double x = CORD[3 * static_cast<std::int64_t>(n - 1)];
    // The tolerance lets through axis nodes that rounding has put just below zero. With a radius
    // of 1 and a length of 10 it is 1e-8, so x = -1e-12 passes and x = -0.001 is an error.
    if (x >= -tol) continue;
    fio::CardImage card;
    card.line = line_of(NODE_LINES, n);
    fio::deck_error(card, "NODE-CARD", "X",
                    "node " + std::to_string(n) + " lies at x = " + real_text(x) +
                        ", but an axisymmetric group (INDAX = 1 on the GROUP-CARD) takes x as the radius, which "
                        "is 0 or more: mesh the half plane x >= 0 with the axis on x = 0 (y along the axis), or "
                        "set INDAX = 0 for a plane flow");
  }
}

// Treats a nonzero radial velocity prescribed on the axis as a deck error, but a free radial
// velocity there and a radial body force only as warnings, which are gathered and issued together.
// on_axis indexes CORD directly, so the nodes on the cards must already be known to lie in 1 to
// NP.
void check_axisymmetric_values(std::int32_t INDAX, std::int32_t NETIP, std::int32_t NP, const double* CORD,
                               const std::int32_t* IDKOD, const std::int32_t* NZAD, const double* ZADVR,
                               std::int32_t NUMZAD, const std::vector<long>& ZAD_LINES, double GX, long FLUID_LINE,
                               bool FLOW_EQUATIONS, std::int32_t IOUT) {
  if (INDAX != 1 || NETIP != 2 || NP < 1) return;
  const double tol = axis_tolerance(NP, CORD);
  // Uses the distance on either side of x = 0, so a node slightly negative through rounding still
  // counts as on the axis.
  auto on_axis = [&](std::int32_t n) { return std::abs(CORD[3 * static_cast<std::int64_t>(n - 1)]) <= tol; };
  for (std::int32_t i = 1; i <= NUMZAD; ++i) {
    const std::int32_t node = zad(NZAD, i, 1);
    if (zad(NZAD, i, 2) != 1 || ZADVR[i - 1] == 0.0 || !on_axis(node)) continue;
    fio::deck_error(ZAD_LINES[static_cast<std::size_t>(i - 1)], PV_CARD,
                    "field VALUE: node " + std::to_string(node) + " lies on the axis (x = 0), and this card gives "
                        "its radial velocity u (degree of freedom 1) the value " + real_text(ZADVR[i - 1]) +
                        ": an axisymmetric group (INDAX = 1 on the GROUP-CARD) takes x as the radius, where u is 0 "
                        "on the axis by symmetry, and its axial velocity is v (degree of freedom 2, along y); "
                        "prescribe the axial flow as v with the axis along y, or set INDAX = 0 for a plane flow");
  }
  // What follows concerns the flow solution alone, so a run without flow equations leaves here.
  // The card check above has been made by then in either case.
  if (!FLOW_EQUATIONS) return;
  std::int32_t free_u = 0, first = 0;
  // Offset 0 of a node's six codes is that of u. As in the z velocity check, the post-increment
  // keeps the first node found while counting them all.
  for (std::int32_t n = 1; n <= NP; ++n)
    if (on_axis(n) && IDKOD[6 * static_cast<std::int64_t>(n - 1)] == 0 && free_u++ == 0) first = n;
  std::vector<std::string> lines;
  char b[320];
  if (free_u > 0) {
    std::snprintf(b, sizeof b,
                  " *** WARNING: INDAX = 1 TAKES X AS THE RADIUS, AND %d NODES ON THE AXIS (X = 0) LEAVE THE RADIAL"
                  " VELOCITY U FREE (CODE 1 = 0; THE FIRST NODE %d):",
                  free_u, first);
    // The text is copied into the vector, which leaves b free for the body force message below.
    lines.emplace_back(b);
    lines.emplace_back(
        "     U IS 0 ON THE AXIS BY SYMMETRY, AND A FREE U THERE SPOILS THE FLOW NEAR IT (A PIPE: THE AXIAL SPEED"
        " BESIDE THE AXIS 1.2049 FOR 0.984); FIX U (CODE 1 = 1) AT EVERY AXIS NODE");
  }
  if (GX != 0.0) {
    std::snprintf(b, sizeof b,
                  " *** WARNING: THE BODY FORCE GX = %.4E (FLUID-CARD, DECK LINE %ld) OF AN AXISYMMETRIC GROUP"
                  " (INDAX = 1) ACTS ALONG THE RADIUS X:",
                  GX, FLUID_LINE);
    lines.emplace_back(b);
    lines.emplace_back(
        "     IT DRIVES NO AXIAL FLOW (THE AXIS IS Y); A FORCE ALONG THE AXIS IS GY");
  }
  if (!lines.empty()) warn_console_and_listing(IOUT, lines);
}

// Finds nodes between two corners that are fixed without a card while both their ends carry
// nonzero values. It goes through the faces of FACES, counts each node and degree of freedom once,
// and gives one warning that describes the first case in full.
void warn_corner_only_values(const FaceIndex& FACES, std::int32_t NP, const std::int32_t* IDKOD,
                             const std::int32_t* NZAD, const double* ZADVR, std::int32_t NUMZAD, std::int32_t INDFL,
                             std::int32_t IOUT) {
  if (NUMZAD < 1 || NP < 1) return;
  // The card of each node and degree of freedom (the last, where a value is
  // repeated), 0 for none.
  std::vector<std::int32_t> card_of(6 * static_cast<std::size_t>(NP), 0);
  for (std::int32_t i = 1; i <= NUMZAD; ++i) {
    const std::int32_t n = zad(NZAD, i, 1), k = zad(NZAD, i, 2);
    // Cards outside the node or degree of freedom range are passed over, as they have no slot.
    // Node 3 with degree of freedom 2 goes to slot 6 * 2 + 1 = 13. The card number is stored, not
    // the value, so that a card giving 0 can be told from no card.
    if (n >= 1 && n <= NP && k >= 1 && k <= 6) card_of[6 * static_cast<std::size_t>(n - 1) + (k - 1)] = i;
  }
  auto in_mesh = [NP](std::int32_t n) { return n >= 1 && n <= NP; };
  auto card = [&](std::int32_t n, int k) { return card_of[6 * static_cast<std::size_t>(n - 1) + (k - 1)]; };
  auto fixed = [&](std::int32_t n, int k) { return IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)] != 0; };
  // The nonzero value a card prescribes at node n, or 0.
  auto given = [&](std::int32_t n, int k) {
    // The mesh test comes first because card indexes the table without a check.
    const std::int32_t c = in_mesh(n) ? card(n, k) : 0;
    return c == 0 ? 0.0 : ZADVR[c - 1];
  };
  // Pressure (4) and degree of freedom 6 are not examined. NAME is indexed by k - 1, so it keeps
  // entries for them.
  static constexpr int DOFS[4] = {1, 2, 3, 5};
  static constexpr const char* NAME[6] = {"U", "V", "W", "P", "T", ""};
  // A mid-side or edge node held at 0 between two ends that carry nonzero
  // values, once for each node and degree of freedom (an edge lies on
  // several faces).
  std::vector<char> told(6 * static_cast<std::size_t>(NP), 0);
  std::int64_t count = 0;
  std::string first;
  FACES.for_each_face([&](const FaceHolder* h, std::size_t) {
    const std::int32_t* row = FACES.row(h->element);
    std::int32_t corners[4], nodes[MAX_FACE_NODES], ends[MAX_FACE_NODES][2];
    const int nc = row_face_corners(FACES.NETIP(), FACES.NDIM(), row, h->face, corners);
    const int nn = row_face_nodes(FACES.NETIP(), FACES.NDIM(), row, h->face, nodes, ends);
    // A face with no nodes beyond its corners, as in a linear element, has nothing to compare.
    if (nc < 2 || nn <= nc) return;
    for (int k : DOFS) {
      if (k == 5 && INDFL == 1) continue;
      for (int j = nc; j < nn; ++j) {
        const std::int32_t m = nodes[j], a = ends[j][0], b = ends[j][1];
        // A candidate needs two distinct ends, a fixed code and no card. A card that gives 0
        // counts as a deliberate value and ends the test, and a free node is solved for and so
        // isn't held at 0.
        if (!in_mesh(m) || a == b || !fixed(m, k) || card(m, k) != 0) continue;
        // A side from a moving corner down a wall at rest has an end at 0.
        const double va = given(a, k), vb = given(b, k);
        if (va == 0.0 || vb == 0.0) continue;
        char& seen = told[6 * static_cast<std::size_t>(m - 1) + (k - 1)];
        if (seen) continue;
        seen = 1;
        // Later cases only raise the count; the text is built for the first one alone.
        if (count++ > 0) continue;
        std::string list;
        // Joins the corners as "1, 2, 3 AND 4", or "1 AND 2" for a side.
        for (int c = 0; c < nc; ++c) list += (c ? (c + 1 == nc ? " AND " : ", ") : "") + std::to_string(corners[c]);
        // A side names its values in the order of its corners.
        const bool turned = nc == 2 && a != corners[0];
        // With corners 7 and 9 but ends given as a = 9, b = 7, turned is true and the value at 7
        // is put first, matching the corner list. On a face with more corners turned is false, and
        // the values follow a and b, which the next text names in that order.
        const std::string values = va == vb ? real_text(va)
                                            : real_text(turned ? vb : va) + " AND " + real_text(turned ? va : vb);
        const std::string where = nc == 2 ? (va == vb ? " AT EVERY CORNER" : " AT ITS CORNERS")
                                          : " AT ITS CORNERS " + std::to_string(a) + " AND " + std::to_string(b);
        first = std::string(nc == 2 ? "THE SIDE OF ELEMENT " : "THE FACE OF ELEMENT ") + std::to_string(h->element) +
                " WITH CORNERS " + list + " CARRIES " + NAME[k - 1] + " = " + values + where + ", BUT ITS " +
                (FACES.NETIP() == 2 ? "MID-SIDE" : "EDGE") + " NODE " + std::to_string(m) +
                (nc == 2 ? "" : " BETWEEN THEM") + " HAS " + NAME[k - 1] + " FIXED (CODE " + std::to_string(k) +
                " = 1) WITH NO PRESCRIBED-VALUE-CARD, SO IT IS HELD AT 0";
      }
    }
  });
  if (count == 0) return;
  warn_console_and_listing(
      IOUT, {" *** WARNING: " + first +
                 (count > 1 ? " (" + std::to_string(count) + " MID-SIDE AND EDGE NODES IN ALL)" : "") + ":",
             "     A QUADRATIC ELEMENT TAKES A BOUNDARY VALUE AT EVERY NODE OF ITS SIDE, AND ONE GIVEN AT THE CORNERS"
             " ONLY DRIVES A FRACTION OF THE FLOW MEANT;",
             "     GIVE THE MID-SIDE AND EDGE NODES THEIR VALUES ON PRESCRIBED-VALUE-CARDS TOO"});
}

// Warns only when both settings meet. The arguments are plain copies, so the check changes nothing
// in how the run proceeds.
void warn_steady_explicit_step(std::int32_t NSTAC, std::int32_t METOD, std::int32_t IOUT) {
  if (NSTAC != 1 || METOD != 2) return;
  warn_console_and_listing(
      IOUT, {" *** WARNING: NSTAC = 1 (STEADY) ON BASIC-DATA-1 IS NOT TAKEN BY THE EXPLICIT-IMPLICIT STEP (METOD = 2),"
             " WHICH IS TRANSIENT:",
             "     THE RUN STEPS IN TIME FROM REST WITH THE DT OF EACH TIME-STEP-CARD, AS WITH NSTAC = 0, AND ITS LAST"
             " STEP IS STEADY ONLY WHERE THE FLOW HAS SETTLED BY THEN"});
}

}  // namespace golt
