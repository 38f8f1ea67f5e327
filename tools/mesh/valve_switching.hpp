// Valve switching and equation renumbering: VALVE1 ... VALVE6, meant to be
// called at the start of a time step. Each rebuilds the equation numbers of
// the step from the codes as read, fixing or freeing hard-coded node sets or
// the nodes of chosen prescribed-value records by the time or a phase (a
// valve that opens and closes), numbers the equations anew and rebuilds the
// skyline profile through MAXATE. A member does nothing at all unless GATE
// holds its gate value (3; 33 for VALVE3).
//
// The steps of every member: the working copy ID(1..c, n) = IDKOD(1..c, n)
// (c = 4; 3 for VALVE2), ID(c+1..11, n) = 1; the member's switching; then
// for nodes n = 1..NP and entries k = 1..11 in order an entry 0 gets the next
// equation number and any other entry becomes 0 (NEQ the last number given);
// then MAXATE on the renumbered table of 11 entries a node (NWK out).
//
//   VALVE1  DIV1000 /= 1000 (in place, at every call that passes the gate);
//           nodes 20,717-20,816 with a free pressure (IDKOD(4) = 0) get it
//           fixed.
//   VALVE2  two half-valves on nodes 1-116: a node with a free velocity code
//           closes (ID(1..3) = 1) when x > 0 and TIME < 0.51, or x < 0 and
//           TIME > 0.51 (x = CORD(1, n)).
//   VALVE3  vx, vy freed at the node of every record of time function 2.
//   VALVE4  vx, vy, vz freed at the node of every record of time function 3
//           or 4, when TIME > 0.
//   VALVE5  no switching.
//   VALVE6  nodes 1-116 as VALVE2 without the code test, a closing node's
//           previous and current velocities GNODE(1..2, 1..3, n) set to 0.
//           Then: wall flags IDKOD(11, .) = 0 on the nodes of group-1
//           elements (extra entry NEL(NNOD + 1, e) = 1), then 2 where still 0
//           on those of group-2 elements; the scale factor SCALE from PHASE
//           (1: 1.005, after CCORD = CORD; 2: 1.01; 3-5: 1.015; else 0.982);
//           every node's current coordinates scaled, and the wall nodes past
//           116 with all three velocities fixed and flag 2 given the velocity
//           (s c - c) / DT of that motion.
//
// What a caller supplies, in ValveArgs (the arrays as 1-based views with
// their extents): ID(11, NP) out, IDKOD(11, NP), MAXA and MHT of at least the
// new NEQ entries (one when NEQ is 0), NEL(NNOD + 1, NE) with node numbers
// 1..NP, and what the member reads: CORD(3, NP) (VALVE2, VALVE6), TIME,
// NZAD(3, NUMZAD) (VALVE3, VALVE4), CCORD(3, NP), GNODE(2, 11, NP), PHASE and
// DT (VALVE6). Once the gate is passed, a table that does not fit, a mesh
// without the member's fixed nodes (20,816 nodes for VALVE1, 116 for VALVE2
// and VALVE6), a record naming a node outside 1..NP, or DT = 0 in VALVE6 is
// refused before anything changes. MAXA and MHT are checked against the new
// NEQ before the profile is built (ID then holds the new numbers).
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

struct ValveArgs {
  IView2 ID;                     // (11, NP) out: equation numbers, 0 fixed
  IView2 IDKOD;                  // (11, NP) codes as read (0 free); VALVE6 writes entry 11
  std::int32_t NEQ = 0;          // out
  std::int32_t NWK = 0;          // out
  std::int32_t NP = 0;
  std::int32_t GATE = 0;         // the gate argument
  std::span<std::int32_t> MAXA;  // out: profile addresses
  std::span<std::int32_t> MHT;   // out: column heights
  IView2 NEL;                    // (NNOD + 1, NE) element table, extra entry the group
  std::int32_t NE = 0;
  std::int32_t NNOD = 0;
  std::int32_t IUNIT = 0;        // passed on to MAXATE
  double DIV1000 = 0.0;          // VALVE1: divided by 1000 in place
  double TIME = 0.0;             // VALVE2, VALVE4, VALVE6
  RView2 CORD;                   // (3, NP) reference coordinates: VALVE2, VALVE6
  std::int32_t NUMZAD = 0;       // VALVE3, VALVE4
  IView2 NZAD;                   // (3, NUMZAD): node, degree of freedom, time function
  RView2 CCORD;                  // (3, NP) current coordinates: VALVE6
  RView3 GNODE;                  // (2, 11, NP) node records: VALVE6
  double SCALE = 0.0;            // VALVE6 out: the scale factor
  std::int32_t PHASE = 0;        // VALVE6
  double DT = 0.0;               // VALVE6
};

void VALVE1(ValveArgs& a);
void VALVE2(ValveArgs& a);
void VALVE3(ValveArgs& a);
void VALVE4(ValveArgs& a);
void VALVE5(ValveArgs& a);
void VALVE6(ValveArgs& a);

// The profile of a renumbered table, shared with the flow-driven switching:
// refuses (naming ROUTINE) MAXA or MHT below max(NEQ, 1) entries, then calls
// MAXATE with ID of NDOF entries a node and element rows of NNOD + 1.
void rebuild_profile(const char* routine, std::span<std::int32_t> MAXA, std::span<std::int32_t> MHT,
                     const IView2& ID, const IView2& NEL, std::int32_t NE, std::int32_t NNOD,
                     std::int32_t NEQ, std::int32_t& NWK, std::int32_t NDOF, std::int32_t IUNIT);

// Refuses (naming ROUTINE) an element table below NNOD + 1 rows of NE
// elements or with a node number outside 1..NP among its first NNOD entries.
void require_element_rows(const char* routine, const IView2& NEL, std::int32_t NE, std::int32_t NNOD,
                          std::int32_t NP);

}  // namespace golt
