// STREAM: the stream function as a plate deflection with prescribed
// rotations (see the header). Per element, at the Gauss points of the
// element's order (2 x 2 for 4 nodes, 3 x 3 otherwise):
//   K += det w_i w_j (BB^T Db BB + BS^T Ds BS),  Db = diag(1/12,1/12,1/24),
//                                                Ds = diag(1/2, 1/2),
// with the nodal triple (w, theta_x, theta_y); FE = -K U with U the
// prescribed rotations, so that only the w rows reach the global system.
//
// The equations are w of every node an element holds but the last node of
// each connected part of the mesh, where psi = 0 sets the part's level. A
// node that no element holds gets no equation and psi = 0: an equation
// there would have no terms, and psi fixed there in place of a node of the
// mesh would leave the mesh's level free; either makes the matrix singular.
// The equations are numbered in the reverse
// Cuthill-McKee order of the mesh (solvers/node_ordering.hpp) when that
// makes the factorisation cheaper than the user's node order, so that the
// skyline stays narrow on any mesh; psi and the convergence lines are read
// back node by node, as before.
#include "output/stream_function.hpp"

#include <algorithm>
#include <vector>

#include "driver/convergence.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "elements/kernels/quad2d_stream.hpp"
#include "output/result_numbers.hpp"
#include "solvers/assembly.hpp"
#include "solvers/node_ordering.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"

