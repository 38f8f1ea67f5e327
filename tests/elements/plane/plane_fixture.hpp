// A small structured plane problem for the plane element routines: a
// rectangle (or any map of it) of nx x ny elements of 4 or 9 nodes, its node
// records, equation numbering (pressures last, so that the skyline solvers
// meet no zero pivot first), skyline profile or sparse path, and a Newton
// loop that calls ELEM2D (or the loop set in its place), solves and adds the increment to the node records
// as the iteration driver does. A problem on the sparse route works in a
// temporary directory of its own, where "sparse.bin" is written and read
// back, so that test processes running side by side never share the file.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/control_blocks.hpp"
#include "driver/convergence.hpp"
#include "base/step_context.hpp"
#include "elements/plane/elem2d.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_profile.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test {

enum class Route { Unsymmetric, Symmetric, Sparse };

struct PlaneProblem {
  int N = 9;           // nodes per element
  int nx = 1, ny = 1;  // elements
  int gx = 0, gy = 0;  // node intervals per direction
  int NP = 0, NET = 0, NEQ = 0, NWK = 0;
  bool heat = false;   // temperature carries equations
  double PENALT = 0.0;

  ICONTR ic{};
  RCONTR rc{};
  std::vector<std::int32_t> code, ID, NEL, NGPSIL, ITFMAX, MAXA, MHT, INDEL;
  std::vector<double> GNODE, CCORD, TABF, SKE, SHEAR, AU, AL, R, SILE, VMESH, PRIT;
  double DT[1] = {1.0};
  StepContext s;
  IterationState it;
  Route route = Route::Unsymmetric;
  // The element loop each iteration runs (ELEM2D, or a loop in its place).
  void (*loop)(StepContext&, IterationState&) = &ELEM2D;
  std::unique_ptr<TempDir> workdir;   // the working directory of the sparse route

  // Rectangle [x0,x1] x [y0,y1] mapped through `map` (identity by default).
  PlaneProblem(int nodes, int ex, int ey, double x0, double x1, double y0, double y1,
               double penalt, bool with_heat)
      : N(nodes), nx(ex), ny(ey), heat(with_heat), PENALT(penalt) {
    const int d = N == 9 ? 2 : 1;
    gx = nx * d;
    gy = ny * d;
    NP = (gx + 1) * (gy + 1);
    NET = nx * ny;
    CCORD.assign(3 * NP, 0.0);
    for (int iy = 0; iy <= gy; ++iy)
      for (int ix = 0; ix <= gx; ++ix) {
        const int n = node(ix, iy);
        CCORD[3 * (n - 1)] = x0 + (x1 - x0) * ix / gx;
        CCORD[3 * (n - 1) + 1] = y0 + (y1 - y0) * iy / gy;
      }
    NEL.assign(static_cast<std::size_t>(N + 1) * NET, 0);
    for (int ey2 = 0; ey2 < ny; ++ey2)
      for (int ex2 = 0; ex2 < nx; ++ex2) {
        const int e = ey2 * nx + ex2 + 1;
        const int ix = ex2 * d, iy = ey2 * d;
        std::int32_t* r = &NEL[static_cast<std::size_t>(N + 1) * (e - 1)];
        r[0] = node(ix + d, iy + d);
        r[1] = node(ix, iy + d);
        r[2] = node(ix, iy);
        r[3] = node(ix + d, iy);
        if (N == 9) {
          r[4] = node(ix + 1, iy + 2);
          r[5] = node(ix, iy + 1);
          r[6] = node(ix + 1, iy);
          r[7] = node(ix + 2, iy + 1);
          r[8] = node(ix + 1, iy + 1);
        }
        r[N] = 1;
      }
    // Codes: w and the sixth degree of freedom fixed; pressures free only at
    // element corners of a mixed problem; temperature free with heat.
    code.assign(6 * NP, 0);
    GNODE.assign(12 * NP, 0.0);
    for (int iy = 0; iy <= gy; ++iy)
      for (int ix = 0; ix <= gx; ++ix) {
        const int n = node(ix, iy);
        std::int32_t* c = &code[6 * (n - 1)];
        c[2] = c[5] = 1;
        const bool corner = ix % d == 0 && iy % d == 0;
        c[3] = (PENALT < 1.0 && corner) ? 0 : 1;
        c[4] = heat ? 0 : 1;
      }
    reset_common_records();
    MATPRP.NMATT = 1;
  }

