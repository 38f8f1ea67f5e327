// The period/step loop and the step driver.
//
// TIMLOP takes the steps of the run clock (base/run_clock.hpp: TIME is
// accumulated by addition, K counts steps across all periods; the radial
// expansion of the plane wall motion sets TIME to 0 at step 2) and calls
// STEPDR once per step; a run interrupted by SIGINT or SIGTERM stops before
// the next step (stop.hpp). STEPDR reads the problem back from the head of the
// work array, carves the step segments from the same first free word at every
// step, reports the memory use at step 1, clears the step area and calls the
// iteration driver once. ENDANA writes the end frame and ends the run.
//
// Step segments, 64-bit reals, in carving order: VMESH, CORDO, PRIT, the
// excitation recovery state (kept apart from VMESH so that no loop reads it
// as a mesh velocity), under BDF2 (NSTAC = 2) UPREV2, the state two steps
// back (and CORDO2, the coordinates a step further back than CORDO, when
// the wall motion moves the mesh under IALE = 1), then XMLUMP and LEXIM (METOD = 2) or LALEA and LALEB
// (IALE = 2), SKE, SHEAR, AU, AL (INDSYM = 0) and R. The first four (five)
// carry their values from step to step: after step 1 the clearing starts
// behind them. Under METOD = 2, AU and AL follow the first four and carry
// theirs too: the factors of the explicit-implicit step's pressure matrix.
#include "driver/step_loop.hpp"
#include "driver/step_output.hpp"

#include <string>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/run_clock.hpp"
#include "driver/restart_file.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "motion/wall_motion.hpp"
#include "output/result_files.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/mumps_bridge.hpp"

