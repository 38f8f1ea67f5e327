// UNVSHL and UNVNEW: wall-surface universal files (see wall_surface.hpp).
#include "tools/post/wall_surface.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/result_files.hpp"
#include "output/result_numbers.hpp"
#include "tools/post/result_datasets.hpp"

namespace golt {

namespace {

constexpr int NEWCOORD_UNIT = 139;

// Writes one quadrilateral as two records, the label line and then the four corners. Both datasets
// of UNVSHL and the unrolled strip of UNVNEW go through here, so a change to the layout affects
// all of them.
void shell(int unit, std::int64_t label, std::int64_t a, std::int64_t b, std::int64_t c,
           std::int64_t d) {
  fio::write_fmt(unit, "(8I10)", {static_cast<long long>(label), 5, 94, 1, 1, 7, 4});
  fio::write_fmt(unit, "(8I10)", {static_cast<long long>(a), static_cast<long long>(b),
                                  static_cast<long long>(c), static_cast<long long>(d)});
}

// The pillar numbering read from element 1 and NP.
struct Pillar {
  std::int64_t K = 0, M = 0, NL = 0;
  std::int64_t start[3] = {};  // first node of each strip in layer 1
  std::int64_t count[3] = {};  // nodes of each strip
  // Node i (0-based) of strip k (0-based) in layer j (1-based).
  std::int64_t node(int k, std::int64_t i, std::int64_t j) const {
    // M steps up one layer and K steps along the strip. With K = 4 and M = 200, node(0, 2, 3) is 1
    // + 2 * 200 + 2 * 4 = 409.
    return start[k] + (j - 1) * M + i * K;
  }
};

Pillar pillar_numbering(IView2 NEL, std::int64_t NP) {
  constexpr std::string_view R = "UNVNEW";
  // Must precede the reads of column 1 below.
  if (NEL.n2 < 1) post::refuse(R, "NO ELEMENT 1 TO READ THE PILLAR NUMBERING FROM");
  post::require_row(R, NEL, 8);
  Pillar p;
  // Widened before subtracting, so the difference is taken in 64 bits.
  p.K = static_cast<std::int64_t>(NEL(8, 1)) - NEL(5, 1);
  p.M = static_cast<std::int64_t>(NEL(1, 1)) - NEL(5, 1);
  // The test on M avoids a division by zero; NL = 0 then falls into the refusal below. The
  // division drops a remainder: NP = 1010 with M = 200 gives 5 layers.
  p.NL = p.M >= 1 ? NP / p.M : 0;
  if (p.M < 1 || p.NL < 2 || p.K < 4)
    post::refuse(R, "ELEMENT 1 AND NP = " + std::to_string(NP) + " GIVE NO PILLAR NUMBERING (K = " +
                        std::to_string(p.K) + ", LAYER SIZE M = " + std::to_string(p.M) +
                        ", LAYERS NL = " + std::to_string(p.NL) + "; K >= 4, M >= 1, NL >= 2 NEEDED)");
  const std::int64_t K = p.K;
  // For K = 4, P is 27, the strips start at 1, 53 and 101, and the counts come out as 7, 6 and 5.
  // The first layer's chain is then 1, 5 to 25, then 53 to 73, then 101 to 117.
  const std::int64_t P = 2 * K * K - K - 1;
  const std::int64_t T[3] = {1, 4 * K * K - 3 * K + 1, 8 * K * K - 7 * K + 1};
  for (int k = 0; k < 3; ++k) {
    p.start[k] = T[k];
    // Nodes T + iK while they do not pass T + P + 1 - k (K - 1), k = 1, 2, 3.
    p.count[k] = (P + 1 - (k + 1) * (K - 1)) / K + 1;
  }
  // The last layer's chain holds the largest node numbers of all datasets.
  const std::int64_t last = p.node(2, p.count[2] - 1, p.NL);
  // One comparison bounds the whole chain in all layers. With K = 4 and M = 117, three layers end
  // at 117 + 2 * 117 = 351, which NP = 351 just admits.
  if (last > NP)
    post::refuse(R, "THE PILLAR NUMBERING NAMES NODE " + std::to_string(last) + ", BEYOND NP = " +
                        std::to_string(NP));
  return p;
}

}  // namespace

void UNVSHL(IView2 NEL, std::int32_t IUNIT, IView2 ID, RView2 CORD) {
  constexpr std::string_view R = "UNVSHL";
  static constexpr int faces[6][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 5, 6, 2},
                                      {4, 3, 7, 8}, {1, 4, 8, 5}, {3, 2, 6, 7}};
  post::require_row(R, NEL, 8);
  // A node number has to be valid in both ID and CORD, so the smaller extent is the limit.
  const std::int64_t NP = std::min(ID.n2, CORD.n2);
  for (std::int64_t IE = 1; IE <= NEL.n2; ++IE)
    for (int k = 1; k <= 8; ++k) post::node_of(R, NEL, k, IE, NP, true);
  // The zero test comes first because 0 is no valid column of ID.
  auto wall = [&](std::int64_t n) { return n != 0 && ID(1, n) == 0 && ID(2, n) == 0 && ID(3, n) == 0; };
  auto on_cylinder = [&](std::int64_t n) {
    // Only x and y count, so height is ignored. A node at (0.00015, 0.0002) has radius 0.00025 and
    // passes.
    return std::fabs(std::hypot(CORD(1, n), CORD(2, n)) - PILLAR_RADIUS) < PILLAR_TOLERANCE;
  };
  // Pass 0 writes all wall faces, pass 1 the subset on the cylinder, each as a complete dataset
  // between its own delimiters.
  for (int pass = 0; pass < 2; ++pass) {
    post::delimiter(IUNIT);
    fio::write_fmt(IUNIT, "(I6)", {71});
    for (std::int64_t IE = 1; IE <= NEL.n2; ++IE)
      for (const auto& f : faces) {
        bool ok = true;
        for (int c : f) {
          const std::int64_t n = NEL(c, IE);
          // Short-circuiting keeps on_cylinder from being called with node 0 or with a node that
          // is not on the wall.
          ok = ok && wall(n) && (pass == 0 || on_cylinder(n));
        }
        if (ok) shell(IUNIT, IE, NEL(f[0], IE), NEL(f[1], IE), NEL(f[2], IE), NEL(f[3], IE));
      }
    post::delimiter(IUNIT);
  }
}

