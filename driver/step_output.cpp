#include "driver/step_output.hpp"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

#include "driver/command_line.hpp"
#include "driver/console_dialogue.hpp"
#include "driver/deck_checks.hpp"
#include "driver/restart_file.hpp"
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
#include "output/result_series.hpp"
#include "output/vtu_file.hpp"
#include "output/wall_shear_indices.hpp"
#include "output/stream_function.hpp"
#include "output/view_files.hpp"
#include "output/wall_force_history.hpp"

namespace golt {

namespace {

bool tables_noted = false;
bool series_warned = false;   // the series warns once a run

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
  series_warned = false;
  reset_result_series();
  reset_wall_shear_indices();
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

namespace {
// The step file of step K ("vtk" or "vtu"), just completed, joins the run's
// time series.
void add_step_to_series(std::int32_t IIZLAZ, std::int32_t K, double T, const std::string& extension) {
  const std::string path = result_series_path(deck_path_of_run(), extension);
  if (note_series_step(path, "GOLT" + DIGIT4(K) + "." + extension, T, K, steps_before_run() + 1) ||
      series_warned)
    return;
  series_warned = true;
  warn_console_and_listing(IIZLAZ, {" *** WARNING: THE TIME SERIES " + path + " CANNOT BE WRITTEN: THE STEP FILES ARE COMPLETE,",
                                    "BUT A READER OF THE SERIES WILL NUMBER THEM BY INDEX ONLY"});
}

// --results=vtu: the binary step file in place of the legacy one, with the
// same points, cells and fields.
void write_vtu_file(const StepContext& s, std::int32_t K) {
  const ICONTR& ic = *s.ic;
  const std::string e = result_files_input_error(ANCTRL.IBOUND, ic.NETIP, ic.NDIM);
  if (!e.empty()) fatal(e, EXIT_INPUT);
  const std::vector<double> P = result_pressures(s.GNODE, ic.NPT, ic.NET, s.NEL, ic.NDIM, ic.NETIP, s.rc->PENALT);
  VtuStep step;
  step.GNODE = s.GNODE, step.NP = ic.NPT, step.NEL = s.NEL, step.NET = ic.NET, step.NDIM = ic.NDIM;
  step.NETIP = ic.NETIP, step.CCORD = s.CCORD, step.CORD = s.CORD, step.SHEAR = s.SHEAR, step.P = &P;
  const std::string name = "GOLT" + DIGIT4(K) + ".vtu";
  const std::string why = write_vtu_step(name, step);
  if (!why.empty()) fatal("CANNOT WRITE THE RESULT FILE " + name + ": " + why);
  note_result_file(name);
}
}  // namespace

// --wall-shear-indices: the step's wall shear as every result file has it
// (a plane run's mid-side wall nodes given the mean of their corners, on a
// copy, so the step's own SHEAR and what reads it are untouched).
static void sample_step_wall_shear(const StepContext& s) {
  if (!wall_shear_indices_on()) return;
  const ICONTR& ic = *s.ic;
  static std::vector<double> shear;
  shear.assign(s.SHEAR, s.SHEAR + 3 * static_cast<std::size_t>(ic.NPT));
  if (ic.NETIP == 2) plane_midside_wall_shear(shear.data(), ic.NPT, s.NEL, ic.NET, ic.NDIM, s.ID, s.GNODE);
  sample_wall_shear(shear.data(), ic.NPT, s.rc->VVREME, ic.NETIP, ic.NDIM, ic.NET, s.NEL, s.CCORD);
}

void finish_wall_shear_indices(std::int32_t IIZLAZ) {
  if (!wall_shear_indices_on()) return;
  const WallShearSpan& span = RUN_OPTIONS.wall_shear_span;
  const std::string path = result_series_path(deck_path_of_run(), "wss");
  const std::string name = path.substr(0, path.size() - 7) + ".vtk";   // deck.wss.vtk
  const WallShearIndicesFile f = write_wall_shear_indices(name);
  char interval[96];
  std::snprintf(interval, sizeof interval, "%.6E TO %.6E", span.T0, span.T1);
  if (f.samples < 2) {
    warn_console_and_listing(IIZLAZ, {" *** WARNING: --wall-shear-indices: " + std::to_string(f.samples) +
                                          " STEP(S) OF THE RUN LIE IN THE INTERVAL T = " + interval +
                                          ", WHICH NEEDS TWO: NO " + name + " IS WRITTEN"});
    return;
  }
  if (!f.error.empty()) {
    warn_console_and_listing(IIZLAZ, {" *** WARNING: --wall-shear-indices: " + f.error + ": NO " + name + " IS WRITTEN"});
    return;
  }
  note_result_file(name);
  char line[200];
  std::snprintf(line, sizeof line, "WALL SHEAR INDICES OVER T = %.6E TO %.6E (%d STEPS): TAWSS UP TO %.6E, OSI %.4f TO %.4f",
                f.t_first, f.t_last, f.samples, f.tawss_max, f.osi_min, f.osi_max);
  fio::write_free(fio::CONSOLE_OUT, {std::string(line)});
  fio::write_free(IIZLAZ, {std::string(line)});
  fio::write_free(fio::CONSOLE_OUT, {"THEY ARE IN " + name});
  fio::write_free(IIZLAZ, {"THEY ARE IN " + name});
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
    if (ANCTRL.IBOUND != 0 && RUN_OPTIONS.vtu_results) {
      write_vtu_file(s, K);
      add_step_to_series(ic.IIZLAZ, K, T, "vtu");
      return;
    }
    std::int32_t unit = 59;
    STAGP1(s.GNODE, s.title, T, K, 1, ic.NPT, unit, 1, ic.NET, s.NEL, s.PRIT, s.CCORD, s.CORD, ic.NDIM,
           ic.NETIP, rc.PENALT, ic.IDPRIT, LANGUG.ISRPS, s.SILE, s.SHEAR, s.ID, ANCTRL.IBOUND);
    if (ANCTRL.IBOUND != 0) add_step_to_series(ic.IIZLAZ, K, T, "vtk");
  }
}

void write_step_results(StepContext& s, const IterationState& /*it*/) {
  const ICONTR& ic = *s.ic;
  write_step_tables(s);
  sample_step_wall_shear(s);
  write_wall_force_history(s);
  if (!printed_step(s)) return;
  write_printed_step_files(s);
  VFAI(s.TABF, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, s.GNODE, ic.NPT, ic.KKORAK, s.NGPSIL, s.CORD,
       ic.MAXSIL, s.NKORP);
  if (FSIFIL.NPAIR > 0) interface_forces_step(s);
}

}  // namespace golt
