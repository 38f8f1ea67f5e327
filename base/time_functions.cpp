// Time functions (piecewise linear tables) and the prescribed nodal values
// evaluated from them at the start of every step.
#include "base/time_functions.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

// Point j (1-based) of function KF: TABF(1|2, KF, j).
inline double tab(const double* TABF, int c, std::int64_t KF, std::int64_t j, std::int64_t NTABFT) {
  return TABF[(c - 1) + 2 * ((KF - 1) + NTABFT * (j - 1))];
}

void out_of_table(std::int32_t IUNIT) {
  fio::write_free(IUNIT, {"WRONG DATA INPUT FOR TIME FUNCTION"});
  fio::write_free(IUNIT, {"TIME STEP OVER SIZE OF TIME FUNCTION"});
}

// A function without points has no table to lie outside of: what its
// value is taken as.
std::string no_points(std::int32_t KF, double T) {
  char text[160];
  std::snprintf(text, sizeof text, " *** TIME FUNCTION %d HAS NO POINTS: ITS VALUE AT T = %.4E IS TAKEN AS 0", KF, T);
  return text;
}

// The functions whose first evaluation outside their table the console has
// been told of (index KF - 1); the listing notes every one.
std::vector<bool> overrun_told;

void tell_overrun(const double* TABF, std::int32_t NPT, std::int32_t KF, std::int32_t NTABFT, double T,
                  double F) {
  if (KF < 1) return;
  if (overrun_told.size() < static_cast<std::size_t>(KF)) overrun_told.resize(KF, false);
  if (overrun_told[KF - 1]) return;
  overrun_told[KF - 1] = true;
  if (NPT < 1) {
    const std::string text = no_points(KF, T);
    fio::write_fmt(fio::CONSOLE_OUT, "(A)", {std::string_view(text)});
    return;
  }
  char text[320];
  std::snprintf(text, sizeof text,
                " *** TIME FUNCTION %d IS EVALUATED AT T = %.4E, OUTSIDE ITS TABLE (T = %.4E TO %.4E): THE VALUE "
                "OF ITS NEAREST END, %.4E, IS HELD (THE LISTING NOTES EVERY SUCH EVALUATION)",
                KF, T, tab(TABF, 1, KF, 1, NTABFT), tab(TABF, 1, KF, NPT, NTABFT), F);
  fio::write_fmt(fio::CONSOLE_OUT, "(A)", {std::string_view(text)});
}

}  // namespace

void time_function_range(const double* TABF, std::int32_t NPT, std::int32_t KF, std::int32_t NTABFT,
                         double& FMIN, double& FMAX) {
  FMIN = FMAX = 0.0;
  for (std::int64_t j = 1; j <= NPT; ++j) {
    const double f = tab(TABF, 2, KF, j, NTABFT);
    FMIN = j == 1 ? f : std::fmin(FMIN, f);
    FMAX = j == 1 ? f : std::fmax(FMAX, f);
  }
}

bool time_function_value(const double* TABF, std::int32_t NPT, std::int32_t KF, std::int32_t NTABFT,
                         double T, double& F) {
  // A time at or below zero reads as 1e-20, so that a table starting at 0
  // takes its first interval.
  if (T < 1e-20) T = 1e-20;
  // The search point lies a relative 1e-10 above T, so a time at an inner
  // point uses the interval that starts there.
  const double TS = T / 1e10 + T;
  for (std::int64_t j = 1; j < NPT; ++j) {
    const double t0 = tab(TABF, 1, KF, j, NTABFT);
    const double t1 = tab(TABF, 1, KF, j + 1, NTABFT);
    if (t0 < TS && TS < t1) {
      const double f0 = tab(TABF, 2, KF, j, NTABFT);
      const double f1 = tab(TABF, 2, KF, j + 1, NTABFT);
      F = f0 + (T - t0) / (t1 - t0) * (f1 - f0);
      return true;
    }
  }
  if (NPT < 1) {
    F = 0.0;
    return false;
  }
  // No interval holds T: the nearest end of the table. A time at the last
  // point (step times are sums of step sizes, so "at" allows rounding) is
  // inside the table and takes the last value.
  const double tlast = tab(TABF, 1, KF, NPT, NTABFT);
  const double flast = tab(TABF, 2, KF, NPT, NTABFT);
  if (NPT >= 2 && std::fabs(T - tlast) <= 1e-10 * std::fmax(std::fabs(T), std::fabs(tlast))) {
    F = flast;
    return true;
  }
  const double tfirst = tab(TABF, 1, KF, 1, NTABFT);
  F = (TS <= tfirst) ? tab(TABF, 2, KF, 1, NTABFT) : flast;
  return false;
}