namespace golt {

namespace {
IterationDriver iteration_driver = &ITERDR;
}

void set_iteration_driver(IterationDriver driver) { iteration_driver = driver ? driver : &ITERDR; }

void TIMLOP(const std::int32_t* NKORP, const double* DT, std::int32_t NPER, std::int32_t LHEAD,
            std::int32_t LFREE) {
  // The sparse path keeps its storage from one iteration to the next; the
  // end of the run gives it back, also when a stop ends the run early.
  struct SparsePathMemory {
    ~SparsePathMemory() { release_sparse_path_memory(); }
  } sparse_path_memory;
  // The listing ends with the files the run wrote, followed only by the
  // run's last words: the end frame or a stop's message.
  set_listing_epilogue([] {
    if (fio::is_open(56)) write_result_file_list(56);
  });
  struct FileList {
    ~FileList() {
      try {
        run_listing_epilogue();
      } catch (...) {
      }
      set_listing_epilogue(nullptr);
    }
  } file_list;
  // The run clock walks the periods (base/run_clock.hpp); a continued run
  // (IREST = 3) goes on from the step and time of its restart file, by the
  // same additions the run it continues would make.
  const RunClock clock = run_clock(NKORP, DT, NPER);
  const std::int32_t NETIP = icontr_at(ints(LHEAD)[2]).NETIP;
  for (RunStep step; clock.next(step);) {
    // SIGINT or SIGTERM: no further step.
    check_interrupt_between_steps(step.number - 1);
    // The radial expansion solves step 1 steady and starts its motion,
    // and the run's clock, from t = 0 at step 2.
    if (radial_expansion_restarts_clock(NETIP, step.number)) RunClock::restart_time(step);
    STEPDR(LHEAD, step, LFREE);
    keep_restart_at_printed_step(step.number);
  }
  const std::int32_t K = clock.end_number();
  check_interrupt_between_steps(K);
  ENDANA(56);
}

void STEPDR(std::int32_t LHEAD, const RunStep& step, std::int32_t LFREE) {
  const std::int32_t K = step.number;
  const double TIME = step.time;
  const std::int32_t* head = ints(LHEAD);
  const std::int32_t LINT = head[2];
  const std::int32_t LREAL = head[3];
  ICONTR& ic = icontr_at(LINT);
  RCONTR& rc = rcontr_at(LREAL);

  StepContext s;
  std::string title80;
  UNPTIT(ints(LHEAD + 4), title80);
  s.title = title80 + std::string(50, ' ');
  s.ic = &ic;
  s.rc = &rc;
  s.IPER = step.period;
  s.step = step;
  s.LFREE = LFREE;
  s.NTOT = ic.NTOT;

  ic.KKORAK = K;
  rc.VVREME = TIME;

  s.DT = reals(ic.LVREME);
  s.NKORP = ints(ic.LNTABF);
  s.ID = ints(ic.LID);
  s.CORD = reals(ic.LCORD);
  s.NEL = ints(ic.LNEL);
  s.NZAD = ints(ic.LNZAD);
  s.ZADVR = reals(ic.LZADVR);
  s.TABF = reals(ic.LTABF);
  s.ITFMAX = ints(ic.LITFMA);
  s.NGPSIL = ints(ic.LNGPSI);
  s.MAXA = ints(ic.LMAXA);
  s.MHT = ints(ic.LMHT);
  s.TT1 = reals(ic.LTT1);
  s.TT10 = reals(ic.LTT10);
  s.CCORD = reals(ic.LCCORD);
  s.INDEL = ints(ic.LINDEL);
  s.SILE = reals(ic.LSILE);
  s.IDBRZ = ints(ic.LIDBRZ);
  s.GNODE = reals(ic.LGNODE);
  s.IDKOD = ints(INDFLB.LIDKOD);

  const std::int64_t NP = ic.NPT;
  const std::int32_t unit = ic.IIZLAZ;
  std::int32_t repeat = 1;
  s.repeat = &repeat;

  for (;;) {
    std::int32_t L = LFREE, p = 0;
    auto carve = [&](std::int64_t n) -> double* {
      MEMORY(p, L, n, 2, ic.NTOT, unit);
      return reals(p);
    };
    s.VMESH = carve(3 * NP);
    s.CORDO = carve(3 * NP);
    s.PRIT = carve(static_cast<std::int64_t>(ic.NET) * ic.IDPRIT);
    s.EXCST = carve(3 * NP);
    s.UPREV2 = TIMSCH.ISCHEM == 2 ? carve(6 * NP) : nullptr;
    s.CORDO2 = TIMSCH.ISCHEM == 2 && ANCTRL.IALE == 1 && WALMOT.MODMOT != 0 ? carve(3 * NP) : nullptr;
    if (!flow_route_uses_skyline()) ic.NWKF = 1;
    // The explicit-implicit step (METOD = 2) keeps the factors of its
    // pressure matrix in AU and AL from step to step (elements/loop/
    // kept_factors.hpp): they are carried too, and lie below the scratch of
    // the printed steps (LMAX0).
    const bool carried_matrix = ANCTRL.METOD == 2;
    auto carve_matrix = [&] {
      const SkylineMemoryAdvice advice(flow_route_uses_skyline());
      s.AU = carve(ic.NWKF);
      s.AL = flow_route_carves_lower() ? carve(ic.NWKF) : nullptr;
    };
    if (carried_matrix) carve_matrix();
    // Clearing starts at LFREE at step 1 and behind the carried segments later.
    if ((L & 1) == 0) ++L;
    const std::int32_t clear_from = K > 1 || run_continues() ? L : LFREE;

    s.XMLUMP = s.LEXIM = s.LALEA = s.LALEB = nullptr;
    std::int64_t xmlump_n = 0;
    if (ANCTRL.METOD == 2) {
      s.XMLUMP = carve(NP);
      xmlump_n = NP;
      s.LEXIM = carve(3 * NP);
    } else if (ANCTRL.IALE == 2) {
      s.LALEA = carve(3 * NP);
      s.LALEB = carve(3 * NP);
    }
    s.SKE = carve(static_cast<std::int64_t>(ic.NDES) * ic.NDES);
    s.SHEAR = carve(3 * NP);
    if ((L & 1) == 0) ++L;
    s.LMAX0 = L;
    if (!carried_matrix) carve_matrix();
    s.R = carve(ic.NEQF);
    s.LSTEPEND = L;

    PRMEMO(L, ic.NTOT, unit, K, ic.NWKF);

    if (SOLFLG.INDFAC != 1) {
      CLEARW(ints(clear_from), static_cast<std::int64_t>(L) - clear_from);
    } else if (s.XMLUMP) {
      CLEAR(s.XMLUMP, xmlump_n);
    }
    // The restart file notes where the carried segments lie; a continued
    // run takes their state at its first step.
    take_step_segments(s, K, TIME);

    iteration_driver(s);

    if (repeat == 1 && ANCTRL.IREPT == 1) {
      repeat = 0;
      continue;
    }
    return;
  }
}

void PRMEMO(std::int64_t LMAX, std::int64_t NTOT_, std::int32_t IUNIT, std::int32_t K,
            std::int64_t NWK) {
  if (!first_step_of_run(K)) return;
  fio::write_fmt(IUNIT,
                 "(/,/,6X,'D A T A   F O R   M E M O R Y   O C C U P A T I O N',/,6X,51('-'),/,/,/,"
                 "8X,'MAXIMUM OCCUPATION MEMORY FOR SOLVING PROBLEM.. LMAX= ',I10,/,/,"
                 "8X,'MAXIMUM DEFINITION MEMORY ..................... NTOT= ',I10,/,/,"
                 "8X,'MAX. NUM. OF TERMS IN STIFFNESS MATRIX ........  NWK= ',I10,/,/)",
                 {static_cast<long long>(LMAX), static_cast<long long>(NTOT_),
                  static_cast<long long>(NWK)});
  // Megabytes: the product words x 4 is formed in single precision.
  const double X = static_cast<double>(static_cast<float>(LMAX) * 4.0f) / 1000000.0;
  const double Y = static_cast<double>(static_cast<float>(NTOT_) * 4.0f) / 1000000.0;
  static constexpr const char* need = "(' YOU NEED FOR SOLVING THIS PROBLEM   ',F10.2,'  MB RAM MEMORY')";
  static constexpr const char* have =
      "(' THIS VERSION OF THE PROGRAM GOL-T HAS MAXIMUM   ',F10.2,'  MB RAM MEMORY')";
  fio::write_fmt(IUNIT, need, {X});
  fio::write_fmt(IUNIT, have, {Y});
  fio::write_fmt(fio::CONSOLE_OUT, need, {X});
  fio::write_fmt(fio::CONSOLE_OUT, have, {Y});
}

void PRMEMS(std::int32_t IUNIT, std::int64_t estimate_mb, std::int64_t allocated_mb, double record_bytes) {
  static constexpr const char* sparse =
      "(' THE SPARSE SOLVER (MUMPS) NEEDS IN ADDITION',F10.2,'  MB (ANALYSIS ESTIMATE, INFOG(17)),',"
      "F10.2,'  MB ALLOCATED (INFOG(19)),',F10.2,'  MB OF MATRIX RECORDS')";
  const std::initializer_list<fio::Item> values = {static_cast<double>(estimate_mb),
                                                   static_cast<double>(allocated_mb), record_bytes / 1.0e6};
  fio::write_fmt(IUNIT, sparse, values);
  fio::write_fmt(fio::CONSOLE_OUT, sparse, values);
}

void PRMEMP(std::int32_t IUNIT, const std::vector<MumpsShare>& shares) {
  static constexpr const char* head = "(' THE SPARSE SOLVER RAN ON',I5,'  PROCESSES; THE SHARE OF EACH:')";
  static constexpr const char* row =
      "(' PROCESS',I5,':',F12.2,'  MB OF FACTORS (INFO(9)),',F10.2,'  MB ESTIMATED (INFO(15)),',"
      "F10.2,'  MB ALLOCATED (INFO(16))')";
  const std::initializer_list<fio::Item> count = {static_cast<long long>(shares.size())};
  for (const int unit : {IUNIT, fio::CONSOLE_OUT}) {
    fio::write_fmt(unit, head, count);
    for (std::size_t r = 0; r < shares.size(); ++r)
      fio::write_fmt(unit, row,
                     {static_cast<long long>(r), shares[r].factor_entries * 8.0 / 1.0e6,
                      static_cast<double>(shares[r].estimated_mb), static_cast<double>(shares[r].allocated_mb)});
  }
}

void ENDANA(std::int32_t IUNIT) {
  const std::string stars(78, '*');
  keep_restart_at_end();
  finish_wall_shear_indices(IUNIT);
  run_listing_epilogue();
  const std::string line = std::string(29, '.') + "END OF ANALYSIS" + std::string(36, '.');
  fio::write_fmt(IUNIT, "(//,A,/,A,/,A,/)", {stars, line, stars});
  fio::write_free(fio::CONSOLE_OUT, {"END OF CALCULATION"});
  stop_run(EXIT_NORMAL);
}

}  // namespace golt
