// VADD, SOLUPD, SOLCNV and SOLDSP (see the header). The table layouts are
// written through the format interpreter as they stand.
#include "solid/model/solid_update.hpp"

#include <cmath>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

// NORM0 of the current step, renewed at every iteration 0.
double NORM0 = 0.0;

// The two floors, in units of the step's velocity scale.
constexpr double NORM0_ZERO = 1.0e-10;
constexpr double SMALL_NORMS = 1.0e-6;

double euclidean(const double* v, std::int32_t n) {
  double s = 0.0;
  for (std::int32_t i = 0; i < n; ++i) s += v[i] * v[i];
  return std::sqrt(s);
}

constexpr const char* HEADER =
    "(/10X,'STEP   ITER',2X,'DOF',3X,'UNBAL NORM',5X,'NORM ',3X,' UNBAL NORM/NORM')";
constexpr const char* FIRST_LINE = "(8X,I6,I7,1X,'VTOT ',1P2D12.4,3X,1PD12.4)";
constexpr const char* LINE = "(14X,I7,1X,'VTOT ',1P2D12.4,3X,1PD12.4)";

}  // namespace

void VADD(double* C, const double* A, const double* B, std::int32_t N) {
  for (std::int32_t i = 0; i < N; ++i) C[i] = A[i] + B[i];
}

void SOLUPD(double* TRSOL, const double* X0SOL, double* VLSOL, const std::int32_t* NFLSOL,
            const std::int32_t* IDS2, const double* DU, std::int32_t /*N*/, double DT,
            std::int32_t NP) {
  for (std::int64_t n = 0; n < NP; ++n) {
    if (NFLSOL[n] == 0) continue;
    for (int k = 0; k < 3; ++k) {
      // The 64-bit index keeps 3 * n + k from overflowing on large meshes.
      const std::int64_t p = 3 * n + k;
      const std::int32_t e = IDS2[p];
      // A fixed component has equation 0 and is skipped, so its velocity and translation keep
      // whatever values they held on entry.
      if (e <= 0) continue;
      // The translation is rebuilt from X0SOL and the whole velocity, not incremented, so repeated
      // iterations do not pile up displacement. With X0SOL = 2, velocity 4, DU = 1 and DT = 0.5,
      // the velocity becomes 5 and the translation 4.5.
      VLSOL[p] += DU[e - 1];
      TRSOL[p] = VLSOL[p] * DT + X0SOL[p];
    }
  }
}

void SOLCNV(const double* VTOT, const double* DU, std::int32_t& CONV, std::int32_t ITER, double TOL,
            std::int32_t IUNIT, std::int32_t /*M*/, std::int32_t KSTEP, std::int32_t N, double SCALE) {
  if (ITER == 0) {
    // Later iterations compare against this stored value, so each step must begin with an ITER = 0
    // call; otherwise the norm of the previous step stays in force.
    NORM0 = euclidean(VTOT, N);
    CONV = 0;
    fio::write_fmt(fio::CONSOLE_OUT, HEADER);
    fio::write_fmt(IUNIT, HEADER);
    for (int unit : {fio::CONSOLE_OUT, static_cast<int>(IUNIT)})
      fio::write_fmt(unit, FIRST_LINE, {KSTEP, 0, NORM0, NORM0, 1.0});
    return;
  }
  const double dnorm = euclidean(DU, N);
  double ratio = 0.0;
  const double scale = std::fabs(SCALE);
  // The exact zero test is still needed when SCALE is 0, where the second comparison becomes 0 < 0
  // and fails. This branch also keeps a zero NORM0 out of the division below.
  if (NORM0 == 0.0 || NORM0 < NORM0_ZERO * scale) {
    CONV = 1;
  } else {
    // With a scale of 1, NORM0 = 5.0E-7 and dnorm = 8.0E-7 converge here whatever TOL is, although
    // the printed ratio is 1.6. A NaN norm fails each comparison and leaves CONV at 0.
    if (NORM0 <= SMALL_NORMS * scale && dnorm <= SMALL_NORMS * scale)
      CONV = 1;
    else
      CONV = dnorm <= TOL * NORM0 ? 1 : 0;
    ratio = dnorm / NORM0;
  }
  for (int unit : {fio::CONSOLE_OUT, static_cast<int>(IUNIT)})
    fio::write_fmt(unit, LINE, {ITER, dnorm, NORM0, ratio});
}

void SOLDSP(const double* TRSOL, const double* VLSOL, const std::int32_t* NFLSOL, std::int32_t NP,
            std::int32_t KSTEP, std::int32_t LD, double TIME, std::int32_t IUNIT) {
  fio::write_fmt(IUNIT, "(/' DISPLACEMENTS OF SOLID: STEP, TIME =',I7,3X,D12.4)", {KSTEP, TIME});
  fio::write_fmt(IUNIT, "('NODE',21X,'TRANSLATIONS',29X,'VELOCITIES')");
  for (std::int64_t n = 0; n < NP; ++n) {
    if (NFLSOL[n] == 0) continue;
    // Nodes lie LD reals apart and three are read from each, so LD must be at least 3.
    const double* t = TRSOL + LD * n;
    const double* v = VLSOL + LD * n;
    fio::write_fmt(IUNIT, "(I7,5X,1P3D12.4,5X,1P3D12.4)",
                   {static_cast<long long>(n + 1), t[0], t[1], t[2], v[0], v[1], v[2]});
  }
}

}  // namespace golt
