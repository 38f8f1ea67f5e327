// The process-wide records of the solid model: the muscle activation SOLACT,
// the material model SOLMOD, the table of material models MODTAB and the
// pointers and counts of the solid's nodal arrays SOLSEG.
//
// Nothing in the program fills them: a caller that sets up a solid analysis
// fills them before its first call of SOLTET (solid/model/soltet.hpp), apart
// from ACTA and ACTB, which ACTCOF writes. Pointer fields are 1-based word
// pointers into the work array handed to SOLTET (a pointer L designates the
// segment that begins at word L; 0 means not set). They are zero at program
// start; reset_common_records() puts them back to zero.
#pragma once
#include <cstdint>

namespace golt {

// Material model numbers run from 1 to SOLID_MODELS.
inline constexpr int SOLID_MODELS = 50;

// Material models that SOLTET knows.
inline constexpr std::int32_t MODSOL_ELASTIC = 1;       // linear elastic, one solve a step
inline constexpr std::int32_t MODSOL_HEART_MUSCLE = 16;  // heart muscle, Newton iterations
// The model whose property table gives the activation coefficients.
inline constexpr std::int32_t MODEL_ACTIVATION = 13;

struct SOLACT_t {
  std::int32_t IACTIV = 0;  // 1: ACTCOF runs at the start of every SOLTET call
  std::int32_t NTFACT = 0;  // number of activation time functions
  std::int32_t LTFACT = 0;  // their table TABF(2, NTFACT, points), 64-bit reals
  std::int32_t LNPACT = 0;  // their point counts ITFMAX(NTFACT), 32-bit integers
  double ACTA = 0.0;        // activation coefficients, written by ACTCOF
  double ACTB = 0.0;
};

struct SOLMOD_t {
  std::int32_t MODSOL = 0;  // material model of the solid: 1 elastic, 16 heart muscle
};

// Entry m of each table (m = 1..50) is element m - 1.
struct MODTAB_t {
  std::int32_t MODN1[SOLID_MODELS] = {};   // handed on to the muscle element loops
  std::int32_t MODLD[SOLID_MODELS] = {};   // leading dimension of model m's property table
  std::int32_t LMODPT[SOLID_MODELS] = {};  // model m's property table P(MODLD(m), *), reals
};

struct SOLSEG_t {
  std::int32_t LSOLTR = 0;  // translations TRSOL(3, NP), reals
  std::int32_t LSOLVL = 0;  // velocities VLSOL(3, NP), reals
  std::int32_t LSOLX0 = 0;  // base values X0SOL(3, NP) of the translations, reals
  std::int32_t LSOLNA = 0;  // a further nodal array of the muscle element loops
  std::int32_t LSOLFL = 0;  // node switch NFLSOL(NP), integers: updated and printed when not 0
  std::int32_t LSOLID = 0;  // equation numbers IDS2(3, NP) read by the update, integers
  std::int32_t LVTOT = 0;   // VTOT(NEQSOL), the sum of the step's increments, reals
  std::int32_t NEQSOL = 0;  // number of equations of the solid model
  std::int32_t LFIBND = 0;  // nodal fibre directions (muscle loops)
  std::int32_t LSHEND = 0;  // nodal sheet directions (muscle loops)
  std::int32_t LLEVND = 0;  // three stretch-level indices per node (muscle loops)
  std::int32_t LSHLND = 0;  // one shear-level index per node (muscle loops)
  std::int32_t ISOLKS = 0;  // handed on to the muscle loops
  std::int32_t IFIBIN = 0;  // handed on to the muscle loops (2: nodal fibre and sheet given)
};

inline SOLACT_t SOLACT;
inline SOLMOD_t SOLMOD;
inline MODTAB_t MODTAB;
inline SOLSEG_t SOLSEG;

// Puts the four records back to zero (called by reset_common_records()).
void reset_solid_records();

}  // namespace golt
