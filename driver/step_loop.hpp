// The period/step loop TIMLOP, the step driver STEPDR, the memory report
// PRMEMO and the end of the run ENDANA.
#pragma once
#include <cstdint>
#include <vector>

#include "base/common_records.hpp"
#include "base/run_clock.hpp"
#include "driver/iteration_driver.hpp"
#include "solvers/mumps_bridge.hpp"

namespace golt {

void TIMLOP(const std::int32_t* NKORP, const double* DT, std::int32_t NPER, std::int32_t LHEAD,
            std::int32_t LFREE);
// One step of the run clock (base/run_clock.hpp): STEP gives its period,
// number, time and DT.
void STEPDR(std::int32_t LHEAD, const RunStep& step, std::int32_t LFREE);
void PRMEMO(std::int64_t LMAX, std::int64_t NTOT, std::int32_t IUNIT, std::int32_t K,
            std::int64_t NWK);
// The sparse solver's own memory, after the first factorisation of the run:
// the analysis estimate (INFOG(17)) and the memory allocated for the
// factorisation (INFOG(19)), both in MB, and the bytes of the matrix records
// the bridge holds; on the listing and the console, below PRMEMO's lines.
void PRMEMS(std::int32_t IUNIT, std::int64_t estimate_mb, std::int64_t allocated_mb, double record_bytes);
// The processes the parallel solver ran on, with each one's share of the
// factors and of MUMPS's memory (by rank).
void PRMEMP(std::int32_t IUNIT, const std::vector<MumpsShare>& shares);
[[noreturn]] void ENDANA(std::int32_t IUNIT);

// The iteration driver STEPDR calls (ITERDR; tests may put their own in).
using IterationDriver = void (*)(StepContext&);
void set_iteration_driver(IterationDriver driver);

}  // namespace golt
