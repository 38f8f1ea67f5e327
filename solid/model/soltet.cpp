// SOLTET, SOLGAT, SOLSLV and ACTCOF (see the header for the steps).
#include "solid/model/soltet.hpp"

#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "driver/control_cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/solid_loop_table.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/model/solid_solve.hpp"
#include "solid/model/solid_update.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt {

namespace {

// Loads reach the interface nodes scaled by this fixed factor.
constexpr double LOAD_FACTOR = 1.0e-5;
// Node kind flags of NODREC word 11.
constexpr std::int32_t NODE_REGION_ONLY = 0;
constexpr std::int32_t NODE_NOT_IN_REGION = 1;
constexpr std::int32_t NODE_INTERFACE = 2;

[[noreturn]] void refuse(const std::string& message) { fatal("SOLTET: " + message, EXIT_INPUT); }

std::string s(std::int64_t v) { return std::to_string(v); }

// L counts 32-bit words from 1, while a real fills two of them: L = 5 starts at A[4], and the next
// real begins at word 7.
double* real_at(std::int32_t* A, std::int32_t L) { return reinterpret_cast<double*>(A + (L - 1)); }
std::int32_t* int_at(std::int32_t* A, std::int32_t L) { return A + (L - 1); }

// Node and word both count from 1: word 11 of node 3 is NODREC[11 * 2 + 10], which is NODREC[32].
std::int32_t& word(std::int32_t* NODREC, std::int64_t node, int w) {
  return NODREC[11 * (node - 1) + (w - 1)];
}

// Step 1: word 11 of every node from the kinds of the elements it belongs to.
void node_kinds(const SOLTETArgs& a) {
  for (std::int64_t n = 1; n <= a.NP; ++n) word(a.NODREC, n, 11) = NODE_NOT_IN_REGION;
  const std::int64_t ld = a.NDIM + 1;
  // The region pass must come first: in the solid pass a flag of 0 then means that a region
  // element already touched the node, and it becomes an interface node. In the opposite order the
  // region pass would overwrite shared nodes with 0. Nodes met only by solid elements keep the
  // initial 1, and a second solid element leaves a 2 as it is.
  for (const std::int32_t pass : {KIND_REGION, KIND_SOLID})
    for (std::int64_t e = 0; e < a.NET; ++e) {
      const std::int32_t* row = a.NEL + ld * e;
      if (row[a.NDIM] != pass) continue;
      for (int i = 0; i < a.NNOD; ++i) {
        std::int32_t& flag = word(a.NODREC, row[i], 11);
        if (pass == KIND_REGION)
          flag = NODE_REGION_ONLY;
        else if (flag == NODE_REGION_ONLY)
          flag = NODE_INTERFACE;
      }
    }
}

// Step 2: codes of words 6-8; a free component takes the next number.
std::int32_t number_equations(const SOLTETArgs& a) {
  std::int32_t neq = 0;
  for (std::int64_t n = 1; n <= a.NP; ++n)
    for (int k = 1; k <= 3; ++k) {
      std::int32_t& id = a.IDSOL[3 * (n - 1) + (k - 1)];
      // Codes 0, 1, 0 on the first node give equations 1, 0, 2, and the next free component takes
      // 3. The 0 marks a fixed component, which the load, accumulation and update loops all skip.
      id = word(a.NODREC, n, 5 + k) == 0 ? ++neq : 0;
    }
  return neq;
}

// Runs after assembly in every iteration, because SOLTET clears R before each one and the loads
// would otherwise be missing from the later right-hand sides.
void add_loads(const std::int32_t* NODREC, const std::int32_t* IDSOL, const double* FSOL,
               std::int32_t NDOF, std::int32_t NP, double* R) {
  if (FSOL == nullptr) return;
  for (std::int64_t n = 0; n < NP; ++n) {
    if (NODREC[11 * n + 10] != NODE_INTERFACE) continue;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t e = IDSOL[3 * n + k];
      // A load on a fixed component has no equation and is left out. For a free one, an FSOL entry
      // of 2.0E5 adds 2.0 to R.
      if (e != 0) R[e - 1] += LOAD_FACTOR * FSOL[NDOF * n + k];
    }
  }
}

// Valid only after the solve, when R holds the increment instead of the right-hand side. Fixed
// components of USOL keep their values.
void accumulate(const std::int32_t* IDSOL, std::int32_t NP, const double* R, double* USOL) {
  for (std::int64_t p = 0; p < 3 * static_cast<std::int64_t>(NP); ++p)
    if (IDSOL[p] != 0) USOL[p] += R[IDSOL[p] - 1];
}

