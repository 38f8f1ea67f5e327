// The linear system of a step (linear_system.hpp).
#include "solvers/linear_system.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "elements/element_topology.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "solvers/assembly.hpp"
#include "solvers/krylov_bridge.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

static_assert(std::is_same_v<MUMPS_INT, std::int32_t>,
              "sparse_extract fills the MUMPS index arrays directly");

SystemRoute flow_route() {
  if (SPRSOL.INDSPA == 1) return SystemRoute::Sparse;
  return SOLFLG.INDSYM == 1 ? SystemRoute::SymmetricSkyline : SystemRoute::SkylinePair;
}

std::int32_t step_factor_reuse() { return flow_route() == SystemRoute::Sparse ? 0 : SOLFLG.INDFAC; }

bool flow_route_uses_skyline() { return flow_route() != SystemRoute::Sparse; }

bool flow_route_carves_lower() { return SOLFLG.INDSYM == 0; }

SystemRoute solid_route() { return SPRSOL.INDSPA == 1 ? SystemRoute::Sparse : SystemRoute::SymmetricSkyline; }

namespace {
// PACKUT scratch of every system: grown once to the largest element order,
// then reused (no allocation per element or per call).
double* packed_scratch(int ND) {
  static std::vector<double> packed;
  const std::size_t need = static_cast<std::size_t>(ND) * (static_cast<std::size_t>(ND) + 1) / 2;
  if (packed.size() < need) packed.resize(need);
  return packed.data();
}

// The index of the first value of V[0..n) that is not finite, or -1. The sum
// of v * 0 is 0 over finite values and NaN once one is Inf or NaN: a block
// is searched value by value only when its sum says so, so that a scan of
// the assembled system costs about one multiply-add an entry, against the
// many of its factorisation.
std::int64_t first_non_finite_value(const double* v, std::int64_t n) {
  constexpr std::int64_t BLOCK = 1024;
  for (std::int64_t b = 0; b < n; b += BLOCK) {
    const std::int64_t e = std::min(n, b + BLOCK);
    double a[4] = {0.0, 0.0, 0.0, 0.0};
    std::int64_t i = b;
    for (; i + 4 <= e; i += 4)
      for (int l = 0; l < 4; ++l) a[l] += v[i + l] * 0.0;
    for (; i < e; ++i) a[0] += v[i] * 0.0;
    if (!std::isnan(a[0] + a[1] + a[2] + a[3])) continue;
    for (i = b; i < e; ++i)
      if (!std::isfinite(v[i])) return i;
  }
  return -1;
}

StepSolveReports reports;

KrylovSolve last_krylov;

// The pressure marks of the equations of ID(6, NP): degree of freedom 4 of
// a node (1-3 its velocity, 5 its temperature), for NEQ equations; empty
// when no equation is a pressure.
const std::vector<std::uint8_t>& pressure_marks(const std::int32_t* ID, std::int64_t NP, std::int32_t NEQ) {
  static std::vector<std::uint8_t> marks;
  marks.assign(static_cast<std::size_t>(std::max(NEQ, 0)), 0);
  bool any = false;
  for (std::int64_t n = 0; ID != nullptr && n < NP; ++n) {
    const std::int32_t e = ID[6 * n + 3];
    if (e > 0 && e <= NEQ) {
      marks[static_cast<std::size_t>(e - 1)] = 1;
      any = true;
    }
  }
  if (!any) marks.clear();
  return marks;
}

// The pressure operators of the coupled mixed tetrahedra (4-, 5- and
// 10-node kinds: linear pressure on the four corners, the 5-node kind's
// centre carrying none) for the Krylov route's Schur complement, over the
// pressure slots as TETR3D takes them (every slot the node the element's
// last word names, where it names one, else the corners), from the current
// coordinates of the straight cell, with the P1 functions psi of its
// corners:
//   mass       the mass matrix over 1/mu, V/20 (1 + delta_ij) / mu;
//   convdiff   the pressure convection-diffusion operator over mu, as the
//              mass matrix is, (mu Ap + rho (w . grad psi_j) V/4
//              + rho A0/DT Mp) / mu (the last term in a transient step), w
//              the element's velocity at its centroid;
//   laplacian  Ap = V grad psi_i . grad psi_j.
// Formed at every factorisation where the bridge may use them (one pass
// over the elements, small beside the assembly). False where the step is
// not that loop's or the system has no pressure equations.
//   open       the pressure equations of the corners of the open faces:
//              boundary faces (of one element) whose normal velocity is
//              free at a corner at least (the velocity component along the
//              normal's largest one; a wall's corners hold it everywhere),
//              an outflow, a traction or a free end rather than a wall or a
//              symmetry plane. There the pressure
//              is held by the flow's own boundary condition, and the
//              Laplacian and the convection-diffusion operator take
//              Dirichlet rows: a duct with free end pressures has none
//              given, and its Laplacian over Neumann boundaries alone was
//              singular (the transient's Cahouet-Chabard sum stalled).
//   unsteady   rho A0/DT in a transient step, else 0.

// The corners of the open faces of the tetrahedra (see PressureOperators),
// into OPEN as pressure equation numbers, each once: the faces of the mesh's
// boundary from the face index the face loads share.
void open_face_pressures(const StepContext& s, std::vector<std::int32_t>& open) {
  const ICONTR& ic = *s.ic;
  const FaceIndex& faces = boundary_face_index(ic.NETIP, ic.NDIM, ic.NET, s.NEL);
  open.clear();
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (count != 1) return;
    std::int32_t corner[4];
    if (row_face_corners(ic.NETIP, ic.NDIM, faces.row(h->element), h->face, corner) != 3) return;
    double n[3], centre[3], size = 0.0;
    face_geometry(s.CCORD, corner, 3, n, centre, size);
    const int axis = std::abs(n[0]) >= std::abs(n[1]) && std::abs(n[0]) >= std::abs(n[2]) ? 0
                     : std::abs(n[1]) >= std::abs(n[2])                                   ? 1
                                                                                          : 2;
    bool free = false;
    for (int i = 0; i < 3; ++i) free = free || s.ID[6 * (corner[i] - 1) + axis] > 0;
    if (!free) return;
    for (int i = 0; i < 3; ++i)
      if (const std::int32_t eq = s.ID[6 * (corner[i] - 1) + 3]; eq > 0) open.push_back(eq);
  });
  std::sort(open.begin(), open.end());
  open.erase(std::unique(open.begin(), open.end()), open.end());
}
bool tetra_pressure_operators(const StepContext& s, const IterationState& it, PressureOperators& out) {
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const std::int32_t NDIM = ic.NDIM;
  if (ic.NETIP != 3 || rc.PENALT >= 1.0 || it.method_word != 1 || ANCTRL.IALE == 2) return false;
  if (NDIM != 4 && NDIM != 5 && NDIM != 10) return false;
  if (!(rc.AMI > 0.0) || s.NEL == nullptr || s.CCORD == nullptr || s.ID == nullptr) return false;
  out.rows.clear(), out.cols.clear(), out.mass.clear(), out.convdiff.clear(), out.laplacian.clear();
  const double mu = rc.AMI, rho = rc.GUSM;
  const double rate = loop::TimeTerm::of(s).rate;
  out.unsteady = rho * rate;
  bool corners = true;  // every element's pressure on its corners
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const std::int32_t* row = s.NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    const std::int32_t Mx = row[NDIM];
    const bool own_node = Mx >= 1 && Mx <= ic.NPT;
    corners = corners && !own_node;
    std::int32_t eq[4];
    for (int i = 0; i < 4; ++i) {
      const std::int32_t node = own_node ? Mx : row[i];
      eq[i] = node >= 1 && node <= ic.NPT ? s.ID[6 * (node - 1) + 3] : 0;
    }
    const double* x[4];
    for (int i = 0; i < 4; ++i) x[i] = s.CCORD + 3 * (static_cast<std::int64_t>(row[i]) - 1);
    double a[3], b[3], c[3];
    for (int k = 0; k < 3; ++k) a[k] = x[1][k] - x[0][k], b[k] = x[2][k] - x[0][k], c[k] = x[3][k] - x[0][k];
    const double det = a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                       a[2] * (b[0] * c[1] - b[1] * c[0]);
    const double V = std::abs(det) / 6.0;
    // grad psi_1..3: the rows of the inverse of [a b c], (b x c, c x a, a x b) / det.
    double g[4][3] = {};
    if (det != 0.0)
      for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
        g[1][k] = (b[k1] * c[k2] - b[k2] * c[k1]) / det;
        g[2][k] = (c[k1] * a[k2] - c[k2] * a[k1]) / det;
        g[3][k] = (a[k1] * b[k2] - a[k2] * b[k1]) / det;
        g[0][k] = -(g[1][k] + g[2][k] + g[3][k]);
      }
    // The velocity at the centroid: the corners' mean, or on the 10-node
    // kind its quadratic interpolant there (-1/8 of each corner, 1/4 of
    // each edge node).
    double w[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
      double corners = 0.0, edges = 0.0;
      for (int i = 0; i < 4; ++i) corners += loop::gnode(s.GNODE, 2, k + 1, row[i]);
      if (NDIM == 10) {
        for (int i = 4; i < 10; ++i) edges += loop::gnode(s.GNODE, 2, k + 1, row[i]);
        w[k] = -corners / 8.0 + edges / 4.0;
      } else {
        w[k] = corners / 4.0;
      }
    }
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        if (eq[i] > 0 && eq[j] > 0) {
          const double m = V / 20.0 * (i == j ? 2.0 : 1.0);
          const double lap = V * (g[i][0] * g[j][0] + g[i][1] * g[j][1] + g[i][2] * g[j][2]);
          const double conv = V / 4.0 * (w[0] * g[j][0] + w[1] * g[j][1] + w[2] * g[j][2]);
          out.rows.push_back(eq[i]);
          out.cols.push_back(eq[j]);
          out.mass.push_back(m / mu);
          out.convdiff.push_back(lap + rho * (conv + rate * m) / mu);
          out.laplacian.push_back(lap);
        }
  }
  // The open faces' pressures, where the pressure sits on the corners.
  out.open.clear();
  if (corners) open_face_pressures(s, out.open);
  return !out.rows.empty();
}
}  // namespace

