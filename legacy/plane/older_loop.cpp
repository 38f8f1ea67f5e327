// Shared blocks of the older plane loops (older_loop.hpp).
#include "legacy/plane/older_loop.hpp"

#include <algorithm>
#include <string>

#include "base/platform/stop.hpp"

namespace golt::older {

// Integrates the blocks of one level point by point, then turns them into an element matrix and
// into reductions of the residual FE. A level is cleared, filled by the full-rule points, closed
// by end_full_rule and only then given the penalty points. The blocks carry neither ALFA nor the
// time factor, so the same level serves level_matrix and the subtract functions. level_matrix
// assigns its entries of S, so Newton::into, which adds, has to come after it. Blocks are packed
// by the actual N, so clearing, filling and reading must use the same N.
void Level::clear(int N) {
  const int nn = N * N;
  for (double* b : {K, K2, C, M, Ex, Ey, KT, Kr, Kz, Pxy, Pyx, Ar, Az}) std::fill_n(b, nn, 0.0);
  for (double* g : {Gx, Gy, Dx, Dy}) std::fill_n(g, 4 * N, 0.0);
}

void add_full_point(Level& L, int N, const Quad2dPoint& q, const double* HP, double u, double v,
                    double w, double r, const Material& m, const LevelFlags& f) {
  const double* H = q.H;
  const double* HX = q.HX;
  const double* HY = q.HY;
  const double mw = m.mu * w, rw = m.rho * w, kw = m.k * w;
  // The temperature gradient comes from the kernel point, so q must already hold the temperatures
  // at which the heat convection is linearised.
  const double ex = rw * m.c * q.DTDX, ey = rw * m.c * q.DTDY;
  // Zero in a plane problem, which drops the radial part of KT without a branch. An axisymmetric
  // point needs r above zero.
  const double ir = f.axi ? 1.0 / r : 0.0;
  for (int i = 0; i < N; ++i) {
    const double Hi = H[i];
    for (int j = 0; j < N; ++j) {
      const int ij = i * N + j;
      const double g = HX[i] * HX[j] + HY[i] * HY[j];
      const double hh = Hi * H[j];
      L.K[ij] += mw * g;
      L.C[ij] += rw * Hi * (u * HX[j] + v * HY[j]);
      L.M[ij] += rw * hh;
      L.Ex[ij] += ex * hh;
      L.Ey[ij] += ey * hh;
      // The weight w holds no radius, so the (1/r) dT/dr part of the Laplacian stays as a separate
      // term and makes KT unsymmetric.
      L.KT[ij] += kw * (g - Hi * HX[j] * ir);
      if (f.axi) {
        L.Kr[ij] += mw * Hi * (H[j] * ir * ir - HX[j] * ir);
        L.Kz[ij] -= mw * Hi * HX[j] * ir;
      }
    }
    if (f.mixed)
      for (int k = 0; k < 4; ++k) {
        L.Gx[i * 4 + k] -= w * HP[k] * HX[i];
        L.Gy[i * 4 + k] -= w * HP[k] * HY[i];
        if (f.axi) {
          // This is the divergence times the radius, r du/dr + u, so no division by r occurs here.
          L.Dx[i * 4 + k] -= w * HP[k] * (r * HX[i] + Hi);
          L.Dy[i * 4 + k] -= w * HP[k] * r * HY[i];
        }
      }
  }
}

// Must run before the first penalty point: from there on K gains HX HX terms and K2 gains HY HY
// terms, and a later copy would put the x terms into the v rows.
void end_full_rule(Level& L, int N) { std::copy_n(L.K, N * N, L.K2); }

void add_penalty_point(Level& L, int N, const Quad2dPoint& q, double w, double r,
                       double eps, const LevelFlags& f) {
  const double* H = q.H;
  const double* HX = q.HX;
  const double* HY = q.HY;
  const double ew = eps * w;
  const double ir = f.axi ? 1.0 / r : 0.0;
  for (int a = 0; a < N; ++a) {
    for (int b = 0; b < N; ++b) {
      const int ab = a * N + b;
      L.K[ab] += ew * HX[a] * HX[b];
      L.K2[ab] += ew * HY[a] * HY[b];
      L.Pxy[ab] += ew * HX[a] * HY[b];
      L.Pyx[ab] += ew * HY[a] * HX[b];
      if (f.axi) {
        // The u/r part of the axisymmetric divergence. It multiplies u in both momentum rows, so
        // Az later joins Pyx and not the v-v block.
        L.Ar[ab] += ew * HX[a] * H[b] * ir;
        L.Az[ab] += ew * HY[a] * H[b] * ir;
      }
    }
  }
}

void Newton::clear(int N) {
  for (double* b : {Nxx, Nxy, Nyx, Nyy}) std::fill_n(b, N * N, 0.0);
}

void Newton::add(int N, const Quad2dPoint& q, double rho_w) {
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      const int ij = i * N + j;
      const double hh = rho_w * q.H[i] * q.H[j];
      Nxx[ij] += q.DUDX * hh;
      Nxy[ij] += q.DUDY * hh;
      Nyx[ij] += q.DVDX * hh;
      Nyy[ij] += q.DVDY * hh;
    }
}

