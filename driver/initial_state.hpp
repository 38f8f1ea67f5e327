// Initial state at the end of input, and the initial-temperature file.
//
// INISTA puts the problem at time 0: step counter and time zero, node records,
// nodal forces and the equation-ordered solution cleared, current
// coordinates = input coordinates, and the per-node count INDEL (elements
// per node in plane problems, wall faces per node in spatial ones). When the
// RESTART-CARD asked for it (INIUNV.INITUN = 1) it reads the start time and
// the initial temperatures from "INITIAL.UNV". Spatial problems (NETIP = 3)
// start every node's temperature (the potential of the excitation model)
// from T, the INITIAL-VALUE-CARD's value; the file, when read, overrides it.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

// CORD, CCORD (3,NP); NEL (NP2DMX+1,NET); TT1 (NEQF); INDEL (NP);
// SILE (NETIP,NP); GNODE (2,6,NP); ID (6,NP). KKORAK and TIME out.
void INISTA(const double* CORD, double* CCORD, const std::int32_t* NEL, double* TT1,
            std::int32_t* INDEL, double* SILE, std::int32_t NET, std::int32_t NP,
            std::int32_t NEQF, std::int32_t NP2DMX, std::int32_t& KKORAK, double& TIME,
            std::int32_t NETIP, double* GNODE, const std::int32_t* ID, double T = 0.0);

// Reads the initial-temperature file at `path` (unit 88): the start time,
// then NP pairs of records (node number in I10; its temperature), into
// TIMINI and the previous and current temperature of each node listed.
// A file that does not exist means no initial temperatures: nothing is
// changed and false is returned. A short file, an unreadable record or a
// node number outside 1..NP stops the run with a message naming the record.
bool read_initial_temperatures(double* GNODE, std::int32_t NP, double& TIMINI,
                               const std::string& path = "INITIAL.UNV");
// The start time of the file, its first value, for the deck's checks of the
// run's times: false (and nothing said) where the file or the value cannot
// be read, or the value is below 0; the reader above names those.
bool peek_initial_start_time(double& TIMINI, const std::string& path = "INITIAL.UNV");

// The pressure level of the start: the free pressures (code 4 = 0) of the
// nodes that carry one take the lowest of the prescribed pressures of such
// nodes (GNODE(2,4,.) at the step time), so that a deck whose prescribed
// pressures all stand at a level L starts from the same state as at level
// 0 shifted by L, not from a spike at the prescribed node whose gradient
// sets a fluid at rest moving. Nothing changes in the penalty form
// (PENALT >= 1), without a prescribed pressure, or when the lowest one is 0.
void start_at_pressure_level(double* GNODE, const std::int32_t* IDKOD, const std::int32_t* NEL,
                             std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET, std::int32_t NP,
                             double PENALT);

}  // namespace golt