const KrylovSolve& krylov_last_solve() { return last_krylov; }

SharedStores& shared_stores() {
  static SharedStores stores;
  return stores;
}

LinearSystem::LinearSystem(const StepContext& s, const IterationState& it, Options o)
    : AU(s.AU), AL(s.AL), R(s.R), MAXA(s.MAXA), NEQ(it.NEQ), NWK(it.NWK) {
  const SystemRoute flags = flow_route();
  sparse = !o.matrix_kept && o.sparse && flags == SystemRoute::Sparse;
  rhs_only = o.matrix_kept || (!sparse && o.rhs_only && it.INDFAC == 1 && it.ITER > 0);
  symmetric = !sparse && SOLFLG.INDSYM == 1;
  mean = symmetric;
  mean_sparse = sparse && o.mean_on_sparse && SOLFLG.INDSYM == 1;
  route = sparse ? SystemRoute::Sparse : symmetric ? SystemRoute::SymmetricSkyline : SystemRoute::SkylinePair;
  if (symmetric && !rhs_only) packed = packed_scratch(s.ic->NDES);
}

LinearSystem::LinearSystem(SystemRoute r, double* au, double* al, double* rhs, const std::int32_t* maxa,
                           std::int32_t neq, std::int32_t nwk, bool mean_of_transpose)
    : route(r), AU(au), AL(al), R(rhs), MAXA(maxa), NEQ(neq), NWK(nwk) {
  sparse = r == SystemRoute::Sparse;
  symmetric = r == SystemRoute::SymmetricSkyline;
  mean = symmetric && mean_of_transpose;
}

