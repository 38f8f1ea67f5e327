// The plane explicit-implicit step (see exim2d.hpp).
#include "elements/plane/exim2d.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/casson.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/kept_factors.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/plane_flow.hpp"
#include "elements/plane/wss2d.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

void EXPUPD(double* GNODE, const double* R, const double* M, std::int64_t NP, std::int32_t KOFF,
            const std::int32_t* IFLAG, int LDF) {
  for (std::int64_t n = 0; n < NP; ++n) {
    const double m = M[n];
    const std::int32_t* f = IFLAG + LDF * n;
    for (int k = 0; k < 3; ++k) {
      // A component without an equation keeps the value of the step's end
      // that its record or the wall motion gave it.
      if (f[k] == 0) continue;
      const double inc = m != 0.0 ? R[3 * n + k] / m : 0.0;
      GNODE[1 + 2 * (k + 6 * n)] = GNODE[(KOFF - 1) + 2 * (k + 6 * n)] + inc;
    }
  }
}

void add_nodal(double* A, const double* FE, const std::int32_t* nel, int N,
               const std::int32_t* IFLAG, int LDF) {
  for (int i = 0; i < N; ++i) {
    const std::int64_t n = nel[i] - 1;
    const std::int32_t* f = IFLAG + LDF * n;
    if (f[0] != 0) A[3 * n] += FE[i];
    if (f[1] != 0) A[3 * n + 1] += FE[N + i];
    if (f[2] != 0) A[3 * n + 2] += FE[2 * N + i];
  }
}

namespace {

void spread(double* A, double VALUE, const std::int32_t* nel, int N, std::int32_t NETIP) {
  double share = 0.0;
  if (N == 8 && NETIP == 3) share = 0.125;
  else if (N == 4 && NETIP == 2) share = 0.25;
  else return;
  for (int i = 0; i < N; ++i) A[nel[i] - 1] += share * VALUE;
}

// Element quantities of one element (4-node element, corners = nodes).
struct Blocks {
  double Ku[4][4], Kv[4][4], C[4][4], L[4][4], Gx[4][4], Gy[4][4];
  double fx[4], fy[4], d[4];
  double area;
  void clear() { *this = Blocks{}; }
};

}  // namespace

void ADDNV3(double* A, const double* FE, const std::int32_t* NEL, std::int32_t e, std::int32_t N,
            const std::int32_t* IFLAG) {
  add_nodal(A, FE, NEL + static_cast<std::int64_t>(N + 1) * (e - 1), N, IFLAG, 3);
}

void SPRDEL(double* A, double VALUE, const std::int32_t* NEL, std::int32_t N, std::int32_t e,
            std::int32_t NETIP) {
  spread(A, VALUE, NEL + static_cast<std::int64_t>(N + 1) * (e - 1), N, NETIP);
}

std::string exim2d_input_error(std::int32_t NDIM, std::int32_t NDES, std::int64_t PRESSURE_EQUATIONS,
                               std::int32_t INDFL, std::int64_t FREE_TEMPERATURE_NODE) {
  if (NDIM != 4)
    return std::to_string(NDIM) +
           " NODES PER ELEMENT: THE EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS 4-NODE ELEMENTS";
  if (NDES != 3 * NDIM + 4)
    return "ELEMENT MATRIX ORDER NDES=" + std::to_string(NDES) + " DOES NOT MATCH 4-NODE ELEMENTS";
  if (INDFL == 2)
    return "INDFL=2: THE PLANE EXPLICIT-IMPLICIT METHOD (METOD=2) SOLVES FLOW ONLY AND NEVER ADVANCES "
           "TEMPERATURES, SO A HEAT-ONLY DECK HAS NOTHING IT SOLVES: SOLVE HEAT WITH METOD=1";
  if (INDFL != 1 && FREE_TEMPERATURE_NODE > 0)
    return "INDFL=" + std::to_string(INDFL) + ": THE PLANE EXPLICIT-IMPLICIT METHOD (METOD=2) SOLVES FLOW ONLY "
           "AND NEVER ADVANCES TEMPERATURES, YET NODE " + std::to_string(FREE_TEMPERATURE_NODE) +
           " HAS A FREE ONE (IT WOULD KEEP ITS START VALUE, AND ITS BUOYANCY WITH IT): SET INDFL=1 (THE "
           "INITIAL-VALUE-CARD'S T HOLDS AT EVERY NODE), PRESCRIBE EVERY TEMPERATURE (CODE 5 = 1), OR SOLVE "
           "HEAT WITH METOD=1";
  if (PRESSURE_EQUATIONS == 0)
    return "THE EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS PRESSURE EQUATIONS, AND THIS DECK HAS NONE "
           "(PENALTY FORM IPENAL=1, OR EVERY PRESSURE PRESCRIBED)";
  return {};
}

