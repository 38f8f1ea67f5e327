// Valve switching and equation renumbering VALVE1 ... VALVE6 (see
// valve_switching.hpp).
#include "tools/mesh/valve_switching.hpp"

#include <algorithm>
#include <string>

#include "solvers/skyline_profile.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

// Renumbers the equations of a time step after opening or closing nodes. The gated routines share
// one sequence: check the tables, copy codes from IDKOD into ID, alter chosen entries of ID, then
// let number_and_profile replace those codes by equation numbers and build the skyline profile. ID
// changes meaning in that last step, so switching has to come before it. Velocity and pressure
// codes in IDKOD are left as read, so a closure lasts for one numbering and the next call starts
// afresh.
constexpr std::int32_t SLOTS = 11;
// An index into a node's codes, not a count. copy_codes is asked for 3 or 4 entries here, so this
// flag never reaches ID as a code.
constexpr std::int32_t WALL_FLAG = 11;

// The half-valves of VALVE2 and VALVE6 on the first cross-section, and the
// moment they switch.
constexpr std::int32_t SECTION = 116;
constexpr double SWITCH_TIME = 0.51;

// VALVE1's pressure nodes.
constexpr std::int32_t VALVE1_FIRST = 20717;
// Both ends are included, which makes 100 nodes; the last one is also the smallest NP that VALVE1
// accepts.
constexpr std::int32_t VALVE1_LAST = 20816;

// The first extent must match exactly because MAXATE later receives ID as a bare pointer with 11
// entries a node; spare columns beyond NP do no harm.
void require_slots(const char* routine, const char* name, const IView2& v, std::int32_t NP) {
  if (v.n1 != SLOTS || v.n2 < NP || (NP > 0 && v.p == nullptr))
    refuse_mesh(routine, std::string(name) + " holds " + std::to_string(v.n1) + " x " +
                             std::to_string(v.n2) + " entries; it needs 11 x " + std::to_string(NP) +
                             " (eleven entries a node)");
}

// What every member needs once its gate is passed.
void check_tables(const char* R, const ValveArgs& a) {
  // NP comes first because the size tests below use it as their bound.
  require_count(R, "the number of nodes NP", a.NP, 0, "it cannot be negative");
  require_slots(R, "ID", a.ID, a.NP);
  require_slots(R, "IDKOD", a.IDKOD, a.NP);
  require_element_rows(R, a.NEL, a.NE, a.NNOD, a.NP);
}

void require_section(const char* R, const ValveArgs& a) {
  require_count(R, "the number of nodes NP", a.NP, SECTION, "the valves switch nodes 1-116");
  require_view(R, "CORD", a.CORD, 3, a.NP);
}

// The working copy: codes 1..COPIED as read, the other entries fixed.
void copy_codes(ValveArgs& a, int copied) {
  // The entries past the copied ones are set to 1, which number_and_profile turns into 0, so they
  // get no equation.
  for (std::int32_t n = 1; n <= a.NP; ++n)
    for (int k = 1; k <= SLOTS; ++k) a.ID(k, n) = k <= copied ? a.IDKOD(k, n) : 1;
}

// An entry 0 gets the next equation number, any other becomes 0; then the
// profile of the 11-entry table.
void number_and_profile(const char* R, ValveArgs& a) {
  // Codes 0, 0, 1, 0 at node 1 become 1, 2, 0, 3, and the next free entry of node 2 gets 4. The
  // table is overwritten in place, so a second pass would number the fixed entries instead.
  std::int32_t neq = 0;
  for (std::int32_t n = 1; n <= a.NP; ++n)
    for (int k = 1; k <= SLOTS; ++k) a.ID(k, n) = a.ID(k, n) == 0 ? ++neq : 0;
  rebuild_profile(R, a.MAXA, a.MHT, a.ID, a.NEL, a.NE, a.NNOD, neq, a.NWK, SLOTS, a.IUNIT);
  // Stored only after the profile is built, while ID already holds the new numbers during that
  // call.
  a.NEQ = neq;
}