void LinearSystem::clear_matrix() const {
  CLEAR(AU, NWK);
  if (!symmetric && AL != nullptr) CLEAR(AL, NWK);
}

void LinearSystem::begin() const {
  if (sparse) sparse_init(0);
}

void mean_with_transpose(double* S, int ND, int n, bool both) {
  for (int c = 0; c < n; ++c)
    for (int r = 0; r < c; ++r) {
      double& up = S[r + static_cast<std::size_t>(c) * ND];
      double& lo = S[c + static_cast<std::size_t>(r) * ND];
      const double v = (up + lo) / 2.0;
      up = v;
      if (both) lo = v;
    }
}

void LinearSystem::add(double* S, const double* F, const std::int32_t* LM, int ND, int own) const {
  if (sparse) {
    if (mean_sparse) mean_with_transpose(S, ND, own, true);
    sparse_add_element(ND, LM, S);
    ADDRHS(R, F, LM, ND);
  } else if (rhs_only) {
    ADDRHS(R, F, LM, ND);
  } else if (symmetric) {
    if (mean) mean_with_transpose(S, ND, own, false);
    double* SP = packed != nullptr ? packed : packed_scratch(ND);
    PACKUT(S, SP, ND);
    ADDSTS(AU, MAXA, R, SP, F, LM, ND, 1);
  } else {
    ADDSTF(AU, R, AL, S, F, MAXA, LM, ND, 1);
  }
}

