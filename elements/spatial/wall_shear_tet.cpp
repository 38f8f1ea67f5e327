// Wall faces and wall shear stress of tetrahedra: WALTET, WSSTET, WSSPNT and
// TRIFPT over one face evaluation, and tet_wall_shear, the coupled loop's
// wall shear of the accepted state (see wall_shear_tet.hpp).
#include "elements/spatial/wall_shear_tet.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "elements/loop/gather.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

namespace {

// Bit f-1 set for each face f of TET_WALL_FACE whose nodes are wall nodes
// (the corners, and the edge nodes of quadratic cells) and through which no
// prescribed velocity flows (RULE, at the same nodes). A face whose corners
// are fixed but an edge node free is no wall: on a symmetry plane, the face
// between an inlet node and two nodes of a plate.
unsigned tet_wall_faces(const std::int32_t* row, bool quadratic, IView2 IDKOD, const WallRule& RULE) {
  bool mark[4];
  for (int i = 0; i < 4; ++i) mark[i] = wall_node(IDKOD, row[i]);
  unsigned faces = 0;
  for (int f = 0; f < 4; ++f) {
    if (!(mark[TET_WALL_FACE[f][0] - 1] && mark[TET_WALL_FACE[f][1] - 1] && mark[TET_WALL_FACE[f][2] - 1]))
      continue;
    std::int32_t nodes[6];
    bool edges_on_wall = true;
    for (int k = 0; k < 3; ++k) {
      nodes[k] = row[TET_WALL_FACE[f][k] - 1];
      nodes[3 + k] = quadratic ? row[TET_FACE_EDGE_NODE[f][k] - 1] : 0;
      if (quadratic) edges_on_wall = edges_on_wall && wall_node(IDKOD, nodes[3 + k]);
    }
    if (!edges_on_wall) continue;
    if (!RULE.flows_through(nodes, quadratic ? 6 : 3, nodes, 3)) faces |= 1u << f;
  }
  return faces;
}

// An element whose four corners are all wall nodes.
bool blind_element(const std::int32_t* row, IView2 IDKOD) {
  for (int i = 0; i < 4; ++i)
    if (!wall_node(IDKOD, row[i])) return false;
  return true;
}

// WFACE bit of a blind element.
constexpr std::uint8_t BLIND = 0x10;

// Per node: 1 when only faces of blind elements hold it (WALTET), and the
// count of faces of seeing elements that do. Scratch kept between calls.
std::vector<std::uint8_t> blind_only;
std::vector<std::int32_t> seeing_faces;

}  // namespace

bool outward_normal(const std::int32_t* NODF, const double* CCORD, const double* X, double n[3]) {
  const double* A = &CCORD[3 * (NODF[0] - 1)];
  const double* B = &CCORD[3 * (NODF[1] - 1)];
  const double* C = &CCORD[3 * (NODF[2] - 1)];
  const double a[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
  const double b[3] = {C[0] - A[0], C[1] - A[1], C[2] - A[2]};
  n[0] = a[1] * b[2] - a[2] * b[1];
  n[1] = a[2] * b[0] - a[0] * b[2];
  n[2] = a[0] * b[1] - a[1] * b[0];
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  const double scale = a[0] * a[0] + a[1] * a[1] + a[2] * a[2] + b[0] * b[0] + b[1] * b[1] + b[2] * b[2];
  if (!(len > 1.0e-14 * scale)) return false;
  double inward = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double mean = 0.25 * (X[TET_MAXNOD * k] + X[TET_MAXNOD * k + 1] + X[TET_MAXNOD * k + 2] +
                                X[TET_MAXNOD * k + 3]);
    inward += n[k] * (mean - A[k]);
  }
  const double s = inward > 0.0 ? -1.0 / len : 1.0 / len;
  for (int k = 0; k < 3; ++k) n[k] *= s;
  return true;
}

namespace {

// The face corner that receives the value of point K (index [f][K-1], a
// position in TET_WALL_FACE[f]): the corner the point lies next to. On faces
// 1-3 that is the K-th corner; TRIFPT's points of face 4 come in the order
// corner 4, 2, 3.
constexpr int RECEIVER[4][3] = {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {2, 0, 1}};

}  // namespace

