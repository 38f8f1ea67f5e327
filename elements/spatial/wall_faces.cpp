// Wall faces of 8-node hexahedra, WALLHX and the flow test of wall faces
// (see wall_faces.hpp).
#include "elements/spatial/wall_faces.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/run_clock.hpp"
#include "base/time_functions.hpp"
#include "elements/spatial/mesh_velocity.hpp"

namespace golt {

namespace {

WallRule& kept_rule() {
  static WallRule rule;
  return rule;
}

const WallRule& default_rule() {
  static const WallRule rule;
  return rule;
}

// The times of the first and the last step of the run of S, the last as
// the periods state it (RunClock::stated_end; the start time of
// INITIAL.UNV added): false when S carries no step table.
bool run_span(const StepContext& s, double& from, double& to) {
  if (s.ic == nullptr || s.DT == nullptr || s.NKORP == nullptr) return false;
  const RunClock clock = run_clock(s.NKORP, s.DT, s.ic->NPER);
  RunStep first;
  if (!clock.first(first)) return false;
  from = clock.at(first.time);
  to = clock.at(clock.stated_end());
  if (to < from) std::swap(from, to);
  return std::isfinite(from) && std::isfinite(to);
}

int distinct_corners(const std::int32_t (&n)[4]) {
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    bool seen = false;
    for (int j = 0; j < k; ++j) seen = seen || n[j] == n[k];
    count += seen ? 0 : 1;
  }
  return count;
}

}  // namespace