// S is column-major: with ND = 16, row 2 of column 3 is S[2 + 3 * 16] = S[50].
void Newton::into(int N, std::int32_t ND, double* S, double ALFA) const {
  auto at = [S, ND](int r, int col) -> double& { return S[r + static_cast<std::size_t>(col) * ND]; };
  for (int i = 0; i < N; ++i)
    for (int j = 0; j < N; ++j) {
      const int ij = i * N + j;
      const int ui = plane::row_u(N, i), vi = plane::row_v(N, i);
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j);
      at(ui, uj) += ALFA * Nxx[ij];
      at(ui, vj) += ALFA * Nxy[ij];
      at(vi, uj) += ALFA * Nyx[ij];
      at(vi, vj) += ALFA * Nyy[ij];
    }
}

// Entries that couple pressure with pressure or with temperature, and any rows beyond the plane
// layout, are not written here and keep what S held before the call.
void level_matrix(const Level& L, int N, std::int32_t ND, double* S, double ALFA, double c,
                  double mdt, double bgx, double bgy, const LevelFlags& f) {
  auto at = [S, ND](int r, int col) -> double& { return S[r + static_cast<std::size_t>(col) * ND]; };
  const bool axp = f.axi && f.penalty;
  for (int i = 0; i < N; ++i) {
    const int ui = plane::row_u(N, i), vi = plane::row_v(N, i), ti = plane::row_t(N, i);
    for (int j = 0; j < N; ++j) {
      const int ij = i * N + j;
      const int uj = plane::row_u(N, j), vj = plane::row_v(N, j), tj = plane::row_t(N, j);
      double suu = L.K[ij] + L.C[ij], svv = L.K2[ij] + L.C[ij], svu = L.Pyx[ij];
      if (f.axi) {
        suu += L.Kr[ij];
        svv += L.Kz[ij];
      }
      if (axp) {
        suu += L.Ar[ij];
        svu += L.Az[ij];
      }
      at(ui, uj) = ALFA * suu + L.M[ij] * mdt;
      at(vi, vj) = ALFA * svv + L.M[ij] * mdt;
      at(ui, vj) = ALFA * L.Pxy[ij];
      at(vi, uj) = ALFA * svu;
      // Heat convection is linearised in both factors: c C carries the change of temperature, Ex
      // and Ey below the change of velocity.
      at(ti, tj) = ALFA * (L.KT[ij] + c * L.C[ij]) + c * L.M[ij] * mdt;
      at(ti, uj) = ALFA * L.Ex[ij];
      at(ti, vj) = ALFA * L.Ey[ij];
      at(ui, tj) = bgx * L.M[ij];
      at(vi, tj) = bgy * L.M[ij];
    }
    for (int k = 0; k < 4; ++k) {
      const int pk = plane::row_p(N, k), ik = i * 4 + k;
      // Without the mixed form the G and D blocks are still zero from clear, so these assignments
      // write zeros.
      at(ui, pk) = ALFA * L.Gx[ik];
      at(vi, pk) = ALFA * L.Gy[ik];
      at(pk, ui) = ALFA * (f.axi ? L.Dx[ik] : L.Gx[ik]);
      at(pk, vi) = ALFA * (f.axi ? L.Dy[ik] : L.Gy[ik]);
    }
  }
}