void TRIFPT(double& R, double& S, double& T, double& W, std::int32_t K, std::int32_t /*NDIM*/,
            std::int32_t F) {
  if (F < 1 || F > 4) return;
  double a = 0.0, b = 0.0;
  TRIG3(a, b, W, K);
  switch (F) {
    case 1: R = 0.0, S = a, T = b; break;
    case 2: R = a, S = 0.0, T = b; break;
    case 3: R = a, S = b, T = 0.0; break;
    default: R = a, S = b, T = 1.0 - a - b; break;
  }
}

void tet_point(std::int32_t NDIM, const double* X, const double* V, double R, double S, double T,
               std::int32_t NBREL, std::int32_t IPRES, TetOut& out) {
  TetIn in;
  in.X = X;
  in.V = V;
  in.NNOD = NDIM;
  in.NBREL = NBREL;
  in.NPRES = IPRES == 1 ? 1 : 4;
  if (NDIM == 4) {
    in.R = R, in.S = S, in.T = T;
    FUNTE4(in, out);
  } else if (NDIM == 10 || NDIM == 11) {
    // The quadratic kernels put corner 4 at the origin: their (R, S, T) are
    // the volume coordinates of corners 1, 2 and 3.
    in.R = 1.0 - R - S - T, in.S = R, in.T = S;
    if (NDIM == 10) FUNT10(in, out);
    else FUNT11(in, out);
  } else {
    fatal("WALL SHEAR OF TETRAHEDRA: " + std::to_string(NDIM) +
          " NODES PER ELEMENT, 4, 10 OR 11 EXPECTED");
  }
}

bool tet_wall_point(std::int32_t NDIM, const double* X, const double* V, const std::int32_t* NODF,
                    const double* CCORD, double R, double S, double T, std::int32_t NBREL,
                    std::int32_t IPRES, TetOut& out, double TAU[3]) {
  tet_point(NDIM, X, V, R, S, T, NBREL, IPRES, out);
  TAU[0] = TAU[1] = TAU[2] = 0.0;
  double n[3];
  if (!outward_normal(NODF, CCORD, X, n)) return false;
  // t_i: the part of node i's velocity tangential to the face.
  double t[3 * TET_MAXNOD];
  PERPAX(n, V, t, NDIM);
  for (int i = 0; i < NDIM; ++i) {
    const double dn = n[0] * out.G[i][0] + n[1] * out.G[i][1] + n[2] * out.G[i][2];
    TAU[0] += dn * t[3 * i];
    TAU[1] += dn * t[3 * i + 1];
    TAU[2] += dn * t[3 * i + 2];
  }
  // The shear rate of the fluid: the tangential part of (grad u)^T n too.
  double G[3][3] = {};
  for (int a = 0; a < 3; ++a)
    for (int i = 0; i < NDIM; ++i)
      for (int b = 0; b < 3; ++b) G[a][b] += V[a * NDIM + i] * out.G[i][b];
  add_turning_shear(G, n, 3, TAU);
  return true;
}