  int node(int ix, int iy) const { return iy * (gx + 1) + ix + 1; }
  double x(int n) const { return CCORD[3 * (n - 1)]; }
  double y(int n) const { return CCORD[3 * (n - 1) + 1]; }
  double& cur(int n, int k) { return GNODE[1 + 2 * ((k - 1) + 6 * (n - 1))]; }
  double& prev(int n, int k) { return GNODE[2 * ((k - 1) + 6 * (n - 1))]; }
  std::int32_t* elem(int e) { return &NEL[static_cast<std::size_t>(N + 1) * (e - 1)]; }

  // Moves every node: (x, y) -> f(x, y).
  void map(const std::function<std::pair<double, double>(double, double)>& f) {
    for (int n = 1; n <= NP; ++n) {
      const auto [a, b] = f(x(n), y(n));
      CCORD[3 * (n - 1)] = a;
      CCORD[3 * (n - 1) + 1] = b;
    }
  }

  // Fixes degree of freedom k of node n at `value` (current and previous).
  void fix(int n, int k, double value) {
    code[6 * (n - 1) + (k - 1)] = 1;
    cur(n, k) = value;
    prev(n, k) = value;
  }
  void fix_where(const std::function<bool(double, double)>& where, int k,
                 const std::function<double(double, double)>& value) {
    for (int n = 1; n <= NP; ++n)
      if (where(x(n), y(n))) fix(n, k, value(x(n), y(n)));
  }

  void material(int m, double rho, double mu, double k = 0.0, double c = 0.0) {
    MATPRP.NMATT = std::max(MATPRP.NMATT, m);
    MATPRP.DENS[m - 1] = rho;
    MATPRP.AMIMAT[m - 1] = mu;
    MATPRP.CONDUC[m - 1] = k;
    MATPRP.SPECH[m - 1] = c;
  }

  // Time functions as lists of (t, f) points.
  void time_functions(const std::vector<std::vector<std::pair<double, double>>>& fs) {
    std::size_t mx = 0;
    for (const auto& f : fs) mx = std::max(mx, f.size());
    const int nt = static_cast<int>(fs.size());
    TABF.assign(2 * nt * mx, 0.0);
    ITFMAX.assign(nt, 0);
    for (int kf = 1; kf <= nt; ++kf) {
      ITFMAX[kf - 1] = static_cast<std::int32_t>(fs[kf - 1].size());
      for (std::size_t j = 1; j <= fs[kf - 1].size(); ++j) {
        TABF[2 * ((kf - 1) + nt * (j - 1))] = fs[kf - 1][j - 1].first;
        TABF[1 + 2 * ((kf - 1) + nt * (j - 1))] = fs[kf - 1][j - 1].second;
      }
    }
  }

  void side_load(int e, int a, int b, int time_function) {
    NGPSIL.insert(NGPSIL.end(), {e, a, b, time_function, 0, 0, 0, 0});
  }

