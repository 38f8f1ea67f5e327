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

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "elements/kernels/tet_kernel.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/gather.hpp"
#include "elements/loop/layout.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/excitation.hpp"
#include "elements/spatial/tetra_integrals.hpp"
#include "elements/spatial/wall_shear_tet.hpp"

namespace golt {

namespace {

constexpr int NVEC = 92;  // room of the value vectors, LM and FE

// The call's scratch: fixed storage, nothing allocated per element.
struct Scratch {
  tetra::Body body;
  double X[TET_MAXNOD * 3];
  double UC[NVEC], UO[NVEC], FE[NVEC];
  double US[NVEC];  // the previous values with the source's potential of a BDF2 step
  std::int32_t LM[NVEC];
  loop::ElementRecords faces;
  loop::GatherTarget gather;
  loop::Layout L;
  tetra::Element el;
};
Scratch& scratch() {
  static Scratch w;
  return w;
}

// 2, 3. The symmetric solver takes the mean of the matrix and its
// transpose, on the sparse path too.
loop::AssemblyRoute::Options mean_everywhere() {
  loop::AssemblyRoute::Options o;
  o.mean_on_sparse = true;
  return o;
}

// The word after the nodes names a material of the table (outside it the
// last values stand).
bool names_material(std::int32_t Mx) { return Mx >= 1 && Mx <= MATPRP.NMATT && Mx <= 20; }

// The material values the elements before FIRST leave: those of the last
// of them that names a material, else K and C as they stand.
void material_before(const StepContext& s, std::int32_t NDIM, std::int32_t first, double& K, double& C) {
  for (std::int32_t e = first - 1; e >= 1; --e) {
    const std::int32_t Mx = loop::element_row(s.NEL, NDIM, e)[NDIM];
    if (names_material(Mx)) {
      K = MATPRP.CONDUC[Mx - 1];
      C = MATPRP.SPECH[Mx - 1];
      return;
    }
  }
}

// The totals of a call to the listing: the loaded surface, the surface
// force, the volume.
void write_totals(std::int32_t listing, double zapre, double povrs, double povrsila) {
  fio::write_free(listing, {"povrs= ", povrs});
  fio::write_free(listing, {"povrsila= ", povrsila});
  fio::write_free(listing, {"zapre= ", zapre});
}

}  // namespace

TetrahedralCall::TetrahedralCall(StepContext& s, IterationState& it, const char* NAME, int NDIM)
    : TetrahedralCall(s, it, NAME, NDIM, false) {}

TetrahedralCall::TetrahedralCall(StepContext& s, IterationState& it, const char* NAME, int NDIM, bool forces)
    : s_(s), it_(it), NDIM_(NDIM), NPRES_(0), own_(0), forces_(forces), route_(s, it, mean_everywhere()) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  tetra::check_kind(NAME, NDIM);
  NPRES_ = tetra::pressure_slots(NDIM);
  own_ = tetra::element_order(NDIM);
  const std::int32_t ND = ic.NDES;
  if (ND < own_)
    fatal(std::string(" ") + NAME + ": ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " IS BELOW " +
          std::to_string(own_) + " FOR " + std::to_string(NDIM) + "-NODE TETRAHEDRA");

  // 1. Prescribed values at the current time (the forces pass finds them
  // set).
  if (!forces_) {
    double T = rc.VVREME;
    ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, T, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, ic.NPT,
           s.CORD);
  }
  if (!forces_) route_.begin();

  const loop::TimeTerm time = loop::TimeTerm::of(s);
  tetra::Form f = tetra::fluid_form(rc, NDIM, NPRES_);
  f.method = it.method_word;
  f.pass = it.IPCODE;
  f.npass = it.NPASS;
  f.transient = time.transient;
  f.DT = time.DT;
  f.A0 = time.A0;
  f.ALFA = it.ALFA;
  excite_ = time.transient && !forces_;
  if (forces_) {
    transposed_.CODES = s.IDKOD;
    transposed_.MU = rc.AMI;
    transposed_.SILE = s.SILE;
  }
  Scratch& w = scratch();
  w.body.begin(f);

  w.L = loop::Layout{NDIM, 3, NPRES_};
  const loop::ElementMatrix at{s.SKE, ND};
  at.clear();
  std::fill_n(w.UC, NVEC, 0.0);
  std::fill_n(w.UO, NVEC, 0.0);
  std::fill_n(w.FE, NVEC, 0.0);
  std::fill_n(w.LM, NVEC, 0);
  w.faces.build(s);
  w.gather = loop::GatherTarget{};
  w.gather.UC = w.UC;
  w.gather.UO = w.UO;
  w.gather.LM = w.LM;
  for (int k = 0; k < 3; ++k) w.gather.coord[k] = w.X + TET_MAXNOD * k;
  w.el = tetra::Element{};
  w.el.X = w.X;
  w.el.UC = w.UC;
  w.el.UO = w.UO;
  cond_ = rc.AKT;
  heat_ = rc.CC;
}