const WallRule& WallRule::of_step(const StepContext& s) {
  WallRule& r = kept_rule();
  const ICONTR& ic = *s.ic;
  const std::int64_t NP = std::max<std::int32_t>(ic.NPT, 0);
  r.NP_ = NP;
  r.dims_ = ic.NETIP == 3 ? 3 : 2;
  r.CCORD_ = s.CCORD;
  r.GNODE_ = s.GNODE;
  r.VMESH_ = nullptr;
  const double DT = s.step.DT;
  if (s.unseen_motion && s.CORDO != nullptr && s.CCORD != nullptr) {
    // The step's motion of a plane mesh whose loops take no mesh velocity
    // (none in a steady step, as the loops that take one have it).
    r.mesh_velocity_.assign(3 * static_cast<std::size_t>(NP), 0.0);
    if (ic.NSTAC == 0 && DT != 0.0)
      MESHVL(r.mesh_velocity_.data(), s.CCORD, s.CORDO, static_cast<std::int32_t>(NP), r.dims_, DT);
    r.VMESH_ = r.mesh_velocity_.data();
  } else if (ANCTRL.IALE == 1 || ANCTRL.IALE == 2 || WALMOT.MODMOT != 0) {
    r.VMESH_ = s.VMESH;
  }
  r.first_.assign(static_cast<std::size_t>(NP) + 1, 0);
  r.path_.clear();
  r.step_change_.assign(3 * static_cast<std::size_t>(NP), 0.0);
  const std::int32_t NUMZAD = s.NZAD != nullptr && s.ZADVR != nullptr ? ic.NUMZAD : 0;
  if (NUMZAD <= 0) return r;
  // The record in force for each velocity component of each node: later
  // records win, as when the values are set.
  static std::vector<std::int32_t> last;
  last.assign(3 * static_cast<std::size_t>(NP), -1);
  for (std::int32_t i = 0; i < NUMZAD; ++i) {
    const std::int64_t N = s.NZAD[3 * i];
    const std::int32_t c = s.NZAD[3 * i + 1];
    if (N >= 1 && N <= NP && c >= 1 && c <= r.dims_) last[3 * (N - 1) + c - 1] = i;
  }
  // The times the run takes: from its first step to its last, all periods
  // (the records are judged there, not at times of their tables the run
  // never reaches). A step without its step table judges the whole tables.
  double from = 0.0, to = 0.0;
  const bool span = run_span(s, from, to);
  const bool tables = s.TABF != nullptr && s.ITFMAX != nullptr;
  auto points = [&](std::int32_t KF) {
    return tables && KF >= 1 && KF <= ic.NTABFT ? std::max<std::int32_t>(s.ITFMAX[KF - 1], 0) : 0;
  };
  auto time_at = [&](std::int32_t KF, std::int32_t j) {
    return s.TABF[2 * ((KF - 1) + static_cast<std::int64_t>(ic.NTABFT) * (j - 1))];
  };
  auto size = [](const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); };
  // Per time function: whether it is anywhere not zero, and the change of
  // what it gives the prescribed values (with the factor every prescribed
  // value takes, MODMOT = 1's inflow factor) from the last step to this one.
  static std::vector<unsigned char> prescribes;
  static std::vector<double> change;
  prescribes.assign(static_cast<std::size_t>(std::max(ic.NTABFT, 0)) + 1, 0);
  change.assign(prescribes.size(), 0.0);
  const double T = s.rc != nullptr ? s.rc->VVREME : 0.0;
  const double now = prescribed_value_factor(T), before = prescribed_value_factor(T - DT);
  auto inside = [&](double t) { return !span || (t > from && t < to); };
  for (std::int32_t KF = 1; KF <= ic.NTABFT; ++KF) {
    if (points(KF) == 0) continue;
    for (std::int32_t j = 1; j <= points(KF); ++j) {
      const double f = s.TABF[2 * ((KF - 1) + static_cast<std::int64_t>(ic.NTABFT) * (j - 1)) + 1];
      prescribes[KF] = prescribes[KF] || (f != 0.0 && inside(time_at(KF, j)));
    }
    if (span) {
      std::int32_t cursor = 1;
      for (const double t : {from, to})
        prescribes[KF] = prescribes[KF] || time_function_at(s.TABF, ic.NTABFT, KF, points(KF), t, cursor) != 0.0;
    }
    std::int32_t at_now = 1, at_before = 1;
    change[KF] = time_function_at(s.TABF, ic.NTABFT, KF, points(KF), T, at_now) * now -
                 time_function_at(s.TABF, ic.NTABFT, KF, points(KF), T - DT, at_before) * before;
  }
  for (std::int64_t N = 1; N <= NP; ++N) {
    r.first_[N - 1] = static_cast<std::int32_t>(r.path_.size());
    // The node's prescribed components: value and time function (at most
    // one function a component), and the distinct functions among them.
    double B[3] = {0.0, 0.0, 0.0};
    std::int32_t KF[3] = {0, 0, 0}, funcs[3] = {0, 0, 0};
    int nfunc = 0;
    for (int c = 0; c < r.dims_; ++c) {
      const std::int32_t i = last[3 * (N - 1) + c];
      if (i < 0 || !std::isfinite(s.ZADVR[i]) || s.ZADVR[i] == 0.0 || points(s.NZAD[3 * i + 2]) == 0) continue;
      B[c] = s.ZADVR[i];
      KF[c] = s.NZAD[3 * i + 2];
      if (std::find(funcs, funcs + nfunc, KF[c]) == funcs + nfunc) funcs[nfunc++] = KF[c];
    }
    if (nfunc == 0) continue;
    for (int c = 0; c < r.dims_; ++c)
      if (KF[c] != 0) r.step_change_[3 * (N - 1) + c] = B[c] * change[KF[c]];
    if (nfunc == 1) {
      // One function: the direction of the values, scaled by it.
      if (!prescribes[funcs[0]]) continue;
      r.path_.push_back({{B[0], B[1], B[2]}});
    } else {
      // Several: the velocity at the run's first and last times and at every
      // point of their tables between (between two such times each
      // component, and so the velocity, changes linearly).
      static std::vector<double> times;
      times.clear();
      if (span) times.insert(times.end(), {from, to});
      for (int q = 0; q < nfunc; ++q)
        for (std::int32_t j = 1; j <= points(funcs[q]); ++j)
          if (inside(time_at(funcs[q], j))) times.push_back(time_at(funcs[q], j));
      std::sort(times.begin(), times.end());
      times.erase(std::unique(times.begin(), times.end()), times.end());
      std::int32_t cursor[3] = {1, 1, 1};
      bool any = false, finite = true;
      const std::size_t start = r.path_.size();
      for (const double t : times) {
        Velocity v{{0.0, 0.0, 0.0}};
        for (int c = 0; c < r.dims_; ++c) {
          if (KF[c] == 0) continue;
          const int q = static_cast<int>(std::find(funcs, funcs + nfunc, KF[c]) - funcs);
          v.v[c] = B[c] * time_function_at(s.TABF, ic.NTABFT, KF[c], points(KF[c]), t, cursor[q]);
        }
        const double speed = size(v.v);
        any = any || speed > 0.0;
        finite = finite && std::isfinite(speed);
        r.path_.push_back(v);
      }
      if (!any || !finite) r.path_.resize(start);
    }
  }
  r.first_[NP] = static_cast<std::int32_t>(r.path_.size());
  return r;
}