void WALTET(IView2 NEL, std::int32_t* INDEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NDIM, IView2 IDKOD, std::uint8_t* WFACE, const WallRule& RULE) {
  const bool quadratic = NDIM == 10 || NDIM == 11;
  // Faces whose corners are wall nodes, as (sorted corners, element, face);
  // after sorting, a triple held by two elements is an inner face. Kept from
  // call to call so that its storage is reused.
  struct Candidate {
    std::array<std::int32_t, 3> key;
    std::int32_t e;
    int f;
  };
  static std::vector<Candidate> candidates;
  candidates.clear();
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* row = &NEL(1, e);
    const unsigned faces = tet_wall_faces(row, quadratic, IDKOD, RULE);
    WFACE[e - 1] = 0;
    for (int f = 0; f < 4; ++f)
      if (faces & (1u << f)) {
        std::array<std::int32_t, 3> key = {row[TET_WALL_FACE[f][0] - 1], row[TET_WALL_FACE[f][1] - 1],
                                           row[TET_WALL_FACE[f][2] - 1]};
        std::sort(key.begin(), key.end());
        candidates.push_back({key, e, f});
      }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
  // The boundary faces, with the nodes each gives a value to. A face of a
  // blind element (all four corners on walls: one that fills a corner between
  // walls) sees only wall values; its nodes count it only when no face of a
  // seeing element holds them.
  blind_only.assign(static_cast<std::size_t>(std::max(NP, 0)), 0);
  std::vector<std::int32_t>& seen = seeing_faces;  // per node
  seen.assign(static_cast<std::size_t>(std::max(NP, 0)), 0);
  for (std::int32_t N = 0; N < NP; ++N) INDEL[N] = 0;
  auto face_nodes = [&](const Candidate& c, auto&& f) {
    for (int k = 0; k < 3; ++k) f(c.key[k]);
    if (quadratic)
      for (int k = 0; k < 3; ++k) f(NEL(TET_FACE_EDGE_NODE[c.f][k], c.e));
  };
  for (int round = 0; round < 2; ++round)
    for (std::size_t i = 0; i < candidates.size();) {
      std::size_t j = i + 1;
      while (j < candidates.size() && candidates[j].key == candidates[i].key) ++j;
      if (j == i + 1) {
        const Candidate& c = candidates[i];
        const bool blind = blind_element(&NEL(1, c.e), IDKOD);
        if (round == 0) {
          WFACE[c.e - 1] |= static_cast<std::uint8_t>(1u << c.f);
          if (blind) WFACE[c.e - 1] |= BLIND;
          if (!blind) face_nodes(c, [&](std::int32_t N) { ++seen[N - 1]; });
        } else {
          face_nodes(c, [&](std::int32_t N) {
            if (!blind) ++INDEL[N - 1];
            else if (seen[N - 1] == 0) ++INDEL[N - 1], blind_only[N - 1] = 1;
          });
        }
      }
      i = j;
    }
}

void WSSTET(IView2 NEL, std::int32_t NDIM, const std::uint8_t* WFACE, const double* X,
            const double* V, double AMI, double* SHEAR, const std::int32_t* INDEL, std::int32_t NBREL,
            const double* CCORD) {
  const std::int32_t* row = &NEL(1, NBREL);
  const unsigned faces = WFACE[NBREL - 1];
  if (faces == 0) return;
  const bool quadratic = NDIM == 10 || NDIM == 11;
  TetOut out;
  const bool blind = (faces & BLIND) != 0;
  auto add = [&](std::int32_t N, const double TAU[3]) {
    if (blind && blind_only[N - 1] == 0) return;
    const double share = AMI / INDEL[N - 1];
    for (int c = 0; c < 3; ++c) SHEAR[3 * (N - 1) + c] -= share * TAU[c];
  };
  for (int f = 0; f < 4; ++f) {
    if (!(faces & (1u << f))) continue;
    const std::int32_t NODF[3] = {row[TET_WALL_FACE[f][0] - 1], row[TET_WALL_FACE[f][1] - 1],
                                  row[TET_WALL_FACE[f][2] - 1]};
    double TAU[3];
    if (!quadratic) {
      // The linear field's gradient is the same at every point of the face.
      for (int K = 1; K <= 3; ++K) {
        double R = 0.0, S = 0.0, T = 0.0, W = 0.0;
        TRIFPT(R, S, T, W, K, NDIM, f + 1);
        if (!tet_wall_point(NDIM, X, V, NODF, CCORD, R, S, T, NBREL, 0, out, TAU)) break;
        add(NODF[RECEIVER[f][K - 1]], TAU);
      }
      continue;
    }
    // Quadratic cells: the element's own field at each of the face's six
    // nodes, its corners and its edge nodes.
    for (int k = 0; k < 6; ++k) {
      double at[3] = {0.0, 0.0, 0.0};
      // k < 3: corner k of the face; k >= 3: the edge node between corners
      // k - 3 and k - 2 (cyclically), at the mean of their coordinates.
      const int a = TET_WALL_FACE[f][k % 3], b = TET_WALL_FACE[f][k < 3 ? k : (k - 2) % 3];
      for (int c : {a, b})
        if (c > 1) at[c - 2] += 0.5;
      if (!tet_wall_point(NDIM, X, V, NODF, CCORD, at[0], at[1], at[2], NBREL, 0, out, TAU)) break;
      add(k < 3 ? NODF[k] : row[TET_FACE_EDGE_NODE[f][k - 3] - 1], TAU);
    }
  }
}

