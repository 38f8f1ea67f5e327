// The spatial explicit-implicit step (see exim3d.hpp).
#include "elements/spatial/exim3d.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/kept_factors.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/plane/exim2d.hpp"
#include "elements/spatial/hex_face_points.hpp"
#include "elements/spatial/hex_loop.hpp"
#include "elements/spatial/mesh_velocity.hpp"

namespace golt {

namespace {

constexpr int NN = spatial::HEX_NODES;
constexpr int NVEC = spatial::HEX_VEC;
constexpr loop::Layout L = spatial::HEX_LAYOUT;

// Element quantities (I test node, J trial node: a[I * NN + J]).
struct Blocks {
  double K[NN * NN], C[NN * NN], Lp[NN * NN];
  double G[3][NN * NN];  // G_a(I, J) = int dH_I/dx_a phi_J
  double f[3][NN], q[NN], sb[NN];
  double V;
};

}  // namespace

std::string exim3d_input_error(std::int32_t NDIM, std::int32_t INDFL, std::int64_t PRESSURE_EQUATIONS) {
  if (NDIM != NN)
    return std::to_string(NDIM) +
           " NODES PER ELEMENT: THE SPATIAL EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS 8-NODE HEXAHEDRA";
  if (INDFL != 1)
    return "INDFL=" + std::to_string(INDFL) +
           ": THE SPATIAL EXPLICIT-IMPLICIT METHOD (METOD=2) NEVER ADVANCES TEMPERATURES; SET INDFL=1";
  if (PRESSURE_EQUATIONS == 0)
    return "THE EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS PRESSURE EQUATIONS, AND THIS DECK HAS NONE "
           "(PENALTY FORM IPENAL=1, OR EVERY PRESSURE PRESCRIBED)";
  return {};
}

void EXIM3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("EXIM3D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  spatial::require_hex_rows("EXIM3D", ic);
  const std::int32_t ND = ic.NDES;
  const std::int32_t NGAUSS = std::clamp<std::int32_t>(it.NGAUSS, 1, HEX_GAUSS_MAX_ORDER);

  const std::int64_t NP = ic.NPT;
  const std::int32_t NEQ = it.NEQ;
  const double DT = s.step.DT;
  const double rho = rc.GUSM, mu = rc.AMI;
  const bool mixed = rc.PENALT < 1.0;
  // The body force rho g (1 - BETA (T - TETAO)) of every loop, T the
  // temperature the node records hold (this method advances none).
  const double body = 1.0 + rc.BETA * rc.TETAO, BETA = rc.BETA;
  const double gdir[3] = {rc.FB2, rc.FB3, MATPRP.GZ};

  // The convection is relative to the mesh velocity under IALE = 1, as in
  // the coupled loops; under IALE = 0 it is that of a mesh at rest.
  const bool ale = ANCTRL.IALE == 1;
  // Free velocity components: IDBRZ when the input kept it (IALE = 1),
  // otherwise the velocity equation numbers still in ID.
  const bool have_idbrz = ANCTRL.IALE == 1 && s.IDBRZ != nullptr;
  const std::int32_t* vflags = have_idbrz ? s.IDBRZ : s.ID;
  const int vld = have_idbrz ? 3 : 6;

  static loop::ElementRecords faces;
  faces.build(s);
  // The pressure matrix is factorised once and its factors reused while it
  // stays the same (kept_factors.hpp): then the pressure sub-step assembles
  // its right-hand side alone and only reduces, on every route.
  static loop::KeptFactors factors;
  const bool reuse = factors.reusable(s, it);
  loop::AssemblyRoute::Options pressure_route;
  pressure_route.rhs_only = false;
  pressure_route.matrix_kept = reuse;
  const loop::AssemblyRoute route(s, it, pressure_route);

  static spatial::HexElementWork w;
  static Blocks b;
  w.prepare(s, it, mu, ale);
  HexPoint& h = w.h;
  const double* UC = w.UC;
  const double* UO = w.UO;
  double* FE = w.FE;
  std::int32_t* LM = w.LM;
  const double* VM = w.VM;
  // Equations that the pressure sub-step fills (the others get a unit
  // diagonal); grown once to the largest system met.
  static std::vector<unsigned char> filled;
  filled.assign(static_cast<std::size_t>(std::max(NEQ, 0)), 0);
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();  // only the pressure block is ever written
  const double c = DT / rho;

  for (int ISTEP = 2; ISTEP <= 5; ++ISTEP) {
    // What the sub-step uses: K and f (2, 5), C (3), L, q, s (4), G (2, 4, 5).
    const bool pressure_step = ISTEP == 4;
    const bool momentum = ISTEP == 2 || ISTEP == 5;
    const bool convection = ISTEP == 3;
    const bool coupling = mixed && !convection;
    if (pressure_step) {
      if (!route.sparse && !reuse) route.clear_matrix();
      CLEAR(s.R, NEQ);
      route.begin();
    }
    CLEAR(s.LEXIM, 3 * NP);

    for (std::int32_t e = 1; e <= ic.NET; ++e) {
      it.element_counter = e;
      const std::int32_t* row = loop::element_row(s.NEL, NN, e);
      loop::gather(s, L, row, row, w.gather);
      h.IEL = e;
      b = Blocks{};

      // Domain points, r outermost.
      w.for_each_point(NGAUSS, [&](double dV) {
            b.V += dV;
            double w[3] = {};
            if (convection && ale) RELV3D(UC, VM, w[0], w[1], w[2], NN, h.H);
            if (convection && !ale) w[0] = h.U1, w[1] = h.U2, w[2] = h.U3;
            const double* GD = h.GD;
            double T = 0.0;
            for (int I = 0; I < NN; ++I) T += h.H[I] * UC[L.t(I)];
            const double point_body = body - BETA * T;
            const double g[3] = {gdir[0] * point_body, gdir[1] * point_body, gdir[2] * point_body};
            for (int I = 0; I < NN; ++I) {
              const double* gI = GD + 3 * I;
              const double rH = rho * h.H[I] * dV;
              for (int J = 0; J < NN; ++J) {
                const double* gJ = GD + 3 * J;
                const double gg = gI[0] * gJ[0] + gI[1] * gJ[1] + gI[2] * gJ[2];
                if (momentum) b.K[I * NN + J] += mu * gg * dV;
                if (convection) b.C[I * NN + J] += rH * (w[0] * gJ[0] + w[1] * gJ[1] + w[2] * gJ[2]);
                if (pressure_step) b.Lp[I * NN + J] += gg * dV;
                if (coupling)
                  for (int a = 0; a < 3; ++a) b.G[a][I * NN + J] += gI[a] * h.HP[J] * dV;
              }
              if (momentum)
                for (int a = 0; a < 3; ++a) b.f[a][I] += g[a] * rH;
              if (pressure_step) b.q[I] += rho * (g[0] * gI[0] + g[1] * gI[1] + g[2] * gI[2]) * dV;
            }
          });

      // The y-direction face term of the element's surface-traction records.
      if (pressure_step)
        faces.for_each(e, [&](std::int32_t m, const std::int32_t* rec) {
          const bool face = spatial::for_each_record_face_point(h, s.NEL, rec, NGAUSS, [&](double w) {
            const double f = rec[6] * w * h.AREA * h.F2;
            for (int I = 0; I < NN; ++I) b.sb[I] += f * h.H[I];
          });
          if (!face)
            fatal(" EXIM3D: SURFACE-TRACTION-CARD " + std::to_string(m) + ": NODES " +
                      std::to_string(rec[1]) + " " + std::to_string(rec[2]) + " " + std::to_string(rec[3]) +
                      " " + std::to_string(rec[4]) + " ARE NOT THE CORNERS OF ONE FACE OF ELEMENT " +
                      std::to_string(e),
                  EXIT_INPUT);
        });

      std::fill_n(FE, L.order(), 0.0);
      if (ISTEP == 2 || ISTEP == 5) {
        for (int a = 0; a < 3; ++a)
          for (int I = 0; I < NN; ++I) {
            double f = b.f[a][I];
            for (int J = 0; J < NN; ++J)
              f += -b.K[I * NN + J] * UC[L.vel(a, J)] + b.G[a][I * NN + J] * UC[L.p(J)];
            FE[L.vel(a, I)] = c * f;
          }
      } else if (ISTEP == 3) {
        for (int a = 0; a < 3; ++a)
          for (int I = 0; I < NN; ++I) {
            double f = 0.0;
            for (int J = 0; J < NN; ++J) f += b.C[I * NN + J] * UO[L.vel(a, J)];
            FE[L.vel(a, I)] = -c * f;
          }
      } else {
        std::fill_n(LM, NVEC, 0);
        for (int J = 0; J < NN; ++J) {
          const std::int32_t eq = loop::id_of(s.ID, 4, row[J]);
          LM[L.p(J)] = eq;
          if (eq > 0) filled[eq - 1] = 1;
        }
        for (int J = 0; J < NN; ++J) {
          double div = 0.0;
          for (int I = 0; I < NN; ++I)
            for (int a = 0; a < 3; ++a) div += b.G[a][I * NN + J] * UC[L.vel(a, I)];
          FE[L.p(J)] = b.sb[J] + b.q[J] - rho / DT * div;
          // The prescribed pressures (current values) to the right-hand
          // side: the free ones solve relative to them.
          for (int I = 0; I < NN; ++I) {
            S(L.p(I), L.p(J)) = b.Lp[I * NN + J];
            if (LM[L.p(I)] == 0) FE[L.p(J)] -= b.Lp[J * NN + I] * UC[L.p(I)];
          }
        }
        route.add(S.S, FE, LM, ND, L.order());
      }

      if (!pressure_step) {
        if (ISTEP == 2) SPRDEL(s.XMLUMP, b.V, s.NEL, NN, e, 3);
        add_nodal(s.LEXIM, FE, row, NN, vflags, vld);
      }
    }
    it.element_counter = ic.NET + 1;

    if (ISTEP == 2 || ISTEP == 3) {
      EXPUPD(s.GNODE, s.LEXIM, s.XMLUMP, NP, 1, vflags, vld);
    } else if (ISTEP == 5) {
      EXPUPD(s.GNODE, s.LEXIM, s.XMLUMP, NP, 2, vflags, vld);
    } else if (NEQ > 0) {
      // Equations the pressure block never reached keep their solution 0.
      double one = 1.0, zero = 0.0;
      if (!reuse)
        for (std::int32_t eq = 1; eq <= NEQ; ++eq)
          if (!filled[eq - 1]) route.add(&one, &zero, &eq, 1);
      solve_step_system(s, it, reuse, true, true);
      if (!reuse) factors.formed(s, it);
      for (std::int64_t n = 1; n <= NP; ++n) {
        const std::int32_t eq = loop::id_of(s.ID, 4, n);
        if (eq != 0) s.GNODE[1 + 2 * (3 + 6 * (n - 1))] = s.R[eq - 1];
      }
    }
    fio::write_free(fio::CONSOLE_OUT, {"ISTEP= ", ISTEP});
  }
}

}  // namespace golt
