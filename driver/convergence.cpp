// ADDINC, RELUPD, KONVER, KONVTO.
//
// The tests compare the norm of the increment with the norm of the
// equation-ordered solution UEQV over the equations of one kind of degree of
// freedom. A sum of squares at or below 1e-10 is taken as the norm itself
// (no root), and a solution norm below 1e-10 passes without a line, so kinds
// without equations always pass.
//
// The coupled test always takes the root of the increment's sum: taking a
// small sum as its own norm would square the increment norm once it falls
// below 1e-5, so a linearly converging iteration (reused factors, increment
// factor) would pass at an increment of 1e-5 whatever EPSTR asks for, and the
// printed norm and ratio would not be the increment's.
#include "driver/convergence.hpp"

#include <cmath>

#include "driver/common_records.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/units.hpp"

namespace golt {

namespace {

constexpr const char* NORM_EN =
    "(/,'      ITERATION = ',I5,5X,'NORM   = ',1PD12.4,/,"
    "'          NORM (',I3,') / NORM ( 0 )  = ',1PD12.4)";
constexpr const char* NORM_SR =
    "(/,'      ITERACIJA = ',I5,5X,'NORMA  = ',1PD12.4,/,"
    "'        NORMA (',I3,') / NORMA ( 0 )  = ',1PD12.4)";
constexpr int PASS_HISTORY_UNIT = 99;

double norm_of(double s) { return s > 1e-10 ? std::sqrt(s) : s; }

}  // namespace

void ADDINC(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP) {
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 5; ++k) {
      const std::int32_t e = ID[6 * n + k];
      if (e != 0) GNODE[12 * n + 2 * k + 1] += X[e - 1];
    }
}

void RELUPD(double* GNODE, const double* X, const std::int32_t* ID, std::int32_t NP,
            std::int32_t /*IPCODE*/) {
  SEGPAR.RELAXW = 0.999;
  SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
  const double W = 0.999;
  const double W1 = 1.0 - W;
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 5; ++k) {
      const std::int32_t e = ID[6 * n + k];
      if (e != 0) {
        double& g = GNODE[12 * n + 2 * k + 1];
        g = W * g + W1 * X[e - 1];
      }
    }
}

void KONVER(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF) {
  double s0 = 0.0, s1 = 0.0;
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t e = ID[NDOF * n + (K - 1)];
    if (e != 0) {
      s0 += V0[e - 1] * V0[e - 1];
      s1 += V1[e - 1] * V1[e - 1];
    }
  }
  const double n0 = norm_of(s0), n1 = std::sqrt(s1);
  if (n0 < 1e-10) {
    ICONV = 1;
    return;
  }
  ICONV = n1 <= EPS * n0 ? 1 : 0;
  const double q = n1 / n0;
  if (ISRPS == 1) fio::write_fmt(fio::CONSOLE_OUT, NORM_EN, {ITER, n1, ITER, q});
  else if (ISRPS == 0) fio::write_fmt(fio::CONSOLE_OUT, NORM_SR, {ITER, n1, ITER, q});
}

void KONVTO(const double* V0, const double* V1, std::int32_t& ICONV, std::int32_t K,
            const std::int32_t* ID, std::int32_t ITER, std::int32_t NP, double EPS,
            std::int32_t ISRPS, std::int32_t NDOF, double RELAXW) {
  const double W1 = 1.0 - RELAXW;
  double s0 = 0.0, s1 = 0.0;
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t e = ID[NDOF * n + (K - 1)];
    if (e != 0) {
      s0 += V0[e - 1] * V0[e - 1];
      const double d = W1 * V1[e - 1];
      s1 += d * d;
    }
  }
  const double n0 = norm_of(s0), n1 = norm_of(s1);
  if (n0 < 1e-10) {
    ICONV = 1;
    return;
  }
  const double q = n1 / n0;
  ICONV = 0;
  if (ISRPS == 0) {
    fio::write_fmt(PASS_HISTORY_UNIT, NORM_SR, {ITER, n1, ITER, q});
  } else if (ISRPS == 1) {
    fio::write_fmt(fio::CONSOLE_OUT, NORM_EN, {ITER, n1, ITER, q});
    fio::write_fmt(PASS_HISTORY_UNIT, NORM_EN, {ITER, n1, ITER, q});
  }
  if (q < EPS) ICONV = 1;
}

}  // namespace golt