void TIMFUN(const double* TABF, double& F, double T, std::int32_t NPT, std::int32_t KF,
            std::int32_t NTABFT, std::int32_t IUNIT) {
  if (time_function_value(TABF, NPT, KF, NTABFT, T, F)) return;
  out_of_table(IUNIT);
  // The listing's two lines speak of a table; an empty function has none.
  if (NPT < 1) fio::write_free(IUNIT, {no_points(KF, T)});
  tell_overrun(TABF, NPT, KF, NTABFT, T, F);
}

void reset_time_function_overruns() { overrun_told.clear(); }

double time_function_at(const double* TABF, std::int32_t NTABFT, std::int32_t KF, std::int32_t NPT, double T,
                        std::int32_t& cursor) {
  if (T <= tab(TABF, 1, KF, 1, NTABFT)) return tab(TABF, 2, KF, 1, NTABFT);
  if (T >= tab(TABF, 1, KF, NPT, NTABFT)) return tab(TABF, 2, KF, NPT, NTABFT);
  cursor = std::max<std::int32_t>(cursor, 1);
  while (cursor < NPT - 1 && tab(TABF, 1, KF, cursor + 1, NTABFT) <= T) ++cursor;
  const double t0 = tab(TABF, 1, KF, cursor, NTABFT), t1 = tab(TABF, 1, KF, cursor + 1, NTABFT);
  const double f0 = tab(TABF, 2, KF, cursor, NTABFT), f1 = tab(TABF, 2, KF, cursor + 1, NTABFT);
  return f0 + (T - t0) / (t1 - t0) * (f1 - f0);
}

namespace {
double (*motion_factor)(double) = nullptr;
}  // namespace

void set_prescribed_motion_factor(double (*factor)(double)) { motion_factor = factor; }

double prescribed_value_factor(double T) { return WALMOT.MODMOT == 1 ? motion_factor(T) : 1.0; }

void ZADVRE(double* GNODE, const double* ZADVR, const std::int32_t* NZAD, const double* TABF,
            double T, const std::int32_t* ITFMAX, std::int32_t NTABFT, std::int32_t IUNIT,
            std::int32_t NUMZAD, std::int32_t NP, const double* /*CORD*/) {
  for (std::int64_t i = 0; i < NUMZAD; ++i) {
    const std::int32_t node = NZAD[3 * i];
    const std::int32_t dof = NZAD[3 * i + 1];
    const std::int32_t KF = NZAD[3 * i + 2];
    // The deck reader checks these; a record outside the tables would
    // address another node's or function's words.
    if (node < 1 || node > NP || dof < 1 || dof > 6 || KF < 1 || KF > NTABFT)
      fatal("*** PRESCRIBED VALUE " + std::to_string(i + 1) + ": NODE " + std::to_string(node) +
                ", DEGREE OF FREEDOM " + std::to_string(dof) + " OR TIME FUNCTION " +
                std::to_string(KF) + " OUT OF RANGE",
            EXIT_INPUT);
    double F = 0.0;
    TIMFUN(TABF, F, T, ITFMAX[KF - 1], KF, NTABFT, IUNIT);
    // GNODE(2, dof, node): current value.
    GNODE[1 + 2 * ((dof - 1) + 6 * static_cast<std::int64_t>(node - 1))] = F * ZADVR[i] * prescribed_value_factor(T);
  }
}

}  // namespace golt
