// The data of one step, as the step driver hands it to the element loops and
// their services: StepContext (the input segments through the control
// blocks, the step segments) and IterationState (the locals of one step the
// loops and the solution see). Every loop takes this pair.
#pragma once
#include <cstdint>
#include <string>

#include "base/control_blocks.hpp"
#include "base/run_clock.hpp"

namespace golt {

// Everything one step works on: the input segments (through the control
// blocks), the step segments, and the step driver's words. Pointers address
// work-array segments; the control blocks are the ones in the array, so
// writes to them (NWKF, METOD via ANCTRL, VVREME ...) persist between steps.
struct StepContext {
  std::string title;          // 130 characters, the first 80 the heading
  ICONTR* ic = nullptr;       // integer control block, in place
  RCONTR* rc = nullptr;       // real control block, in place
  std::int32_t IPER = 0;      // period number (step.period)
  std::int32_t LFREE = 0;     // first word of the step area
  std::int32_t LSTEPEND = 0;  // the step driver's free word after R
  std::int32_t LMAX0 = 0;     // start of the matrix area (before AU)
  std::int64_t NTOT = 0;
  std::int32_t* repeat = nullptr;  // the step driver's repeat flag
  // The step in hand on the run clock (base/run_clock.hpp), set where the
  // step starts: its period, number, summed time and DT, and the step before
  // it in this run. Every loop takes the step's DT from here (step.DT).
  RunStep step;

  // Input segments (from ICONTR and INDFLB).
  double* DT = nullptr;          // DT(NPER)
  std::int32_t* NKORP = nullptr; // NKORP(NPER)
  std::int32_t* ID = nullptr;    // ID(6,NP)
  double* CORD = nullptr;        // CORD(3,NP)
  std::int32_t* NEL = nullptr;   // NEL(NDIM+1,NET)
  std::int32_t* NZAD = nullptr;  // NZAD(3,NUMZAD)
  double* ZADVR = nullptr;       // ZADVR(NUMZAD)
  double* TABF = nullptr;        // TABF(2,NTABFT,MAXTFT)
  std::int32_t* ITFMAX = nullptr;
  std::int32_t* NGPSIL = nullptr;  // NGPSIL(8,MAXSIL)
  std::int32_t* MAXA = nullptr;
  std::int32_t* MHT = nullptr;
  double* TT1 = nullptr;         // UEQV, the equation-ordered solution
  double* TT10 = nullptr;
  double* CCORD = nullptr;       // CCORD(3,NP)
  std::int32_t* INDEL = nullptr; // INDEL(NP)
  double* SILE = nullptr;        // SILE(NETIP,NP)
  std::int32_t* IDBRZ = nullptr; // IDBRZ(3,NP)
  double* GNODE = nullptr;       // GNODE(2,6,NP)
  std::int32_t* IDKOD = nullptr; // IDKOD(6,NP)

  // Step segments, in the order they are carved.
  double* VMESH = nullptr;   // VMESH(3,NP)
  double* CORDO = nullptr;   // CORDO(3,NP)
  // Set by the iteration driver when CORDO holds the start of the step of a
  // plane mesh that the wall motion moves under IALE = 0: the loops see no
  // mesh velocity then, and the wall-face rule forms the step's motion from
  // CORDO itself.
  bool unseen_motion = false;
  double* PRIT = nullptr;    // PRIT(IDPRIT,NET)
  double* EXCST = nullptr;   // excitation recovery state (3,NP)
  double* UPREV2 = nullptr;  // UPREV2(6,NP), BDF2 only: the state two steps back (TIMSCH)
  // CORDO2(3,NP), BDF2 on a mesh that the wall motion moves under IALE = 1
  // only: the coordinates at the start of the previous step, for the mesh
  // velocity of the scheme's own difference.
  double* CORDO2 = nullptr;
  double* XMLUMP = nullptr;  // XMLUMP(NP), METOD = 2
  double* LEXIM = nullptr;   // 3*NP, METOD = 2
  double* LALEA = nullptr;   // 3*NP, IALE = 2
  double* LALEB = nullptr;   // 3*NP, IALE = 2
  double* SKE = nullptr;     // SKE(NDES,NDES)
  double* SHEAR = nullptr;   // SHEAR(3,NP)
  double* AU = nullptr;      // NWKF
  double* AL = nullptr;      // NWKF, INDSYM = 0
  double* R = nullptr;       // R(NEQF)
};

// The locals of one step that the element loops and the solution see.
struct IterationState {
  std::int32_t ITER = 0;     // iteration number, from 0
  std::int32_t NEQ = 0;      // equations of the numbering in force
  std::int32_t NWK = 0;      // stored terms of its profile
  std::int32_t NGAUSS = 0;   // Gauss order of the element loops
  double ALFA = 1.0;         // increment factor
  std::int32_t IPASS = 1;    // pass number of a segregated step
  std::int32_t NPASS = 4;    // passes of a step
  std::int32_t IPCODE = 0;   // pass code IPASTB(IPASS)
  std::int32_t method_word = 0;  // the method code the loops apply (METOD)
  // INDFAC as the loops must apply it: 0 in an iteration whose numbering
  // changed since the last factorisation, so the matrix is assembled anew.
  std::int32_t INDFAC = 0;
  std::int32_t element_counter = 0;  // written by the loops
  double side_pressure = 0.0;        // written by the plane kernel in side mode
  std::int32_t upwind = 0;           // no loop applies the upwind weighting
  // The sum of the continuity residuals G^T U over the numbered pressures of
  // a segregated pressure pass, written by its loop: the discrete net flux
  // through the walls, which the held group's equation takes (see
  // segregated_level.hpp).
  double continuity_sum = 0.0;
};

}  // namespace golt
