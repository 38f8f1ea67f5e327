// TETPST: nodal fluid forces of tetrahedra (see tetpst.hpp).
#include "legacy/spatial/tetpst.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/loop/assembly_route.hpp"
#include "elements/loop/records.hpp"
#include "elements/loop/time_term.hpp"
#include "elements/spatial/tetra_integrals.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "legacy/spatial/older_tetra.hpp"

namespace golt {

namespace {
using older_tet::ix;
using older_tet::MAXN;
constexpr int NVEC = 92;
inline double& val(double* V, int slot, int k, std::int64_t node) {
  return V[(slot - 1) + 2 * ((k - 1) + 11 * (node - 1))];
}

// The corners (0-based words of the row) of the four faces.
constexpr int TET_FACE[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};

// Whether face F of the element of row ROW (N nodes) takes the rest of the
// fluid's traction: a face of the mesh's boundary (BOUNDARY) whose corners
// hold some velocity component by IDKOD (a wall, a slip wall or symmetry
// plane, a face a prescribed velocity crosses), unless they hold every one
// and the velocities are all zero at the nodes in its plane (corners, edge
// and face nodes): a wall at rest.
bool prescribed_moving_face(const TetpstArgs& a, const FaceIndex& boundary, const std::int32_t* row, int n, int f) {
  auto code = [&](std::int64_t N, int c) { return a.IDKOD[6 * (N - 1) + c]; };
  bool any = false, all = true;
  for (const int k : TET_FACE[f])
    for (int c = 0; c < 3; ++c) any = any || code(row[k], c) != 0, all = all && code(row[k], c) != 0;
  const std::int32_t corners[3] = {row[TET_FACE[f][0]], row[TET_FACE[f][1]], row[TET_FACE[f][2]]};
  if (!any || !on_mesh_boundary(boundary, corners, 3)) return false;
  if (!all) return true;
  auto x = [&](std::int64_t N, int c) { return a.CCORD[3 * (N - 1) + c]; };
  const std::int64_t A = row[TET_FACE[f][0]], B = row[TET_FACE[f][1]], C = row[TET_FACE[f][2]];
  double u[3], v[3];
  for (int c = 0; c < 3; ++c) u[c] = x(B, c) - x(A, c), v[c] = x(C, c) - x(A, c);
  const double nv[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  const double len = std::sqrt(nv[0] * nv[0] + nv[1] * nv[1] + nv[2] * nv[2]);
  if (!(len > 0.0)) return false;
  for (int i = 0; i < n; ++i) {
    const std::int64_t N = row[i];
    double off = 0.0;
    for (int c = 0; c < 3; ++c) off += (x(N, c) - x(A, c)) * nv[c];
    // In the face's plane, to rounding against the face's size.
    if (std::fabs(off) > 1e-9 * len * std::sqrt(len)) continue;
    for (int c = 1; c <= 3; ++c)
      if (val(a.VAL, 2, c, N) != 0.0) return true;
  }
  return false;
}
}  // namespace

void TETPST(const TetpstArgs& a) {
  const int n = a.NDIM;
  tetra::check_kind("TETPST", n);
  const int npres = tetra::pressure_slots(n);
  const int own = tetra::element_order(n);
  const int ND = a.NDES;
  if (ND < own || ND > NVEC)
    fatal(" TETPST: ELEMENT MATRIX ORDER NDES = " + std::to_string(ND) + " MUST LIE BETWEEN " + std::to_string(own) +
          " AND 92 FOR " + std::to_string(n) + "-NODE TETRAHEDRA");
  if (a.NETIP != 3) fatal(" TETPST: THE NODAL FORCES OF SPATIAL PROBLEMS HAVE 3 COMPONENTS, NOT NETIP = " +
                          std::to_string(a.NETIP));
  loop::refuse_zero_step("TETPST", a.NSTAC, a.DT);
  if (a.NET < 1) return;

  const bool penalty = a.PENALT > 0.0;
  const bool segregated = a.METOD == 4;
  const bool coupled = !penalty && a.METOD == 1;
  // The state of the mixed form has pressures whatever method solved it: the
  // reaction takes them (the element matrix keeps G under METOD = 1 only).
  const bool pressure = a.PENALT < 1.0;
  if (a.MAXSIL < 0 || (a.MAXSIL > 0 && a.NGPSIL == nullptr))
    fatal(" TETPST: MAXSIL = " + std::to_string(a.MAXSIL) + " FACE RECORDS" +
              (a.MAXSIL > 0 ? " AND NO NGPSIL TO HOLD THEM" : ": A COUNT CANNOT BE NEGATIVE"),
          EXIT_INPUT);
  for (std::int32_t m = 1; m <= a.MAXSIL; ++m) {
    const std::int32_t* rec = a.NGPSIL + 8 * static_cast<std::int64_t>(m - 1);
    if (rec[0] < 1 || rec[0] > a.NET)
      fatal(" TETPST: FACE RECORD " + std::to_string(m) + " NAMES ELEMENT " + std::to_string(rec[0]) +
                ", OUTSIDE 1.." + std::to_string(a.NET),
            EXIT_INPUT);
    if (n == 11)
      fatal(" TETPST: FACE RECORD " + std::to_string(m) + " NAMES 11-NODE ELEMENT " + std::to_string(rec[0]) +
                ", WHICH HAS NO FACE KERNEL",
            EXIT_INPUT);
  }
  // The faces of the table, which tell those of the mesh's boundary.
  const FaceIndex* boundary = a.IDKOD != nullptr ? &boundary_face_index(3, n, a.NET, a.NEL) : nullptr;
  // The traction's (grad u)^T n on faces whose velocities are prescribed
  // needs the face points of the element's own shape functions, which the
  // 11-node cell lacks: without it the extensional cube carried half its
  // force (0.600 for 1.200). Refused before any force is summed.
  if (a.IDKOD != nullptr && n == 11)
    for (std::int32_t e = 1; e <= a.NET; ++e) {
      const std::int32_t* row = a.NEL + static_cast<std::int64_t>(n + 1) * (e - 1);
      if (row[n] != 1) continue;
      for (int f = 0; f < 4; ++f)
        if (prescribed_moving_face(a, *boundary, row, n, f))
          fatal(" TETPST: ELEMENT " + std::to_string(e) + " HAS A FACE (CORNERS " +
                    std::to_string(row[TET_FACE[f][0]]) + " " + std::to_string(row[TET_FACE[f][1]]) + " " +
                    std::to_string(row[TET_FACE[f][2]]) +
                    ") WHOSE VELOCITIES IDKOD PRESCRIBES (ALL OR SOME) AND THE FLUID MOVES: ITS FORCE NEEDS THE TRACTION "
                    "MU (GRAD U)^T N THERE, WHICH 11-NODE CELLS HAVE NO FACE KERNEL TO FORM; CALL TETPST WITHOUT "
                    "IDKOD ON 11-NODE CELLS ONLY WHERE THE PRESCRIBED FACES ARE AT REST, OR MESH WITH 10-NODE CELLS",
                EXIT_INPUT);
    }
  static loop::ElementRecords faces;
  faces.build(a.NGPSIL, a.MAXSIL, a.NET);
  static older_tet::Blocks B;
  older_tet::Options o;
  o.n = n;
  o.npres = npres;
  o.rho = a.GUSM;
  o.mu = a.AMI;
  o.k = MATPRP.CONDUC[0];
  o.lambda = a.PENALT;
  o.newton = true;
  o.gradient = pressure;
  o.g[0] = a.FB2;
  o.g[1] = a.FB3;
  o.g[2] = a.GZ;
  o.body_factor = 1.0 + a.BETA * a.TETAO;
  B.begin(o);
  const double heat = MATPRP.SPECH[0];
  const double rate = a.NSTAC == 0 ? 1.0 / a.DT : 0.0;
  const double ALFA = a.ALFA;
  const int rp = 3 * n, rt = 3 * n + npres;

  static double X[TET_MAXNOD * 3], U[NVEC], UO[NVEC];
  std::fill_n(X, TET_MAXNOD * 3, 0.0);
  double* S = a.SKE;
  auto at = [S, ND](int r, int c) -> double& { return S[r + static_cast<std::size_t>(c) * ND]; };
  for (std::int32_t e = 1; e <= a.NET; ++e) {
    const std::int32_t* row = a.NEL + static_cast<std::int64_t>(n + 1) * (e - 1);
    if (row[n] != 1) continue;
    if (a.AKT) *a.AKT = MATPRP.CONDUC[0];
    if (a.CC) *a.CC = MATPRP.SPECH[0];
    std::fill_n(U, NVEC, 0.0);
    std::fill_n(UO, NVEC, 0.0);
    for (int i = 0; i < n; ++i) {
      const std::int64_t N = row[i];
      for (int c = 0; c < 3; ++c) {
        X[i + TET_MAXNOD * c] = a.CCORD[3 * (N - 1) + c];
        U[c * n + i] = val(a.VAL, 2, c + 1, N);
        UO[c * n + i] = val(a.VAL, 1, c + 1, N);
      }
      U[rt + i] = val(a.VAL, 2, 5, N);
      if (i < npres) U[rp + i] = val(a.VAL, 2, 4, N);
    }
    if (a.flag) *a.flag = 0;
    B.domain(e, X, U);
    faces.for_each(e, [&](std::int32_t m, const std::int32_t* rec) {
      if (!B.face(rec, row, a.CCORD))
        fatal(" TETPST: FACE RECORD " + std::to_string(m) + ": NODES " + std::to_string(rec[1]) + " " +
                  std::to_string(rec[2]) + " " + std::to_string(rec[3]) +
                  " ARE NOT THREE CORNERS OF ELEMENT " + std::to_string(e),
              EXIT_INPUT);
    });

    // The rest of the fluid's traction where velocity components are
    // prescribed (walls that move, faces the prescribed velocity crosses,
    // slip walls), taken by the prescribed components below.
    if (a.IDKOD != nullptr && n != 11)
      for (int f = 0; f < 4; ++f)
        if (prescribed_moving_face(a, *boundary, row, n, f)) {
          const std::int32_t nodes[3] = {row[TET_FACE[f][0]], row[TET_FACE[f][1]], row[TET_FACE[f][2]]};
          B.transposed_face(nodes, row, a.CCORD);
        }

    // The mass of the time terms, as the loop that solved the state takes
    // it: the rule's and, on the 5-, 10- and 11-node kinds, the part that
    // the rule misses (tetra::time_mass_correction).
    static double MT[older_tet::MAXN * older_tet::MAXN];
    const double* mass_fix = rate != 0.0 ? tetra::time_mass_correction(n) : nullptr;
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        MT[ij] = B.AMS[ij] + (mass_fix ? a.GUSM * B.volume * mass_fix[I * tetra::MAXN + J] : 0.0);
      }
    std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
    for (int I = 0; I < n; ++I)
      for (int J = 0; J < n; ++J) {
        const int ij = ix(I, J);
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) {
            double v = B.ANW[3 * p + q][ij];
            if (p == q) v += B.CNV[ij] + B.VSC[ij];
            if (penalty) v += B.PEN[3 * p + q][ij];
            at(p * n + I, q * n + J) = ALFA * v + (p == q ? rate * MT[ij] : 0.0);
          }
        at(rt + I, rt + J) = ALFA * (heat * B.CNV[ij] + B.CND[ij]) + heat * rate * MT[ij];
      }
    if (coupled)
      for (int c = 0; c < 3; ++c)
        for (int I = 0; I < n; ++I)
          for (int K = 0; K < npres; ++K) {
            at(c * n + I, rp + K) = ALFA * B.GP[c][ix(I, K)];
            at(rp + K, c * n + I) = ALFA * B.GP[c][ix(I, K)];
          }
    if (segregated && !penalty && a.IPCODE == 0)
      for (int K = 0; K < npres; ++K)
        for (int J = 0; J < npres; ++J) at(rp + K, rp + J) = B.LP[ix(K, J)];

