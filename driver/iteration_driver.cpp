// ITERDR: one time step.
//
// Step set-up: start-time shift, velocity-only renumbering (INDFL = 20),
// prescribed values at the step time, the lumped outlet model, previous :=
// current, the moving-mesh and excitation bookkeeping, the numbering of the
// first segregated pass, and the equation-ordered vector UEQV loaded from the
// node records.
//
// Iterations ITER = 0, 1, ...: clear, choose the Gauss order and the
// increment factor ALFA, run exactly one element loop (which assembles the
// global system itself), solve (skyline pair, symmetric skyline, or the
// Sparse Assembler + MUMPS), add ALFA dU to UEQV and dU to the node records,
// stop the run if anything it produced is not finite, write the progress
// lines and test convergence: per kind of degree of freedom (METOD = 1), or
// after the pressure pass of the four segregated passes (METOD = 4). 5-node
// cells add a second, pressure-only phase. The floors of the tests follow
// the problem's own scales (ConvergenceScales), taken at the start of the
// step and from the first solve.
//
// After convergence: plane nodal forces, penalty pressures, the element and
// nodal pressures, the nodal tables and, at printed steps, the result files.
//
// The segregated passes end a run normally only at a state that solves the
// coupled equations: when the pass test holds at a printed step (or the last
// one), one coupled iteration from that state must pass the coupled test.
// The passes carry no continuity equation, so a balanced pass test alone
// does not mean the flow is solved. A last step without that ends the run
// with the non-convergence message and status 1.
#include "driver/iteration_driver.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/common_records.hpp"
#include "driver/convergence.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/equation_numbering.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "driver/step_output.hpp"
#include "driver/time_functions.hpp"
#include "driver/utilities.hpp"
#include "elements/spatial/excitation.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "motion/interface_files.hpp"
#include "motion/pulsating_chamber.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

namespace {

constexpr std::int32_t IPASTB[6] = {0, 1, 2, 3, 4, 5};

// GNODE(i,k,N), 1-based.
inline double& gnode(double* G, std::int64_t i, std::int64_t k, std::int64_t n) {
  return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))];
}

// Rebuilds the profile for the numbering in ID with the builder of the
// solver in use; on the sparse path there is no profile and NWK = 1.
void rebuild_profile(StepContext& s, IterationState& it) {
  const ICONTR& ic = *s.ic;
  if (SPRSOL.INDSPA == 1) {
    it.NWK = 1;
    return;
  }
  if (SOLFLG.INDSYM == 1)
    MAXATS(s.MAXA, s.MHT, s.ID, s.NEL, ic.NET, ic.NDIM, it.NEQ, it.NWK, 6);
  else
    MAXATE(s.MAXA, s.MHT, s.ID, s.NEL, ic.NET, ic.NDIM, it.NEQ, it.NWK, 6, ic.NDIM + 1, ic.IIZLAZ);
}

// UEQV(ID(k,N)) = current value of every numbered degree of freedom.
void load_ueqv(StepContext& s) {
  const std::int64_t NP = s.ic->NPT;
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) {
      const std::int32_t e = s.ID[6 * (n - 1) + (k - 1)];
      if (e != 0) s.TT1[e - 1] = gnode(s.GNODE, 2, k, n);
    }
}

// Numbers degrees of freedom first..last from the codes as read.
std::int32_t number_range(int first, int last, std::int32_t* ID, const std::int32_t* IDKOD,
                          std::int32_t NP) {
  bool dofs[6] = {};
  for (int k = first; k <= last; ++k) dofs[k - 1] = true;
  std::int32_t neq = 0;
  number_from_codes(ID, IDKOD, NP, dofs, neq);
  return neq;
}

const char* kind_name(int k) {
  static constexpr const char* names[6] = {"X VELOCITY", "Y VELOCITY", "Z VELOCITY",
                                           "PRESSURE",   "TEMPERATURE", "POTENTIAL"};
  return k >= 1 && k <= 6 ? names[k - 1] : "UNKNOWN";
}