// The two half-valves on nodes 1-116: the node closes on the side of x that
// the time selects. ONLY_FREE: only a node with a free velocity code (VALVE2).
void half_valves(ValveArgs& a, bool only_free, bool zero_velocities) {
  for (std::int32_t n = 1; n <= SECTION; ++n) {
    // One free velocity code is enough to pass this test, and then all three entries are closed.
    if (only_free && a.IDKOD(1, n) != 0 && a.IDKOD(2, n) != 0 && a.IDKOD(3, n) != 0) continue;
    const double x = a.CORD(1, n);
    // At TIME 0.3 the nodes with x > 0 close, at 0.6 those with x < 0. With x = 0 or TIME exactly
    // 0.51 nothing closes.
    if (!((x > 0.0 && a.TIME < SWITCH_TIME) || (x < 0.0 && a.TIME > SWITCH_TIME))) continue;
    for (int k = 1; k <= 3; ++k) {
      a.ID(k, n) = 1;
      if (zero_velocities) a.GNODE(1, k, n) = a.GNODE(2, k, n) = 0.0;
    }
  }
}

}  // namespace

void require_element_rows(const char* routine, const IView2& NEL, std::int32_t NE, std::int32_t NNOD,
                          std::int32_t NP) {
  require_count(routine, "the number of elements", NE, 0, "it cannot be negative");
  require_count(routine, "NNOD", NNOD, 1, "an element needs a node");
  // The row length must be exact since the table goes on to MAXATE as a bare pointer with stride
  // NNOD + 1.
  if (NEL.n1 != NNOD + 1 || NEL.n2 < NE || (NE > 0 && NEL.p == nullptr))
    refuse_mesh(routine, "NEL holds " + std::to_string(NEL.n1) + " x " + std::to_string(NEL.n2) +
                             " entries; it needs " + std::to_string(NNOD + 1) + " x " + std::to_string(NE) +
                             " (NNOD nodes and the group a row)");
  require_nodes_in_range(routine, NEL, NNOD, NE, NP);
}

void rebuild_profile(const char* routine, std::span<std::int32_t> MAXA, std::span<std::int32_t> MHT,
                     const IView2& ID, const IView2& NEL, std::int32_t NE, std::int32_t NNOD,
                     std::int32_t NEQ, std::int32_t& NWK, std::int32_t NDOF, std::int32_t IUNIT) {
  // One entry is demanded even when no equation is free. The lengths are tested here because
  // MAXATE gets pointers without sizes.
  const std::int64_t need = std::max<std::int64_t>(NEQ, 1);
  const std::string why = "the new numbering has " + std::to_string(NEQ) + " equations";
  if (static_cast<std::int64_t>(MAXA.size()) < need)
    refuse_mesh(routine, "MAXA holds " + std::to_string(MAXA.size()) + " entries; " + why);
  if (static_cast<std::int64_t>(MHT.size()) < need)
    refuse_mesh(routine, "MHT holds " + std::to_string(MHT.size()) + " entries; " + why);
  // NDOF must equal the first extent of ID; this routine does not compare them, so the caller has
  // to.
  MAXATE(MAXA.data(), MHT.data(), ID.p, NEL.p, NE, NNOD, NEQ, NWK, NDOF, NNOD + 1, IUNIT);
}

void VALVE1(ValveArgs& a) {
  static constexpr const char* R = "VALVE1";
  if (a.GATE != 3) return;
  check_tables(R, a);
  require_count(R, "the number of nodes NP", a.NP, VALVE1_LAST, "the valve fixes the pressure of nodes 20717-20816");
  // Placed after the checks so that a refused call leaves the value alone. It compounds: 5000
  // becomes 5, then 0.005 at the next gated call.
  a.DIV1000 /= 1000.0;
  copy_codes(a, 4);
  for (std::int32_t n = VALVE1_FIRST; n <= VALVE1_LAST; ++n)
    if (a.IDKOD(4, n) == 0) a.ID(4, n) = 1;
  number_and_profile(R, a);
}

void VALVE2(ValveArgs& a) {
  static constexpr const char* R = "VALVE2";
  if (a.GATE != 3) return;
  check_tables(R, a);
  require_section(R, a);
  // Copying three codes leaves entry 4 fixed at every node, so only velocities are numbered.
  copy_codes(a, 3);
  half_valves(a, true, false);
  number_and_profile(R, a);
}

