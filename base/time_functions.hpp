// Time functions and prescribed nodal values.
//
// Every time-dependent quantity is an amplitude times a time function given
// as a table of (t, f) points. TIMFUN interpolates one function linearly;
// ZADVRE evaluates every prescribed value of the deck at the step time and
// writes it into the current slot of its node record (GNODE(2,k,N)).
//
// Tables: TABF(2,NTABFT,MAXTFT) holds point j of function KF at
// TABF(1,KF,j) = t_j and TABF(2,KF,j) = f_j (stride 2*NTABFT reals between
// the points of one function); ITFMAX(KF) is its number of points.
#pragma once
#include <cstdint>

namespace golt {

// Value F of time function KF (NPT points) at time T. T below 1e-20 is read
// as 1e-20; the caller's time is never changed. Outside the table the value of the
// nearest end is taken and the two time-function messages go to IUNIT; a
// time at the last point (to a relative 1e-10, as accumulated step times
// are) takes the last value without messages. NPT < 1 gives F = 0, and the
// listing says after the two messages that the function has no points.
// The first time a function is evaluated outside its table, one console
// line names it, the time and the value held.
void TIMFUN(const double* TABF, double& F, double T, std::int32_t NPT, std::int32_t KF,
            std::int32_t NTABFT, std::int32_t IUNIT);
// Forgets which functions the console was told of (a new run in the process).
void reset_time_function_overruns();

// The value F of time function KF at T by the rule of TIMFUN, without its
// messages: true when T lies in the table (its last point included), false
// outside it, where F is the value of the nearest end (0 without points).
bool time_function_value(const double* TABF, std::int32_t NPT, std::int32_t KF, std::int32_t NTABFT,
                         double T, double& F);

// The least and the largest value of time function KF (NPT points), the
// bounds of every value it interpolates. NPT < 1 gives 0 and 0.
void time_function_range(const double* TABF, std::int32_t NPT, std::int32_t KF, std::int32_t NTABFT,
                         double& FMIN, double& FMAX);

// The value of time function KF (NPT >= 1 points) at time T as TIMFUN takes
// it inside the table, joined by straight lines, and the nearest end value
// outside it, without messages. CURSOR (start at 1) keeps the interval of
// the last call: calls for one function must come in increasing T.
double time_function_at(const double* TABF, std::int32_t NTABFT, std::int32_t KF, std::int32_t NPT, double T,
                        std::int32_t& cursor);

// The factor every prescribed value takes at time T besides its time
// function: the chamber's inflow factor PULFLX(T) with MODMOT = 1, else 1.
// The chamber lives above the ground: motion/pulsating_chamber.cpp hands
// PULFLX in through set_prescribed_motion_factor when the program starts, so
// every program that links the chamber's mesh motion has it.
double prescribed_value_factor(double T);
void set_prescribed_motion_factor(double (*factor)(double));

// Prescribed values at time T: for i = 1..NUMZAD, GNODE(2, NZAD(2,i),
// NZAD(1,i)) = ZADVR(i) * f(T) * prescribed_value_factor(T) of function
// NZAD(3,i). Later records win.
// GNODE is (2,6,NP); NZAD is (3,NUMZAD). NP and CORD are not read.
void ZADVRE(double* GNODE, const double* ZADVR, const std::int32_t* NZAD, const double* TABF,
            double T, const std::int32_t* ITFMAX, std::int32_t NTABFT, std::int32_t IUNIT,
            std::int32_t NUMZAD, std::int32_t NP, const double* CORD);

}  // namespace golt