void LinearSystem::add_packed(const double* SP, double* S, const double* F, const std::int32_t* LM, int ND) const {
  if (sparse) {
    const double* sp = SP;
    for (int i = 0; i < ND; ++i)
      for (int j = i; j < ND; ++j, ++sp) {
        S[i + ND * j] = *sp;
        S[j + ND * i] = *sp;
      }
    ADDRHS(R, F, LM, ND);
    sparse_add_element(ND, LM, S);
  } else if (rhs_only) {
    ADDRHS(R, F, LM, ND);
  } else {
    ADDSTS(AU, MAXA, R, SP, F, LM, ND, 1);
  }
}

void LinearSystem::set_diagonal(std::int32_t e, double v) const {
  if (sparse) sparse_set(e, e, v);
  else AU[MAXA[e - 1] - 1] = v;  // the diagonal of either skyline sits at MAXA(e)
}

double LinearSystem::diagonal(std::int32_t e) const {
  return sparse ? sparse_value(e, e) : AU[MAXA[e - 1] - 1];
}

void LinearSystem::release() const {
  if (sparse) sparse_kill();
}

NonFiniteEntry LinearSystem::first_non_finite(bool with_matrix) const {
  NonFiniteEntry f;
  if (NEQ <= 0) return f;
  if (const std::int64_t i = first_non_finite_value(R, NEQ); i >= 0) {
    f.row = i + 1;
    f.value = R[i];
    return f;
  }
  if (!with_matrix) return f;
  if (sparse && shared_stores().pending) return shared_stores().non_finite;
  if (sparse) {
    std::int32_t row = 0, column = 0;
    double v = 0.0;
    if (sparse_first_non_finite(row, column, v)) f = {row, column, v};
    return f;
  }
  // The skyline profile, MAXA(N) 1-based at MAXA[N - 1]: the pair holds
  // column N of U and row N of L at MAXA(N-1)+1 .. MAXA(N), the diagonal
  // last; the symmetric skyline column N at MAXA(N) .. MAXA(N+1)-1, the
  // diagonal first.
  if (symmetric) {
    if (const std::int64_t i = first_non_finite_value(AU, static_cast<std::int64_t>(MAXA[NEQ]) - 1); i >= 0) {
      const std::int64_t a = i + 1, n = std::upper_bound(MAXA, MAXA + NEQ, a) - MAXA;
      f = {n - (a - MAXA[n - 1]), n, AU[i]};
    }
    return f;
  }
  for (const double* part : {AU, AL})
    if (const std::int64_t i = first_non_finite_value(part, MAXA[NEQ - 1]); i >= 0) {
      const std::int64_t a = i + 1, n = std::lower_bound(MAXA, MAXA + NEQ, a) - MAXA + 1;
      const std::int64_t other = a - MAXA[n - 1] + n;  // U(other, n), L(n, other)
      if (part == AU) f = {other, n, part[i]};
      else f = {n, other, part[i]};
      return f;
    }
  return f;
}