[[noreturn]] void iteration_limit(const SOLTETArgs& a) {
  fio::write_fmt(a.IIZLAZ,
                 "(//' MAX NUMBER OF ITERATIONS FOR SOILD THETRA MODEL IS',' REACHED - STOP'/"
                 "' STEP NUMBER............... ',I5/' MAX NUMBER OF ITERATIONS...',I5)",
                 {a.KKORAK, a.MAXIT});
  stop_run(EXIT_FATAL);
}

// The heart muscle keeps its step in the arrays of SOLSEG.
void check_newton_arrays() {
  // Pointers are word numbers counted from 1, so a value below 1 means the segment was never set;
  // real_at or int_at would turn it into an address before the work array.
  const SOLSEG_t& g = SOLSEG;
  const struct {
    const char* name;
    std::int32_t value;
  } need[] = {{"LVTOT", g.LVTOT},   {"LSOLTR", g.LSOLTR}, {"LSOLVL", g.LSOLVL},
              {"LSOLX0", g.LSOLX0}, {"LSOLFL", g.LSOLFL}, {"LSOLID", g.LSOLID}};
  for (const auto& n : need)
    if (n.value < 1)
      refuse("MODSOL = " + s(SOLMOD.MODSOL) + " ITERATES ON THE ARRAYS OF SOLSEG, BUT " + n.name +
             " = " + s(n.value));
}

void run_activation(std::int32_t* A, const SOLTETArgs& a) {
  const int m = MODEL_ACTIVATION - 1;
  const double* P = real_at(A, MODTAB.LMODPT[m]);
  // A missing table is passed as null instead of being refused here, since ACTCOF needs it only
  // when the property table names a time function.
  const double* tabf = SOLACT.LTFACT >= 1 ? real_at(A, SOLACT.LTFACT) : nullptr;
  const std::int32_t* itfmax = SOLACT.LNPACT >= 1 ? int_at(A, SOLACT.LNPACT) : nullptr;
  ACTCOF(P, tabf, itfmax, a.TIME, MODTAB.MODN1[m], MODTAB.MODLD[m], a.IIZLAZ);
}

}  // namespace

void SOLGAT(std::int32_t* MAXA, std::int32_t* MHT, const std::int32_t* IDSOL,
            const std::int32_t* NEL, std::int32_t NET, std::int32_t NDIM, std::int32_t NEQ,
            std::int32_t& NWK, std::int32_t NDOF) {
  // MAXATS reads the first NDIM words of rows NDIM + 1 long.
  MAXATS(MAXA, MHT, IDSOL, NEL, NET, NDIM, NEQ, NWK, NDOF);
}

void SOLSLV(const SOLSLVArgs& a) {
  add_loads(a.NODREC, a.IDSOL, a.FSOL, a.NDOF, a.NP, a.R);
  solid_solve({a.AU, a.R, a.MAXA, a.NEQ, a.NWK});
  // With no equations solid_solve returns without solving, so R holds no increment to add.
  if (a.NEQ >= 1) accumulate(a.IDSOL, a.NP, a.R, a.USOL);
}