void UNVNEW(IView2 NEL, RView2 CORD, std::int32_t NP, RView2 SHEAR) {
  constexpr std::string_view R = "UNVNEW";
  // pillar_numbering limits node numbers by NP alone, so NP itself must fit both arrays for the
  // later reads of CORD and SHEAR to stay in range.
  post::require_range(R, "NODES", 1, NP, CORD.n2, "CORD");
  post::require_range(R, "NODES", 1, NP, SHEAR.n2, "SHEAR");
  const Pillar p = pillar_numbering(NEL, NP);
  const std::int64_t n5 = post::node_of(R, NEL, 5, 1, NP), n8 = post::node_of(R, NEL, 8, 1, NP);
  // Nodes 5 and 8 are K apart, that is, neighbours in a strip. Their distance in the xy plane
  // serves as the spacing of the whole chain.
  const double E = std::hypot(CORD(1, n5) - CORD(1, n8), CORD(2, n5) - CORD(2, n8));
  const double H = CORD(3, p.M * (p.NL - 1) + 1);
  // Visits one layer's chain strip by strip. The coordinate and shear datasets both use it, so
  // they list the same nodes in the same order.
  auto each_chain_node = [&](std::int64_t j, auto&& f) {
    for (int k = 0; k < 3; ++k)
      for (std::int64_t i = 0; i < p.count[k]; ++i) f(p.node(k, i, j));
  };

  post::open_file(R, NEWCOORD_UNIT, "newcoord.unv");
  const int u = NEWCOORD_UNIT;
  std::vector<fio::Item> v;
  post::delimiter(u);
  fio::write_fmt(u, "(I6)", {15});
  for (std::int64_t j = 1; j <= p.NL; ++j) {
    // Restarts for each layer, so nodes above one another get the same S. The first node lies at
    // E, not 0, and the step between strips also counts as one E.
    double S = 0.0;
    const double z = static_cast<double>(j) * H / static_cast<double>(p.NL - 1);
    each_chain_node(j, [&](std::int64_t N) {
      S += E;
      v.assign({fio::Item(static_cast<long long>(N)), fio::Item(0), fio::Item(0), fio::Item(8),
                fio::Item(S), fio::Item(z), fio::Item(0.0)});
      resnum::write_line(u, "(4I10,3E13.5)", "(4I10,3E13.5E3)", v);
    });
  }
  post::delimiter(u);

  post::delimiter(u);
  fio::write_fmt(u, "(I6)", {71});
  // Labels run on through all layers. For K = 4 each pair of layers gives 6 + 5 + 4 quadrilaterals
  // inside the strips and 2 between them, 17 in all.
  std::int64_t L = 0;
  const std::int64_t K = p.K, M = p.M;
  // Stops one layer short because each quadrilateral reaches up to layer j + 1.
  for (std::int64_t j = 1; j < p.NL; ++j) {
    for (int k = 0; k < 3; ++k)
      for (std::int64_t i = 0; i + 1 < p.count[k]; ++i) {
        const std::int64_t N = p.node(k, i, j);
        // The corners go round the perimeter: with K = 4 and M = 200 the first is 1, 5, 205, 201.
        shell(u, ++L, N, N + K, N + K + M, N + M);
      }
    // The chain closes across the strips: last of 1 to first of 2, last of 2
    // to first of 3.
    for (int k = 0; k < 2; ++k) {
      // The step from a to b is not K here: for K = 4 in layer 1 the pairs are 25 to 53 and 73 to
      // 101.
      const std::int64_t a = p.node(k, p.count[k] - 1, j), b = p.node(k + 1, 0, j);
      shell(u, ++L, a, b, b + M, a + M);
    }
  }
  post::delimiter(u);

  post::delimiter(u);
  fio::write_fmt(u, "(I6)", {55});
  unv::id_records(u, "Pillar shear stress", [] {
    std::vector<std::string> ids{" SHEAR STRESSES"};
    for (auto& l : unv::date_block(2, 1)) ids.push_back(l);
    return ids;
  }());
  fio::write_fmt(u, "(6I10)", {2, 1, 2, 12, 2, 3});
  fio::write_fmt(u, "(6I10)", {1, 1, 1});
  v.assign(1, fio::Item(0.001));
  resnum::write_line(u, "(1PE13.2)", "(1PE13.2E3)", v);
  for (std::int64_t j = 1; j <= p.NL; ++j)
    each_chain_node(j, [&](std::int64_t N) {
      // N is still the mesh's own node number, so it indexes SHEAR directly and matches the nodes
      // written in the first dataset.
      v.assign({fio::Item(SHEAR(1, N)), fio::Item(SHEAR(2, N)), fio::Item(SHEAR(3, N))});
      post::node_values(u, N, v);
    });
  post::delimiter(u);
  fio::close_unit(u);
}

}  // namespace golt
