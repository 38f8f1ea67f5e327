// HEXA3D: spatial element loop of 8-node hexahedra (see hexa3d.hpp).
//
// Gather (elements/loop/gather.hpp), the NGAUSS^3 domain points of the
// kernel FUNHEX with the blocks of spatial_flow.hpp, the penalty points of
// the reduced rule, the element matrix and the negative residual from the
// blocks, the wall shear, and the assembly route. All scratch is fixed
// storage; nothing is allocated per element.
#include "elements/spatial/hexa3d.hpp"

#include <algorithm>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/hex_loop.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "elements/spatial/spatial_flow.hpp"
#include "elements/spatial/viscosity_law.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "elements/spatial/wall_shear_hex.hpp"

namespace golt {

namespace {

constexpr int NN = spatial::HEX_NODES;
constexpr loop::Layout L = spatial::HEX_LAYOUT;

// One pass over the elements. An iteration's pass (forces false) assembles
// the element matrices and negative residuals and adds the wall shear; the
// pass after convergence (forces true) forms the same residuals at the
// converged state and adds their momentum rows to SILE, with the rest of the
// fluid's stress in the prescribed velocity components
// (hex_transposed_reaction), with nothing assembled.
void hexa3d_pass(StepContext& s, IterationState& it, bool forces) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  if (ic.NDIM != NN)
    fatal(" HEXA3D: ELEMENT ROWS OF " + std::to_string(ic.NDIM) + " NODES; THE LOOP TAKES 8-NODE HEXAHEDRA");
  const std::int32_t ND = ic.NDES;
  if (ND < L.order()) fatal(" HEXA3D: ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " IS BELOW 40");
  const std::int32_t NGAUSS = std::clamp<std::int32_t>(it.NGAUSS, 1, HEX_GAUSS_MAX_ORDER);

  // 1. Wall faces per node, marked by the codes as read.
  const IView2 IDKOD(s.IDKOD, 6, ic.NPT);
  const IView2 NELV(s.NEL, NN + 1, ic.NET);
  WALLHX(NELV, s.INDEL, ic.NET, ic.NPT, NN, IDKOD, WallRule::of_step(s));

  // 2. The route; the symmetric solver's mean goes to the sparse path too.
  loop::AssemblyRoute::Options mean_everywhere;
  mean_everywhere.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, mean_everywhere);
  if (!forces) route.begin();
  if (ic.NET < 1) return;

  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const bool ale = ANCTRL.IALE == 1;
  const bool law = ic.INDAMI == 1;
  spatial::FlowTerms terms;
  terms.alfa = it.ALFA;
  terms.time = loop::TimeTerm::of(s);
  terms.penalty = penalty;
  terms.coupled_heat = INDFLB.INDFL == 0;
  terms.g[0] = rc.FB2;
  terms.g[1] = rc.FB3;
  terms.g[2] = MATPRP.GZ;
  terms.beta = rc.BETA;
  const double body = 1.0 + rc.BETA * rc.TETAO;

  static spatial::HexElementWork w;
  static spatial::FlowBlocks b;
  w.prepare(s, it, 0.0, ale);
  HexPoint& h = w.h;
  double* UC = w.UC;
  double* UO = w.UO;
  double* FE = w.FE;
  const double* VM = w.VM;
  const double* gp = HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[NGAUSS - 1];
  const double* gw = HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[NGAUSS - 1];
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();
  WallShearHex wall = w.wall_shear(s, it, IDKOD, NGAUSS, 0.0);
  wall.SILE = forces ? s.SILE : nullptr;