void ACTCOF(const double* P, const double* TABF, const std::int32_t* ITFMAX, double TIME,
            std::int32_t /*N1*/, std::int32_t LD, std::int32_t IIZLAZ) {
  // P is stored by columns of length LD, so P(1,6) sits at 5 * LD; with LD = 4 that is P[20].
  const double p16 = P[5 * static_cast<std::int64_t>(LD)];
  // Written as a negated comparison so that NaN is refused too. The bound also keeps the
  // conversion to a 32-bit integer below within range.
  if (!(std::fabs(p16) < 2147483647.0))
    fatal("ACTCOF: TIME FUNCTION NUMBER P(1,6) = " + std::to_string(p16) + " IS NO FUNCTION NUMBER",
          EXIT_INPUT);
  // The conversion drops the fraction: 2.9 selects function 2, while 0.9 gives 0, which means no
  // time function and leaves F at 0.
  const std::int32_t KF = static_cast<std::int32_t>(p16);
  double F = 0.0;
  if (KF >= 1) {
    if (KF > SOLACT.NTFACT || TABF == nullptr || ITFMAX == nullptr)
      fatal("ACTCOF: ACTIVATION TIME FUNCTION " + std::to_string(KF) + " OF " +
                std::to_string(SOLACT.NTFACT) + " IN THE TABLE (NTFACT)" +
                (TABF == nullptr || ITFMAX == nullptr ? ", AND NO TABLE IS SET" : ""),
            EXIT_INPUT);
    // TIMFUN works on a copy, so TIME still holds the caller's value for the message further down.
    double t = TIME;
    TIMFUN(TABF, F, t, ITFMAX[KF - 1], KF, SOLACT.NTFACT, IIZLAZ);
  }
  const std::int64_t ld = LD;
  const double K = P[ld], limit = P[2 * ld], exponent = P[3 * ld], share = P[4 * ld];
  // The sign matters for a negative odd exponent: pow(-0, -1) is minus infinity, which would miss
  // the HUGE_VAL test below.
  if (F == 0.0) F = 0.0;  // a time function at -0 is at rest, as at +0
  // With F = 0.5, exponent 2, K = 0.75 and limit 4, G is 0.25 and c = 4 * 0.25 / 1 = 1; a share of
  // 0.25 then gives ACTA = 0.75 and ACTB = 0.25. An exponent of 0 makes G = 1 even at F = 0, since
  // pow(0, 0) is 1.
  const double G = std::pow(F, exponent);
  double c;
  // Where the law's ratio is 0 / 0 (G = 0 with K = 0: F = 0, a time
  // function at rest, with a positive exponent) or inf / inf (F = 0 with a
  // negative exponent), c takes its limit as G tends there: P(1,3), the
  // value the law gives for every G > 0 with K = 0 (and TIMFUN reads a
  // function that starts at 0 at TIME = 0 as its value just after, 1.0E-20
  // along the first interval), and the saturation value for large G.
  if (G == 0.0 && K == 0.0 && std::isfinite(limit))
    c = limit;
  else if (G == HUGE_VAL && std::isfinite(K) && std::isfinite(limit))
    c = limit;
  else
    c = limit * G / (K + G);
  if (!std::isfinite(c) || !std::isfinite(share))
    fatal("ACTCOF: THE ACTIVATION COEFFICIENT IS NOT FINITE: C = P(1,3) G / (P(1,2) + G), G = F**P(1,4), "
          "WITH P(1,2) = " + real_text(K) + ", P(1,3) = " + real_text(limit) + ", P(1,4) = " +
              real_text(exponent) + ", P(1,5) = " + real_text(share) + " AND F = " + real_text(F) +
              (KF >= 1 ? " (TIME FUNCTION " + std::to_string(KF) + ")" : " (NO TIME FUNCTION)") +
              " AT TIME = " + real_text(TIME),
          EXIT_INPUT);
  SOLACT.ACTA = (1.0 - share) * c;
  SOLACT.ACTB = share * c;
}