std::string where_in_run(const StepContext& s, const IterationState& it) {
  std::string w = "STEP " + std::to_string(s.ic->KKORAK) + ", ITERATION " + std::to_string(it.ITER);
  if (ANCTRL.METOD == 4 && it.IPHASE == 0) w += ", PASS " + std::to_string(it.IPASS);
  return w;
}

// The finiteness guard, after every solve and every explicit update: a NaN
// or infinite value in the solution (the solve's vector R, when
// `with_solution`, and the current node values), or a sum of squares of
// the convergence tests that overflows, stops the run with status 1.
void stop_if_not_finite(const StepContext& s, const IterationState& it, bool with_solution) {
  const std::int64_t NP = s.ic->NPT;
  double s0[6] = {}, s1[6] = {};
  auto diverged = [&](int k, std::int64_t n, const char* what, double x) {
    const char* value = std::isnan(x) ? "NaN" : x > 0 ? "Infinity" : "-Infinity";
    fatal("*** THE SOLUTION IS NOT FINITE IN " + where_in_run(s, it) + ": " + what + " " +
          kind_name(k) + " OF NODE " + std::to_string(n) + " IS " + value);
  };
  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) {
      const std::int32_t e = s.ID[6 * (n - 1) + (k - 1)];
      if (with_solution && e > 0 && e <= it.NEQ) {
        const double x = s.R[e - 1];
        if (!std::isfinite(x)) diverged(k, n, "THE SOLVED", x);
        const double v = s.TT1[e - 1];
        s0[k - 1] += v * v;
        s1[k - 1] += x * x;
      }
      const double g = gnode(s.GNODE, 2, k, n);
      if (!std::isfinite(g)) diverged(k, n, "THE", g);
    }
  for (int k = 1; k <= 6; ++k)
    if (!std::isfinite(s0[k - 1]) || !std::isfinite(s1[k - 1]))
      fatal("*** THE SOLUTION IS NOT FINITE IN " + where_in_run(s, it) + ": THE NORM OF THE " +
            kind_name(k) + " OVERFLOWS");
}

// Scales of the convergence floors at the start of a step.
void start_scales(ConvergenceScales& scales, const StepContext& s) {
  double rho = 0.0, mu = 0.0;
  for (std::int32_t m = 0; m < std::min(MATPRP.NMATT, MAX_MATERIALS); ++m) {
    rho = std::max(rho, std::fabs(MATPRP.DENS[m]));
    mu = std::max(mu, std::fabs(MATPRP.AMIMAT[m]));
  }
  rho = std::max(rho, std::fabs(s.rc->GUSM));
  mu = std::max(mu, std::fabs(s.rc->AMI));
  scales.start_step(s.GNODE, s.CORD, s.ic->NPT, rho, mu);
}

// True when this call is the last step of the run (the step K that ends the
// last period with steps; TIMLOP counts K across the periods).
bool last_step_of_run(const StepContext& s) {
  const std::int32_t NPER = s.ic->NPER;
  std::int32_t last_period = 0;
  for (std::int32_t i = 1; i <= NPER; ++i)
    if (s.NKORP[i - 1] > 0) last_period = i;
  if (s.IPER != last_period) return false;
  std::int64_t k = 0;
  for (std::int32_t i = 1; i <= s.IPER; ++i) k += s.NKORP[i - 1];
  return s.ic->KKORAK == k;
}

