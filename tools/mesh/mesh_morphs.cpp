// Mesh morphs of fixed node ranges (see mesh_morphs.hpp).
#include "tools/mesh/mesh_morphs.hpp"

#include <cmath>
#include <string>

#include "base/common_records.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

// The two-tube mesh: layer r holds tube 1 at 6,415 + 132 r .. 6,480 + 132 r
// and tube 2 at 6,481 + 132 r .. 6,546 + 132 r; the sixth node of a ring is
// its centre.
constexpr std::int32_t TUBE1 = 6415;
constexpr std::int32_t TUBE2 = 6481;
constexpr std::int32_t LAYER = 132;
constexpr std::int32_t RING = 66;
constexpr std::int32_t CENTRE = 5;  // offset of the centre in its ring
constexpr std::int32_t RINGS = 10;  // layers 0-9
constexpr std::int32_t TUBE_NODES = TUBE2 + RING - 1 + LAYER * (RINGS - 1);  // 7,734

void require_nodes(const char* R, const char* name, const RView2& v, std::int32_t need, const char* why) {
  if (v.n1 < 3 || v.n2 < need || (need > 0 && v.p == nullptr))
    refuse_mesh(R, std::string(name) + " holds " + std::to_string(v.n1) + " x " + std::to_string(v.n2) +
                       " entries; it needs 3 x " + std::to_string(need) + " (" + why + ")");
}


// Ring r (0-9) of the tube starting at FIRST: node m (0-65) and the centre.
constexpr std::int32_t ring_node(std::int32_t first, std::int32_t r, std::int32_t m) { return first + LAYER * r + m; }

}  // namespace

void MORPH1(const RView2& CORD, std::int32_t /*UNUSED2*/, std::int32_t /*UNUSED3*/, std::int32_t NP,
            std::int32_t /*UNUSED5*/, std::int32_t /*UNUSED6*/, const RView2& CCORD, std::int32_t K,
            const RView3& GNODE) {
  static constexpr const char* R = "MORPH1";
  static constexpr std::int32_t STEPS = 20;
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_nodes(R, "CORD", CORD, NP, "the nodes 1..NP");
  require_nodes(R, "CCORD", CCORD, NP, "the nodes 1..NP");
  require_view(R, "GNODE", GNODE, 2, 3, NP);

  for (std::int32_t n = 1; n <= NP; ++n)
    if (CCORD(3, n) < 0.0) CCORD(3, n) = 0.5 * CORD(3, n);
  if (K < STEPS + 1) {
    const double g = 1.5 - K * 1.275 / 20.0;
    const double ramp = K / 20.0;
    for (std::int32_t n = 1; n <= NP; ++n) {
      CCORD(2, n) = g * CORD(2, n);
      if (CCORD(3, n) > 0.0) GNODE(1, 3, n) = GNODE(2, 3, n) = ((15.0 - CORD(3, n)) * 100.0 / -15.0) * ramp;
    }
  } else {
    for (std::int32_t n = 1; n <= NP; ++n) {
      CCORD(2, n) = 0.2250000000000001 * CORD(2, n);
      GNODE(1, 3, n) = GNODE(2, 3, n) = 0.0;
    }
  }
}

void MORPH2(const RView2& CORD, std::int32_t /*UNUSED2*/) {
  static constexpr const char* R = "MORPH2";
  struct Range {
    std::int32_t first, last;
    double dx, dy, dz, growth;
    std::int32_t every;
  };
  static constexpr Range RANGES[] = {
      {13323, 13697, -0.1951095, 0.4794649, 0.0, 1.4, 25},
      {13698, 14432, -0.03833802, 0.36989708, 0.0, 1.4, 49},
      {14433, 14807, 0.1840271, 0.4838757, 0.0, 1.4, 25},
      {14808, 15307, 0.251829, -0.1194137, -0.435922, 1.25, 25},
      {15308, 15807, 0.2510185, -0.1206178, 0.4364946, 1.25, 25},
  };
  require_nodes(R, "CORD", CORD, 15807, "the ranges end at node 15807");
  for (const Range& g : RANGES) {
    double d = 0.1;
    for (std::int32_t n = g.first; n <= g.last; ++n) {
      CORD(1, n) += g.dx * d;
      CORD(2, n) += g.dy * d;
      CORD(3, n) += g.dz * d;
      if ((n - g.first + 1) % g.every == 0) d *= g.growth;
    }
  }
}