  const int nr = NGAUSS - 1;  // reduced rule
  const double* rp = nr >= 1 ? HEX_GAUSS_POINT + HEX_GAUSS_OFFSET[nr - 1] : nullptr;
  const double* rw = nr >= 1 ? HEX_GAUSS_WEIGHT + HEX_GAUSS_OFFSET[nr - 1] : nullptr;

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, NN, e);
    // 1. Material (checked at input), gather.
    const std::int32_t M = row[NN];
    const double rho = MATPRP.DENS[M - 1], cond = MATPRP.CONDUC[M - 1], heat = MATPRP.SPECH[M - 1];
    double mu = MATPRP.AMIMAT[M - 1];
    rc.GUSM = rho;
    rc.AKT = cond;
    rc.CC = heat;
    terms.c = heat;
    loop::gather(s, L, row, row, w.gather);
    h.IEL = e;
    b.clear(NN, penalty);

    // 2. Domain points, r outermost.
    spatial::DomainPoint p;
    p.H = h.H;
    p.GD = h.GD;
    p.rho = rho;
    p.k = cond;
    p.c = heat;
    for (int q = 0; q < 3; ++q) p.g[q] = terms.g[q] * body;
    for (int i = 0; i < NGAUSS; ++i)
      for (int j = 0; j < NGAUSS; ++j)
        for (int k = 0; k < NGAUSS; ++k) {
          h.R = gp[i];
          h.S = gp[j];
          h.T = gp[k];
          h.MU = mu;
          FUNHEX(h);
          if (ale) {
            RELV3D(UC, VM, p.uc[0], p.uc[1], p.uc[2], NN, h.H);
          } else {
            p.uc[0] = h.U1;
            p.uc[1] = h.U2;
            p.uc[2] = h.U3;
          }
          if (law) viscosity_from_gradients(h.GD, UC, mu, NN);
          const double du[9] = {h.DUDX, h.DUDY, h.DUDZ, h.DVDX, h.DVDY, h.DVDZ, h.DWDX, h.DWDY, h.DWDZ};
          std::copy_n(du, 9, p.du);
          p.dT[0] = h.DTDX;
          p.dT[1] = h.DTDY;
          p.dT[2] = h.DTDZ;
          p.mu = mu;
          p.dV = gw[i] * gw[j] * gw[k] * h.DET;
          spatial::add_domain_point(b, NN, p);
        }
    // 3. Penalty on the reduced rule.
    if (penalty && nr >= 1)
      for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nr; ++j)
          for (int k = 0; k < nr; ++k) {
            h.R = rp[i];
            h.S = rp[j];
            h.T = rp[k];
            FUNHEX(h);
            spatial::add_penalty_point(b, NN, h.GD, lambda * rw[i] * rw[j] * rw[k] * h.DET);
          }

    // 4, 5. Element matrix and vector.
    if (!forces) spatial::write_flow_matrix(S, L, b, terms);
    std::fill_n(FE, L.order(), 0.0);
    terms.mesh = ale ? VM : nullptr;
    spatial::add_flow_residual(FE, L, b, terms, UC, UO);

    // 6. Wall shear with the viscosity of the element's last domain point.
    wall.MU = mu;
    wall.IEL = e;
    rc.AMI = mu;
    if (forces) {
      // 9. Nodal forces: the reaction of the momentum rows at the converged
      // state, with the rest of the fluid's stress.
      hex_transposed_reaction(wall, h);
      for (int I = 0; I < NN; ++I) {
        double* sile = s.SILE + 3 * (static_cast<std::int64_t>(row[I]) - 1);
        for (int a = 0; a < 3; ++a) sile[a] += FE[L.vel(a, I)];
      }
      continue;
    }
    WSSHEX(wall, h);

    // 7, 8. Assembly.
    route.add(S.S, FE, w.LM, ND, L.order());
  }
  it.element_counter = ic.NET + 1;
}

}  // namespace

void HEXA3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("HEXA3D");
  hexa3d_pass(s, it, false);
}

void hexa3d_forces(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("HEXA3D");
  std::fill_n(s.SILE, 3 * static_cast<std::int64_t>(s.ic->NPT), 0.0);
  // A heat-only run solves no flow and has no wall forces.
  if (INDFLB.INDFL == 2) return;
  hexa3d_pass(s, it, true);
}

}  // namespace golt