namespace golt {

namespace {

constexpr std::int32_t LISTING = 56;
constexpr std::int32_t GRAPHICS = 59;
constexpr int MAXDOF = 27;

// Gauss-Legendre points and weights as stored in single precision.
constexpr double G2[2] = {0.5773502588272095, -0.5773502588272095};
constexpr double W2[2] = {1.0, 1.0};
constexpr double G3[3] = {-0.7745966911315918, 0.0, 0.7745966911315918};
constexpr double W3[3] = {0.5555555820465088, 0.8888888955116272, 0.5555555820465088};

}  // namespace

void write_stream_dataset(const double* GNODE, std::int32_t NP, std::int32_t IUNIT,
                          const std::string& TITLE, std::int32_t KKORAK, double TIME) {
  std::vector<fio::Item> buf;
  fio::write_fmt(IUNIT, "(I6)", {-1});
  fio::write_fmt(IUNIT, "(I6)", {55});
  std::string t = TITLE.substr(0, std::min<std::size_t>(80, TITLE.size()));
  t.resize(80, ' ');
  fio::write_record(IUNIT, t);
  fio::write_record(IUNIT, " NODAL STREAMLINES");
  fio::write_record(IUNIT, " DATE");
  fio::write_record(IUNIT, " EMPTY");
  fio::write_fmt(IUNIT, "(' LOAD CASE',I10)", {KKORAK});
  fio::write_fmt(IUNIT, "(6I10)", {2, 1, 1, 35, 2, 1});
  // Static analysis: one integer (the load case) and one real (the time).
  fio::write_fmt(IUNIT, "(8I10)", {1, 1, KKORAK});
  buf.assign(1, fio::Item(TIME));
  resnum::write_line(IUNIT, "(1PE13.5)", "(1PE13.5E3)", buf);
  for (std::int64_t N = 1; N <= NP; ++N) {
    fio::write_fmt(IUNIT, "(I10)", {static_cast<long long>(N)});
    buf.assign(1, fio::Item(GNODE[12 * (N - 1) + 11]));
    resnum::write_line(IUNIT, "(1PE13.5)", "(1PE13.5E3)", buf);
  }
  fio::write_fmt(IUNIT, "(I6)", {-1});
}

void STREAM(double* GNODE, const double* CCORD, const std::int32_t* NEL, std::int32_t NDIM,
            std::int32_t NET, std::int32_t& LMAX0, std::int32_t NP, std::int64_t NTOT,
            const std::string& TITLE, std::int32_t KKORAK, double TIME, std::int32_t INDSC,
            std::int32_t INDAX) {
  const std::int32_t LENTRY = LMAX0;
  std::int32_t LMAX = LMAX0;
  const std::int64_t row = static_cast<std::int64_t>(NDIM) + 1;
  const int n = 3 * NDIM;

  // 1. Numbering: psi at every node an element holds but the last of each
  // connected part; no rotation equations. The nodes are taken in the
  // user's order or in the profile-reducing order, whichever makes the
  // factorisation cheaper; the scratch is given back at once.
  std::int32_t LIDS = 0;
  MEMORY(LIDS, LMAX, 3 * static_cast<std::int64_t>(NP), 1, NTOT, LISTING);
  std::int32_t* IDS = ints(LIDS);
  std::int32_t NEQ = 0;
  {
    const std::int32_t after_ids = LMAX;
    std::int32_t LORDER = 0, LRCMW = 0, LHGT = 0;
    MEMORY(LORDER, LMAX, NP, 1, NTOT, LISTING);
    MEMORY(LRCMW, LMAX, rcm_work_words(NP, NET, NDIM), 1, NTOT, LISTING);
    MEMORY(LHGT, LMAX, NP, 1, NTOT, LISTING);
    std::int32_t* ORDER = ints(LORDER);
    std::int32_t* height = ints(LHGT);
    // The parts of the mesh (union-find over the element rows, in `height`
    // for now): free[N - 1] = 1 when node N carries an equation, that is
    // when an element holds it and it is not the highest node of its part.
    std::int32_t* part = height;
    std::int32_t* free = ORDER;
    for (std::int32_t N = 1; N <= NP; ++N) part[N - 1] = N, free[N - 1] = 0;
    auto root = [&](std::int32_t N) {
      while (part[N - 1] != N) N = part[N - 1] = part[part[N - 1] - 1];
      return N;
    };
    for (std::int64_t I = 0; I < NET; ++I) {
      const std::int32_t* el = NEL + row * I;
      std::int32_t first = 0;
      for (int k = 0; k < NDIM; ++k) {
        if (el[k] < 1 || el[k] > NP) continue;
        free[el[k] - 1] = 1;
        if (first == 0) first = el[k];
        // The part's root is its highest node.
        const std::int32_t a = root(first), b = root(el[k]);
        if (a != b) part[std::min(a, b) - 1] = std::max(a, b);
      }
    }
    for (std::int32_t N = 1; N <= NP; ++N)
      if (free[N - 1] == 1 && root(N) == N) free[N - 1] = 0;
    std::fill_n(IDS, 3 * static_cast<std::int64_t>(NP), 0);
    for (std::int32_t N = 1; N <= NP; ++N) IDS[3 * (static_cast<std::int64_t>(N) - 1) + 1] = free[N - 1];
    // Equation of node N (1-based) when the nodes are taken in `ORDER`
    // (identity when null): its position among the nodes that carry one
    // (the flags are kept in the rotation slot of IDS until the last call).
    auto number = [&](const std::int32_t* order) {
      std::int32_t neq = 0;
      for (std::int64_t N = 1; N <= NP; ++N) IDS[3 * (N - 1)] = 0;
      for (std::int64_t k = 0; k < NP; ++k) {
        const std::int64_t N = order ? order[k] : k + 1;
        if (IDS[3 * (N - 1) + 1] != 0) IDS[3 * (N - 1)] = ++neq;
      }
      return neq;
    };
    // Work of factorising the skyline of the numbering in IDS, the sum of
    // the squared column heights (each column reaches up to the smallest
    // equation of any element that holds it).
    auto work = [&](std::int32_t neq) {
      std::fill_n(height, neq, 0);
      for (std::int64_t I = 0; I < NET; ++I) {
        const std::int32_t* el = NEL + row * I;
        std::int32_t low = neq + 1;
        for (int k = 0; k < NDIM; ++k)
          if (el[k] >= 1 && el[k] <= NP && IDS[3 * (el[k] - 1)] > 0) low = std::min(low, IDS[3 * (el[k] - 1)]);
        for (int k = 0; k < NDIM; ++k) {
          if (el[k] < 1 || el[k] > NP) continue;
          const std::int32_t eq = IDS[3 * (el[k] - 1)];
          if (eq > 0) height[eq - 1] = std::max(height[eq - 1], eq - low);
        }
      }
      double sum = 0.0;
      for (std::int32_t e = 0; e < neq; ++e) sum += static_cast<double>(height[e]) * height[e];
      return sum;
    };
    reverse_cuthill_mckee(NEL, NDIM, NET, NP, ORDER, ints(LRCMW));
    NEQ = number(ORDER);
    const double reordered = work(NEQ);
    NEQ = number(nullptr);
    if (reordered < work(NEQ)) NEQ = number(ORDER);
    for (std::int64_t N = 1; N <= NP; ++N) IDS[3 * (N - 1) + 1] = 0;
    LMAX = after_ids;
  }

  if (NEQ > 0 && n >= 1 && n <= MAXDOF) {
    // 2. Profile and the segments of the solution.
    std::int32_t LMHT = 0, LMAXA = 0;
    MEMORY(LMHT, LMAX, NEQ + 1, 1, NTOT, LISTING);
    MEMORY(LMAXA, LMAX, NEQ + 1, 1, NTOT, LISTING);
    std::int32_t* MHT = ints(LMHT);
    std::int32_t* MAXA = ints(LMAXA);
    std::int32_t NWK = 0;
    MAXATS(MAXA, MHT, IDS, NEL, NET, NDIM, NEQ, NWK, 3);
    std::int32_t LSP = 0, LSF = 0, LAU = 0, LRHS = 0, LSOL = 0;
    MEMORY(LSP, LMAX, static_cast<std::int64_t>(n) * (n + 1) / 2, 2, NTOT, LISTING);
    MEMORY(LSF, LMAX, static_cast<std::int64_t>(n) * n, 2, NTOT, LISTING);
    MEMORY(LAU, LMAX, NWK, 2, NTOT, LISTING);
    MEMORY(LRHS, LMAX, NEQ, 2, NTOT, LISTING);
    MEMORY(LSOL, LMAX, NEQ, 2, NTOT, LISTING);
    CLEARW(ints(LSP), static_cast<std::int64_t>(LMAX) - LSP);
    double* SP = reals(LSP);
    double* SK = reals(LSF);
    double* AU = reals(LAU);
    double* RHS = reals(LRHS);
    double* SOL = reals(LSOL);
    CLEAR(AU, NWK);
    CLEAR(RHS, NEQ);

    // 3.-4. Element loop.
    const int ng = NDIM == 4 ? 2 : 3;
    const double* G = ng == 2 ? G2 : G3;
    const double* W = ng == 2 ? W2 : W3;
    static std::int32_t LM[MAXDOF];
    static double U[MAXDOF], FE[MAXDOF], XE[9], YE[9];
    static Quad2pPoint pt;
    for (std::int64_t I = 1; I <= NET; ++I) {
      const std::int32_t* el = NEL + row * (I - 1);
      for (int j = 0; j < n; ++j) LM[j] = 0, U[j] = 0.0, FE[j] = 0.0;
      std::fill(SK, SK + static_cast<std::ptrdiff_t>(n) * n, 0.0);
      for (int k = 0; k < NDIM; ++k) {
        const std::int64_t N = el[k];
        XE[k] = CCORD[3 * (N - 1)];
        YE[k] = CCORD[3 * (N - 1) + 1];
        for (int d = 0; d < 3; ++d) LM[3 * k + d] = IDS[3 * (N - 1) + d];
        const double r = INDAX == 1 ? XE[k] : 1.0;
        U[3 * k + 1] = r * GNODE[12 * (N - 1) + 3];   // r vy
        U[3 * k + 2] = -r * GNODE[12 * (N - 1) + 1];  // -r vx
      }
      pt.X = XE;
      pt.Y = YE;
      pt.NNOD = NDIM;
      pt.IEL = static_cast<std::int32_t>(I);
      for (int i = 0; i < ng; ++i)
        for (int j = 0; j < ng; ++j) {
          pt.R = G[i];
          pt.S = G[j];
          FUNQ2P(pt);
          const double wt = pt.DET * W[i] * W[j];
          const double db[3] = {wt / 12.0, wt / 12.0, wt / 24.0};
          const double ds[2] = {0.5 * wt, 0.5 * wt};
          for (int b = 0; b < n; ++b) {
            const double* bbb = pt.BB + 3 * b;
            const double* bsb = pt.BS + 2 * b;
            const double t0 = db[0] * bbb[0], t1 = db[1] * bbb[1], t2 = db[2] * bbb[2];
            const double s0 = ds[0] * bsb[0], s1 = ds[1] * bsb[1];
            if (t0 == 0.0 && t1 == 0.0 && t2 == 0.0 && s0 == 0.0 && s1 == 0.0) continue;
            double* col = SK + static_cast<std::ptrdiff_t>(n) * b;
            for (int a = 0; a < n; ++a) {
              const double* bba = pt.BB + 3 * a;
              const double* bsa = pt.BS + 2 * a;
              col[a] += bba[0] * t0 + bba[1] * t1 + bba[2] * t2 + bsa[0] * s0 + bsa[1] * s1;
            }
          }
        }
      // 5. FE = -K U.
      for (int b = 0; b < n; ++b) {
        if (U[b] == 0.0) continue;
        const double* col = SK + static_cast<std::ptrdiff_t>(n) * b;
        for (int a = 0; a < n; ++a) FE[a] -= col[a] * U[b];
      }
      // 6. Into the skyline.
      PACKUT(SK, SP, n);
      ADDSTS(AU, MAXA, RHS, SP, FE, LM, n, 1);
    }

    // 5. Solution, and its copy.
    SACTCL(AU, RHS, MAXA, NEQ, NWK, 1);
    SACTCL(AU, RHS, MAXA, NEQ, NWK, 2);
    JEDNA1(SOL, RHS, NEQ);

    // 6. Convergence lines of the single solution.
    fio::write_free(fio::CONSOLE_OUT, {"ITER_S= ", 0});
    for (std::int32_t k = 1; k <= 3; ++k) {
      std::int32_t flag = 0;
      KONVER(SOL, SOL, flag, k, IDS, 0, NP, 0.01, 1, 3);
    }

    // 7. psi into the node records.
    for (std::int64_t N = 1; N <= NP; ++N) {
      const std::int32_t e = IDS[3 * (N - 1)];
      GNODE[12 * (N - 1) + 11] = e > 0 ? SOL[e - 1] : 0.0;
    }
  } else {
    for (std::int64_t N = 1; N <= NP; ++N) GNODE[12 * (N - 1) + 11] = 0.0;
  }

  // 8. The graphics dataset.
  if (INDSC == 0) write_stream_dataset(GNODE, NP, GRAPHICS, TITLE, KKORAK, TIME);

  // 9. The scratch is given back.
  LMAX0 = LENTRY;
}

}  // namespace golt
