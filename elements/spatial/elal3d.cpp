// ELAL3D: spatial moving-mesh loop of 8-node hexahedra (see elal3d.hpp).
//
// Gather on the current coordinates, the NGAUSS^3 domain points of FUNHEX
// with the blocks of spatial_flow.hpp and the point's moving-mesh correction
// (ALECOR), the penalty points of the reduced
// rule, the face loads, the element matrix and the negative residual, the
// wall shear, the assembly route and the nodal forces. All scratch is fixed
// storage; nothing is allocated per element.
#include "elements/spatial/elal3d.hpp"

#include <algorithm>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/alecor.hpp"
#include "elements/spatial/hex_face_points.hpp"
#include "elements/spatial/hex_loop.hpp"
#include "elements/spatial/spatial_flow.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "elements/spatial/wall_shear_hex.hpp"

namespace golt {

namespace {

constexpr int NN = spatial::HEX_NODES;
constexpr loop::Layout L = spatial::HEX_LAYOUT;

// The blocks beyond the shared ones: the face loads and the moving-mesh
// correction (component a of node I at I + a NN).
struct MeshBlocks {
  double T[3][NN];
  double ale[3 * NN];
};

}  // namespace

std::string elal3d_input_error(std::int32_t NDIM, double PENALT, std::int32_t INDSYM, bool flow,
                               std::int64_t PRESSURE_EQUATIONS) {
  if (NDIM != NN)
    return std::to_string(NDIM) +
           " NODES PER ELEMENT: THE SPATIAL MOVING-MESH LOOP ELAL3D (IALE=2) TAKES 8-NODE HEXAHEDRA";
  if (INDSYM == 1) return "THE MOVING-MESH LOOP (IALE=2) NEEDS THE UNSYMMETRIC SOLVER: SET INDSYM=0";
  if (!flow) return {};
  if (PENALT < 1.0)
    return "THE SPATIAL MOVING-MESH LOOP ELAL3D (IALE=2) SOLVES FLOW IN THE PENALTY FORM: TRILINEAR "
           "VELOCITIES WITH TRILINEAR CORNER PRESSURES LEAVE THE PRESSURE UNDETERMINED; SET IPENAL=1 "
           "AND PENALT>1";
  if (PRESSURE_EQUATIONS > 0)
    return "THE PENALTY FORM OF ELAL3D (PENALT>=1) HAS NO PRESSURE EQUATIONS, AND THIS DECK LEAVES " +
           std::to_string(PRESSURE_EQUATIONS) + " PRESSURES FREE: FIX THE PRESSURE OF EVERY NODE";
  return {};
}

namespace {

// One pass over the elements. An iteration's pass (forces false) assembles
// the element matrices and negative residuals and adds the wall shear; the
// pass after convergence (forces true) forms the same residuals at the
// converged state and writes them to SILE as the nodal forces, with nothing
// assembled.
void elal3d_pass(StepContext& s, IterationState& it, bool forces) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  spatial::require_hex_rows("ELAL3D", ic);
  const std::int32_t ND = ic.NDES;
  if (SOLFLG.INDSYM == 1)
    fatal(" ELAL3D: THE MOVING-MESH LOOP (IALE=2) NEEDS THE UNSYMMETRIC SOLVER: SET INDSYM=0", EXIT_INPUT);
  if (!s.VMESH) fatal(" ELAL3D: THE MESH VELOCITY SEGMENT OF THE STEP IS MISSING");
  const std::int32_t NGAUSS = std::clamp<std::int32_t>(it.NGAUSS, 1, HEX_GAUSS_MAX_ORDER);

  // 1. Wall faces per node, recounted at every call: the nodal pressure
  // averaging leaves element counts in INDEL after a converged step.
  const IView2 IDKOD(s.IDKOD, 6, ic.NPT);
  const IView2 NELV(s.NEL, NN + 1, ic.NET);
  WALLHX(NELV, s.INDEL, ic.NET, ic.NPT, NN, IDKOD, WallRule::of_step(s));

