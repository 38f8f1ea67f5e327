// Prescribed wall motion of the built-in plane geometries.
//
// MOVWAL runs before the plane element loop in every iteration of every step.
// By the selector MODMOT of the record WALMOT it places the nodes of a
// built-in moving geometry at time T (current coordinates CCORD), writes the
// mesh velocity (new position - position held before the call) / DT into
// VMESH, and prescribes the wall velocities in the current node records
// GNODE(2, 1:2, n). Every position is computed from the input coordinates
// CORD and T, so repeated calls within one step give the same mesh (and, on
// their own, a zero mesh velocity after the first call). On a moving mesh
// (IALE = 1 or 2) the iteration driver forms the mesh velocity after every
// call from the step's start coordinates, (CCORD - CORDO) / DT, and places
// the first step's start mesh with a call at the start time. The element
// loops then see the moved mesh, the mesh velocity and the wall velocities.
//
// Models: 1 and every value not named below, uniform dilation or a pulsating
// inflow row (only while the problem is transient); 2, radial expansion of
// lines of nodes driven by a source (it drives NSTAC and the time word
// itself); 3, two pulsating inflow sections; 5, a dilating channel with wall
// bumps shaped by the four values of "CONST.TXT"; 11, a compression cycle of
// 100 steps; 0 and 4, nothing.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

struct StepContext;
struct IterationState;

// GNODE(2,6,NP), CORD and CCORD (3,NP), ID(6,NP), VMESH(3,NP), ZADVR(NUMZAD),
// NZAD(3,NUMZAD) (null: no records). T is the time word itself (case 2 sets
// it to 0 at step 2) and NSTAC the steadiness word itself (case 2 writes
// it). NU is the kinematic viscosity AMI/GUSM, K the global step number.
// NUMZAD bounds the reads of ZADVR and NZAD. The dilation (model 1) and the
// channel with bumps (5) give their walls the motion's velocity by the rule
// of motion/wall_velocity.hpp: nodes whose velocities are all without
// equations and that no velocity record names. Parameters that would make
// a model divide by zero or address nodes outside 1..NP stop the run with a
// message naming the field. Which velocities a model writes of nodes the
// deck leaves free is refused at input (wall_motion_layout_error).
void MOVWAL(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double& T,
            std::int32_t NP, double* VMESH, double DT, std::int32_t& NSTAC, const double* ZADVR,
            double NU, std::int32_t K, std::int32_t NUMZAD, const std::int32_t* NZAD = nullptr);

// The cases of MOVWAL entered on their own, without the selector or the
// steadiness test, with the same formulas and argument meanings:
//   MOVC02  case 2, radial expansion (sets NSTAC at step 1, clears it and T
//           at step 2); ID and ZADVR are not used
//   MOVC03  case 3, two pulsating inflow sections
//   MOVC05  case 5, the channel with bumps ("CONST.TXT" read at every call)
//   MOVC11  case 11, the compression cycle; T, VMESH, NSTAC, ZADVR and NU are
//           not used
void MOVC02(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double& T,
            std::int32_t NP, double* VMESH, double DT, std::int32_t& NSTAC, const double* ZADVR,
            double NU, std::int32_t K);
void MOVC03(double* GNODE, const double* CORD, double T, std::int32_t NP);
void MOVC05(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
            std::int32_t NP, double* VMESH, double DT, const std::int32_t* NZAD = nullptr,
            std::int32_t NUMZAD = 0);
void MOVC11(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
            std::int32_t NP, double* VMESH, double DT, std::int32_t NSTAC, const double* ZADVR,
            double NU, std::int32_t K);

// The size factor of the dilating motions at time T: 1 + k sin(2 pi (T -
// SHIFT) / TPERM), k = (a - 1) / (a + 1) with a the cube root of 1 +
// VOLCHG. The plane dilation (model 1) and the spatial chamber scale the
// input coordinates by it with SHIFT = TPERM / 4 (the smallest size, 1 - k,
// at T = 0); the channel of model 5 dilates by it with SHIFT = 0. A zero
// TPERM, or VOLCHG = -2, stops the run naming MODMOT (`model`).
double dilation_size(double T, double shift, int model);
// Its time derivative k (2 pi / TPERM) cos(2 pi (T - SHIFT) / TPERM): the
// rate at which a node at distance d from the centre of the dilation moves,
// d times it.
double dilation_rate(double T, double shift, int model);
// The factor of the x coordinates in step K of the compression cycle
// (model 11): 1 - 0.4 KS / 20 in phase steps KS = 1-20 of each 100, back to
// 1 over steps 21-40, 1 for the rest of the cycle.
double compression_size(std::int32_t K);

// A motion may write only velocities that have no equation. The plane
// motions that write velocities by their node layout (the compression cycle
// 11: the x velocity of the last node of each line of m nodes, m the first
// node with both velocities fixed; the radial expansion 2: the x velocity
// of the last node of each line of NODLIN + 1 nodes off the axis; the
// inflow sections 3: both velocities of the inner nodes of the last two
// sections; the inflow row of 1 with WMP30 = 1 in a transient run: the y
// velocity of its two rows) against the codes as read IDKOD(6, NP): the
// message when such a velocity is free (its field "CODE k", the motion, its
// layout, the node), with the first such node in *NODE and its velocity
// component k (the field CODE k of its NODE-CARD) in *CODE; empty when
// none is. Spatial groups (the chamber) write only fixed velocities.
std::string wall_motion_layout_error(std::int32_t NETIP, std::int32_t NSTAC, std::int32_t NP,
                                     const std::int32_t* IDKOD, const double* CORD, std::int32_t* NODE,
                                     int* CODE);

// The four values C1..C4 of "CONST.TXT" in the working directory, one per
// record, each the first value of its record read by the list-directed rules
// (blank records are passed over). A missing or unreadable file, a missing
// value or one that is not a number stops the run with a message naming the
// file.
void read_const_txt(double C[4]);

// Whether step K of a group of type NETIP starts the run's clock anew at
// t = 0: step 2 of the plane radial expansion (MODMOT = 2), whose step 1 is
// solved steady and whose motion starts there, so that step K runs at
// t = DT(3) + ... + DT(K).
bool radial_expansion_restarts_clock(std::int32_t NETIP, std::int32_t K);

// Whether the pulsating inflow row (plane MODMOT = 1 with WMP30 = 1, in a
// transient run: NSTAC = 0) writes its rows; it leaves the mesh where it is.
bool inflow_row_runs(std::int32_t NETIP, std::int32_t NSTAC);

// The step's prescribed values (the records at the step time, then the
// inflow row, so that the row's previous state is its own values, not the
// inflow factor's product of the records that name it; MOVWAL writes the
// row again before every plane loop) written over the node records' current values, and the values
// they replace kept as the step's previous values there: the time term of
// the free nodes next to a prescribed one then sees the boundary's own
// change over the step. At step 1 the replaced values are the prescribed
// values at the start time, VVREME - DT: a record that ramps from zero
// starts from zero, a constant one (an impulsive start) from its own value,
// never from an initial state that differs from it.
void prescribed_values_at_step(StepContext& s, double DT);
// After previous := current: the previous values of the prescribed entries
// that prescribed_values_at_step kept.
void keep_previous_prescribed(StepContext& s);

// MOVWAL on the segments of one step: T = VVREME, NU = AMI/GUSM,
// K = KKORAK, DT of the current period. The driver's before-plane-loop
// service.
void MOVWAL_step(StepContext& s, IterationState& it);

}  // namespace golt
