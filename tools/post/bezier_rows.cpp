// Row re-positioning along Bezier curves (see bezier_rows.hpp).
#include "tools/post/bezier_rows.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/post/post_arguments.hpp"

namespace golt {

namespace {

// Moves the nodes of each mesh row onto the Bezier curve that the row's own old positions define,
// leaving alone a row with fewer than two fast enough nodes. The whole-mesh entry points share
// walk_rows, which reads the layout from element 1, refuses a bad one before opening the log, and
// hands rows one at a time to RowWork::row. The single-row entry points check their arguments and
// call the same method on the caller's unit. The Interval value selects how the curve's parameter
// range is found, and each entry point supplies the global record that receives the results.
constexpr int LOG_UNIT = 51;

// Double is needed because row degrees reach 99: 99! is near 9.3E155, while a 64-bit integer
// overflows beyond 20!. Zero or a negative n skips the loop and gives 1.
double factorial(std::int32_t n) {
  double f = 1.0;
  for (std::int32_t i = n; i >= 1; --i) f *= i;
  return f;
}

// x^n by repeated squaring; x^0 = 1 for every x, a negative power the
// reciprocal of the positive one.
double int_power(double x, std::int32_t n) {
  if (n < 0) return 1.0 / int_power(x, -n);
  double result = 1.0, base = x;
  // For n = 5, binary 101, the loop multiplies in x, squares twice to x^4 and multiplies that in,
  // giving x^5.
  for (std::uint32_t k = static_cast<std::uint32_t>(n); k != 0; k >>= 1) {
    if (k & 1u) result *= base;
    // The squaring after the last bit is skipped, since its result would go unused and might
    // overflow.
    if (k > 1) base *= base;
  }
  return result;
}

enum class Interval { Layer, Crossing };

// One call's view of the mesh and the speeds it needs.
class RowWork {
 public:
  RowWork(RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL, ANGCH_t& rec, Interval kind)
      : GNODE_(GNODE), XOLD_(XOLD), XNEW_(XNEW), NEL_(NEL), rec_(rec), kind_(kind) {}

  double speed(std::int64_t N) const {
    const double u = GNODE_(2, 1, N), v = GNODE_(2, 2, N), w = GNODE_(2, 3, N);
    return std::sqrt(u * u + v * v + w * w);
  }

  // The row processing of one row, logged on `unit`.
  void row(std::span<const std::int32_t> IROW, double VLIM, int unit, std::int32_t l,
           std::int32_t NLAYER);

 private:
  // Mean element speed of node N over the elements that contain it, and
  // whether any does; built over the whole table at the first need.
  bool element_mean(std::int64_t N, double& mean);