void MORPH3(const RView2& CORD, std::int32_t NP, std::int32_t M) {
  static constexpr const char* R = "MORPH3";
  static constexpr std::int64_t ROWS = 6;
  require_count(R, "M", M, 8, "the three nodes placed from each end of a row of M must not overlap");
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_nodes(R, "CORD", CORD, NP, "the nodes 1..NP");
  const std::int64_t m = M, layer = m * m;
  // Layers b = 0 .. ceil((NP - p M) / M^2) - 1 of row p: the rows that begin
  // within the mesh. Each must end within it.
  auto layers = [&](std::int64_t p) { return NP - p * m > 0 ? (NP - p * m + layer - 1) / layer : 0; };
  for (std::int64_t p = 0; p < ROWS; ++p)
    if (layers(p) > 0) {
      const std::int64_t b = layers(p) - 1;
      const std::int64_t end = p * m + m + b * layer;
      if (end > NP)
        refuse_mesh(R, "row " + std::to_string(p + 1) + " of layer " + std::to_string(b + 1) + " ends at node " +
                           std::to_string(end) + ", beyond the " + std::to_string(NP) +
                           " nodes: the last layer is incomplete");
    }
  const double h = 1.0 / static_cast<double>((m - 1) * 3);
  for (std::int64_t p = 0; p < ROWS; ++p)
    for (std::int64_t b = 0; b < layers(p); ++b) {
      const std::int64_t A = p * m + 1 + b * layer, B = p * m + m + b * layer;
      for (int q = 1; q <= 3; ++q) {
        const double t = q * h;
        for (int d = 1; d <= 2; ++d) {
          const double a = CORD(d, A), e = CORD(d, B);
          CORD(d, A + q) = (1.0 - t) * a + t * e;
          CORD(d, B - q) = (1.0 - t) * e + t * a;
        }
      }
    }
}

void MORPH4(const RView2& CORD, std::int32_t NP, std::int32_t M) {
  static constexpr const char* R = "MORPH4";
  require_count(R, "M", M, 4, "the first 4 M nodes of a layer of M x M must lie within it");
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_nodes(R, "CORD", CORD, NP, "the nodes 1..NP");
  const std::int64_t m = M, layer = m * m;
  const std::int64_t layers = (NP + layer - 1) / layer;
  if (layers > 0 && (layers - 1) * layer + 4 * m > NP)
    refuse_mesh(R, "the last layer holds " + std::to_string(NP - (layers - 1) * layer) +
                       " nodes; the morph edits its first " + std::to_string(4 * m));
  for (std::int64_t b = 0; b < layers; ++b)
    for (std::int64_t n = b * layer + 1; n <= b * layer + 4 * m; ++n) CORD(3, n) = CORD(3, n) / 3.0;
}

void MORPH5(const RView2& CORD, std::int32_t NP) {
  static constexpr const char* R = "MORPH5";
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_nodes(R, "CORD", CORD, NP, "the nodes 1..NP");
  for (std::int32_t n = 1; n <= NP; ++n)
    for (int d = 1; d <= 3; ++d) CORD(d, n) *= 0.0001;
}

