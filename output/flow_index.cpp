// VFAI: the flow index (see the header).
#include "output/flow_index.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/run_clock.hpp"
#include "base/time_functions.hpp"
#include "output/result_files.hpp"

namespace golt {

namespace {

constexpr double START_MAX = -1.0e10;
constexpr int UNIT_INDEX = 142;
constexpr int UNIT_TRACE = 777;

double P0 = 0.0;

// Area of a triangle by Heron's formula; a degenerate one is 0.
double heron(const double* a, const double* b, const double* c) {
  auto len = [](const double* p, const double* q) {
    const double dx = p[0] - q[0], dy = p[1] - q[1], dz = p[2] - q[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  const double x = len(a, b), y = len(b, c), z = len(c, a);
  const double s = (x + y + z) / 2.0;
  return std::sqrt(std::max(0.0, s * (s - x) * (s - y) * (s - z)));
}

}  // namespace

double flow_index_reference_pressure() { return P0; }
void reset_flow_index() { P0 = 0.0; }
void set_flow_index_reference_pressure(double p0) { P0 = p0; }

FlowIndexInput flow_index_input(const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
                                const std::int32_t* NGPSIL, const double* CORD, std::int32_t NP,
                                std::int32_t MAXSIL, std::int32_t NKORP1) {
  FlowIndexInput in;
  // 1. Area of the surface-traction faces, two triangles each. A corner
  // word that names no node (0 for a triangular face) drops its triangle.
  auto node = [&](std::int32_t n) -> const double* {
    return n >= 1 && n <= NP ? CORD + 3 * (static_cast<std::int64_t>(n) - 1) : nullptr;
  };
  for (std::int64_t i = 0; i < MAXSIL; ++i) {
    const std::int32_t* r = NGPSIL + 8 * i;
    const double *p1 = node(r[1]), *p2 = node(r[2]), *p3 = node(r[3]), *p4 = node(r[4]);
    if (p1 && p2 && p3) in.A += heron(p1, p2, p3);
    if (p1 && p3 && p4) in.A += heron(p1, p3, p4);
  }

  // 2.-3. Flows.
  // Time function 1 is read as the run reads it (a time on a table point
  // takes that point's value); a time outside its table gives no flow.
  const std::int32_t np = NTABFT >= 1 ? ITFMAX[0] : 0;
  const bool in1 = time_function_value(TABF, np, 1, NTABFT, 1.0, in.Q1);
  const bool in2 = time_function_value(TABF, np, 1, NTABFT, static_cast<double>(NKORP1), in.Q2);
  const double V1 = in.A * in.Q1, V2 = in.A * in.Q2;

  // The model needs two distinct nonzero flows: without them its
  // coefficients divide by zero and the index is no number.
  in.why = MAXSIL <= 0    ? "THERE ARE NO SURFACE-TRACTION RECORDS, SO THE FLOW AREA IS 0"
           : in.A == 0.0  ? "THE SURFACE-TRACTION FACES HAVE NO AREA"
           : NTABFT < 1   ? "THE DECK HAS NO TIME FUNCTIONS (NTABFT = 0), SO TIME FUNCTION 1, WHICH GIVES THE FLOWS, "
                            "HAS NO POINTS"
           : np < 1       ? "TIME FUNCTION 1, WHICH GIVES THE FLOWS, HAS NO POINTS (IMAX = 0 ON ITS "
                            "TIME-FUNCTION-CARD)"
           : !in1         ? "T = 1 LIES OUTSIDE THE TABLE OF TIME FUNCTION 1"
           : !in2         ? "T = NKORP(1) LIES OUTSIDE THE TABLE OF TIME FUNCTION 1"
           : in.Q1 == 0.0 ? "TIME FUNCTION 1 IS 0 AT T = 1"
           : in.Q2 == 0.0 ? "TIME FUNCTION 1 IS 0 AT T = NKORP(1)"
           : V1 == V2     ? "TIME FUNCTION 1 HAS THE SAME VALUE AT T = 1 AND AT T = NKORP(1), "
                            "SO THE TWO FLOWS ARE EQUAL AND FIT NO MODEL: GIVE IT "
                            "DIFFERENT VALUES AT THE TWO TIMES"
                          : nullptr;
  return in;
}

void VFAI(const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
          std::int32_t IIZLAZ, const double* GNODE, std::int32_t NP, std::int32_t KKORAK,
          const std::int32_t* NGPSIL, const double* CORD, std::int32_t MAXSIL,
          const std::int32_t* NKORP) {
  auto cur_p = [&](std::int64_t N) { return GNODE[12 * (N - 1) + 7]; };
  auto prev_p = [&](std::int64_t N) { return GNODE[12 * (N - 1) + 6]; };
  if (KKORAK == 1) {
    double m = START_MAX;
    for (std::int64_t N = 1; N <= NP; ++N) m = std::max(m, std::fabs(cur_p(N)));
    P0 = m;
  }
  // The end of the first period of this run (a continued run counts its
  // steps on from those of its restart file).
  if (KKORAK == 1 || KKORAK - steps_before_run() != NKORP[0]) return;

  const FlowIndexInput in = flow_index_input(TABF, ITFMAX, NTABFT, NGPSIL, CORD, NP, MAXSIL, NKORP[0]);
  const double A = in.A, Q1 = in.Q1, Q2 = in.Q2;
  const double V1 = A * Q1, V2 = A * Q2;

  // 4. Pressure change of the step.
  double Pd = START_MAX;
  for (std::int64_t N = 1; N <= NP; ++N) Pd = std::max(Pd, std::fabs(cur_p(N)) - std::fabs(prev_p(N)));

  // 5.-6. Model and its mean over the flow samples x = 0.1 k.
  const double b = (2.0 * P0 - Pd) / (V2 * (V1 - V2));
  const double a = P0 / V1 - V1 * b;
  double sum = 0.0;
  for (int k = 0; k <= 40000; ++k) {
    const double x = 0.1 * k;
    sum += a * x + b * x * x;
  }
  const double M = sum / 40001.0;

  fio::OpenSpec how;
  how.path = "vFAI.txt";
  how.status = fio::Status::Replace;
  std::string err;
  if (!fio::open_unit(UNIT_INDEX, how, &err))
    fatal("CANNOT OPEN vFAI.txt" + (err.empty() ? std::string() : ": " + err));
  note_result_file("vFAI.txt");

  // Undefined where the input leaves it so, or where the pressures give
  // the model no finite mean.
  const std::string steps = std::to_string(NKORP[0]);
  const char* why = in.why              ? in.why
                    : !std::isfinite(M) ? "THE MEAN OF THE PRESSURE-FLOW MODEL IS NOT FINITE"
                                        : nullptr;
  if (why) {
    fio::write_free(IIZLAZ, {"*** THE FLOW INDEX OF STEP " + std::to_string(KKORAK) + " IS UNDEFINED: ", why});
    fio::write_free(IIZLAZ, {"    Q1 =", Q1, " Q2 =", Q2, " AREA =", A, " NKORP(1) = " + steps});
    fio::write_free(IIZLAZ, {"    vFAI.txt AND fort.777 GET NO VALUE FOR THIS STEP"});
    return;
  }

  // 7. Reference value (an infinite mean leaves it at its start).
  double R = 13332.0;
  if (std::isfinite(M))
    while (R < M) R *= 10.0;

  // 8.-9. Trace and index.
  fio::write_fmt(UNIT_TRACE, "(3E13.5)", {Q1, Q2, A});
  fio::write_fmt(UNIT_TRACE, "(3E13.5)", {V1, V2});
  fio::write_fmt(UNIT_TRACE, "(3E13.5)", {P0, Pd, M});
  note_result_file("fort.777");
  fio::write_free(UNIT_INDEX, {1.0 - M / R});
}

}  // namespace golt