  RView3 GNODE_;
  RView2 XOLD_, XNEW_;
  IView2 NEL_;
  // A reference to a global record: each processed row overwrites what the row before it left, so
  // after a whole mesh XBEZ belongs to the last row moved.
  ANGCH_t& rec_;
  Interval kind_;
  // Indexed directly by node number, so slot 0 is unused. An empty mean_count_ marks the table as
  // not yet built; once built it is never refreshed, so speeds must stay fixed during the life of
  // the object.
  std::vector<double> mean_sum_;
  std::vector<std::int32_t> mean_count_;
};

// The first call costs a pass over all elements and later calls only a lookup. When no element
// contains N the result is false and mean keeps its value.
bool RowWork::element_mean(std::int64_t N, double& mean) {
  if (mean_count_.empty()) {
    const std::int64_t NP = GNODE_.n3, NDIM = NEL_.n1 - 1;
    mean_sum_.assign(NP + 1, 0.0);
    mean_count_.assign(NP + 1, 0);
    for (std::int64_t e = 1; e <= NEL_.n2; ++e) {
      double es = 0.0;
      for (std::int64_t k = 1; k <= NDIM; ++k) es += speed(NEL_(k, e));
      // The factor does not follow NDIM: eight nodes of speed 2 give an element speed of 2, four
      // such nodes give 1.
      es *= 0.125;
      // Each element once for every node it contains, however often the row names it.
      for (std::int64_t k = 1; k <= NDIM; ++k) {
        const std::int32_t n = NEL_(k, e);
        bool seen = false;
        for (std::int64_t j = 1; j < k && !seen; ++j) seen = NEL_(j, e) == n;
        if (seen) continue;
        mean_sum_[n] += es;
        ++mean_count_[n];
      }
    }
  }
  if (mean_count_[N] == 0) return false;
  mean = mean_sum_[N] / mean_count_[N];
  return true;
}

// IROW must hold 1 to MAX_ROW_NODES valid nodes, because the local arrays have that fixed size and
// the node numbers are used unchecked. The speeds are logged even when the row is then left in
// place.
void RowWork::row(std::span<const std::int32_t> IROW, double VLIM, int unit, std::int32_t l,
                  std::int32_t NLAYER) {
  const int M = static_cast<int>(IROW.size());
  rec_.NNBEZ = static_cast<std::int32_t>(NEL_.n1 - 1);
  fio::write_free(unit, {"velocities: "});
  double s[MAX_ROW_NODES];
  int place[MAX_ROW_NODES];  // row place (1-based) of each chosen node
  int NCH = 0;
  for (int j = 1; j <= M; ++j) {
    s[j - 1] = speed(IROW[j - 1]);
    fio::write_free(unit, {"V= ", s[j - 1], j, VLIM});
    // Speeds are not negative, so the VLIM of 0 used with Interval::Layer chooses every node that
    // has an ordinary, non-NaN speed.
    if (s[j - 1] >= VLIM) {
      rec_.ICHOS[NCH] = IROW[j - 1];
      place[NCH++] = j;
    }
  }
  // The fallback starts the choice afresh instead of adding to it, so a lone fast node is kept
  // only if its element mean also reaches VLIM.
  if (NCH < 2) {
    NCH = 0;
    for (int j = 1; j <= M; ++j) {
      double mean = 0.0;
      if (element_mean(IROW[j - 1], mean) && mean >= VLIM) {
        rec_.ICHOS[NCH] = IROW[j - 1];
        place[NCH++] = j;
      }
    }
  }
  // This also protects the divisions by M - 1 and K below: a row of one node can never have two
  // chosen nodes.
  if (NCH < 2) return;
  fio::write_free(unit, {"CHOOSEN NODES"});
  fio::write_free(unit, fio::items_of(std::span<const std::int32_t>(rec_.ICHOS, NCH)));

  double DU1 = 0.0, DU2 = 1.0;
  if (kind_ == Interval::Layer) {
    // With NLAYER = 20, layer 10 is not above half and keeps DU1 = 0; layer 11 gives d = -1 and
    // 0.004, layer 12 gives 0, and layer 20 gives d = 8 and 0.256.
    if (static_cast<float>(l) > 0.5f * static_cast<float>(NLAYER)) {
      const double d = static_cast<double>(l) + 8 - NLAYER;
      DU1 = 0.004 * d * d;
    }
  } else {
    // Places were stored in ascending order, so the first and last entries bound the chosen
    // stretch; unchosen nodes between them do not matter.
    const int f = place[0], g = place[NCH - 1];
    // Fraction of the step to the outer neighbour at which the speed crosses
    // VLIM; no correction when the two speeds are equal.
    auto crossing = [&](int inner, int outer) {
      const double ds = s[inner - 1] - s[outer - 1];
      // Example with M = 5, speeds 0.5 inside and 0.1 outside, VLIM = 0.2: the fraction is 1 - 0.1
      // / 0.4 = 0.75 and the correction 0.15. For f = 2 that makes DU1 = 0.25 - 0.15 = 0.10.
      return ds == 0.0 ? 0.0 : (1.0 - (VLIM - s[outer - 1]) / ds) / M;
    };
    // A chosen node at the end of the row has no outer neighbour; the test keeps the index inside
    // s.
    const double CA = f > 1 ? crossing(f, f - 1) : 0.0;
    const double CB = g < M ? crossing(g, g + 1) : 0.0;
    DU1 = static_cast<double>(f - 1) / static_cast<double>(M - 1) - CA;
    DU2 = static_cast<double>(g - 1) / static_cast<double>(M - 1) + CB;
  }
  fio::write_free(unit, {"DU1= DU2= ", DU1, DU2});

  // Control points as read, copied first so that XNEW may be XOLD itself.
  const int K = M - 1;
  double Q[MAX_ROW_NODES][3];
  for (int i = 0; i <= K; ++i)
    for (int c = 0; c < 3; ++c) Q[i][c] = XOLD_(c + 1, IROW[i]);
  const double h = (DU2 - DU1) / K;
  // B lives outside the loop because its final value goes to XBEZ. Rounding in the accumulated t
  // can carry the last parameter slightly past DU2, even above 1, which the integer powers in
  // BINOMP accept.
  double t = DU1, B[3] = {};
  double w[MAX_ROW_NODES];
  for (int j = 0; j <= K; ++j) {
    // The weights depend only on t, so one set serves all three coordinates. For K = 2 and t = 0.5
    // they are 0.25, 0.5, 0.25; at t = 0 the first is 1 and the others 0, which keeps the first
    // node in place.
    for (int i = 0; i <= K; ++i) w[i] = BINOMP(i, K, t);
    for (int c = 0; c < 3; ++c) {
      B[c] = 0.0;
      for (int i = 0; i <= K; ++i) B[c] += w[i] * Q[i][c];
      XNEW_(c + 1, IROW[j]) = B[c];
    }
    t += h;
  }
  for (int c = 0; c < 3; ++c) rec_.XBEZ[c] = B[c];
}

// The arrays of a call, and the row's nodes.
void check_mesh(std::string_view R, RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL) {
  const std::int64_t NP = GNODE.n3;
  post::require_gnode(R, GNODE, NP);
  post::require_extent(R, "XOLD", XOLD, 3, NP);
  post::require_extent(R, "XNEW", XNEW, 3, NP);
  post::require_elements(R, NEL, NEL.n1 - 1, NEL.n2, NP);
}

void check_row(std::string_view R, std::span<const std::int32_t> IROW, std::int64_t NP) {
  if (IROW.empty() || IROW.size() > MAX_ROW_NODES)
    post::refuse(R, "A ROW OF " + std::to_string(IROW.size()) + " NODES: 1 TO 100 ACCEPTED");
  // Giving N as both ends of the range tests each node by itself, so the row need not be
  // consecutive or sorted.
  for (std::int32_t N : IROW) post::require_range(R, "NODES", N, N, NP, "NP");
}

// ANG3D1 and ANG3D3: every row of every patch of every layer.
void walk_rows(std::string_view R, RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL,
               ANGCH_t& rec, Interval kind) {
  check_mesh(R, GNODE, XOLD, XNEW, NEL);
  if (NEL.n2 < 1) post::refuse(R, "NO ELEMENT 1 TO READ THE ROW LAYOUT FROM");
  // Must precede the reads of NEL(8, 1) and NEL(5, 1) below, which need eight rows in the table.
  post::require_row(R, NEL, 8);
  const std::int64_t NP = GNODE.n3;
  const std::int64_t M = static_cast<std::int64_t>(NEL(8, 1)) - NEL(5, 1), K = M - 1;
  const std::int64_t NPL = static_cast<std::int64_t>(NEL(1, 1)) - NEL(5, 1);
  if (M < 1 || M > MAX_ROW_NODES)
    post::refuse(R, "ELEMENT 1 GIVES ROWS OF M = NEL(8,1) - NEL(5,1) = " + std::to_string(M) +
                        " NODES: 1 TO 100 ACCEPTED");
  if (NPL < 1)
    post::refuse(R, "ELEMENT 1 GIVES A LAYER SIZE NEL(1,1) - NEL(5,1) = " + std::to_string(NPL));
  // Integer division drops an incomplete layer: NP = 1050 with NPL = 200 gives 5 layers.
  const std::int64_t NLAYER = NP / NPL;
  // For K = 4 the patches start at 1, 86 and 166 and have 9, 8 and 7 rows of 5 nodes, so in the
  // first layer they end at 45, 125 and 200.
  const std::int64_t ISTPAT[3] = {1, 4 * K * K + 5 * K + 2, 8 * K * K + 9 * K + 2};
  std::int64_t NROW[3];
  for (int p = 0; p < 3; ++p) {
    NROW[p] = (2 * K * K + 3 * K + 2 - p * K) / M;
    // Node numbers grow with layer, row and place, so testing the last node of the last layer
    // covers every row of the patch.
    const std::int64_t last = (NLAYER - 1) * NPL + ISTPAT[p] + (NROW[p] - 1) * M + K;
    if (NLAYER >= 1 && last > NP)
      post::refuse(R, "THE ROWS OF PATCH " + std::to_string(p + 1) + " NAME NODE " +
                          std::to_string(last) + ", BEYOND NP = " + std::to_string(NP));
  }
  double VLIM = 0.0;
  if (kind == Interval::Crossing) {
    double VMIN = 1.0e10, VMAX = -1.0e10;
    RowWork probe(GNODE, XOLD, XNEW, NEL, rec, kind);
    for (std::int64_t N = 1; N <= NP; ++N) {
      const double s = probe.speed(N);
      if (s < VMIN) VMIN = s;
      // Not an else branch: the first node has to set both extremes.
      if (s > VMAX) VMAX = s;
    }
    // Speeds from 0 to 50 give a threshold of 1.
    VLIM = VMIN + 0.02 * (VMAX - VMIN);
  }
  // Opened anew: a mesh of no layer leaves an empty log, not an earlier one.
  post::open_file(R, LOG_UNIT, "ANG3D.TXT", fio::Form::Formatted, fio::Status::Replace);
  // One object serves all rows, so the element means are computed at most once per call.
  RowWork work(GNODE, XOLD, XNEW, NEL, rec, kind);
  std::int32_t IROW[MAX_ROW_NODES];
  for (std::int64_t l = 1; l <= NLAYER; ++l) {
    fio::write_free(LOG_UNIT, {"NLAYER = ", static_cast<long long>(l)});
    for (int p = 0; p < 3; ++p) {
      fio::write_free(LOG_UNIT, {"PATCH = ", p + 1});
      const std::int64_t NS = (l - 1) * NPL + ISTPAT[p];
      for (std::int64_t r = 0; r < NROW[p]; ++r) {
        for (std::int64_t j = 0; j < M; ++j) IROW[j] = static_cast<std::int32_t>(NS + r * M + j);
        work.row(std::span<const std::int32_t>(IROW, M), VLIM, LOG_UNIT, static_cast<std::int32_t>(l),
                 static_cast<std::int32_t>(NLAYER));
      }
    }
  }
  fio::close_unit(LOG_UNIT);
}

}  // namespace

// K comes before N here, the reverse of BINCOF. K must lie in 0..N, because factorial gives 1 for
// a negative argument instead of failing.
double BINOMP(std::int32_t K, std::int32_t N, double P) {
  const double coefficient = factorial(N) / factorial(K) / factorial(N - K);
  return coefficient * int_power(P, K) * int_power(1.0 - P, N - K);
}

// BINCOF(5, 2) = 120 / 2 / 6 = 10. The result is a rounded double, not an exact integer, for large
// N.
double BINCOF(std::int32_t N, std::int32_t K) { return factorial(N) / factorial(K) / factorial(N - K); }

void ANG3D1(RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL) {
  walk_rows("ANG3D1", GNODE, XOLD, XNEW, NEL, ANGCH1, Interval::Layer);
}

void ANG3D3(RView3 GNODE, RView2 XOLD, RView2 XNEW, IView2 NEL, std::int32_t ISKIP,
            std::int32_t NSKIP) {
  // Tested ahead of every check, so a skipped call touches neither XNEW nor the log and does not
  // validate its arguments.
  if (ISKIP == 1 || NSKIP > 0) return;
  walk_rows("ANG3D3", GNODE, XOLD, XNEW, NEL, ANGCH2, Interval::Crossing);
}

void ANG3D2(std::span<const std::int32_t> IROW, IView2 NEL, RView3 GNODE, RView2 XOLD,
            RView2 XNEW, double& VLIM, std::int32_t UNIT, std::int32_t L, std::int32_t NLAYER) {
  check_mesh("ANG3D2", GNODE, XOLD, XNEW, NEL);
  check_row("ANG3D2", IROW, GNODE.n3);
  // Set only after the checks, so a refused call does not change the caller's value.
  VLIM = 0.0;
  RowWork(GNODE, XOLD, XNEW, NEL, ANGCH1, Interval::Layer).row(IROW, VLIM, UNIT, L, NLAYER);
}

void ANG3D4(std::span<const std::int32_t> IROW, IView2 NEL, RView3 GNODE, RView2 XOLD,
            RView2 XNEW, double VLIM, std::int32_t UNIT) {
  check_mesh("ANG3D4", GNODE, XOLD, XNEW, NEL);
  check_row("ANG3D4", IROW, GNODE.n3);
  // The two zeros stand for layer and layer count, which are read only under Interval::Layer.
  RowWork(GNODE, XOLD, XNEW, NEL, ANGCH2, Interval::Crossing).row(IROW, VLIM, UNIT, 0, 0);
}

}  // namespace golt
