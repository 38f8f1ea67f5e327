// The process-wide common records: switches and parameters that many routines
// test, zero at program start, filled by the card readers. One struct per
// record, one instance each, fields in record order.
#pragma once
#include <cstdint>

namespace golt {

inline constexpr int MAX_MATERIALS = 20;
inline constexpr int MAX_PERIODS = 100;

struct ANCTRL_t {
  std::int32_t NPRINT = 0;  // printing interval
  std::int32_t IBOUND = 0;  // result-file format switch and view-file gate
  std::int32_t IALE = 0;    // 2 moving-mesh loops; 1 relative convective velocity
  std::int32_t METOD = 0;   // 1 coupled, 2 explicit-implicit, 3 no update branch, 4 segregated
  std::int32_t IALFA = 0;   // increment factor selector
  std::int32_t IREPT = 0;   // repeat-the-step flag (never set by input)
};

struct INDFLB_t {
  std::int32_t INDFL = 0;   // 0 fluid+heat, 1 fluid, 2 heat, 20 velocity-only renumbering
  std::int32_t LIDKOD = 0;  // pointer to IDKOD(6,NP)
};

struct MATPRP_t {
  std::int32_t NMATT = 0;
  double DENS[MAX_MATERIALS] = {};
  double AMIMAT[MAX_MATERIALS] = {};
  double CONDUC[MAX_MATERIALS] = {};
  double SPECH[MAX_MATERIALS] = {};
  // Body acceleration along z from the fluid card (x and y are the control
  // words FB2 and FB3); the spatial loops apply it to the z rows.
  double GZ = 0.0;
};

struct SOLFLG_t {
  std::int32_t INDFAC = 0;  // 1 factorise at iteration 0 only
  std::int32_t INDSYM = 0;  // 1 symmetric skyline, else the unsymmetric pair
};

struct SPRSOL_t {
  std::int32_t INDSPA = 0;  // 1 sparse path (Sparse Assembler and MUMPS)
  std::int32_t IUSPA1 = 0;  // 987 on the sparse path
  std::int32_t IUSPA2 = 0;  // 988 on the sparse path
};

struct SEGPAR_t {
  double CMIX1 = 0.0, CMIX2 = 0.0, CMIX3 = 0.0;
  double RELAXW = 0.0;
};

struct PRTSEL_t {
  std::int32_t INDSC = 0;  // 1 chosen-step output
};

struct STPSEL_t {
  std::int32_t KSTINT = 0, KSTFIR = 0, KSTLAS = 0;
};

struct INIUNV_t {
  std::int32_t INITUN = 0;  // 1 start from "INITIAL.UNV"
  double TIMINI = 0.0;      // its start time
};

struct OUTLET_t {
  std::int32_t INDOUT = 0;
  double COUT1 = 0.0, COUT2 = 0.0, COUT3 = 0.0;
  double OUTPRV = 0.0, OUTVAL = 0.0;
};

// Prescribed wall and mesh motion model; MODMOT selects it (0 none).
struct WALMOT_t {
  double WMP01 = 0, WMP02 = 0, WMP03 = 0, WMP04 = 0, WMP05 = 0, WMP06 = 0, WMP07 = 0;
  std::int32_t NODACR = 0, WMP09 = 0;
  double WMP10 = 0, WMP11 = 0, WMP12 = 0, WMP13 = 0, WMP14 = 0;
  double DMOT = 0;
  double WMP16 = 0, WMP17 = 0, WMP18 = 0, WMP19 = 0, WMP20 = 0, WMP21 = 0;
  double VOLCHG = 0, VOLBAS = 0, TPERM = 0, WMP25 = 0;
  std::int32_t WMP26 = 0, NODLIN = 0, WMP28 = 0, WMP29 = 0, WMP30 = 0, WMP31 = 0;
  std::int32_t MODMOT = 0;
};

// Fluid-solid interface files (motion/interface_files.hpp). NPAIR is set to 0
// by the input driver and raised only by the pair builder MKPAIR, which also
// keeps the record table of the solid result file in RECTAB; the solid fields
// come from the coupled solid analysis's configuration.
struct FSIFIL_t {
  std::int32_t IDAUNT = 0;  // unit of the solid result file (direct access)
  std::int32_t IRECDA = 0;  // last record read from it
  std::int32_t KSTSOL = 0;  // row of the record table in use
  std::int32_t NEQSOL = 0;  // length of the solid result vectors
  std::int32_t NPSOL = 0;   // solid nodes
  std::int32_t LRECDA = 0;  // record length of the solid result file, bytes
  std::int32_t ISOLTB = 0;  // 0 selects the alternative displacement column
  std::int32_t IPAIRU = 0;  // unit of the pair file "ZIGOLI"
  std::int32_t NPAIR = 0;   // interface node pairs
  const std::int32_t* RECTAB = nullptr;  // record table (KSTSOL rows, column by column)
};

// Normal derivatives of the tangential velocity at a wall-side point, left by
// the plane kernel in side mode 1 for the plane wall quantity.
struct SIDDER_t {
  double DUDN = 0.0, DVDN = 0.0;
};

struct DEBUGF_t {
  std::int32_t IDEBUG = 0;
};

struct LANGUG_t {
  std::int32_t ISRPS = 0;  // 1 English, 0 the second language
};

struct INPFOR_t {
  std::int32_t INDFOR = 0;
};

// State of the minimal standard generator (multiplier 48271, modulus
// 2^31 - 1) that the random test-mesh generator draws from: 1 at program
// start and never reseeded; std::minstd_rand carries on from it.
struct RNDGEN_t {
  std::uint32_t STATE = 1;
};

// Lumped balloon outlet model (tools/post/balloon_outlet): second outlet,
// then the first outlet and the common tube pressure.
struct BALLON_t {
  double VOLT2 = 0.0, PBALL2 = 0.0, VSR2 = 0.0, PBOX2 = 0.0;
  double VOLT = 0.0, PBALL = 0.0, VSR = 0.0, PTUBE = 0.0, PBOX = 0.0;
};

// The six material points BALLN2 follows through the flow: position, nearest
// node (0 until found) and the distance to it.
struct BALTRK_t {
  double P[6][3] = {};
  std::int32_t NEAR[6] = {};
  double DIST[6] = {};
};

// Row re-positioning along Bezier curves (tools/post/bezier_rows): ANGCH1
// serves ANG3D1/ANG3D2, ANGCH2 ANG3D3/ANG3D4.
struct ANGCH_t {
  std::int32_t ICHOS[100] = {};  // chosen nodes of the current row, in row order
  double XBEZ[3] = {};           // the last curve point computed
  std::int32_t NNBEZ = 0;        // NDIM of the last call
};

// The code vector that the half-model cut writer OGRAN7 keeps from node to
// node and from call to call (0 at program start): a node whose equation
// number is negative repeats the code of the node written before it.
struct HALFCD_t {
  std::int32_t C[5] = {};
};

// The time scheme of a transient run. NSTAC = 2 on BASIC-DATA-1 takes the
// second-order backward difference (BDF2); the control block's NSTAC holds 0
// for it as for backward Euler, so every test of a transient run reads
// alike. The state two steps back lives in the step segment UPREV2(6,NP)
// (driver/step_loop.cpp), carried from step to step; ITERDR shifts it at the
// start of each step (advance_time_history) and sets the coefficients the
// shared time term takes (elements/loop/time_term.hpp). A restart of a BDF2
// run needs UPREV2 and the fields NHIST and DTPREV.
struct TIMSCH_t {
  std::int32_t ISCHEM = 0;  // 0 backward Euler, 2 BDF2
  std::int32_t NHIST = 0;   // transient steps behind GNODE(1) (0 at the start and after a steady step, at most 2)
  double DTPREV = 0.0;      // DT of the step that ended on the state GNODE(1)
  // Coefficients of the step in hand: the time derivative is
  // A0 (u - u*) / DT with u* = GNODE(1) + BETA (GNODE(1) - UPREV2);
  // backward Euler is A0 = 1, BETA = 0.
  double A0 = 1.0;
  double BETA = 0.0;
  // w = DT / DTPREV of the step in hand, 0 where it has no state two steps
  // back: the explicit terms of a BDF2 step extrapolate to its end with it
  // (the excitation model, elements/spatial/excitation.hpp).
  double OMEGA = 0.0;
};

inline ANCTRL_t ANCTRL;
inline TIMSCH_t TIMSCH;
inline INDFLB_t INDFLB;
inline MATPRP_t MATPRP;
inline SOLFLG_t SOLFLG;
inline SPRSOL_t SPRSOL;
inline SEGPAR_t SEGPAR;
inline PRTSEL_t PRTSEL;
inline STPSEL_t STPSEL;
inline INIUNV_t INIUNV;
inline OUTLET_t OUTLET;
inline WALMOT_t WALMOT;
inline FSIFIL_t FSIFIL;
inline SIDDER_t SIDDER;
inline DEBUGF_t DEBUGF;
inline LANGUG_t LANGUG;
inline INPFOR_t INPFOR;
inline RNDGEN_t RNDGEN;
inline BALLON_t BALLON;
inline BALTRK_t BALTRK;
inline ANGCH_t ANGCH1;
inline ANGCH_t ANGCH2;
// NDIM as last handed to the face area of the tube tables (never read back).
inline std::int32_t NNFACE = 0;
inline HALFCD_t HALFCD;

// Prints " NAME" on the console when IDEBUG > 0 (the debug name of a routine).
void debug_name(const char* name);

}  // namespace golt
