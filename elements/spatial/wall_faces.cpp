// Wall faces of 8-node hexahedra, WALLHX and the flow test of wall faces
// (see wall_faces.hpp).
#include "elements/spatial/wall_faces.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"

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
  const bool mesh_moves = ANCTRL.IALE == 1 || ANCTRL.IALE == 2 || WALMOT.MODMOT != 0;
  r.VMESH_ = mesh_moves ? s.VMESH : nullptr;
  r.first_.assign(static_cast<std::size_t>(NP) + 1, 0);
  r.amplitudes_.clear();
  r.top_speed_.assign(static_cast<std::size_t>(NP), 0.0);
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
  // Largest magnitude of each time function over its table (0: the records
  // of that function prescribe nothing, ever).
  auto peak = [&](std::int32_t KF) {
    if (KF < 1 || KF > ic.NTABFT || s.TABF == nullptr || s.ITFMAX == nullptr) return 0.0;
    double m = 0.0;
    for (std::int32_t j = 1; j <= s.ITFMAX[KF - 1]; ++j)
      m = std::max(m, std::fabs(s.TABF[2 * ((KF - 1) + static_cast<std::int64_t>(ic.NTABFT) * (j - 1)) + 1]));
    return m;
  };
  for (std::int64_t N = 1; N <= NP; ++N) {
    r.first_[N - 1] = static_cast<std::int32_t>(r.amplitudes_.size());
    // One amplitude vector per time function of the node's components.
    std::int32_t done = 0;
    for (int c = 0; c < r.dims_; ++c) {
      const std::int32_t i = last[3 * (N - 1) + c];
      if (i < 0 || (done & (1 << c))) continue;
      const std::int32_t KF = s.NZAD[3 * i + 2];
      const double f = peak(KF);
      Amplitude a{{0.0, 0.0, 0.0}};
      for (int q = c; q < r.dims_; ++q) {
        const std::int32_t j = last[3 * (N - 1) + q];
        if (j < 0 || s.NZAD[3 * j + 2] != KF) continue;
        a.B[q] = s.ZADVR[j];
        done |= 1 << q;
      }
      const double size = std::sqrt(a.B[0] * a.B[0] + a.B[1] * a.B[1] + a.B[2] * a.B[2]);
      if (f == 0.0 || size == 0.0 || !std::isfinite(size)) continue;
      r.amplitudes_.push_back(a);
      r.top_speed_[N - 1] += size * f;
    }
  }
  r.first_[NP] = static_cast<std::int32_t>(r.amplitudes_.size());
  return r;
}

const WallRule& WallRule::in_force(std::int64_t NP, const double* GNODE) {
  const WallRule& r = kept_rule();
  return r.NP_ == NP && NP > 0 && r.GNODE_ == GNODE ? r : default_rule();
}

const WallRule& WallRule::none() { return default_rule(); }

bool WallRule::node_crosses(std::int64_t N, const double n[3]) const {
  auto normal_share = [&](const double* v) {
    double vn = 0.0, vv = 0.0;
    for (int c = 0; c < dims_; ++c) vn += v[c] * n[c], vv += v[c] * v[c];
    return vv > 0.0 && std::fabs(vn) > FLOW_SHARE * std::sqrt(vv);
  };
  double v[3] = {0.0, 0.0, 0.0};
  for (int c = 0; c < dims_; ++c) v[c] = GNODE_[12 * (N - 1) + 2 * c + 1];
  const bool records = first_.size() > static_cast<std::size_t>(N) && first_[N] > first_[N - 1];
  if (VMESH_ != nullptr) {
    const double* m = VMESH_ + 3 * (N - 1);
    double mm = 0.0;
    for (int c = 0; c < dims_; ++c) mm += m[c] * m[c];
    if (mm > 0.0) {
      // A node the mesh moves: its prescribed velocity relative to the mesh.
      if (!records) return false;
      double wn = 0.0;
      for (int c = 0; c < dims_; ++c) wn += (v[c] - m[c]) * n[c];
      const double scale = std::max(top_speed_[N - 1], std::sqrt(mm));
      return std::fabs(wn) > FLOW_SHARE * scale;
    }
  }
  if (records)
    for (std::int32_t a = first_[N - 1]; a < first_[N]; ++a)
      if (normal_share(amplitudes_[a].B)) return true;
  return normal_share(v);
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

bool plane_side_flows(const std::int32_t* ROW, std::int32_t NNOD, int A, int B, const WallRule& RULE) {
  // Mid-side word of the side between corners a and b (0-based, adjacent).
  const int lo = std::min(A, B), hi = std::max(A, B);
  const int mid = lo == 0 && hi == 3 ? 7 : 4 + lo;
  const std::int32_t corners[2] = {ROW[A], ROW[B]};
  std::int32_t nodes[3] = {ROW[A], ROW[B], 0};
  if (NNOD >= 8) nodes[2] = ROW[mid];
  return RULE.flows_through(nodes, 3, corners, 2);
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