  // The forces of a heat-only run are none.
  if (forces && INDFLB.INDFL == 2) return;
  const loop::AssemblyRoute route(s, it);
  if (!forces) route.begin();
  if (ic.NET < 1) return;

  const double lambda = rc.PENALT;
  const bool penalty = lambda > 0.0;
  const double rho = rc.GUSM, mu = rc.AMI, cond = rc.AKT, heat = rc.CC;
  spatial::FlowTerms terms;
  terms.time = loop::TimeTerm::of(s);
  terms.penalty = penalty;
  terms.coupled_heat = INDFLB.INDFL == 0;
  terms.c = heat;
  terms.g[0] = rc.FB2;
  terms.g[1] = rc.FB3;
  terms.g[2] = MATPRP.GZ;
  terms.beta = rc.BETA;
  // The heat convects relative to the mesh, in its matrix (CT) and its
  // residual; the momentum convects with the fluid's velocity, which the
  // moving-mesh correction (its -B w term) makes relative in the residual.
  terms.heat_relative = true;
  const double body = 1.0 + rc.BETA * rc.TETAO;
  const double DT = terms.time.DT;
  const bool face_loads = INDFLB.INDFL != 2;

  static loop::ElementRecords faces;
  faces.build(s);
  // The face rule is the last domain rule used.
  const int face_order = penalty ? NGAUSS - 1 : NGAUSS;

  static spatial::HexElementWork w;
  static spatial::FlowBlocks b;
  static MeshBlocks mb;
  w.prepare(s, it, mu, true);
  HexPoint& h = w.h;
  double* UC = w.UC;
  double* UO = w.UO;
  double* FE = w.FE;
  const double* VM = w.VM;
  const loop::ElementMatrix S{s.SKE, ND};
  S.clear();
  WallShearHex wall = w.wall_shear(s, it, IDKOD, NGAUSS, mu);
  // The prescribed velocity components take the rest of the fluid's stress
  // in their wall forces.
  wall.SILE = forces ? s.SILE : nullptr;

  spatial::DomainPoint p;
  p.H = h.H;
  p.GD = h.GD;
  p.rho = rho;
  p.k = cond;
  p.c = heat;
  p.mu = mu;
  p.heat_relative = true;
  for (int q = 0; q < 3; ++q) p.g[q] = terms.g[q] * body;
  terms.mesh = VM;

  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, NN, e);
    loop::gather(s, L, row, row, w.gather);
    // With the element's nodes at rest the correction is zero term by term.
    const bool moving = std::any_of(VM, VM + 3 * NN, [](double v) { return v != 0.0; });
    h.IEL = e;
    h.KFIX = 0;
    b.clear(NN, penalty, true);
    loop::zero_blocks(true, NN, {mb.T[0], mb.T[1], mb.T[2]});
    std::fill_n(mb.ale, 3 * NN, 0.0);

    // 2. Domain points, r outermost.
    w.for_each_point(NGAUSS, [&](double dV) {
          p.uc[0] = h.U1;
          p.uc[1] = h.U2;
          p.uc[2] = h.U3;
          const double du[9] = {h.DUDX, h.DUDY, h.DUDZ, h.DVDX, h.DVDY, h.DVDZ, h.DWDX, h.DWDY, h.DWDZ};
          std::copy_n(du, 9, p.du);
          p.dT[0] = h.DTDX;
          p.dT[1] = h.DTDY;
          p.dT[2] = h.DTDZ;
          p.dV = dV;
          for (int a = 0; a < 3; ++a) {
            p.wc[a] = 0.0;
            if (moving)
              for (int I = 0; I < NN; ++I) p.wc[a] += h.H[I] * VM[L.vel(a, I)];
          }
          spatial::add_domain_point(b, NN, p);
          if (!moving) return;
          // The point's acceleration (none in a steady step) weights the
          // volume change of the correction.
          double acc[3] = {};
          if (terms.time.transient)
            for (int a = 0; a < 3; ++a)
              for (int I = 0; I < NN; ++I) acc[a] += h.H[I] * (UC[L.vel(a, I)] - UO[L.vel(a, I)]) / DT;
          ALECOR(mb.ale, h.GD, s.NEL, NN, s.GNODE, s.VMESH, nullptr, UC, h.H, 0, 3, rho, p.dV, h.HP,
                 DT, e, acc, UO);
        });
    // 3. Penalty on the reduced rule.
    if (penalty)
      w.for_each_point(NGAUSS - 1, [&](double dV) { spatial::add_penalty_point(b, NN, h.GD, lambda * dV); });

