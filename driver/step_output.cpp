#include "driver/step_output.hpp"

#include <string>
#include <string_view>

#include "base/platform/format.hpp"

#include "driver/command_line.hpp"
#include "base/common_records.hpp"
#include "driver/iteration_steps.hpp"
#include "driver/restart_file.hpp"
#include "base/work_array.hpp"
#include "motion/interface_files.hpp"
#include "output/chosen_step.hpp"
#include "output/element_pressures.hpp"
#include "output/flow_index.hpp"
#include "output/nodal_tables.hpp"
#include "output/result_files.hpp"
#include "output/stream_function.hpp"
#include "output/view_files.hpp"
#include "output/wall_force_history.hpp"

namespace golt {

namespace {

bool tables_noted = false;

// --tables=printed: the listing says so once, where its first step tables
// begin, with the steps whose tables it holds (the tables carry no step
// number of their own).
void note_printed_tables(const StepContext& s) {
  if (!RUN_OPTIONS.tables_at_printed_steps || tables_noted) return;
  tables_noted = true;
  const std::int32_t NPRINT = ANCTRL.NPRINT;
  const std::string which =
      NPRINT == 0 ? std::string("EVERY STEP (NPRINT = 0 PRINTS EVERY STEP)")
                  : "THE STEPS WHOSE NUMBER IS A MULTIPLE OF NPRINT = " + std::to_string(NPRINT) +
                        (RUN_OPTIONS.print_last_step ? " AND THE LAST STEP OF THE RUN (--print-last)" : "");
  const std::string first = std::to_string(s.ic->KKORAK);
  fio::write_fmt(s.ic->IIZLAZ, "(/,A,/,A)",
                 {std::string_view(" --tables=printed: THE STEP TABLES OF THIS LISTING ARE THOSE OF THE PRINTED STEPS "
                                   "ONLY, " + which + ";"),
                  std::string_view("     THE K-TH SET OF TABLES BELOW IS THAT OF THE K-TH PRINTED STEP OF THE RUN, "
                                   "THE FIRST SET THAT OF STEP " + first)});
}

}  // namespace

void reset_step_output_state() {
  tables_noted = false;
  reset_pressure_mode_warning();
}

void write_step_pressures(StepContext& s, const IterationState& it) {
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  // --tables=printed: the element pressure table, like the nodal tables,
  // only at printed steps.
  if (RUN_OPTIONS.tables_at_printed_steps && printed_step(s)) note_printed_tables(s);
  if (!RUN_OPTIONS.tables_at_printed_steps || printed_step(s))
    PRELPR(s.PRIT, ic.NET, ic.NETIP, ic.IIZLAZ, it.NGAUSS, ic.IDPRIT, rc.PENALT);
  NODPRS(s.GNODE, s.INDEL, ic.NPT, s.TT1, s.ID, ic.NDIM, rc.PENALT, s.PRIT, ic.IDPRIT, s.NEL, ic.NET,
         ic.NETIP, s.CCORD, ic.IIZLAZ);
}

namespace {

// Spatial element kinds that have view files.
bool view_kind(std::int32_t NDIM) {
  return NDIM == 4 || NDIM == 5 || NDIM == 8 || NDIM == 10 || NDIM == 11 || NDIM == 21;
}

}  // namespace

bool printed_step(const StepContext& s) {
  return ANCTRL.NPRINT == 0 || s.ic->KKORAK % ANCTRL.NPRINT == 0 ||
         (RUN_OPTIONS.print_last_step && last_step_of_run(s));
}

void write_step_tables(StepContext& s) {
  const ICONTR& ic = *s.ic;
  // The stream function of a plane printed step fills the sixth slot of the
  // node records before the tables print it, so that the listing shows the
  // step's own (the chosen-step block and the graphics file follow).
  if (ic.NETIP == 2 && printed_step(s)) {
    std::int32_t lmax0 = s.LMAX0;
    STREAM(s.GNODE, s.CCORD, s.NEL, ic.NDIM, ic.NET, lmax0, ic.NPT, s.NTOT, s.title, ic.KKORAK,
           s.rc->VVREME, PRTSEL.INDSC, ic.INDAX);
  }
  if (RUN_OPTIONS.tables_at_printed_steps && !printed_step(s)) return;
  note_printed_tables(s);
  PRNODE(s.GNODE, ic.IIZLAZ, ic.IDPRIT, LANGUG.ISRPS, ic.NPT, s.SHEAR, ic.IFORM);
}

void write_printed_step_files(StepContext& s) {
  ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const std::int32_t K = ic.KKORAK;
  const double T = rc.VVREME;
  if (ic.NETIP == 2) plane_midside_wall_shear(s.SHEAR, ic.NPT, s.NEL, ic.NET, ic.NDIM, s.ID, s.GNODE);
  if (PRTSEL.INDSC == 1) {
    OUTSEL(s.GNODE, ic.NPT, s.CCORD, s.CORD, K, 59, s.NEL, ic.NET, ic.NDIM, T, s.SHEAR, ic.NETIP, rc.PENALT);
  } else {
    // The result file shows the node records as they are: the velocities in
    // the velocity slots whatever INDFL is, the temperature in its own.
    if (ic.NETIP == 3 && view_kind(ic.NDIM) && ANCTRL.IBOUND == 0)
      POSOUT(s.GNODE, ic.NPT, s.NEL, ic.NET, ic.NDIM, s.CORD, rc.PENALT, s.ID, s.SHEAR, s.SILE, K);
    std::int32_t unit = 59;
    STAGP1(s.GNODE, s.title, T, K, 1, ic.NPT, unit, 1, ic.NET, s.NEL, s.PRIT, s.CCORD, s.CORD, ic.NDIM,
           ic.NETIP, rc.PENALT, ic.IDPRIT, LANGUG.ISRPS, s.SILE, s.SHEAR, s.ID, ANCTRL.IBOUND);
  }
}

void write_step_results(StepContext& s, const IterationState& /*it*/) {
  const ICONTR& ic = *s.ic;
  write_step_tables(s);
  write_wall_force_history(s);
  if (!printed_step(s)) return;
  write_printed_step_files(s);
  VFAI(s.TABF, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, s.GNODE, ic.NPT, ic.KKORAK, s.NGPSIL, s.CORD,
       ic.MAXSIL, s.NKORP);
  if (FSIFIL.NPAIR > 0) interface_forces_step(s);
}

}  // namespace golt