const WallRule& WallRule::in_force(std::int64_t NP, const double* GNODE) {
  const WallRule& r = kept_rule();
  return r.NP_ == NP && NP > 0 && r.GNODE_ == GNODE ? r : default_rule();
}

const WallRule& WallRule::none() { return default_rule(); }

namespace {

// |v.n| > FLOW_SHARE |v|: the velocity V crosses the plane of unit normal N
// at more than 30 degrees to it.
bool crosses(const double* v, const double n[3], int dims) {
  double vn = 0.0, vv = 0.0;
  for (int c = 0; c < dims; ++c) vn += v[c] * n[c], vv += v[c] * v[c];
  return vv > 0.0 && std::fabs(vn) > FLOW_SHARE * std::sqrt(vv);
}

// Whether a velocity on the straight line from P to Q crosses the plane of
// unit normal N: (w.n)^2 - FLOW_SHARE^2 |w|^2 along w = P + l (Q - P) is a
// quadratic in l, largest at an end or at its vertex. A velocity of
// rounding size next to the ends' (a line through zero) has no direction.
bool line_crosses(const double* P, const double* Q, const double n[3], int dims) {
  if (crosses(P, n, dims) || crosses(Q, n, dims)) return true;
  double D[3] = {0.0, 0.0, 0.0};
  double a0 = 0.0, a1 = 0.0, b1 = 0.0, b2 = 0.0, pp = 0.0, qq = 0.0;
  for (int c = 0; c < dims; ++c) {
    D[c] = Q[c] - P[c];
    a0 += P[c] * n[c], a1 += D[c] * n[c];
    b1 += P[c] * D[c], b2 += D[c] * D[c];
    pp += P[c] * P[c], qq += Q[c] * Q[c];
  }
  const double s2 = FLOW_SHARE * FLOW_SHARE;
  const double A = a1 * a1 - s2 * b2;  // the coefficient of l^2
  if (!(A < 0.0)) return false;       // largest at an end
  const double l = -(a0 * a1 - s2 * b1) / A;
  if (!(l > 0.0 && l < 1.0)) return false;
  double w[3] = {0.0, 0.0, 0.0};
  double ww = 0.0;
  for (int c = 0; c < dims; ++c) w[c] = P[c] + l * D[c], ww += w[c] * w[c];
  if (ww <= 1e-18 * std::max(pp, qq)) return false;
  return crosses(w, n, dims);
}

}  // namespace

bool WallRule::node_crosses(std::int64_t N, const double n[3]) const {
  double v[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < dims_; ++c) v[c] = GNODE_[12 * (N - 1) + 2 * c + 1];
  const bool records = first_.size() > static_cast<std::size_t>(N) && first_[N] > first_[N - 1];
  if (VMESH_ != nullptr) {
    const double* m = VMESH_ + 3 * (N - 1);
    double mm = 0.0;
    for (int c = 0; c < dims_; ++c) mm += m[c] * m[c];
    if (mm > 0.0) {
      // A node the mesh moves: its prescribed velocity over the step (the
      // mean of this step's and the last's) relative to the mesh's motion
      // over the step.
      if (!records) return false;
      const double* d = &step_change_[3 * (N - 1)];
      double wn = 0.0, ww = 0.0, mean = 0.0, dd = 0.0;
      for (int c = 0; c < dims_; ++c) {
        const double w = v[c] - 0.5 * d[c] - m[c];
        wn += w * n[c], ww += w * w;
        mean += (v[c] - 0.5 * d[c]) * (v[c] - 0.5 * d[c]), dd += 0.25 * d[c] * d[c];
      }
      return std::fabs(wn) > FLOW_SHARE * std::sqrt(std::max({ww, mean, mm, dd}));
    }
  }
  if (records) {
    const std::int32_t a = first_[N - 1], b = first_[N];
    if (b - a == 1 && crosses(path_[a].v, n, dims_)) return true;
    for (std::int32_t k = a; k + 1 < b; ++k)
      if (line_crosses(path_[k].v, path_[k + 1].v, n, dims_)) return true;
  }
  return crosses(v, n, dims_);
}

