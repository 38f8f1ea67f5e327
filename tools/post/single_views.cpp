// POSPRS, POSVV2 and POSWF through the view writer of the result output (see
// single_views.hpp).
#include "tools/post/single_views.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "output/view_files.hpp"
#include "tools/post/result_datasets.hpp"

namespace golt {

namespace {

constexpr int VIEW_UNIT = 14;

// Rows of at least `nodes` nodes whose first `nodes` name nodes of 1..NP.
void check_elements(std::string_view routine, IView2 NEL, int nodes, std::int64_t NP) {
  post::require_row(routine, NEL, nodes);
  for (std::int64_t IE = 1; IE <= NEL.n2; ++IE)
    for (int k = 1; k <= nodes; ++k) post::node_of(routine, NEL, k, IE, NP);
}

ViewCell cell(char kind, std::initializer_list<int> slots) {
  ViewCell c;
  c.kind = kind;
  c.n = 0;
  for (int s : slots) c.slot[c.n++] = s;
  return c;
}

}  // namespace

void POSPRS(RView3 GNODE, IView2 NEL, RView2 CORD) {
  check_elements("POSPRS", NEL, 5, std::min(GNODE.n3, CORD.n2));
  const ViewCell tet = cell('S', {1, 2, 3, 4});
  ViewFile file(VIEW_UNIT, "Pressure.pos", "PressureTube");
  for (std::int64_t IE = 1; IE <= NEL.n2; ++IE) {
    const double p = GNODE(2, 4, NEL(5, IE));
    file.item(tet, &NEL(1, IE), CORD.p, 1, [&](int, std::int32_t) { file.values().emplace_back(p); });
  }
}

void POSVV2(RView3 GNODE, IView2 NEL, RView2 CORD, std::int32_t KKORAK) {
  check_elements("POSVV2", NEL, 5, std::min(GNODE.n3, CORD.n2));
  // The four tetrahedra of three corners and the centre node, each with its
  // first three corners counter-clockwise seen from the fourth (a positive
  // volume in gmsh's order; the 5-node row's corners are so seen from 4).
  const ViewCell tets[4] = {cell('S', {1, 2, 3, 5}), cell('S', {2, 1, 4, 5}),
                            cell('S', {1, 3, 4, 5}), cell('S', {3, 2, 4, 5})};
  ViewFile file(VIEW_UNIT, view_file_name("VectorVelocity", KKORAK), "VectorVelocity");
  for (std::int64_t IE = 1; IE <= NEL.n2; ++IE)
    for (const ViewCell& t : tets)
      file.item(t, &NEL(1, IE), CORD.p, 3, [&](int, std::int32_t N) {
        for (int k = 1; k <= 3; ++k) file.values().emplace_back(GNODE(2, k, N));
      });
}

void POSWF(RView2 F, IView2 NEL, RView2 CORD) {
  if (NEL.n1 - 1 != 8) return;
  check_elements("POSWF", NEL, 8, std::min(F.n2, CORD.n2));
  // Words 5-8 first: a brick row puts nodes 1-4 on the face gmsh takes
  // second (a positive volume in gmsh's order).
  const ViewCell hex = cell('H', {5, 6, 7, 8, 1, 2, 3, 4});
  ViewFile file(VIEW_UNIT, "WallForce.pos", "Wall Force");
  for (std::int64_t IE = 1; IE <= NEL.n2; ++IE)
    file.item(hex, &NEL(1, IE), CORD.p, 1, [&](int, std::int32_t N) {
      file.values().emplace_back(std::sqrt(F(1, N) * F(1, N) + F(2, N) * F(2, N) + F(3, N) * F(3, N)));
    });
}

}  // namespace golt