void TetrahedralCall::element(std::int32_t IEL, const std::int32_t* ROW, const std::int32_t* PNODES) {
  Scratch& w = scratch();
  StepContext& s = s_;
  const std::int32_t ND = s.ic->NDES;
  loop::gather(s, w.L, ROW, PNODES, w.gather);
  // The word after the nodes names the material (outside the table the last
  // values stand).
  const std::int32_t Mx = ROW[NDIM_];
  if (names_material(Mx)) {
    cond_ = MATPRP.CONDUC[Mx - 1];
    heat_ = MATPRP.SPECH[Mx - 1];
  }
  w.el.e = IEL;
  w.el.row = ROW;
  w.el.k = cond_;
  w.el.c = heat_;

  // 4.6: the element body.
  const loop::ElementMatrix at{s.SKE, ND};
  w.body.domain(w.el);
  w.faces.for_each(IEL, [&](std::int32_t, const std::int32_t* rec) { w.body.face(rec, s.CCORD); });
  std::fill_n(w.FE, own_, 0.0);
  w.body.finish(at.S, ND, w.FE, s.GNODE);

  // 4.8: excitation source in the first iteration of a transient step (ROW
  // is the first row of a table of NDIM + 1 words). A steady run leaves it
  // out: its later iterations take an iteration-0 source out again, so it
  // never reaches the answer and only throws the first Newton iterate off
  // (a heated flow then did not converge at all).
  // Under BDF2 the source takes the potential EXCREC extrapolated to the
  // step's end, not the previous values of the time term (excitation.cpp).
  if (it_.ITER == 0 && excite_) {
    const double* U0 = w.UO;
    if (s.UPREV2 != nullptr) {
      const std::int64_t base = 3 * static_cast<std::int64_t>(NDIM_) + NPRES_;
      for (int i = 0; i < NDIM_; ++i) w.US[base + i] = excitation_source_potential(s.EXCST, ROW[i]);
      U0 = w.US;
    }
    EXCSRC(w.FE, U0, s.EXCST, ROW, NDIM_, 1, NPRES_, w.body.share());
  }

  if (forces_) {
    // The reaction: the momentum rows of the negative residual, node by node.
    for (int i = 0; i < NDIM_; ++i) {
      double* sile = s.SILE + 3 * (static_cast<std::int64_t>(ROW[i]) - 1);
      for (int a = 0; a < 3; ++a) sile[a] += w.FE[a * NDIM_ + i];
    }
    tet_transposed_reaction(transposed_, IEL, ROW, NDIM_, w.X, w.UC);
    return;
  }

  // 4.7, 4.9: assembly (the mean of S and its transpose under INDSYM = 1:
  // only the element's own block can be nonzero).
  route_.add(at.S, w.FE, w.LM, ND, own_);
}

void TetrahedralCall::share_from(std::int32_t first, loop::ElementShare& share) {
  shared_ = true;
  material_before(s_, NDIM_, first, cond_, heat_);
  share.clear();
  scratch().body.totals.terms = share.terms;
}

void TetrahedralCall::finish() {
  if (shared_) return;
  RCONTR& rc = *s_.rc;
  rc.AKT = cond_;
  rc.CC = heat_;
  if (forces_) return;
  // 5. Totals of the call.
  const tetra::Totals& t = scratch().body.totals;
  write_totals(s_.ic->IIZLAZ, t.zapre, t.povrs, t.povrsila);
}

namespace {

// One pass of TETR3D over the elements: an iteration's (assembled) or the
// forces pass after convergence; with SHARE, its elements alone.
void tetr3d_pass(StepContext& s, IterationState& it, bool forces, loop::ElementShare* share = nullptr) {
  ICONTR& ic = *s.ic;
  const std::int32_t NDIM = ic.NDIM;
  TetrahedralCall call(s, it, "TETR3D", NDIM, forces);
  const int NPRES = tetra::pressure_slots(NDIM);
  const std::int32_t NPT = ic.NPT;
  const std::int32_t first = share ? share->first : 1, last = share ? share->last : ic.NET;
  if (share) call.share_from(first, *share);
  for (std::int32_t e = first; e <= last; ++e) {
    it.element_counter = e;
    const std::int32_t* row = loop::element_row(s.NEL, NDIM, e);
    // 4.1 - 4.5: the pressure slots take the pressure of the node named by
    // the element's last word when it is one, else of their own nodes.
    const std::int32_t Mx = row[NDIM];
    const bool own_node = Mx >= 1 && Mx <= NPT;
    std::int32_t pnodes[tetra::MAXN];
    for (int i = 0; i < NPRES; ++i) pnodes[i] = own_node ? Mx : row[i];
    call.element(e, row, pnodes);
  }
  it.element_counter = ic.NET + 1;
  call.finish();
}

}  // namespace

void TETR3D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETR3D");
  tetr3d_pass(s, it, false);
}

void tetr3d_share(StepContext& s, IterationState& it, loop::ElementShare& share) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETR3D");
  tetr3d_pass(s, it, false, &share);
}

void tetr3d_share_end(StepContext& s, IterationState&, const double* totals) {
  RCONTR& rc = *s.rc;
  material_before(s, s.ic->NDIM, s.ic->NET + 1, rc.AKT, rc.CC);
  write_totals(s.ic->IIZLAZ, totals[0], totals[1], totals[2]);
}

void tetr3d_forces(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("TETR3D");
  std::fill_n(s.SILE, 3 * static_cast<std::int64_t>(s.ic->NPT), 0.0);
  // A heat-only run solves no flow and has no wall forces.
  if (INDFLB.INDFL == 2) return;
  tetr3d_pass(s, it, true);
}

}  // namespace golt
