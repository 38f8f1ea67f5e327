// TETR3D: spatial element loop of tetrahedra of every kind (see tetr3d.hpp).
//
// Per call: the prescribed values at the current time, the assembly route,
// the face records by element. Per element: the gather of the shared
// scaffolding (elements/loop/), the element body (tetra_integrals.hpp: both
// point loops, the loaded faces, the element matrix in the step segment SKE
// and the element vector), the excitation source in iteration 0, and the
// assembly. All scratch is fixed storage; nothing is allocated per element.
// What no element of a call writes (the entries beyond the element's own,
// the blocks of a form not in use) is cleared once per call.
#include "elements/spatial/tetr3d.hpp"

#include <algorithm>
#include <string>

#include "driver/common_records.hpp"
#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/time_functions.hpp"
#include "elements/kernels/tet_kernel.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/excitation.hpp"
#include "elements/spatial/tetra_integrals.hpp"

namespace golt {

namespace {
constexpr int NVEC = 92;  // room of the value vectors, LM and FE
}  // namespace

void TETR3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETR3D");
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const std::int32_t NDIM = ic.NDIM;
  tetra::check_kind("TETR3D", NDIM);
  const int NPRES = tetra::pressure_slots(NDIM);
  const int own = tetra::element_order(NDIM);
  const std::int32_t ND = ic.NDES;
  if (ND < own)
    fatal(" TETR3D: ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " IS BELOW " + std::to_string(own) +
          " FOR " + std::to_string(NDIM) + "-NODE TETRAHEDRA");
  const std::int32_t listing = ic.IIZLAZ;

  // 1. Prescribed values at the current time.
  {
    double T = rc.VVREME;
    ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, T, s.ITFMAX, ic.NTABFT, listing, ic.NUMZAD, ic.NPT,
           s.CORD);
  }

  // 2, 3. The symmetric solver takes the mean of the matrix and its
  // transpose, on the sparse path too.
  loop::AssemblyRoute::Options mean_everywhere;
  mean_everywhere.mean_on_sparse = true;
  const loop::AssemblyRoute route(s, it, mean_everywhere);
  route.begin();

  const loop::TimeTerm time = loop::TimeTerm::of(s);
  tetra::Form f = tetra::fluid_form(rc, NDIM, NPRES);
  f.method = it.method_word;
  f.pass = it.IPCODE;
  f.npass = it.NPASS;
  f.transient = time.transient;
  f.DT = time.DT;
  f.ALFA = it.ALFA;
  static tetra::Body body;
  body.begin(f);

  const loop::Layout L{NDIM, 3, NPRES};
  static double X[TET_MAXNOD * 3];
  static double UC[NVEC], UO[NVEC], FE[NVEC];
  static std::int32_t LM[NVEC];
  const loop::ElementMatrix at{s.SKE, ND};
  at.clear();
  std::fill_n(UC, NVEC, 0.0);
  std::fill_n(UO, NVEC, 0.0);
  std::fill_n(FE, NVEC, 0.0);
  std::fill_n(LM, NVEC, 0);
  static loop::ElementRecords faces;
  faces.build(s);
  loop::GatherTarget gather;
  gather.UC = UC;
  gather.UO = UO;
  gather.LM = LM;
  for (int k = 0; k < 3; ++k) gather.coord[k] = X + TET_MAXNOD * k;

  const std::int32_t NPT = ic.NPT;
  const std::int32_t* NEL = s.NEL;
  tetra::Element el;
  el.X = X;
  el.UC = UC;
  el.UO = UO;
  double cond = rc.AKT, heat = rc.CC;
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(NEL, NDIM, e);
    // 4.1 - 4.5: the pressure slots take the pressure of the node named by
    // the element's last word when it is one, else of their own nodes; the
    // same word names the material (outside the table the last values stand).
    const std::int32_t Mx = row[NDIM];
    const bool own_node = Mx >= 1 && Mx <= NPT;
    std::int32_t pnodes[tetra::MAXN];
    for (int i = 0; i < NPRES; ++i) pnodes[i] = own_node ? Mx : row[i];
    loop::gather(s, L, row, pnodes, gather);
    if (Mx >= 1 && Mx <= MATPRP.NMATT && Mx <= 20) {
      cond = MATPRP.CONDUC[Mx - 1];
      heat = MATPRP.SPECH[Mx - 1];
    }
    el.e = e;
    el.row = row;
    el.k = cond;
    el.c = heat;

    // 4.6: the element body.
    body.domain(el);
    faces.for_each(e, [&](std::int32_t, const std::int32_t* rec) { body.face(rec, s.CCORD); });
    std::fill_n(FE, own, 0.0);
    body.finish(at.S, ND, FE, s.GNODE);

    // 4.8: excitation source in the first iteration of the step.
    if (it.ITER == 0) EXCSRC(FE, UO, s.EXCST, NEL, NDIM, e, NPRES, body.share());

    // 4.7, 4.9: assembly (the mean of S and its transpose under INDSYM = 1:
    // only the element's own block can be nonzero).
    route.add(at.S, FE, LM, ND, own);
  }
  it.element_counter = ic.NET + 1;
  rc.AKT = cond;
  rc.CC = heat;

  // 5. Totals of the call.
  fio::write_free(listing, {"povrs= ", body.totals.povrs});
  fio::write_free(listing, {"povrsila= ", body.totals.povrsila});
  fio::write_free(listing, {"zapre= ", body.totals.zapre});
}

}  // namespace golt