void subtract_level(const Level& L, int N, const double* U, double bgx, double bgy,
                    const LevelFlags& f, double* FE, const double* W) {
  // Each unknown is read as a run of N consecutive values (four for pressure) from its first
  // position, so the layout must keep the components in blocks.
  const double* u = U + plane::row_u(N, 0);
  const double* v = U + plane::row_v(N, 0);
  const double* p = U + plane::row_p(N, 0);
  const double* t = U + plane::row_t(N, 0);
  const bool axp = f.axi && f.penalty;
  for (int i = 0; i < N; ++i) {
    double fu = 0.0, fv = 0.0, ft = 0.0;
    for (int j = 0; j < N; ++j) {
      const int ij = i * N + j;
      fu += (L.K[ij] + L.C[ij]) * u[j] + L.Pxy[ij] * v[j] + bgx * L.M[ij] * t[j];
      fv += (L.K2[ij] + L.C[ij]) * v[j] + L.Pyx[ij] * u[j] + bgy * L.M[ij] * t[j];
      // Ex u + Ey v is already the whole heat convection, since Ex and Ey hold the temperature
      // gradient. Adding c C t as the matrix does would count it twice.
      ft += L.Ex[ij] * (W ? u[j] - W[j] : u[j]) + L.Ey[ij] * (W ? v[j] - W[N + j] : v[j]) +
            L.KT[ij] * t[j];
      if (f.axi) {
        fu += L.Kr[ij] * u[j];
        fv += L.Kz[ij] * v[j];
      }
      if (axp) {
        fu += L.Ar[ij] * u[j];
        fv += L.Az[ij] * u[j];
      }
    }
    for (int k = 0; k < 4; ++k) {
      fu += L.Gx[i * 4 + k] * p[k];
      fv += L.Gy[i * 4 + k] * p[k];
    }
    FE[plane::row_u(N, i)] -= fu;
    FE[plane::row_v(N, i)] -= fv;
    FE[plane::row_t(N, i)] -= ft;
  }
  // The continuity rows use the blocks transposed, node j first and pressure k second, matching
  // the (pk, ui) entries of level_matrix.
  const double* Dx = f.axi ? L.Dx : L.Gx;
  const double* Dy = f.axi ? L.Dy : L.Gy;
  for (int k = 0; k < 4; ++k) {
    double fp = 0.0;
    for (int j = 0; j < N; ++j) fp += Dx[j * 4 + k] * u[j] + Dy[j * 4 + k] * v[j];
    FE[plane::row_p(N, k)] -= fp;
  }
}

void subtract_time(const Level& L, int N, const double* Ua, const double* Ub, double c, double mdt,
                   double* FE) {
  // A steady step leaves here before Ua or Ub is read. Otherwise, with DT = 0.5, mdt is 2, and M =
  // 0.3 with a velocity change of 0.1 takes 0.06 from FE.
  if (mdt == 0.0) return;
  for (int i = 0; i < N; ++i) {
    double fu = 0.0, fv = 0.0, ft = 0.0;
    for (int j = 0; j < N; ++j) {
      const double m = L.M[i * N + j] * mdt;
      fu += m * (Ua[plane::row_u(N, j)] - Ub[plane::row_u(N, j)]);
      fv += m * (Ua[plane::row_v(N, j)] - Ub[plane::row_v(N, j)]);
      ft += c * m * (Ua[plane::row_t(N, j)] - Ub[plane::row_t(N, j)]);
    }
    FE[plane::row_u(N, i)] -= fu;
    FE[plane::row_v(N, i)] -= fv;
    FE[plane::row_t(N, i)] -= ft;
  }
}

void CallTables::set(const StepContext& s, int N, int NGAUSS) {
  side_loads = s.ic->MAXSIL > 0;
  // The index is built only when there are side records, so side_loads has to be tested before
  // sides is used.
  if (side_loads) sides.build(s.NGPSIL, s.ic->MAXSIL, s.ic->NET);
  full = quad_rule_points(N, NGAUSS);
  // The penalty rule is one order lower than the full one: NGAUSS = 3 integrates it with order 2,
  // and NGAUSS = 1 leaves no lower rule.
  reduced = NGAUSS >= 2 ? quad_rule_points(N, NGAUSS - 1) : nullptr;
}

// N is tested first because it bounds the fixed MAXN arrays and sets the least ND below.
void check_element(const char* who, std::int32_t N, std::int32_t ND, std::int32_t NGAUSS) {
  const std::string w = std::string(" ") + who + ": ";
  if (N != 4 && N != 9)
    fatal(w + std::to_string(N) + " NODES PER ELEMENT (NDIM); THE LOOP SERVES 4 OR 9", EXIT_INPUT);
  if (NGAUSS < 1 || NGAUSS > 3)
    fatal(w + "GAUSS ORDER NGAUSS=" + std::to_string(NGAUSS) + " IS NOT 1 TO 3", EXIT_INPUT);
  // Two velocities and a temperature per node plus four pressures: 16 for 4 nodes, 31 for 9.
  if (ND < 3 * N + 4)
    fatal(w + "ELEMENT MATRIX ORDER NDES=" + std::to_string(ND) + " IS BELOW 3*N+4=" +
              std::to_string(3 * N + 4),
          EXIT_INPUT);
}

}  // namespace golt::older