    // 4. Face loads of the element's surface-traction records: the kernel's
    // face vector (traction, or the unit normal in a fluid-only run) by the
    // record's direction words 6-8.
    if (face_loads)
      faces.for_each(e, [&](std::int32_t m, const std::int32_t* rec) {
        const bool face = spatial::for_each_record_face_point(h, s.NEL, rec, face_order, [&](double w) {
          const double dA = w * h.AREA;
          const double t[3] = {h.F1, h.F2, h.F3};
          for (int a = 0; a < 3; ++a) {
            const double f = rec[5 + a] * dA * t[a];
            for (int I = 0; I < NN; ++I) mb.T[a][I] += f * h.H[I];
          }
        });
        if (!face)
          fatal(" ELAL3D: SURFACE-TRACTION-CARD " + std::to_string(m) + ": NODES " +
                    std::to_string(rec[1]) + " " + std::to_string(rec[2]) + " " + std::to_string(rec[3]) +
                    " " + std::to_string(rec[4]) + " ARE NOT THE CORNERS OF ONE FACE OF ELEMENT " +
                    std::to_string(e),
                EXIT_INPUT);
      });

    // 5, 6. Element matrix and vector.
    if (!forces) spatial::write_flow_matrix(S, L, b, terms);
    std::fill_n(FE, L.order(), 0.0);
    spatial::add_flow_residual(FE, L, b, terms, UC, UO);
    for (int a = 0; a < 3; ++a)
      for (int I = 0; I < NN; ++I) FE[L.vel(a, I)] += mb.T[a][I] - mb.ale[I + a * NN];

    wall.IEL = e;
    if (!forces) {
      // 7. Wall shear; 8. assembly.
      WSSHEX(wall, h);
      route.add(S.S, FE, w.LM, ND, L.order());
      continue;
    }

    // 9. Nodal forces: the reaction of the momentum rows at the converged
    // state, the loads (body force, buoyancy, face loads) less the internal
    // forces (viscous, convective relative to the mesh, penalty, inertia,
    // moving-mesh correction): the element's negative residual, with the
    // rest of the fluid's stress, mu (grad u)^T, in the prescribed
    // components as the reaction of the stress form
    // (hex_transposed_reaction). Summed over an
    // element patch it is zero at a free node and, at a wall node, the
    // force the fluid exerts on the wall there. The residual an iteration
    // assembles is that of the state before its increment: in the penalty
    // form a velocity change of the order of the convergence tolerance
    // carries a pressure change of order one, so those residuals are no
    // forces.
    hex_transposed_reaction(wall, h);
    for (int I = 0; I < NN; ++I) {
      double* sile = s.SILE + 3 * (static_cast<std::int64_t>(w.node[I]) - 1);
      for (int a = 0; a < 3; ++a) sile[a] += FE[L.vel(a, I)];
    }
  }
  rc.AKT = cond;
  rc.CC = heat;
  it.element_counter = ic.NET + 1;
}

}  // namespace

void ELAL3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELAL3D");
  elal3d_pass(s, it, false);
}

void elal3d_forces(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("ELAL3D");
  std::fill_n(s.SILE, 3 * static_cast<std::int64_t>(s.ic->NPT), 0.0);
  elal3d_pass(s, it, true);
}

}  // namespace golt
