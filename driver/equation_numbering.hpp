// Equation numbering: turns the degree-of-freedom codes of the nodes into
// equation numbers.
//
// ID(6,NP): ID(k,N) is the equation of degree of freedom k of node N (1-3
// velocity, 4 pressure, 5 temperature, 6 electric potential), 0 when it has
// none. While a NODE-CARD is read ID holds that node's codes (0 free,
// nonzero fixed); the codes after forcing are also kept in IDKOD(6,NP),
// which the iteration driver renumbers from when its methods need it.
//
// Every form here numbers each free degree of freedom of the set it covers
// exactly once, 1..NEQ without gaps, and gives every other one 0.
#pragma once
#include <cstdint>

namespace golt {

// First numbering, run after each NODE-CARD: for k = 1..6 of node N, a code
// 0 takes the next number (NEQF + 1), any other code gives 0. NEQF starts at
// 0 before the first card, so numbers follow the card order.
void number_node_equations(std::int32_t* ID, std::int32_t N, std::int32_t& NEQF);

// Renumbering with the pressure equations last (MBAND = 1): passes over the
// nodes in node order, velocities (1-3) first, then temperature (5), then
// pressure (4), then degree of freedom 6; only degrees of freedom that have
// an equation (ID > 0) are numbered, so the set of equations is unchanged
// and only their order changes. NETIP other than 2 or 3 leaves ID as it is.
// PENALT is accepted for the caller's argument list: a penalty run's
// pressures are already fixed by their codes where they carry no equation.
void RENPRS(std::int32_t* ID, std::int32_t& NEQF, std::int32_t NP, double PENALT,
            std::int32_t NETIP);

// Explicit-implicit method with IALE = 1: the velocity numbers move into
// IDBRZ(3,NP) (as they were), ID keeps only pressure and temperature,
// renumbered node by node from 1; NEQF is their count.
void RENEXI(std::int32_t* IDBRZ, std::int32_t* ID, std::int32_t NP, std::int32_t& NEQF);

// Renumbering from the codes IDKOD: node by node, degrees of freedom k with
// dofs[k-1] true and IDKOD(k,N) = 0 take the next number in increasing k;
// all others get 0. NEQ is the count.
void number_from_codes(std::int32_t* ID, const std::int32_t* IDKOD, std::int32_t NP,
                       const bool (&dofs)[6], std::int32_t& NEQ);

// The renumberings of the iteration driver, all from IDKOD:
// velocity only (INDFL = 20): degrees of freedom 1-3.
void number_velocity_only(std::int32_t* ID, const std::int32_t* IDKOD, std::int32_t NP,
                          std::int32_t& NEQ);
// One segregated pass by its code: 0 and 4 pressure, 1, 2, 3 one velocity
// component, 5 velocities 1-3, any other code degrees of freedom 1-4.
void number_pass(std::int32_t* ID, const std::int32_t* IDKOD, std::int32_t NP,
                 std::int32_t IPCODE, std::int32_t& NEQ);

// Earlier form of the pressure-last renumbering, working on codes as read
// (before any numbering): the passes of RENPRS (plane 1-3, 5, 4; spatial
// 1-3, 4), a value 0 or below takes a new number, any other gives 0.
// Degrees of freedom outside the passes keep their value.
void renumber_codes_pressure_last(std::int32_t* ID, std::int32_t& NEQF, std::int32_t NP,
                                  std::int32_t NETIP);

}  // namespace golt
