// Flow index (VFAI) of the first period of a run.
//
// At step 1 the reference pressure P0 (the largest nodal pressure magnitude)
// is kept. At the last step of the first period, NKORP(1), a model of the
// pressure drop over the flow, dP(x) = a x + b x^2, is fitted through the
// flows V1 = A Q1 and V2 = A Q2 (A the total area of the surface-traction
// faces, Q1 and Q2 time function 1 at t = 1 and t = NKORP(1), read as
// TIMFUN reads it, so a time on a table point takes its value) and the
// pressure change Pd of that step; its mean M over the flows 0 .. 4000 gives
// the flow index 1 - M/R, R = 13332 times the smallest power of ten that is
// not below M. The intermediate values go to the default file of unit 777,
// the index to "vFAI.txt" (unit 142). Where the index is undefined (no
// face area, time function 1 without points, zero or outside its table at
// either time, or the same at both, so that the two flows fit no model) the
// listing says why and neither file gets a number for the step: "vFAI.txt"
// is left empty.
#pragma once
#include <cstdint>

namespace golt {

// TABF(2,NTABFT,*), ITFMAX(NTABFT), GNODE(2,6,NP), NGPSIL(8,MAXSIL),
// CORD(3,NP), NKORP(NPER). IIZLAZ is the listing, for an undefined index.
void VFAI(const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
          std::int32_t IIZLAZ, const double* GNODE, std::int32_t NP, std::int32_t KKORAK,
          const std::int32_t* NGPSIL, const double* CORD, std::int32_t MAXSIL,
          const std::int32_t* NKORP);

// What the index takes from the input alone: the area A of the records'
// faces NGPSIL(8, MAXSIL) on CORD(3, NP), time function 1 at T = 1 (Q1) and
// at T = NKORP1 = NKORP(1) (Q2), and WHY, the listing's reason, where these
// leave the index undefined (nullptr where they let it be formed; its
// pressures may still give the model no finite mean). VFAI judges by it,
// and so does the input check of records that only the index would read.
struct FlowIndexInput {
  double A = 0.0, Q1 = 0.0, Q2 = 0.0;
  const char* why = nullptr;
};
FlowIndexInput flow_index_input(const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
                                const std::int32_t* NGPSIL, const double* CORD, std::int32_t NP,
                                std::int32_t MAXSIL, std::int32_t NKORP1);

// The reference pressure kept between calls (for tests that run several
// problems in one process).
double flow_index_reference_pressure();
void reset_flow_index();
// The reference pressure of a continued run, from its restart file.
void set_flow_index_reference_pressure(double p0);

}  // namespace golt