void solve(StepContext& s, IterationState& it, bool reuse_factors) {
  if (SPRSOL.INDSPA == 1) {
    std::int32_t nz = 0;
    sparse_count(nz);
    sparse_write();
    sparse_kill();
    if (it.NEQ > 0 && nz > 0) {
      MUMINI(it.NEQ, nz);
      MUMRDM(nz);
      MUMFAC(MUMPAR);
      MUMSOL(s.R);
      MUMKIL();
    }
    return;
  }
  if (it.NEQ == 0) return;
  if (reuse_factors) {
    if (SOLFLG.INDSYM == 1) SACTCL(s.AU, s.R, s.MAXA, it.NEQ, it.NWK, 2);
    else UACTCL(s.AU, s.AL, s.R, s.MAXA, it.NEQ, 2);
    return;
  }
  if (SOLFLG.INDSYM == 1) {
    SACTCL(s.AU, s.R, s.MAXA, it.NEQ, it.NWK, 1);
    SACTCL(s.AU, s.R, s.MAXA, it.NEQ, it.NWK, 2);
  } else {
    UACTCL(s.AU, s.AL, s.R, s.MAXA, it.NEQ, 1);
    UACTCL(s.AU, s.AL, s.R, s.MAXA, it.NEQ, 2);
  }
}

// One coupled iteration from the state the segregated passes reached,
// without touching the node records: true when every kind passes the
// coupled test. The coupled numbering takes degrees of freedom 1-5 from the
// codes as read, pressures last for the mixed form on the skyline solvers
// when that profile fits the matrix segments, otherwise node by node.
// `failed` says why the state is not accepted.
bool coupled_check(StepContext& s, IterationState& it, const ConvergenceScales& scales,
                   std::string& failed) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  const ElementLoopEntry& coupled =
      element_loop_entry(select_element_loop(ic.NETIP, 1, ANCTRL.IALE, rc.PENALT, ic.NDIM));
  if (!coupled.run) {
    failed = "NO COUPLED ELEMENT LOOP CAN CHECK THE STATE";
    return false;
  }
  const bool pressure_last = rc.PENALT < 1.0 && SPRSOL.INDSPA != 1;
  bool fits = false;
  for (int attempt = pressure_last ? 0 : 1; attempt < 2 && !fits; ++attempt) {
    it.NEQ = number_range(1, 5, s.ID, s.IDKOD, NP);
    if (attempt == 0) RENPRS(s.ID, it.NEQ, NP, rc.PENALT, ic.NETIP);
    rebuild_profile(s, it);
    fits = it.NEQ <= ic.NEQF && it.NWK <= std::max(ic.NWKF, 1);
  }
  if (!fits) {
    failed = "THE COUPLED SYSTEM OF THE CHECK DOES NOT FIT THE MATRIX SEGMENTS";
    return false;
  }
  fio::write_free(fio::CONSOLE_OUT, {"CHECK OF THE SEGREGATED STATE BY ONE COUPLED ITERATION"});
  it.ITER = 0;
  it.INDFAC = 0;
  it.ALFA = 1.0;
  it.method_word = 1;
  it.IPCODE = 0;
  CLEAR(s.SILE, static_cast<std::int64_t>(ic.NETIP) * NP);
  CLEAR(s.AU, it.NWK);
  if (SOLFLG.INDSYM == 0) CLEAR(s.AL, it.NWK);
  CLEAR(s.R, it.NEQ);
  CLEAR(s.SHEAR, 3 * static_cast<std::int64_t>(NP));
  coupled.run(s, it);
  solve(s, it, false);
  load_ueqv(s);
  for (std::int64_t i = 0; i < it.NEQ; ++i) s.TT1[i] += s.R[i];
  stop_if_not_finite(s, it, true);
  std::string kinds;
  for (std::int32_t k = 1; k <= 6; ++k) {
    std::int32_t flag = 0;
    KONVER(s.TT1, s.R, flag, k, s.ID, it.ITER, NP, rc.EPSTR, LANGUG.ISRPS, 6, scales.of(k));
    if (flag != 1) kinds += (kinds.empty() ? "" : ", ") + std::string(kind_name(k));
  }
  if (kinds.empty()) return true;
  failed = "ONE COUPLED ITERATION STILL CHANGES THE " + kinds + " BY MORE THAN EPSTR";
  return false;
}