void EXIM2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("EXIM2D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  const int ND = ic.NDES;
  if (N != 4)
    fatal(" EXIM2D: " + std::to_string(N) +
          " NODES PER ELEMENT; THE EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS 4-NODE ELEMENTS");
  plane::check_plane_element("EXIM2D", N, ND, it.NGAUSS);

  const std::int64_t NP = ic.NPT;
  const std::int32_t NET = ic.NET;
  const std::int32_t NEQ = it.NEQ;
  const double DT = s.step.DT;
  const double PENALT = rc.PENALT;
  const bool casson = ic.INDAMI == 1;
  const double body = plane::body_factor(rc), BETA = rc.BETA;
  const double GX = rc.FB2, GY = rc.FB3;

  // The convection is relative to the mesh velocity under IALE = 1, as in
  // the coupled loops; under IALE = 0 it is that of a mesh at rest.
  const bool ale = ANCTRL.IALE == 1;
  // Free velocity components: IDBRZ when the input kept it (IALE = 1),
  // otherwise the velocity equation numbers still in ID.
  const bool have_idbrz = ANCTRL.IALE == 1 && s.IDBRZ != nullptr;
  const std::int32_t* vflags = have_idbrz ? s.IDBRZ : s.ID;
  const int vld = have_idbrz ? 3 : 6;

  // Side records by element, in record order within an element.
  static loop::ElementRecords sides;
  sides.build(s);
  // The pressure matrix is factorised once and its factors reused while it
  // stays the same (kept_factors.hpp): then the pressure sub-step assembles
  // its right-hand side alone and only reduces.
  static loop::KeptFactors factors;
  const bool reuse = factors.reusable(s, it);
  // The pressure sub-step goes to either skyline.
  loop::AssemblyRoute::Options skyline;
  skyline.sparse = false;
  skyline.rhs_only = false;
  skyline.matrix_kept = reuse;
  loop::AssemblyRoute route(s, it, skyline);

  static plane::ElementValues ev;
  static Blocks b;
  static double F[plane::MAXND];
  const loop::ElementMatrix S{s.SKE, ND};

  Quad2dPoint q;
  plane::prepare_point(q, ev, N, s, it);

  const int NG = it.NGAUSS;
  const QuadRefPoint* full_rule = quad_rule_points(N, NG);
  const QuadRefPoint* reduced_rule = quad_rule_points(N, NG - 1);
  // The pressure sub-step writes only the pressure block of S: the rest is
  // cleared once.
  S.clear();
  for (int ISTEP = 2; ISTEP <= 5; ++ISTEP) {
    // Only the pressure sub-step assembles a matrix, and AU and AL keep its
    // factors from step to step.
    if (ISTEP == 4 && !reuse) route.clear_matrix();
    CLEAR(s.R, NEQ);
    CLEAR(s.LEXIM, 3 * NP);

    it.element_counter = 1;
    for (std::int32_t e = 1; e <= NET; ++e) {
      const std::int32_t m = plane::element_material(s, e, N, "EXIM2D");
      const double rho = MATPRP.DENS[m - 1];
      const double mu = MATPRP.AMIMAT[m - 1];
      q.AMI = mu;
      q.GUSM = rho;
      q.AKT = MATPRP.CONDUC[m - 1];
      q.IEL = e;
      plane::gather_element(s, e, N, false, true, ev);
      const std::int32_t* nel = loop::element_row(s.NEL, N, e);
      b.clear();

      // Full integration.
      q.KSIDE = 0;
      double mup = mu;  // Casson: the viscosity of the point, from the current values
      for (int ir = 1; ir <= NG; ++ir) {
        for (int is = 1; is <= NG; ++is) {
          const QuadRefPoint& pt = full_rule[(ir - 1) * NG + (is - 1)];
          FUNQ2D(q, pt);
          double wx = 0.0, wy = 0.0;
          for (int i = 0; i < N; ++i) {
            wx += q.H[i] * (ale ? ev.UC[i] - ev.VM[i] : ev.UC[i]);
            wy += q.H[i] * (ale ? ev.UC[N + i] - ev.VM[N + i] : ev.UC[N + i]);
          }
          const double dV = q.DET * pt.WR * pt.WS;
          b.area += dV;
          const double cmu = (casson ? casson_point_viscosity(q, mup) : mu) * dV;
          const double crho = rho * dV;
          const double* H = q.H;
          const double* HX = q.HX;
          const double* HY = q.HY;
          // The body force rho g (1 - BETA (T - TETAO)) of every plane loop,
          // T the point's temperature of the node records (this method does
          // not change it), in the momentum load and in the pressure
          // equation alike: a fluid at rest stays at rest.
          double T = 0.0;
          for (int i = 0; i < N; ++i) T += H[i] * ev.UC[plane::row_t(N, i)];
          const double point_body = body - BETA * T;
          for (int j = 0; j < N; ++j) {
            for (int i = 0; i < N; ++i) {
              const double k = cmu * (HX[j] * HX[i] + HY[j] * HY[i]);
              b.Ku[j][i] += k;
              b.Kv[j][i] += k;
              b.C[j][i] += crho * H[j] * (wx * HX[i] + wy * HY[i]);
              b.L[j][i] += dV * (HX[i] * HX[j] + HY[i] * HY[j]);
            }
            if (PENALT < 1.0)
              for (int k = 0; k < 4; ++k) {
                b.Gx[j][k] += HX[j] * q.HB[k] * dV;
                b.Gy[j][k] += HY[j] * q.HB[k] * dV;
              }
            b.d[j] += (HX[j] * GX + HY[j] * GY) * point_body * crho;
          }
          plane::add_body_load(b.fx, b.fy, H, N, point_body, GX, GY, crho);
        }
      }

      // Penalty terms on the reduced rule.
      if (PENALT > 0.0 && NG > 1) {
        const int NR = NG - 1;
        for (int ir = 1; ir <= NR; ++ir) {
          for (int is = 1; is <= NR; ++is) {
            const QuadRefPoint& pt = reduced_rule[(ir - 1) * NR + (is - 1)];
            FUNQ2D(q, pt);
            const double dV = pt.WR * pt.WS * q.DET;
            for (int a = 0; a < N; ++a)
              for (int c = 0; c < N; ++c) {
                b.Ku[a][c] += PENALT * dV * q.HX[a] * q.HX[c];
                b.Kv[a][c] += PENALT * dV * q.HY[a] * q.HY[c];
                b.Gx[a][c] -= q.HX[a] * q.HB[c] * dV;
                b.Gy[a][c] -= q.HY[a] * q.HB[c] * dV;
              }
          }
        }
      }

      // Surface-traction records: the side points are visited and reported;
      // this method adds no side load.
      {
        const int order = PENALT <= 1.0 ? NG : NG - 1;
        sides.for_each(e, [&](std::int32_t, const std::int32_t* rec) {
          const int side = plane::side_of(nel, rec[1], rec[2]);
          q.KSIDE = rec[3] == 3 ? 2 : 1;
          for (int ip = 1; ip <= order; ++ip) {
            double tau = 0.0;
            if (side >= 0) {
              plane::side_point(side, plane_gauss_point(order, ip), q.R, q.S);
              FUNQ2D(q);
              it.side_pressure = q.PS;
              tau = q.SIDE0;
            }
            fio::write_free(fio::CONSOLE_OUT, {"NBREL= ", static_cast<int>(e), "TAU= ", tau});
          }
          q.KSIDE = 0;
        });
      }

      // Element vector (and matrix of the pressure sub-step).
      std::fill_n(F, ND, 0.0);
      const double* u = ev.UC;
      const double* v = ev.UC + N;
      const double* p = ev.UC + 2 * N;
      if (ISTEP == 2 || ISTEP == 5) {
        for (int j = 0; j < N; ++j) {
          double fu = b.fx[j], fv = b.fy[j];
          for (int i = 0; i < N; ++i) {
            fu -= b.Ku[j][i] * u[i];
            fv -= b.Kv[j][i] * v[i];
          }
          for (int k = 0; k < 4; ++k) {
            fu += b.Gx[j][k] * p[k];
            fv += b.Gy[j][k] * p[k];
          }
          F[j] = DT / rho * fu;
          F[N + j] = DT / rho * fv;
        }
      } else if (ISTEP == 3) {
        const double* uo = ev.UO;
        const double* vo = ev.UO + N;
        for (int j = 0; j < N; ++j) {
          double cu = 0.0, cv = 0.0;
          for (int i = 0; i < N; ++i) {
            cu += b.C[j][i] * uo[i];
            cv += b.C[j][i] * vo[i];
          }
          F[j] = -DT / rho * cu;
          F[N + j] = -DT / rho * cv;
        }
      } else {
        std::int32_t LM[plane::MAXND] = {};
        for (int k = 0; k < 4; ++k) LM[plane::row_p(N, k)] = plane::id_of(s.ID, 4, nel[k]);
        for (int k = 0; k < 4; ++k) {
          const int rk = plane::row_p(N, k);
          double div = 0.0;
          for (int j = 0; j < N; ++j) div += b.Gx[j][k] * u[j] + b.Gy[j][k] * v[j];
          F[rk] = b.d[k] - rho / DT * div;
          // The prescribed pressures (current values) go to the right-hand
          // side, so that the free ones solve relative to them: a level
          // added to every prescribed pressure shifts the free ones by it.
          for (int l = 0; l < 4; ++l) {
            S(plane::row_p(N, l), rk) = b.L[l][k];
            if (LM[plane::row_p(N, l)] == 0) F[rk] -= b.L[k][l] * p[l];
          }
        }
        route.add(S.S, F, LM, ND);
      }

      if (ISTEP != 4) {
        if (ISTEP == 2) spread(s.XMLUMP, b.area, nel, N, 2);
        add_nodal(s.LEXIM, F, nel, N, vflags, vld);
      }
      it.element_counter = e + 1;
    }

    if (ISTEP == 2 || ISTEP == 3) {
      EXPUPD(s.GNODE, s.LEXIM, s.XMLUMP, NP, 1, vflags, vld);
    } else if (ISTEP == 5) {
      EXPUPD(s.GNODE, s.LEXIM, s.XMLUMP, NP, 2, vflags, vld);
    } else if (NEQ > 0) {
      if (!reuse) {
        // Equations of ID that are not pressures (temperatures; velocities
        // when no IDBRZ is kept) have empty rows here: a unit diagonal keeps
        // their solution zero on either skyline solver.
        for (std::int64_t n = 1; n <= NP; ++n)
          for (int k = 1; k <= 6; ++k) {
            if (k == 4) continue;
            const std::int32_t eq = plane::id_of(s.ID, k, n);
            if (eq > 0 && route.diagonal(eq) == 0.0) route.set_diagonal(eq, 1.0);
          }
      }
      route.solve(reuse, true);
      if (!reuse) factors.formed(s, it);
      for (std::int64_t n = 1; n <= NP; ++n) {
        const std::int32_t eq = plane::id_of(s.ID, 4, n);
        if (eq != 0) s.GNODE[1 + 2 * (3 + 6 * (n - 1))] = s.R[eq - 1];
      }
    }
    fio::write_free(fio::CONSOLE_OUT, {"ISTEP= ", ISTEP});
  }
}