bool WallRule::flows_through(const std::int32_t* nodes, int count, const std::int32_t* corners,
                             int ncorner) const {
  if (GNODE_ == nullptr || CCORD_ == nullptr || NP_ < 1) return false;
  auto at = [&](std::int32_t N, int c) { return CCORD_[3 * (static_cast<std::int64_t>(N) - 1) + c]; };
  for (int k = 0; k < ncorner; ++k)
    if (corners[k] < 1 || corners[k] > NP_) return false;
  // Unit normal: of the side in the plane, or Newell's normal of the polygon
  // of the corners (a repeated corner adds nothing).
  double n[3] = {0.0, 0.0, 0.0};
  if (ncorner == 2) {
    n[0] = -(at(corners[1], 1) - at(corners[0], 1));
    n[1] = at(corners[1], 0) - at(corners[0], 0);
  } else {
    for (int k = 0; k < ncorner; ++k) {
      const std::int32_t a = corners[k], b = corners[(k + 1) % ncorner];
      n[0] += (at(a, 1) - at(b, 1)) * (at(a, 2) + at(b, 2));
      n[1] += (at(a, 2) - at(b, 2)) * (at(a, 0) + at(b, 0));
      n[2] += (at(a, 0) - at(b, 0)) * (at(a, 1) + at(b, 1));
    }
  }
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 0.0)) return false;
  for (double& c : n) c /= len;
  for (int k = 0; k < count; ++k)
    if (nodes[k] >= 1 && nodes[k] <= NP_ && node_crosses(nodes[k], n)) return true;
  return false;
}

bool WallRule::flows_through_normals(const std::int32_t* nodes, int count, const double* normals) const {
  if (GNODE_ == nullptr || CCORD_ == nullptr || NP_ < 1) return false;
  for (int k = 0; k < count; ++k) {
    if (nodes[k] < 1 || nodes[k] > NP_) continue;
    const double n[3] = {normals[2 * k], normals[2 * k + 1], 0.0};
    if (!(n[0] * n[0] + n[1] * n[1] > 0.0)) continue;
    if (node_crosses(nodes[k], n)) return true;
  }
  return false;
}

bool WallRule::moves(const std::int32_t* nodes, int count) const {
  if (GNODE_ == nullptr || NP_ < 1) return false;
  for (int k = 0; k < count; ++k) {
    const std::int64_t N = nodes[k];
    if (N < 1 || N > NP_) continue;
    for (int c = 0; c < dims_; ++c)
      if (GNODE_[12 * (N - 1) + 2 * c + 1] != 0.0) return true;
    if (VMESH_ != nullptr)
      for (int c = 0; c < dims_; ++c)
        if (VMESH_[3 * (N - 1) + c] != 0.0) return true;
  }
  return false;
}

bool takes_transposed_traction(const std::int32_t* CODES, int dims, const std::int32_t* nodes, int count,
                               const WallRule& RULE, int stride) {
  bool any = false, all = true;
  for (int k = 0; k < count; ++k) {
    if (nodes[k] < 1) continue;
    for (int c = 0; c < dims; ++c) {
      const bool fixed = prescribed_component(CODES, nodes[k], c, stride);
      any = any || fixed;
      all = all && fixed;
    }
  }
  return any && !(all && !RULE.moves(nodes, count));
}

const FaceIndex& boundary_face_index(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET,
                                     const std::int32_t* NEL) {
  static FaceIndex index;
  static std::vector<std::int32_t> words;
  static std::int32_t netip = -1, ndim = -1;
  const std::size_t size = NET > 0 && NEL != nullptr ? static_cast<std::size_t>(NDIM + 1) * NET : 0;
  if (netip != NETIP || ndim != NDIM || words.size() != size || !std::equal(words.begin(), words.end(), NEL)) {
    words.assign(NEL, NEL + size);
    netip = NETIP, ndim = NDIM;
    index.build(NETIP, NDIM, size > 0 ? NET : 0, words.data());
  }
  return index;
}