bool WSSPNT(double R, double S, double T, const double* X, const double* V, std::int32_t NDIM,
            double TAU[3], const std::int32_t* NODF, TetOut& out, std::int32_t IPRES,
            const double* CCORD) {
  return tet_wall_point(NDIM, X, V, NODF, CCORD, R, S, T, 0, IPRES, out, TAU);
}

void tet_wall_shear(StepContext& s, IterationState& /*it*/) {
  const ICONTR& ic = *s.ic;
  const std::int32_t N = ic.NDIM, NP = ic.NPT, NET = ic.NET;
  if (N != 4 && N != 5 && N != 10 && N != 11) return;
  if (s.SHEAR == nullptr || s.INDEL == nullptr || s.IDKOD == nullptr || NET < 1) return;
  // The 5-node cell's bubble is no node of a face: its corners' linear field.
  const std::int32_t K = N == 5 ? 4 : N;
  static std::vector<std::uint8_t> wface;
  if (wface.size() < static_cast<std::size_t>(NET)) wface.resize(NET);
  const IView2 NEL(s.NEL, N + 1, NET);
  WALTET(NEL, s.INDEL, NET, NP, K, IView2(s.IDKOD, 6, NP), wface.data(), WallRule::of_step(s));
  CLEAR(s.SHEAR, 3 * static_cast<std::int64_t>(NP));
  // The element's coordinates and current velocities, as the loops gather
  // them (velocity component c of node i at c * K + i).
  const loop::Layout L{K, 3, 0};
  double X[TET_MAXNOD * 3] = {}, V[4 * TET_MAXNOD] = {};
  loop::GatherTarget g;
  g.UC = V;
  for (int c = 0; c < 3; ++c) g.coord[c] = X + TET_MAXNOD * c;
  for (std::int32_t e = 1; e <= NET; ++e) {
    if (wface[e - 1] == 0) continue;
    loop::gather(s, L, &NEL(1, e), nullptr, g);
    WSSTET(NEL, K, wface.data(), X, V, s.rc->AMI, s.SHEAR, s.INDEL, e, s.CCORD);
  }
}

void tet_transposed_reaction(const TetTransposedReaction& a, std::int32_t IEL, const std::int32_t* ROW, int NDIM,
                             const double* X, const double* V) {
  if (a.SILE == nullptr || a.CODES == nullptr) return;
  // The 5-node cell: the corners' linear field, its values restrided.
  const int K = NDIM == 5 ? 4 : NDIM;
  double corners[3 * 4];
  if (NDIM == 5) {
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 4; ++i) corners[c * 4 + i] = V[c * NDIM + i];
    V = corners;
  }
  auto takes = [&](std::int32_t N, int c) { return prescribed_component(a.CODES, N, c); };
  bool held = false;
  for (int i = 0; i < K && !held; ++i)
    for (int c = 0; c < 3; ++c) held = held || (ROW[i] >= 1 && takes(ROW[i], c));
  if (!held) return;
  // The 4-point rule of degree 2 (exact on a straight quadratic cell, where
  // grad u and grad H are linear), weights 1/4 of the volume factor DET.
  constexpr double A = 0.5854101966249685, B = 0.1381966011250105;
  for (int q = 0; q < 4; ++q) {
    // Volume coordinates of the point; (R, S, T) those of corners 2, 3, 4.
    double lam[4] = {B, B, B, B};
    lam[q] = A;
    TetOut out;
    tet_point(K, X, V, lam[1], lam[2], lam[3], IEL, 0, out);
    double G[3][3] = {};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < K; ++i)
        for (int b = 0; b < 3; ++b) G[c][b] += V[c * K + i] * out.G[i][b];
    add_transposed_reaction(
        ROW, K, [&](int i, int j) { return out.G[i][j]; }, G, 0.25 * std::fabs(out.DET) * a.MU, takes, a.SILE);
  }
}

}  // namespace golt