[[noreturn]] void segregated_not_converged(std::int32_t K, const std::string& why) {
  fatal("*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP " + std::to_string(K) +
        "): " + why);
}

}  // namespace

void ITERDR(StepContext& s) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NP = ic.NPT;
  const std::int32_t K = ic.KKORAK;
  const double DT = s.DT[s.IPER - 1];
  const std::int32_t listing = ic.IIZLAZ;

  IterationState it;
  it.NEQ = ic.NEQF;
  it.NWK = ic.NWKF;
  // The MUMPS instance lives within one solve, so the sparse path has no
  // factors to reuse: it assembles and factorises in every iteration.
  it.INDFAC = SPRSOL.INDSPA == 1 ? 0 : SOLFLG.INDFAC;

  // --- step set-up ---------------------------------------------------------
  if (INIUNV.INITUN == 1) rc.VVREME = rc.VVREME + INIUNV.TIMINI;
  if (INDFLB.INDFL == 20) {
    ic.NSTAC = 0;
    number_velocity_only(s.ID, s.IDKOD, NP, it.NEQ);
    rebuild_profile(s, it);
  }
  if (ANCTRL.IALE == 2)
    for (std::int64_t n = 1; n <= NP; ++n)
      for (int k = 1; k <= 3; ++k) s.LALEA[3 * (n - 1) + (k - 1)] = gnode(s.GNODE, 1, k, n);
  if (FSIFIL.NPAIR > 0 && ic.NSTAC == 1) CLEAR(s.GNODE, 12 * static_cast<std::int64_t>(NP));

  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, rc.VVREME, s.ITFMAX, ic.NTABFT, listing, ic.NUMZAD, NP,
         s.CORD);

  if (OUTLET.INDOUT == 1) {
    if (K == 1) OUTLET.OUTPRV = 0.0;
    double q1 = 0.0, q0 = 0.0;
    TIMFUN(s.TABF, q1, rc.VVREME, s.ITFMAX[0], 1, ic.NTABFT, listing);
    double t0 = rc.VVREME - DT;
    TIMFUN(s.TABF, q0, t0, s.ITFMAX[0], 1, ic.NTABFT, listing);
    OUTLET.OUTVAL = ((OUTLET.COUT2 / DT) * (OUTLET.OUTPRV + OUTLET.COUT3 * (q1 - q0)) + q1 +
                     q1 * OUTLET.COUT3 / OUTLET.COUT1) /
                    (OUTLET.COUT1 + OUTLET.COUT2 / DT);
  }

  for (std::int64_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 6; ++k) gnode(s.GNODE, 1, k, n) = gnode(s.GNODE, 2, k, n);
  ConvergenceScales scales;
  start_scales(scales, s);

  if (ANCTRL.IALE == 2) SAVCRD(s.CCORD, s.CORDO, NP, ic.NETIP);
  // Interface nodes follow the solid from step 2 on, when pairs exist.
  if (FSIFIL.NPAIR > 0 && K > 1) interface_motion_step(s);

  it.IPASS = 1;
  if (K == 1) CLEAR(s.PRIT, static_cast<std::int64_t>(ic.NET) * ic.IDPRIT);
  EXCREC(s.EXCST, NP, s.GNODE, K, DT);

  if (ANCTRL.METOD == 4) {
    it.IPCODE = IPASTB[it.IPASS - 1];
    number_pass(s.ID, s.IDKOD, NP, it.IPCODE, it.NEQ);
    rebuild_profile(s, it);
  }
  load_ueqv(s);

  // --- iterations -----------------------------------------------------------
  const ElementLoop loop =
      select_element_loop(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, rc.PENALT, ic.NDIM);
  const ElementLoopEntry& entry = element_loop_entry(loop);
  const FamilyServices& services = family_services();

  std::int32_t pass_flag = 0;
  bool renumbered = false;  // numbering changed since the last factorisation
  it.ITER = 0;
  for (;;) {
    if (it.ITER > ic.MAXIT) {
      fio::write_fmt(listing,
                     "(//,'IT IS ACHIEVED MAXIMUM ',I5,' ITERATIONS WITHOUT MAKING CONVERGENCE !!',//)",
                     {ic.MAXIT});
      fio::write_fmt(fio::CONSOLE_OUT,
                     "(//,'IT IS ACHIEVED MAXIMUM ',I5,' ITERATIONS WITHOUT MAKING CONVERGENCE !!',//)",
                     {ic.MAXIT});
      stop_run(EXIT_FATAL);
    }

    // Factors of iteration 0 are reused only within one numbering.
    if (renumbered) it.INDFAC = 0;
    const bool reuse_factors = it.INDFAC == 1 && it.ITER > 0;

    CLEAR(s.SILE, static_cast<std::int64_t>(ic.NETIP) * NP);
    if (!reuse_factors) {
      CLEAR(s.AU, it.NWK);
      if (SOLFLG.INDSYM == 0) CLEAR(s.AL, it.NWK);
    }
    CLEAR(s.R, it.NEQ);
    CLEAR(s.SHEAR, 3 * static_cast<std::int64_t>(NP));

    if (ic.NETIP == 2) {
      if (ic.NDIM == 4) it.NGAUSS = 2;
      else if (ic.NDIM == 9) it.NGAUSS = 3;
    } else if (ic.NETIP == 3) {
      if (ic.NDIM == 8) it.NGAUSS = 2;
      else if (ic.NDIM == 21) it.NGAUSS = 3;
    }
    it.ALFA = ANCTRL.IALFA == 2 ? 0.5 : ANCTRL.IALFA == 3 ? 2.0 / 3.0 : 1.0;
    it.method_word = (ic.NDIM == 5 && ic.NETIP == 3) ? (it.IPHASE == 1 ? 4 : 1) : ANCTRL.METOD;
    if (it.IPHASE == 1) it.IPCODE = IPASTB[0];

    if (ic.NETIP == 2 && services.before_plane_loop) services.before_plane_loop(s, it);
    if (ic.NETIP == 3)
      PULMSH(s.GNODE, s.CORD, s.CCORD, s.ID, rc.VVREME, NP, s.NZAD, ic.NUMZAD);
    if (entry.run) entry.run(s, it);

    if (!entry.solves_itself) {
      solve(s, it, reuse_factors);
      renumbered = false;
      if (it.ITER == 0) scales.add_solution(s.R, s.ID, NP);
      // A relaxed pass solves for new values: UEQV keeps the state before
      // the pass, which the pass test compares them with.
      const bool relaxed = ANCTRL.METOD == 4 || it.IPHASE == 1;
      if (!relaxed)
        for (std::int64_t i = 0; i < it.NEQ; ++i) s.TT1[i] = s.TT1[i] + it.ALFA * s.R[i];
      if (relaxed) RELUPD(s.GNODE, s.R, s.ID, NP, it.IPCODE);
      else if (ANCTRL.METOD == 1) ADDINC(s.GNODE, s.R, s.ID, NP);
    }
    stop_if_not_finite(s, it, !entry.solves_itself);

    fio::write_free(fio::CONSOLE_OUT, {"ITER= ", it.ITER});
    if (ANCTRL.METOD == 4) fio::write_free(fio::CONSOLE_OUT, {"IPASS= ", it.IPASS});
    fio::write_free(fio::CONSOLE_OUT, {"PERIOD= ", s.IPER});
    fio::write_free(fio::CONSOLE_OUT, {"STEP= ", K});
    fio::write_free(fio::CONSOLE_OUT, {"TIME= ", rc.VVREME});
    // SIGINT or SIGTERM: the step is left unfinished here, between iterations.
    check_interrupt_in_step(K, it.ITER, ANCTRL.METOD == 4 ? it.IPASS : 0);

    bool finished = false;
    if (ANCTRL.METOD == 4) {
      if (it.IPASS == 1 || it.IPHASE == 1)
        KONVTO(s.TT1, s.R, pass_flag, 4, s.ID, it.ITER, NP, rc.EPSTR, LANGUG.ISRPS, 6,
               SEGPAR.RELAXW, scales.of(4));
      if (it.IPASS >= it.NPASS) {
        finished = true;
      } else {
        it.IPASS = it.IPASS + 1;
        it.ITER = 0;
        it.IPCODE = IPASTB[it.IPASS - 1];
        number_pass(s.ID, s.IDKOD, NP, it.IPCODE, it.NEQ);
        rebuild_profile(s, it);
        renumbered = true;
        load_ueqv(s);
        continue;
      }
    } else if (it.IPHASE == 1) {
      KONVTO(s.TT1, s.R, pass_flag, 4, s.ID, it.ITER, NP, rc.EPSTR, LANGUG.ISRPS, 6,
             SEGPAR.RELAXW, scales.of(4));
      finished = true;
    } else if (ANCTRL.METOD == 1) {
      bool all = true;
      for (std::int32_t k = 1; k <= 6; ++k) {
        std::int32_t flag = 0;
        KONVER(s.TT1, s.R, flag, k, s.ID, it.ITER, NP, rc.EPSTR, LANGUG.ISRPS, 6, scales.of(k));
        all = all && flag == 1;
      }
      if (all) finished = true;
      else ++it.ITER;
    } else {
      finished = true;
    }
    if (!finished) continue;

    // --- after convergence ------------------------------------------------
    if (ic.NETIP == 2 && services.plane_forces) services.plane_forces(s, it);
    if (rc.PENALT > 1.0) {
      if (ic.NETIP == 2 && services.plane_penalty_pressure) services.plane_penalty_pressure(s, it);
      if (ic.NETIP == 3 && services.spatial_penalty_pressure)
        services.spatial_penalty_pressure(s, it);
    }
    write_step_pressures(s, it);

    if (it.IPHASE == 0 && ic.NDIM == 5) {
      // Second phase of 5-node cells: the pressure alone, once more.
      it.NPASS = 1;
      it.IPHASE = 1;
      for (std::int64_t n = 1; n <= NP; ++n) gnode(s.GNODE, 2, 4, n) = 0.0;
      it.NEQ = number_range(4, 4, s.ID, s.IDKOD, NP);
      rebuild_profile(s, it);
      renumbered = true;
      load_ueqv(s);
      continue;
    }
    if (it.IPHASE == 1) {
      ANCTRL.METOD = 1;
      it.NEQ = number_range(1, 4, s.ID, s.IDKOD, NP);
      rebuild_profile(s, it);
      // The following steps start from the numbering now in force.
      ic.NEQF = it.NEQ;
      ic.NWKF = it.NWK;
    }
    break;
  }

  write_step_results(s, it);

  // The segregated steady state: a silent stop, once the state is checked.
  if (ANCTRL.METOD != 4 || it.IPHASE != 0) return;
  const bool printed = ANCTRL.NPRINT == 0 || K % ANCTRL.NPRINT == 0;
  const bool last = last_step_of_run(s);
  if (pass_flag == 1 && (printed || last)) {
    std::string failed;
    if (coupled_check(s, it, scales, failed)) stop_run(EXIT_NORMAL);
    const std::string why = "THE PASS TEST HOLDS, BUT " + failed;
    if (last) segregated_not_converged(K, why);
    fio::write_free(fio::CONSOLE_OUT, {"NOT YET STEADY:", why});
  } else if (last) {
    segregated_not_converged(K, "THE PASS TEST FAILS");
  }
}

}  // namespace golt
