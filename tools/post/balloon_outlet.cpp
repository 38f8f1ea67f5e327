// Lumped balloon outlet model (see balloon_outlet.hpp).
#include "tools/post/balloon_outlet.hpp"

#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "tools/post/post_arguments.hpp"

namespace golt {

namespace {

// Models balloon pressure, volume and outlet flow from nodal velocities, with state kept between
// calls in the shared record BALLON. VSRAVG or VSRCTR stores an outlet velocity there, which
// BALLN1 integrates into a volume and turns into the box pressure. BALLN2 handles two outlets,
// derives their velocities from the volume change itself, and also moves six tracked points held
// in BALTRK. Both advance the state only while ITER is not positive, so a step's first iteration
// has to come before its later ones.
constexpr double PI = 3.141592653589793;
constexpr double OMEGA = 1.2566370614359172;  // 2 pi / 5
constexpr std::int32_t OUTLET_NODE = 1359;     // BALLN1: the x of this node is the radius
constexpr std::int32_t START_NODE[6] = {5, 6, 11, 305, 306, 311};
// One limit for each entry of START_NODE, in the same order. The digits are the single-precision
// values of 0.2 and 0.38, so a comparison differs slightly from one with the decimal numbers.
constexpr double Y_LIMIT[6] = {0.20000000298023224, 0.20000000298023224, 0.20000000298023224,
                               0.3799999952316284,  0.3799999952316284,  0.3799999952316284};

// Only an exact zero is refused. BALLN2 divides by area times DT.
void require_step(std::string_view R, double DT) {
  if (DT == 0.0) post::refuse(R, "TIME STEP DT = 0: THE OUTFLOW CANNOT BE INTEGRATED");
}

void require_area(std::string_view R, std::string_view outlet, double A) {
  if (A == 0.0) post::refuse(R, std::string(outlet) + " HAS ZERO AREA");
}

}  // namespace

void VSRAVG(RView3 GNODE, std::int32_t N1, std::int32_t N2) {
  // An empty node range gives velocity 0 and is not refused.
  if (N2 < N1) {
    BALLON.VSR = 0.0;
    return;
  }
  post::require_range("VSRAVG", "NODES", N1, N2, GNODE.n3, "NP");
  double S = 0.0;
  std::int32_t C = 0;
  for (std::int32_t N = N1; N <= N2; ++N) {
    S += (GNODE(1, 2, N) + GNODE(2, 2, N)) * 0.5;
    // Only nodes moving at the current level enter the divisor, so resting nodes do not dilute the
    // mean. Pairs 0.2/0.4, 0/0 and 0.4/0.4 give a sum of 0.7 over 2 nodes, hence 0.35.
    if (std::fabs(GNODE(2, 2, N)) > 1.0e-10) ++C;
  }
  // With no moving node the plain sum is kept, which avoids a division by zero.
  BALLON.VSR = C == 0 ? S : S / C;
}

void VSRCTR(RView3 GNODE, std::int32_t N) {
  post::require_range("VSRCTR", "NODES", N, N, GNODE.n3, "NP");
  // Half the mean of the two levels: 0.4 and 0.4 give 0.2.
  BALLON.VSR = (GNODE(2, 2, N) + GNODE(1, 2, N)) * 0.25;
}

double NODDST(std::int32_t N1, std::int32_t N2, RView2 CORD) {
  post::require_range("NODDST", "NODES", N1, N1, CORD.n2, "NP");
  post::require_range("NODDST", "NODES", N2, N2, CORD.n2, "NP");
  const double dx = CORD(1, N1) - CORD(1, N2), dy = CORD(2, N1) - CORD(2, N2),
               dz = CORD(3, N1) - CORD(3, N2);
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void BALLN1(RView2 CORD, double& PBOX, double DT, double TIME, std::int32_t KKORAK,
            std::int32_t ITER, std::int32_t IUNIT) {
  constexpr std::string_view R = "BALLN1";
  post::require_extent(R, "CORD", CORD, 3, OUTLET_NODE);
  require_step(R, DT);
  const double radius = CORD(1, OUTLET_NODE);
  const double A = PI * radius * radius;
  require_area(R, "THE OUTLET (X OF NODE 1359 = 0)", A);
  BALLON_t& b = BALLON;
  // Later iterations hand back the stored pressure, so the volume is integrated once a step.
  if (ITER > 0) {
    PBOX = b.PBOX;
    return;
  }
  double previous = b.VOLT;
  // The first step discards any volume and velocity already in the record, so VOLT stays at
  // 8.18E-8 and PBALL comes out zero.
  if (KKORAK == 1 && ITER == 0) {
    previous = 8.18E-8;
    b.VSR = 0.0;
  }
  b.VOLT = previous + b.VSR * A * DT;
  // Growth in volume gives a negative pressure: VOLT = 8.28E-8 yields -14.7.
  b.PBALL = (b.VOLT - 8.18E-8) * 150.0 * 98.0 * (-1000000.0);
  // Runs from 0 at TIME 0 to -245 at TIME 2.5, half the period.
  b.PTUBE = (std::cos(OMEGA * TIME) - 1.0) * 122.5;
  b.PBOX = b.PTUBE - b.PBALL;
  fio::write_free(IUNIT, {"TIME      PBALL     VOLT          QSRPBOX        PTUBE,  VSR,  A"});
  // The factors convert the printed numbers only; the record keeps its own units.
  fio::write_fmt(IUNIT, "(F10.3,7D13.5)",
                 {TIME, b.PBALL / 98.0, b.VOLT * 1000000.0, b.VSR * A * 1000000.0, b.PTUBE / 98.0,
                  b.PBOX / 98.0, b.VSR * 100.0, A * 10000.0});
  PBOX = b.PBOX;
}

void BALLN2(RView3 GNODE, RView2 XDSP, double DT, double TIME, std::int32_t KKORAK,
            std::int32_t ITER, std::int32_t IUNIT, RView2 CORD) {
  constexpr std::string_view R = "BALLN2";
  const std::int64_t NP = GNODE.n3;
  post::require_gnode(R, GNODE, NP);
  post::require_extent(R, "XDSP", XDSP, 3, NP);
  post::require_extent(R, "CORD", CORD, 3, NP);
  // 1137 is the highest node number used directly below, by the outlets or the starting points.
  if (NP < 1137) post::refuse(R, "NP = " + std::to_string(NP) + ": THE OUTLET NODES 586-1137 ARE MISSING");
  require_step(R, DT);
  const double R1 = NODDST(588, 586, CORD), R2 = NODDST(1125, 1137, CORD);
  const double A1 = PI * R1 * R1, A2 = PI * R2 * R2;
  require_area(R, "OUTLET 1 (NODES 588 AND 586 COINCIDE)", A1);
  require_area(R, "OUTLET 2 (NODES 1125 AND 1137 COINCIDE)", A2);
  // Returning before the update keeps later iterations from adding the same displacement again.
  if (ITER > 0) return;

  for (std::int64_t N = 1; N <= NP; ++N)
    for (int k = 1; k <= 3; ++k) XDSP(k, N) += GNODE(2, k, N) * DT;
  BALLON_t& b = BALLON;
  if (KKORAK == 1 && ITER == 0) {
    b.VOLT = b.VOLT2 = 0.0818;
    b.VSR = b.VSR2 = b.PBOX = b.PBOX2 = 0.0;
  }
  fio::write_free(IUNIT, {"R1= ", R1});
  fio::write_free(IUNIT, {"R2= ", R2});
  b.PTUBE = (std::cos(OMEGA * TIME) - 1.0) * 1225.0 - 2940.0;
  // The mean of the old pressure and PTUBE - PBOX, which damps the change. With both old values 0
  // and PTUBE = -2940 it gives -1470, and V1 becomes 0.0818 + 0.01 = 0.0918.
  b.PBALL = (b.PBALL - b.PBOX + b.PTUBE) * 0.5;
  b.PBALL2 = (b.PBALL2 - b.PBOX2 + b.PTUBE) * 0.5;
  const double V1 = 0.0818 - b.PBALL / 147000.0, V2 = 0.0818 - b.PBALL2 / 147000.0;
  // Averages the velocity implied by the volume change with the previous one. It needs the old
  // VOLT, so the volumes are overwritten only afterwards.
  b.VSR = ((V1 - b.VOLT) / (A1 * DT) + b.VSR) * 0.5;
  b.VSR2 = ((V2 - b.VOLT2) / (A2 * DT) + b.VSR2) * 0.5;
  b.VOLT = V1;
  b.VOLT2 = V2;
  fio::write_free(IUNIT, {"    TIME      PBALL1     VOLT1        QSR1PBOX      PTUBE1      VSR1     A1"});
  fio::write_fmt(IUNIT, "(F10.3,7D13.5)",
                 {TIME, b.PBALL / 980.0, b.VOLT, b.VSR * A1, b.PTUBE / 980.0, b.PBOX / 980.0, b.VSR, A1});
  fio::write_free(IUNIT, {"    TIME      PBALL2     VOLT2        QSR2PBOX      PTUBE2      VSR2     A2"});
  fio::write_fmt(IUNIT, "(F10.3,7D13.5)",
                 {TIME, b.PBALL2 / 980.0, b.VOLT2, b.VSR2 * A2, b.PTUBE / 980.0, b.PBOX2 / 980.0,
                  b.VSR2, A2});

  BALTRK_t& t = BALTRK;
  if (KKORAK == 1) {
    for (int i = 0; i < 6; ++i)
      for (int k = 0; k < 3; ++k) t.P[i][k] = CORD(k + 1, START_NODE[i]);
  } else {
    bool found[6] = {};
    for (int i = 0; i < 6; ++i) {
      double best = 100000.0;
      for (std::int64_t N = 1; N <= NP; ++N) {
        const double dx = t.P[i][0] - CORD(1, N), dy = t.P[i][1] - CORD(2, N),
                     dz = t.P[i][2] - CORD(3, N);
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The strict comparison keeps the lowest node number on a tie. Distances are taken to
        // CORD, while the point itself moves.
        if (d < best) {
          best = d;
          t.NEAR[i] = static_cast<std::int32_t>(N);
          t.DIST[i] = d;
          found[i] = true;
        }
      }
    }
    // x, then y, then z of the points below their limit; a point with no
    // node within 100,000 stays where it is.
    auto below = [&](int i) { return found[i] && t.P[i][1] < Y_LIMIT[i]; };
    // The limit is tested again for each component, so order matters: a point at y = 0.199 moved
    // by 0.002 passes 0.2 and gets no z move in that step, though x has already moved.
    for (int k = 0; k < 3; ++k)
      for (int i = 0; i < 6; ++i)
        if (below(i)) t.P[i][k] += GNODE(2, k + 1, t.NEAR[i]) * DT;
  }
  fio::write_free(IUNIT, {"POSITION OF POINT "});
  for (int i = 0; i < 6; ++i)
    fio::write_fmt(IUNIT, "(3E13.5,2X,I5)", {t.P[i][0], t.P[i][1], t.P[i][2], t.NEAR[i]});
}

}  // namespace golt