void VALVE3(ValveArgs& a) {
  static constexpr const char* R = "VALVE3";
  if (a.GATE != 33) return;
  check_tables(R, a);
  require_records(R, a.NZAD, a.NUMZAD, a.NP);
  copy_codes(a, 4);
  // The record's own degree of freedom is not consulted, and repeated records for a node simply
  // free it again.
  for (std::int32_t j = 1; j <= a.NUMZAD; ++j)
    if (a.NZAD(3, j) == 2) a.ID(1, a.NZAD(1, j)) = a.ID(2, a.NZAD(1, j)) = 0;
  number_and_profile(R, a);
}

void VALVE4(ValveArgs& a) {
  static constexpr const char* R = "VALVE4";
  if (a.GATE != 3) return;
  check_tables(R, a);
  require_records(R, a.NZAD, a.NUMZAD, a.NP);
  copy_codes(a, 4);
  // At TIME 0 or below the codes as read stand unchanged.
  if (a.TIME > 0.0)
    for (std::int32_t j = 1; j <= a.NUMZAD; ++j)
      if (a.NZAD(3, j) == 3 || a.NZAD(3, j) == 4)
        for (int k = 1; k <= 3; ++k) a.ID(k, a.NZAD(1, j)) = 0;
  number_and_profile(R, a);
}

void VALVE5(ValveArgs& a) {
  static constexpr const char* R = "VALVE5";
  if (a.GATE != 3) return;
  check_tables(R, a);
  copy_codes(a, 4);
  number_and_profile(R, a);
}

void VALVE6(ValveArgs& a) {
  static constexpr const char* R = "VALVE6";
  static constexpr std::int32_t WALL = 2;
  if (a.GATE != 3) return;
  check_tables(R, a);
  require_section(R, a);
  require_view(R, "CCORD", a.CCORD, 3, a.NP);
  require_view(R, "GNODE", a.GNODE, 2, SLOTS, a.NP);
  if (a.DT == 0.0) refuse_mesh(R, "the time step DT is 0; the wall velocities divide by it");

  copy_codes(a, 4);
  half_valves(a, false, true);
  number_and_profile(R, a);

  // Wall flags from the element groups.
  for (std::int32_t e = 1; e <= a.NE; ++e)
    if (a.NEL(a.NNOD + 1, e) == 1)
      for (std::int32_t m = 1; m <= a.NNOD; ++m) a.IDKOD(WALL_FLAG, a.NEL(m, e)) = 0;
  // Needs the finished group-1 pass: a node shared by both groups was cleared there and becomes 2
  // here, while a group-2 node with another nonzero flag keeps it.
  for (std::int32_t e = 1; e <= a.NE; ++e)
    if (a.NEL(a.NNOD + 1, e) == 2)
      for (std::int32_t m = 1; m <= a.NNOD; ++m)
        if (a.IDKOD(WALL_FLAG, a.NEL(m, e)) == 0) a.IDKOD(WALL_FLAG, a.NEL(m, e)) = WALL;

  double s = 0.982;
  switch (a.PHASE) {
    case 1:
      s = 1.005;
      // Phase 1 restarts from the reference shape; the other phases scale what the last call left.
      // A coordinate of 2 becomes 2.01 in phase 1, then 2.0301 after one call in phase 2.
      for (std::int32_t n = 1; n <= a.NP; ++n)
        for (int d = 1; d <= 3; ++d) a.CCORD(d, n) = a.CORD(d, n);
      break;
    case 2: s = 1.01; break;
    case 3: case 4: case 5: s = 1.015; break;
    default: break;
  }
  a.SCALE = s;
  for (std::int32_t n = 1; n <= a.NP; ++n) {
    // Reads IDKOD because ID holds equation numbers by now. With codes 0 and 1 the product is 1
    // only if all three are fixed; the cast makes it a 64-bit product.
    const bool fixed = static_cast<std::int64_t>(a.IDKOD(1, n)) * a.IDKOD(2, n) * a.IDKOD(3, n) == 1;
    const bool moves = fixed && n > SECTION && a.IDKOD(WALL_FLAG, n) == WALL;
    for (int k = 1; k <= 3; ++k) {
      // The old coordinate is kept for the velocity: c = 2, s = 1.01 and DT = 0.1 give 0.02 / 0.1
      // = 0.2.
      const double c = a.CCORD(k, n);
      if (moves) a.GNODE(2, k, n) = (s * c - c) / a.DT;
      a.CCORD(k, n) = s * c;
    }
  }
}

}  // namespace golt