void SOLTET(SOLTETArgs& a) {
  std::int32_t* A = solid_work_array(a.A);
  const std::int32_t modsol = SOLMOD.MODSOL;
  // Any model other than the elastic one takes the iterating path; the row table below decides
  // which models exist at all.
  const bool newton = modsol != MODSOL_ELASTIC;

  // Refusals before any work.
  if (a.NOSKYL != 0 && SPRSOL.INDSPA != 1)
    refuse("NOSKYL = " + s(a.NOSKYL) + " BUILDS NO SKYLINE, BUT INDSPA = " + s(SPRSOL.INDSPA) +
           " ASKS FOR THE SKYLINE SOLVER");
  const SolidLoopRow* row = select_solid_loop(modsol, a.NNOD, a.NDOF);
  if (row == nullptr)
    refuse("NO ELEMENT LOOP FOR MODSOL = " + s(modsol) + ", NNOD = " + s(a.NNOD) +
           ", NDOF = " + s(a.NDOF));
  if (row->check) row->check("SOLTET", a.NNOD);
  if (a.FSOL != nullptr && a.NDOF < 3)
    refuse("LOADS FSOL(NDOF, NP) NEED NDOF >= 3, NOT " + s(a.NDOF));
  // Must precede node_kinds, which uses the node numbers in NEL as indices without testing them.
  solidloop::check_element_table("SOLTET", a.NEL, a.NET, a.NDIM, a.NNOD, a.NP);
  if (newton) check_newton_arrays();
  if (newton && (a.DTSOL == 0.0 || !std::isfinite(a.DTSOL)))
    refuse("DTSOL = " + std::to_string(a.DTSOL) +
           " GIVES NO STEP: THE MUSCLE'S UNKNOWNS ARE VELOCITIES (TRANSLATIONS X0SOL + DTSOL VLSOL) AND ITS "
           "MATRIX IS SCALED BY DTSOL");
  if (SOLACT.IACTIV == 1 &&
      (MODTAB.LMODPT[MODEL_ACTIVATION - 1] < 1 || MODTAB.MODLD[MODEL_ACTIVATION - 1] < 1))
    refuse("ACTIVATION (IACTIV = 1) NEEDS THE PROPERTY TABLE OF MATERIAL MODEL 13: LMODPT(13) = " +
           s(MODTAB.LMODPT[MODEL_ACTIVATION - 1]) +
           ", MODLD(13) = " + s(MODTAB.MODLD[MODEL_ACTIVATION - 1]));

  node_kinds(a);
  const std::int32_t NEQ = number_equations(a);
  // Leaves before anything is carved, so LMAX needs no restoring on this path.
  if (NEQ == 0) return;
  // VADD, SOLUPD and SOLCNV are given NEQSOL as their length while R is carved with NEQ entries,
  // so the two must agree before the iterations start.
  if (newton && SOLSEG.NEQSOL != NEQ)
    refuse("NEQSOL = " + s(SOLSEG.NEQSOL) + " BUT THE SOLID HAS " + s(NEQ) + " EQUATIONS");

  // One numbering: the update and the muscle loops read IDS2 at LSOLID.
  if (newton) {
    std::int32_t* ids2 = int_at(A, SOLSEG.LSOLID);
    // When the caller passed the segment itself as IDSOL, the numbering is already in place.
    if (ids2 != a.IDSOL)
      for (std::int64_t q = 0; q < 3 * static_cast<std::int64_t>(a.NP); ++q) ids2[q] = a.IDSOL[q];
  }

  // Once per step is enough, because the coefficients follow from TIME and the property table, not
  // from the unknowns being iterated.
  if (SOLACT.IACTIV == 1) run_activation(A, a);

  const std::int32_t entry_lmax = a.LMAX;
  // On the sparse path AU stays null and NWK keeps this 1, as no profile is built to replace it.
  SolidSystem sys{nullptr, nullptr, a.MAXA, NEQ, 1};
  if (a.NOSKYL == 0) {
    // The profile has to come first because it yields NWK, the size of the store carved next. The
    // last argument is 3, not NDOF, since IDSOL holds three components per node whatever the
    // leading dimension of FSOL.
    SOLGAT(a.MAXA, a.MHT, a.IDSOL, a.NEL, a.NET, a.NDIM, NEQ, sys.NWK, 3);
    sys.AU = carve_reals(A, a.LMAX, sys.NWK, a.NTOT, a.IIZLAZ);
  }
  sys.R = carve_reals(A, a.LMAX, NEQ, a.NTOT, a.IIZLAZ);

  double* vtot = newton ? real_at(A, SOLSEG.LVTOT) : nullptr;
  if (newton) CLEAR(vtot, NEQ);
  // The step's velocity scale for SOLCNV's floors: the velocity that moves
  // the model by its own extent in one step.
  const double velocity_scale = newton ? solidloop::box_extent(a.CORD, 3, 1, a.NP, 3) / std::fabs(a.DTSOL) : 0.0;

  // Copies the pointers and sizes, so it must be built after AU and R are carved. One copy serves
  // all iterations, as only the contents behind the pointers change.
  const SOLSLVArgs step{.NODREC = a.NODREC, .IDSOL = a.IDSOL, .USOL = a.USOL, .MAXA = sys.MAXA,
                        .AU = sys.AU, .R = sys.R, .NP = a.NP, .NEQ = NEQ, .NWK = sys.NWK,
                        .FSOL = a.FSOL, .NDOF = a.NDOF};

  for (std::int32_t iter = 0;;) {
    // R still holds the increment of the previous solve, which must not leak into the new
    // right-hand side.
    CLEAR(sys.R, NEQ);
    row->run(a, sys);
    SOLSLV(step);
    if (!newton) break;

    const std::int32_t neqsol = SOLSEG.NEQSOL;
    double* trsol = real_at(A, SOLSEG.LSOLTR);
    double* vlsol = real_at(A, SOLSEG.LSOLVL);
    const double* x0sol = real_at(A, SOLSEG.LSOLX0);
    const std::int32_t* nflsol = int_at(A, SOLSEG.LSOLFL);
    const std::int32_t* ids2 = int_at(A, SOLSEG.LSOLID);
    // SOLCNV takes NORM0 from VTOT at iteration 0, so the increment has to be added before that
    // call.
    VADD(vtot, vtot, sys.R, neqsol);
    SOLUPD(trsol, x0sol, vlsol, nflsol, ids2, sys.R, neqsol, a.DTSOL, a.NP);
    std::int32_t conv = 0;
    SOLCNV(vtot, sys.R, conv, iter, a.TOLSOL, a.IIZLAZ, 3, a.KKORAK, neqsol, velocity_scale);
    if (conv != 0) {
      if (iter > a.MAXIT) iteration_limit(a);
      SOLDSP(trsol, vlsol, nflsol, a.NP, a.KKORAK, 3, a.TIME, a.IIZLAZ);
      break;
    }
    ++iter;
    // With MAXIT = 2 the solves run at iterations 0, 1 and 2, and the step to 3 stops the run.
    // Iteration 0 never converges, so MAXIT = 0 stops after the first solve.
    if (iter > a.MAXIT) iteration_limit(a);
  }
  // Hands the words of AU and R back to the work array; their contents must not be relied on after
  // the return.
  a.LMAX = entry_lmax;
}

}  // namespace golt