SolveStatus LinearSystem::factorise(std::int64_t negative_pivots) {
  // The flow systems of the sparse route (the solid ones reach MUMPS
  // without the file) may go to the Krylov solver: the store's entries go
  // to its arrays, and no "sparse.bin" is written.
  krylov = sparse && through_file && sparse_solver() == SolverChoice::Krylov;
  if (krylov && shared_stores().pending) {
    SharedStores& stores = shared_stores();
    stores.pending = false;
    nonzeros = static_cast<std::int32_t>(std::min<std::int64_t>(stores.entries, INT32_MAX));
    if (NEQ > 0 && nonzeros <= 0) return SolveStatus::NoMatrixEntries;
    const std::vector<std::uint8_t>& marks = pressure_marks(ID, NPT, NEQ);
    if (NEQ > 0) krylov_take_shared(NEQ, marks.empty() ? nullptr : marks.data());
    return SolveStatus::Solved;
  }
  if (krylov) {
    sparse_count(nonzeros);
    if (NEQ > 0 && nonzeros <= 0) {
      sparse_kill();
      return SolveStatus::NoMatrixEntries;
    }
    if (NEQ > 0) {
      const std::vector<std::uint8_t>& marks = pressure_marks(ID, NPT, NEQ);
      krylov_take_store(NEQ, nonzeros, marks.empty() ? nullptr : marks.data());
    }
    sparse_kill();
    return SolveStatus::Solved;
  }
  if (sparse && through_file && mumps_takes_own_entries()) {
    // golt-mpi on several processes: every process's MUMPS instance takes
    // the entries of its own store, and no "sparse.bin" is written.
    // After a shared element loop the total counts every store's entries
    // (the host's holds its share alone).
    shared_stores().pending = false;
    const std::int64_t total = mumps_take_own_entries();
    sparse_kill();
    if (total > std::numeric_limits<std::int32_t>::max())
      fatal("SPARSE ASSEMBLER: MORE THAN 2147483647 ENTRIES - STOPPING CALCULATION");
    nonzeros = static_cast<std::int32_t>(total);
    if (NEQ > 0 && nonzeros <= 0) return SolveStatus::NoMatrixEntries;
    if (NEQ <= 0) return SolveStatus::Solved;
    mumps_start_with_own_entries(NEQ, nonzeros);
    bool singular = false;
    MUMFAC(MUMPAR, &singular);
    return singular ? SolveStatus::Singular : SolveStatus::Solved;
  }
  if (sparse) {
    sparse_count(nonzeros);
    if (through_file) {
      sparse_write();
      sparse_kill();
    }
    // Equations without a single matrix entry have no solution.
    if (NEQ > 0 && nonzeros <= 0) return SolveStatus::NoMatrixEntries;
    if (NEQ <= 0) return SolveStatus::Solved;
    MUMINI(NEQ, nonzeros);
    bool singular = false;
    if (through_file) {
      MUMRDM(nonzeros);
      MUMFAC(MUMPAR, &singular);
    } else {
      sparse_extract(nonzeros, MUMPAR.irn, MUMPAR.jcn, MUMPAR.a);
      MUMFAC(MUMPAR);
    }
    return singular ? SolveStatus::Singular : SolveStatus::Solved;
  }
  if (NEQ <= 0) return SolveStatus::Solved;
  const std::int64_t before = singular_factorisations() + symmetric_singular_factorisations();
  if (symmetric) SACTCL(AU, R, MAXA, NEQ, NWK, 1, negative_pivots);
  else UACTCL(AU, AL, R, MAXA, NEQ, 1);
  // A zero pivot leaves the solution undefined: the solvers count it.
  return singular_factorisations() + symmetric_singular_factorisations() != before ? SolveStatus::Singular
                                                                                     : SolveStatus::Solved;
}

void LinearSystem::back_substitute(bool keep) {
  if (krylov) {
    // The bridge keeps the matrix it took: a later solve with `reuse` solves
    // with it again.
    if (NEQ > 0 && nonzeros > 0) last_krylov = krylov_solve(R);
    return;
  }
  if (sparse) {
    if (NEQ > 0 && nonzeros > 0) {
      MUMSOL(R);
      if (keep) mumps_keep_factors();
      else MUMKIL();
    }
    if (!through_file) sparse_kill();
    return;
  }
  if (NEQ <= 0) return;
  if (symmetric) SACTCL(AU, R, MAXA, NEQ, NWK, 2);
  else UACTCL(AU, AL, R, MAXA, NEQ, 2);
}