bool on_mesh_boundary(const FaceIndex& INDEX, const std::int32_t* corners, int count) {
  std::int32_t distinct[4];
  int n = 0;
  for (int k = 0; k < count && n < 4; ++k)
    if (corners[k] > 0 && std::find(distinct, distinct + n, corners[k]) == distinct + n) distinct[n++] = corners[k];
  if (n < 2) return false;
  const FaceHolder* first = nullptr;
  return INDEX.holders_of(FaceIndex::key_of(distinct, n), first) == 1;
}

bool plane_side_flows(const std::int32_t* ROW, std::int32_t NNOD, int A, int B, const WallRule& RULE) {
  // Mid-side word of the side between corners a and b (0-based, adjacent).
  const int lo = std::min(A, B), hi = std::max(A, B);
  const int mid = lo == 0 && hi == 3 ? 7 : 4 + lo;
  const std::int32_t corners[2] = {ROW[A], ROW[B]};
  std::int32_t nodes[3] = {ROW[A], ROW[B], 0};
  if (NNOD >= 8) nodes[2] = ROW[mid];
  const double* C = RULE.coordinates();
  if (NNOD < 8 || C == nullptr || nodes[2] < 1 || nodes[0] < 1 || nodes[1] < 1)
    return RULE.flows_through(nodes, 3, corners, 2);
  // A curved side: the quadratic through its corners and its mid-side node,
  // x(l) = A (l^2 - l)/2 + M (1 - l^2) + B (l^2 + l)/2 on -1 <= l <= 1. Its
  // tangent at A (l = -1), B (l = 1) and M (l = 0), turned as the chord's
  // normal is.
  auto at = [&](std::int32_t N, int c) { return C[3 * (static_cast<std::int64_t>(N) - 1) + c]; };
  double normals[6];
  const double w[3][3] = {{-1.5, -0.5, 2.0}, {0.5, 1.5, -2.0}, {-0.5, 0.5, 0.0}};  // A, B, M weights
  for (int k = 0; k < 3; ++k) {
    const double tx = w[k][0] * at(nodes[0], 0) + w[k][1] * at(nodes[1], 0) + w[k][2] * at(nodes[2], 0);
    const double ty = w[k][0] * at(nodes[0], 1) + w[k][1] * at(nodes[1], 1) + w[k][2] * at(nodes[2], 1);
    const double len = std::sqrt(tx * tx + ty * ty);
    normals[2 * k] = len > 0.0 ? -ty / len : 0.0;
    normals[2 * k + 1] = len > 0.0 ? tx / len : 0.0;
  }
  return RULE.flows_through_normals(nodes, 3, normals);
}

unsigned hex_wall_faces(const std::int32_t* ROW, IView2 IDKOD, const WallRule& RULE) {
  if (ROW[4] == 0) return 0;
  bool mark[8];
  for (int i = 0; i < 8; ++i) mark[i] = wall_node(IDKOD, ROW[i]);
  unsigned faces = 0;
  for (int f = 0; f < 6; ++f) {
    std::int32_t n[4];
    bool wall = true;
    for (int k = 0; k < 4; ++k) {
      const int i = HEX_WALL_FACE[f][k] - 1;
      n[k] = ROW[i];
      wall = wall && mark[i];
    }
    if (!wall || distinct_corners(n) < 3) continue;
    // The corners in cyclic order: the second and third are a diagonal's ends.
    const std::int32_t cycle[4] = {n[0], n[1], n[3], n[2]};
    if (!RULE.flows_through(n, 4, cycle, 4)) faces |= 1u << f;
  }
  return faces;
}

void WALLHX(IView2 NEL, std::int32_t* INDEL, std::int32_t NET, std::int32_t NP,
            std::int32_t NDIM, IView2 IDKOD, const WallRule& RULE) {
  if (NDIM < 8)
    fatal("WALLHX: ELEMENT ROWS OF " + std::to_string(NDIM) + " NODES, 8 NEEDED FOR HEXAHEDRON FACES");
  for (std::int32_t N = 0; N < NP; ++N) INDEL[N] = 0;
  for (std::int32_t IE = 1; IE <= NET; ++IE) {
    const std::int32_t* row = &NEL(1, IE);
    const unsigned faces = hex_wall_faces(row, IDKOD, RULE);
    for (int f = 0; f < 6; ++f)
      if (faces & (1u << f))
        for (int k = 0; k < 4; ++k) ++INDEL[row[HEX_WALL_FACE[f][k] - 1] - 1];
  }
}

}  // namespace golt