void exim2d_wall_shear(StepContext& s, IterationState& it) {
  const ICONTR& ic = *s.ic;
  const int N = ic.NDIM;
  const std::int64_t NP = ic.NPT;
  if (N != 4 || s.SHEAR == nullptr || s.INDEL == nullptr || s.IDKOD == nullptr || ic.NET < 1) return;
  // WSS2D takes a corner for a wall corner when its velocities have no
  // equation; the step numbers none of them, so their codes tell: a fixed
  // velocity stands for one without an equation.
  static std::vector<std::int32_t> walls;
  walls.assign(static_cast<std::size_t>(6 * NP), 1);
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < 2; ++k) walls[6 * n + k] = s.IDKOD[6 * n + k] != 0 ? 0 : 1;
  CLEAR(s.SHEAR, 3 * NP);
  static plane::ElementValues ev;
  Quad2dPoint q;
  plane::prepare_point(q, ev, N, s, it);
  const WallRule& rule = WallRule::of_step(s);
  const bool casson = ic.INDAMI == 1;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t m = plane::element_material(s, e, N, "EXIM2D");
    q.AMI = MATPRP.AMIMAT[m - 1];
    q.GUSM = MATPRP.DENS[m - 1];
    q.AKT = MATPRP.CONDUC[m - 1];
    q.IEL = e;
    plane::gather_element(s, e, N, false, true, ev);
    WSS2D(loop::element_row(s.NEL, N, e), walls.data(), q, s.SHEAR, s.INDEL, it.NGAUSS, rule, casson);
    q.KSIDE = 0;
  }
}

}  // namespace golt