SolveStatus LinearSystem::solve(bool reuse, bool keep) {
  if (reuse) {
    krylov = sparse && through_file && sparse_solver() == SolverChoice::Krylov;
    if (krylov) {
      if (NEQ > 0) last_krylov = krylov_solve(R);
      return NEQ > 0 && !last_krylov.converged() ? SolveStatus::NotConverged : SolveStatus::Solved;
    }
    if (sparse) {
      if (NEQ > 0) mumps_solve_kept(R);
    } else {
      back_substitute(keep);
    }
    return SolveStatus::Solved;
  }
  const SolveStatus status = factorise();
  // MUMPS has let a singular matrix go; the skylines back-substitute
  // whatever their factorisation met.
  if (!(sparse && status != SolveStatus::Solved)) back_substitute(keep);
  if (krylov && status == SolveStatus::Solved && NEQ > 0 && nonzeros > 0 && !last_krylov.converged())
    return SolveStatus::NotConverged;
  return status;
}

void set_step_solve_reports(const StepSolveReports& r) { reports = r; }

void solve_step_system(StepContext& s, IterationState& it, bool reuse, bool stop_if_singular, bool keep) {
  LinearSystem sys(s, it);
  sys.rhs_only = reuse;
  sys.ID = s.ID;
  sys.NPT = s.ic->NPT;
  // A system whose matrix or right-hand side holds a value that is not
  // finite has no solution: the arrays are scanned once before the solve
  // (the right-hand side alone where the factors are reused).
  if (const NonFiniteEntry f = sys.first_non_finite(!reuse); f.found()) {
    if (reports.not_finite != nullptr) reports.not_finite(s, it, sys, f);
    fatal("*** THE SYSTEM IS NOT FINITE: IT HAS NO SOLUTION");
  }
  // The Krylov route's line after each of its solves, and its stop.
  auto krylov_done = [&] {
    if (reports.krylov_solved != nullptr) reports.krylov_solved(s, it, sys);
    if (!last_krylov.converged()) {
      if (reports.failed != nullptr) reports.failed(s, it, sys, SolveStatus::NotConverged);
      fatal("*** THE KRYLOV SOLVER DID NOT CONVERGE");
    }
  };
  if (reuse) {
    sys.solve(true, keep);
    if (sys.krylov && sys.NEQ > 0) krylov_done();
    return;
  }
  // The coupled mixed form is a saddle point: one negative pivot per
  // pressure equation of the symmetric skyline is its nature, not a fault.
  std::int64_t pressures = 0;
  if (sys.symmetric && sys.NEQ > 0 && s.rc->PENALT < 1.0 && it.method_word != 4)
    for (std::int64_t n = 1; n <= s.ic->NPT; ++n) pressures += s.ID[6 * (n - 1) + 3] > 0 ? 1 : 0;
  const SolveStatus status = sys.factorise(pressures);
  auto stop = [&](SolveStatus why) {
    if (reports.failed != nullptr) reports.failed(s, it, sys, why);
    fatal("*** THE MATRIX OF THE SYSTEM IS SINGULAR: ITS SOLUTION IS NOT DEFINED");
  };
  if (sys.sparse) {
    if (status != SolveStatus::Solved) stop(status);
    if (sys.NEQ > 0 && !sys.krylov && reports.factorised != nullptr) reports.factorised(s, it, sys);
  }
  // The solve forms the pressure operators where its Schur choice uses
  // them.
  struct Step {
    const StepContext& s;
    const IterationState& it;
  } step{s, it};
  struct Source {
    explicit Source(Step* step) {
      if (step != nullptr)
        krylov_pressure_operators_from(
            [](void* context, PressureOperators& out) {
              const Step& at = *static_cast<const Step*>(context);
              return tetra_pressure_operators(at.s, at.it, out);
            },
            step);
    }
    // Gone with the solve, whether it returns or stops the run.
    ~Source() { krylov_pressure_operators_from(nullptr, nullptr); }
  } source(sys.krylov && sys.NEQ > 0 ? &step : nullptr);
  sys.back_substitute(keep);
  if (sys.krylov && sys.NEQ > 0 && sys.nonzeros > 0) krylov_done();
  if (stop_if_singular && status != SolveStatus::Solved) stop(status);
}

}  // namespace golt