    // Velocity correction of pass code 5, from the values gathered before it.
    if (a.IPCODE == 5 && coupled)
      for (int I = 0; I < n; ++I) {
        const std::int64_t N = row[I];
        for (int c = 0; c < 3; ++c) {
          double sum = 0.0;
          for (int J = 0; J < n; ++J)
            sum += std::fabs(B.CNV[ix(I, J)]) + std::fabs(B.VSC[ix(I, J)]) + std::fabs(B.ANW[4 * c][ix(I, J)]);
          const double D = sum != 0.0 ? 1.0 / sum : 0.0;
          double v = 0.0;
          for (int K = 0; K < npres; ++K) v += B.GP[c][ix(I, K)] * U[rt + K] * D;
          val(a.VAL, 2, c + 1, N) += v;
        }
      }

    if (a.INDSYM == 1) loop::mean_with_transpose(S, ND, ND, true);
    // The reaction of the state, K U - F, from the blocks: convection once
    // (Picard), viscosity, penalty, the pressure coupling and the inertia of
    // the change over the step, less the body force rho g (1 - BETA (T -
    // TETAO)) and the traction of the face records. Not SKE times U: its Newton blocks would count the convection
    // twice, ALFA would scale the internal forces against the loads and the
    // symmetric form would mix in the transpose.
    for (int I = 0; I < n; ++I) {
      const std::int64_t N = row[I];
      for (int c = 0; c < 3; ++c) {
        const bool held = a.IDKOD != nullptr && a.IDKOD[6 * (N - 1) + c] != 0;
        double f = -B.FB[c][I] - B.FS[c][I] + (held ? B.FT[c][I] : 0.0);
        for (int J = 0; J < n; ++J) {
          const int ij = ix(I, J);
          f += (B.CNV[ij] + B.VSC[ij]) * U[c * n + J] + rate * MT[ij] * (U[c * n + J] - UO[c * n + J]) +
               B.AMS[ij] * o.g[c] * a.BETA * U[rt + J];
          if (penalty)
            for (int q = 0; q < 3; ++q) f += B.PEN[3 * c + q][ij] * U[q * n + J];
        }
        if (pressure)
          for (int K = 0; K < npres && K < 4; ++K) f += B.GP[c][ix(I, K)] * U[rp + K];
        a.SILE[3 * (N - 1) + c] += f;
      }
    }
  }
}

}  // namespace golt