  // Numbering (velocities and temperature node by node, then pressures;
  // or all node by node, the narrow profile, when !pressure_last), element
  // counts, segments and the profile of `r`. Call after the codes.
  void setup(Route r, bool steady = true, int indax = 0, bool pressure_last = true) {
    route = r;
    ID.assign(6 * NP, 0);
    NEQ = 0;
    for (int n = 1; n <= NP; ++n)
      for (int k = 1; k <= 6; ++k)
        if (code[6 * (n - 1) + k - 1] == 0 && (k != 4 || !pressure_last))
          ID[6 * (n - 1) + k - 1] = ++NEQ;
    for (int n = 1; n <= NP && pressure_last; ++n)
      if (code[6 * (n - 1) + 3] == 0) ID[6 * (n - 1) + 3] = ++NEQ;
    INDEL.assign(NP, 0);
    for (int e = 1; e <= NET; ++e)
      for (int i = 0; i < N; ++i) ++INDEL[elem(e)[i] - 1];
    MAXA.assign(NEQ + 2, 0);
    MHT.assign(NEQ + 2, 0);
    SOLFLG.INDSYM = r == Route::Symmetric ? 1 : 0;
    SPRSOL.INDSPA = r == Route::Sparse ? 1 : 0;
    if (r == Route::Unsymmetric)
      MAXATE(MAXA.data(), MHT.data(), ID.data(), NEL.data(), NET, N, NEQ, NWK, 6, N + 1, 6);
    else if (r == Route::Symmetric)
      MAXATS(MAXA.data(), MHT.data(), ID.data(), NEL.data(), NET, N, NEQ, NWK, 6);
    else
      NWK = 1;
    AU.assign(NWK, 0.0);
    AL.assign(NWK, 0.0);
    R.assign(std::max(NEQ, 1), 0.0);
    const int nd = 3 * N + 4;
    SKE.assign(static_cast<std::size_t>(nd) * nd, 0.0);
    SHEAR.assign(3 * NP, 0.0);
    SILE.assign(2 * NP, 0.0);
    VMESH.assign(3 * NP, 0.0);
    PRIT.assign(static_cast<std::size_t>(4) * NET, 0.0);
    if (TABF.empty()) time_functions({{{0.0, 1.0}, {1.0e6, 1.0}}});

    ic = ICONTR{};
    ic.NETIP = 2;
    ic.IIZLAZ = 6;
    ic.NPT = NP;
    ic.NDIM = N;
    ic.NDES = nd;
    ic.NET = NET;
    ic.NEQF = NEQ;
    ic.NWKF = NWK;
    ic.MAXSIL = static_cast<std::int32_t>(NGPSIL.size() / 8);
    ic.NTABFT = static_cast<std::int32_t>(ITFMAX.size());
    ic.NSTAC = steady ? 1 : 0;
    ic.INDAX = indax;
    ic.IDPRIT = N == 4 ? 1 : 4;
    ic.KKORAK = steady ? 1 : 0;
    rc = RCONTR{};
    rc.PENALT = PENALT;
    rc.EPSTR = 1.0e-3;

    s.ic = &ic;
    s.rc = &rc;
    s.IPER = 1;
    s.DT = DT;
    s.step.period = 1, s.step.DT = DT[0];
    s.ID = ID.data();
    s.NEL = NEL.data();
    s.CCORD = CCORD.data();
    s.GNODE = GNODE.data();
    s.NGPSIL = NGPSIL.empty() ? nullptr : NGPSIL.data();
    s.TABF = TABF.data();
    s.ITFMAX = ITFMAX.data();
    s.MAXA = MAXA.data();
    s.MHT = MHT.data();
    s.INDEL = INDEL.data();
    s.SILE = SILE.data();
    s.VMESH = VMESH.data();
    s.PRIT = PRIT.data();
    s.SKE = SKE.data();
    s.SHEAR = SHEAR.data();
    s.AU = AU.data();
    s.AL = AL.data();
    s.R = R.data();

    it = IterationState{};
    it.NEQ = NEQ;
    it.NWK = NWK;
    it.NGAUSS = N == 4 ? 2 : 3;
    it.ALFA = 1.0;
    it.INDFAC = 0;
  }

  void solve(bool reuse) {
    if (route == Route::Sparse) {
      if (!workdir) workdir = std::make_unique<TempDir>();
      std::int32_t nz = 0;
      sparse_count(nz);
      sparse_write();
      sparse_kill();
      MUMINI(NEQ, nz);
      MUMRDM(nz);
      MUMFAC(MUMPAR);
      MUMSOL(R.data());
      MUMKIL();
      return;
    }
    if (route == Route::Symmetric) {
      if (!reuse) SACTCL(AU.data(), R.data(), MAXA.data(), NEQ, NWK, 1);
      SACTCL(AU.data(), R.data(), MAXA.data(), NEQ, NWK, 2);
    } else {
      if (!reuse) UACTCL(AU.data(), AL.data(), R.data(), MAXA.data(), NEQ, 1);
      UACTCL(AU.data(), AL.data(), R.data(), MAXA.data(), NEQ, 2);
    }
  }

  // One iteration as the driver runs it; returns max |increment|.
  double iterate() {
    const bool reuse = it.INDFAC == 1 && it.ITER > 0;
    if (!reuse) {
      std::fill(AU.begin(), AU.end(), 0.0);
      std::fill(AL.begin(), AL.end(), 0.0);
    }
    std::fill(R.begin(), R.end(), 0.0);
    std::fill(SHEAR.begin(), SHEAR.end(), 0.0);
    loop(s, it);
    solve(reuse);
    ADDINC(GNODE.data(), R.data(), ID.data(), NP);
    double mx = 0.0;
    for (int i = 0; i < NEQ; ++i) mx = std::max(mx, std::fabs(R[i]));
    return mx;
  }

  // Newton iterations until the increment is below tol (after at least two
  // iterations); returns the number of iterations run.
  int newton(double tol = 1.0e-11, int maxit = 40) {
    for (it.ITER = 0; it.ITER < maxit; ++it.ITER) {
      const double d = iterate();
      if (it.ITER >= 1 && d <= tol) return it.ITER + 1;
    }
    return maxit + 1;
  }

  // One time step of size dt: previous := current, then Newton.
  int step(double dt, double tol = 1.0e-11) {
    DT[0] = s.step.DT = dt;
    rc.VVREME += dt;
    ++ic.KKORAK;
    for (int n = 1; n <= NP; ++n)
      for (int k = 1; k <= 6; ++k) prev(n, k) = cur(n, k);
    return newton(tol);
  }
};

}  // namespace golt::test