void TUBMOV(const RView3& GNODE, const RView2& CORD, const RView2& CCORD, const IView2& ID, double TIME) {
  static constexpr const char* R = "TUBMOV";
  const WALMOT_t& w = WALMOT;
  if (w.MODMOT == 0) return;
  require_nodes(R, "CORD", CORD, TUBE_NODES, "the tube rings end at node 7734");
  require_nodes(R, "CCORD", CCORD, TUBE_NODES, "the tube rings end at node 7734");
  require_view(R, "ID", ID, 3, TUBE_NODES);
  require_view(R, "GNODE", GNODE, 2, 3, TUBE_NODES);
  const double omega = 6.283185307179586 / w.TPERM;
  const double a = std::cbrt(w.VOLCHG + 1.0);
  const double k = 4.0 * (a - 1.0) / (a + 1.0);
  if (!std::isfinite(omega) || !std::isfinite(k))
    refuse_mesh(R, "the period TPERM " + std::to_string(w.TPERM) + " and the volume change VOLCHG " +
                       std::to_string(w.VOLCHG) + " give no finite motion (TPERM must not be 0, VOLCHG not -2)");
  const double phi = (TIME - 0.25 * w.TPERM) * omega;
  const double f = 1.0 + k * std::sin(phi);
  const double v = omega * k * std::cos(phi);
  for (std::int32_t first : {TUBE1, TUBE2}) {
    const std::int32_t centre = first + CENTRE;
    const double C[3] = {CORD(1, centre), CORD(2, centre), CORD(3, centre)};
    for (std::int32_t r = 1; r < RINGS; ++r)
      for (std::int32_t m = 0; m < RING; ++m) {
        const std::int32_t n = ring_node(first, r, m);
        const bool wall = ID(1, n) == 0 && ID(2, n) == 0 && ID(3, n) == 0;
        for (int d = 1; d <= 3; ++d) {
          CCORD(d, n) = C[d - 1] + f * (CORD(d, n) - C[d - 1]);
          if (wall) GNODE(2, d, n) = (CORD(d, n) - C[d - 1]) * v;
        }
      }
  }
}

void RNGBLD(const RView2& CORD) {
  static constexpr const char* R = "RNGBLD";
  require_nodes(R, "CORD", CORD, TUBE_NODES, "the tube rings end at node 7734");
  // Every node of each ring moves away from the ring's centre by the factor
  // w(r); the centre is read as the pass goes.
  auto bulge = [&](std::int32_t first, double divisor) {
    for (std::int32_t r = 0; r < RINGS; ++r) {
      const double w = 1.0 - static_cast<double>((r - 9) * r) / divisor;
      const std::int32_t centre = ring_node(first, r, CENTRE);
      for (std::int32_t m = 0; m < RING; ++m) {
        const std::int32_t n = ring_node(first, r, m);
        for (int d = 1; d <= 3; ++d) CORD(d, n) = CORD(d, centre) * (1.0 - w) + w * CORD(d, n);
      }
    }
  };
  bulge(TUBE1, 5.0);
  for (std::int32_t r = 1; r < RINGS; ++r)
    for (std::int32_t m = 0; m < RING; ++m) {
      const std::int32_t n = ring_node(TUBE1, r, m), base = ring_node(TUBE1, 0, m);
      for (int d = 1; d <= 3; ++d) CORD(d, n) = 1.5 * CORD(d, n) - 0.5 * CORD(d, base);
    }
  bulge(TUBE2, 10.0);
}

void LAYSHF(const RView2& CORD) {
  static constexpr const char* R = "LAYSHF";
  static constexpr std::int32_t SOURCE = 6974;
  require_nodes(R, "CORD", CORD, 7765, "the layers end at node 7765");
  const double d = (CORD(1, 7039) - CORD(1, 6973)) / 5.0;
  for (std::int32_t L = 1; L <= 12; ++L)
    for (std::int32_t m = 0; m < RING; ++m) {
      const std::int32_t n = 6908 + RING * L + m, s = SOURCE + m;
      CORD(1, n) = CORD(1, s) + L * d;
      CORD(2, n) = CORD(2, s);
      CORD(3, n) = CORD(3, s);
    }
  for (std::int32_t n = 7700; n <= 7764; ++n) CORD(1, n) = CORD(1, 7765);
}

}  // namespace golt
