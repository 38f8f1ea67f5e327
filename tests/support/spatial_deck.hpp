// Input decks of structured box meshes of tetrahedra for whole-program tests:
// a box [0,Lx] x [0,Ly] x [0,Lz] of nx x ny x nz hexahedra, each split into
// six tetrahedra along its main diagonal (the split is the same in every
// hexahedron, so neighbouring faces match). Card layouts as PlaneDeck writes
// them, with a spatial group (NETIP = 3) of one tetrahedral kind:
//
//   4   corners; the card's sixth field is `material` (the pressure node and
//       material word; 0 leaves it blank)
//   5   corners and a bubble node at the centroid (numbered after the grid)
//   10  corners and edge mid-nodes; the grid then has 2 n + 1 points a side
//       and node(i, j, k) takes its indices (corners at even indices)
//   11  the 10 nodes and a centroid node (numbered after the grid)
//   8   corners and the four face centroids (numbered after the grid); the
//       loop takes no such group, so only a test that calls the element
//       body directly uses its cells (cells())
//
// Corners are ordered for the element's own kernel: the 4- and 5-node
// kernels put corner 1 at the origin of the volume coordinates, the 8-, 10-
// and 11-node kernels corner 4, and each kind gets the order whose map has a
// positive determinant. The edge nodes of the quadratic kinds follow their
// kernel: 5 (1-2), 6 (2-3), 7 (3-1), 8 (1-4), 9 (2-4), 10 (3-4).
//
// Degrees of freedom (1 u, 2 v, 3 w, 4 p, 5 T) are fixed where `fixed` says,
// with `value` (zero values write no record). Pressures: the penalty form
// (ipenal = 1) fixes them all; the mixed form (ipenal = 0) leaves them free
// at the pressure nodes of the kind (the corners; every node of 11-node
// cells) and fixes the rest, which carry no pressure function.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "time_function_cards.hpp"

namespace golt::test {

// The cards every spatial test deck writes around its node and element
// cards (title, control, time periods, group cards, fluid card, prescribed
// values, initial values, time functions, traction records, STOP), in the
// layouts PlaneDeck writes. SpatialDeck below and HexaDeck
// (hexa_deck.hpp) add the node and element cards of their meshes.
struct SpatialCards {
  std::string title = "SPATIAL TEST DECK";
  // BASIC-DATA-1
  int nstac = 1, nprint = 1, indfl = 1, ipenal = 1, iale = 0, ibound = 0;
  std::vector<std::pair<int, double>> periods = {{1, 1.0}};  // (steps, DT)
  // BASIC-DATA-2
  int ialfa = 0, iform = 0, maxit = 30, metod = 1, indfac = 0, indsym = 0, indspa = 0;
  int mband = 1;
  double epstr = 1e-8;
  double relaxw = 0.0;  // relaxation weight of the segregated passes (0: blank)
  int irest = 1;
  double penalt = 1.0e6;
  // material and fluid cards
  double dens = 1.0, visc = 1.0, cond = 1.0, spech = 1.0;
  double gx = 0.0, gy = 0.0, gz = 0.0, beta = 0.0, teta0 = 0.0;
  int indami = 0;
  // INITIAL-VALUE-CARD: T (written in F10.3)
  double initial_t = 0.0;
  // Chamber motion of the group card (MODMOT; 0 none) with the period, the
  // volume change and DMOT of its WALL-MOTION-CARDs.
  int modmot = 0;
  double tperm = 1.0, volchg = 0.0;
  double dmot = 0.0;  // the inlet diameter of MODMOT = 1's inflow factor
  // Fixed degrees of freedom (1 u, 2 v, 3 w, 4 p, 5 T) at a point, and the
  // values given there (zero values write no record).
  std::function<bool(double, double, double, int)> fixed = [](double, double, double, int) {
    return false;
  };
  std::function<double(double, double, double, int)> value = [](double, double, double, int) {
    return 0.0;
  };
  // Fixed degrees of freedom whose zero value is written as a record all
  // the same ("n q 1 0"), as decks that list their wall nodes' values do.
  std::function<bool(double, double, double, int)> zero_record = [](double, double, double, int) {
    return false;
  };
  // Time functions 2, 3, ... (function 1 is tf1, below) and the
  // function of each prescribed value.
  std::vector<std::vector<std::pair<double, double>>> more_tf;
  // Time function 1 (the prescribed values'), constant 1 by default.
  std::vector<std::pair<double, double>> tf1 = {{0.0, 1.0}, {1.0e6, 1.0}};
  std::function<int(double, double, double, int)> tf_of = [](double, double, double, int) { return 1; };
  // Where a node is written (the other callbacks take the mesh's own
  // coordinates): a rotated or shifted copy of the mesh.
  std::function<std::array<double, 3>(const std::array<double, 3>&)> place = [](const std::array<double, 3>& c) {
    return c;
  };
  // SURFACE-TRACTION-CARDs: element, nodes 1-4 (node 4 = 0: a triangle), flags x, y, z.
  std::vector<std::array<int, 8>> tractions;
  // The outlet block (from its OUTLET-COUNT-CARD on), written after the
  // traction records; INDOUT = 2 when it is not empty.
  std::vector<std::string> outlet_cards;

  static void card(std::string& d, const char* fmt, auto... a) {
    char b[512];
    std::snprintf(b, sizeof b, fmt, a...);
    d += b;
    d += '\n';
  }

  // Title and control cards, time periods, then a node card per node (the
  // fixed flags from is_fixed(n, dof)).
  void head_cards(std::string& d, const std::vector<std::array<double, 3>>& coords,
                  const std::function<bool(int, int)>& is_fixed) const {
    const int NP = static_cast<int>(coords.size());
    card(d, "%s", title.c_str());
    card(d, "%5d", 2);
    card(d, "%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", NP, 1, 1, nstac, static_cast<int>(periods.size()), nprint,
         indfl, ipenal, iale, ibound);
    char relax[16] = "";
    if (relaxw != 0.0) std::snprintf(relax, sizeof relax, "%10.5f", relaxw);
    card(d, "%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d%10s", ialfa, 0, iform, maxit, "", epstr, metod, mband,
         indfac, indsym, indspa, relax);
    card(d, "%5d%5d", irest, 0);
    for (auto [n, dt] : periods) card(d, "%5d%10.3E", n, dt);
    for (int n = 1; n <= NP; ++n) {
      const auto c = place(coords[n - 1]);
      int f[5];
      for (int q = 1; q <= 5; ++q) f[q - 1] = is_fixed(n, q) ? 1 : 0;
      card(d, "%d %d %d %d %d %d %.17g %.17g %.17g", n, f[0], f[1], f[2], f[3], f[4], c[0], c[1], c[2]);
    }
  }

  // The group cards of one spatial group of NET elements of NDIM nodes.
  void group_cards(std::string& d, int NET, int NDIM) const {
    card(d, "%5d%10d%5d%5d", 3, NET, 0, modmot);
    if (modmot != 0 && modmot != 3) {
      card(d, "%10.3f%10.7f%10.7f%10.7f", tperm, volchg, 0.0, dmot);
      card(d, "%5d", 0);
    }
    card(d, "%5d%5d%5d%10.3E", 1, 1, NDIM, penalt);
  }

  // The cards after the element cards: the fluid card, a prescribed-value
  // record for every degree of freedom `prescribes(n, dof)` names whose
  // value is not zero (or that `zero_record` names), initial values, time
  // functions, tractions, STOP.
  void tail_cards(std::string& d, const std::vector<std::array<double, 3>>& coords,
                  const std::function<bool(int, int)>& prescribes) const {
    card(d, "%10.4f%5d", dens, indami);
    if (indfl == 0 || indfl == 2) {
      card(d, "%10.4f", cond);
      card(d, "%10.4f", spech);
    }
    card(d, "%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", gx, gy, gz, visc, beta, teta0);
    std::string pv;
    int records = 0;
    const int NP = static_cast<int>(coords.size());
    for (int n = 1; n <= NP; ++n)
      for (int q = 1; q <= 5; ++q) {
        if (!prescribes(n, q)) continue;
        const auto& c = coords[n - 1];
        const double v = value(c[0], c[1], c[2], q);
        if (v == 0.0 && !zero_record(c[0], c[1], c[2], q)) continue;
        card(pv, "%d %d %d %.17g", n, q, tf_of(c[0], c[1], c[2], q), v);
        ++records;
      }
    card(d, "%5d%10d%5d", records, static_cast<int>(tractions.size()), outlet_cards.empty() ? 0 : 2);
    d += pv;
    card(d, "%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, initial_t);
    time_function_cards(d, tf1, more_tf);
    for (const auto& t : tractions)
      card(d, "%10d%10d%10d%10d%10d%10d%10d%10d", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
    for (const auto& l : outlet_cards) d += l + "\n";
    card(d, "STOP");
  }
};

struct SpatialDeck : SpatialCards {
  int kind = 4;  // nodes per element: 4, 5, 10, 11 (8 for cells() only)
  int nx = 2, ny = 2, nz = 2;
  double Lx = 1.0, Ly = 1.0, Lz = 1.0;
  // The word after the nodes of 4- and 5-node cards; material_of, where
  // set, gives each element's (from 1) in its place.
  int material = 1;
  std::function<int(int)> material_of;
  // For refused decks: a node whose pressure stays free whatever the kind
  // carries (0 none), and cells written in the corner order of the other
  // kernels (inverted for their own).
  int free_pressure_at = 0;
  bool flip = false;

  bool quadratic() const { return kind == 10 || kind == 11; }
  // Grid points per cell edge.
  int m() const { return quadratic() ? 2 : 1; }
  int gx_points() const { return m() * nx + 1; }
  int gy_points() const { return m() * ny + 1; }
  int gz_points() const { return m() * nz + 1; }
  int grid_nodes() const { return gx_points() * gy_points() * gz_points(); }
  int node(int i, int j, int k) const { return (k * gy_points() + j) * gx_points() + i + 1; }
  double x(int i) const { return Lx * i / (m() * nx); }
  double y(int j) const { return Ly * j / (m() * ny); }
  double z(int k) const { return Lz * k / (m() * nz); }
  int net() const { return 6 * nx * ny * nz; }
  // Nodes beyond the grid per element: the centroid of 5- and 11-node cells,
  // the face centroids of 8-node cells.
  int extra_per_cell() const { return kind == 5 || kind == 11 ? 1 : kind == 8 ? 4 : 0; }
  int np() const { return grid_nodes() + net() * extra_per_cell(); }
  std::array<double, 3> xyz(int i, int j, int k) const { return {x(i), y(j), z(k)}; }
  // Curved cells: with bend != 0 the edge nodes of the quadratic kinds leave
  // the midpoints of their edges by bend times the smallest cell size along
  // (1, -1, 1), scaled by sin(pi x/Lx) sin(pi y/Ly) sin(pi z/Lz), so the
  // corners and the box's faces stay where they are and the cells' maps are
  // quadratic. Linear fields stay in every kind's space.
  double bend = 0.0;
  std::array<double, 3> point(int i, int j, int k) const {
    std::array<double, 3> c = xyz(i, j, k);
    if (bend == 0.0 || !quadratic() || (i % 2 == 0 && j % 2 == 0 && k % 2 == 0)) return c;
    const double pi = 3.14159265358979323846;
    const double h = std::min({Lx / nx, Ly / ny, Lz / nz});
    const double s = bend * h * std::sin(pi * c[0] / Lx) * std::sin(pi * c[1] / Ly) * std::sin(pi * c[2] / Lz);
    return {c[0] + s, c[1] - s, c[2] + s};
  }

  struct Cell {
    int n[11];              // element nodes in card order
    int g[4][3];            // grid indices of the corners, in card order
    double c[11][3];        // coordinates of the nodes
  };
  // May rewrite the cells (copy, replace or add some) before they are written.
  std::function<void(std::vector<Cell>&)> edit_cells;

  // The face of corners f[0..2] of a cell: its normal times its area,
  // pointing away from the cell's fourth corner.
  static std::array<double, 3> outward_area_vector(const Cell& cell, const int (&f)[3]) {
    double e1[3], e2[3];
    for (int q = 0; q < 3; ++q) {
      e1[q] = cell.c[f[1]][q] - cell.c[f[0]][q];
      e2[q] = cell.c[f[2]][q] - cell.c[f[0]][q];
    }
    std::array<double, 3> nA = {0.5 * (e1[1] * e2[2] - e1[2] * e2[1]), 0.5 * (e1[2] * e2[0] - e1[0] * e2[2]),
                                0.5 * (e1[0] * e2[1] - e1[1] * e2[0])};
    const int o = 6 - f[0] - f[1] - f[2];
    double out = 0.0;
    for (int q = 0; q < 3; ++q) out += nA[q] * (cell.c[f[0]][q] - cell.c[o][q]);
    if (out < 0)
      for (double& v : nA) v = -v;
    return nA;
  }

  // Every cell of the mesh, in element order.
  std::vector<Cell> cells() const {
    std::vector<Cell> out;
    out.reserve(static_cast<std::size_t>(net()));
    static constexpr int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    const int mm = m();
    int extra = grid_nodes();
    for (int ez = 0; ez < nz; ++ez)
      for (int ey = 0; ey < ny; ++ey)
        for (int ex = 0; ex < nx; ++ex)
          for (const auto& p : perms) {
            // Path from the hexahedron's low corner to its high corner, one
            // axis at a time: its four points make one tetrahedron.
            int g[4][3];
            int cur[3] = {ex * mm, ey * mm, ez * mm};
            for (int q = 0; q < 3; ++q) g[0][q] = cur[q];
            for (int s = 0; s < 3; ++s) {
              cur[p[s]] += mm;
              for (int q = 0; q < 3; ++q) g[s + 1][q] = cur[q];
            }
            auto pos = [&](const int* gi, double* c) {
              const std::array<double, 3> p = point(gi[0], gi[1], gi[2]);
              for (int q = 0; q < 3; ++q) c[q] = p[q];
            };
            double c[4][3];
            for (int v = 0; v < 4; ++v) pos(g[v], c[v]);
            // Sign of det(x2 - x1, x3 - x1, x4 - x1), the map of the kernels
            // with corner 1 at the origin; the kernels with corner 4 there
            // have the opposite sign for the same order.
            double a[3], bb[3], cc[3];
            for (int q = 0; q < 3; ++q) {
              a[q] = c[1][q] - c[0][q];
              bb[q] = c[2][q] - c[0][q];
              cc[q] = c[3][q] - c[0][q];
            }
            const double det = a[0] * (bb[1] * cc[2] - bb[2] * cc[1]) -
                               a[1] * (bb[0] * cc[2] - bb[2] * cc[0]) +
                               a[2] * (bb[0] * cc[1] - bb[1] * cc[0]);
            const bool want_positive = kind == 4 || kind == 5;
            if ((det > 0) != want_positive)
              for (int q = 0; q < 3; ++q) std::swap(g[2][q], g[3][q]);
            Cell cell{};
            for (int v = 0; v < 4; ++v) {
              cell.n[v] = node(g[v][0], g[v][1], g[v][2]);
              for (int q = 0; q < 3; ++q) cell.g[v][q] = g[v][q];
              pos(g[v], cell.c[v]);
            }
            if (quadratic()) {
              static constexpr int edges[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
              for (int e = 0; e < 6; ++e) {
                int mid[3];
                for (int q = 0; q < 3; ++q) mid[q] = (g[edges[e][0]][q] + g[edges[e][1]][q]) / 2;
                cell.n[4 + e] = node(mid[0], mid[1], mid[2]);
                pos(mid, cell.c[4 + e]);
              }
            }
            auto centroid = [&](int slot, std::initializer_list<int> of) {
              for (int q = 0; q < 3; ++q) {
                double s = 0.0;
                for (int v : of) s += cell.c[v][q];
                cell.c[slot][q] = s / static_cast<double>(of.size());
              }
              cell.n[slot] = ++extra;
            };
            if (flip) {
              // Corners 1 and 2 exchanged, with the edge nodes that follow them.
              std::swap(cell.n[0], cell.n[1]);
              for (int q = 0; q < 3; ++q) {
                std::swap(cell.g[0][q], cell.g[1][q]);
                std::swap(cell.c[0][q], cell.c[1][q]);
              }
              if (quadratic())
                for (auto [a, b] : {std::pair{5, 6}, std::pair{7, 8}}) {
                  std::swap(cell.n[a], cell.n[b]);
                  for (int q = 0; q < 3; ++q) std::swap(cell.c[a][q], cell.c[b][q]);
                }
            }
            if (kind == 5) centroid(4, {0, 1, 2, 3});
            if (kind == 11) centroid(10, {0, 1, 2, 3});
            if (kind == 8) {
              // Face bubbles: 5 (1-2-3), 6 (1-2-4), 7 (1-3-4), 8 (2-3-4).
              centroid(4, {0, 1, 2});
              centroid(5, {0, 1, 3});
              centroid(6, {0, 2, 3});
              centroid(7, {1, 2, 3});
            }
            out.push_back(cell);
          }
    return out;
  }

  // A traction record (element, three corners, node 4 = 0, flags 1 1 1) for
  // every cell face whose three corners all satisfy `on_face` (grid indices),
  // in element order.
  std::vector<std::array<int, 8>> face_records(const std::function<bool(int, int, int)>& on_face) const {
    std::vector<std::array<int, 8>> records;
    static constexpr int faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
    int e = 0;
    for (const Cell& c : cells()) {
      ++e;
      for (const auto& f : faces) {
        bool all = true;
        for (int q : f) all = all && on_face(c.g[q][0], c.g[q][1], c.g[q][2]);
        if (all) records.push_back({e, c.n[f[0]], c.n[f[1]], c.n[f[2]], 0, 1, 1, 1});
      }
    }
    return records;
  }

  // Coordinates of every node, by node number - 1.
  std::vector<std::array<double, 3>> coordinates() const {
    std::vector<std::array<double, 3>> c(static_cast<std::size_t>(np()));
    for (int k = 0; k < gz_points(); ++k)
      for (int j = 0; j < gy_points(); ++j)
        for (int i = 0; i < gx_points(); ++i) c[node(i, j, k) - 1] = point(i, j, k);
    if (extra_per_cell() > 0) {
      const int first = kind == 8 ? 4 : kind - 1;
      for (const Cell& cell : cells())
        for (int v = first; v < first + extra_per_cell(); ++v)
          c[cell.n[v] - 1] = {cell.c[v][0], cell.c[v][1], cell.c[v][2]};
    }
    return c;
  }

  // Whether node n (1-based) carries a pressure function of the kind: the
  // corners (at even grid indices of the quadratic kinds), every node of
  // 11-node cells.
  bool pressure_node(int n) const {
    if (kind == 11) return true;
    if (n > grid_nodes()) return false;
    if (!quadratic()) return true;
    const int q = n - 1;
    const int i = q % gx_points(), j = (q / gx_points()) % gy_points(), k = q / (gx_points() * gy_points());
    return i % 2 == 0 && j % 2 == 0 && k % 2 == 0;
  }

  std::string text() const {
    std::string d;
    const auto coords = coordinates();
    auto is_fixed = [&](int n, int q) {
      const auto& c = coords[n - 1];
      if (q == 4 && n == free_pressure_at) return false;
      if (q == 4 && (ipenal == 1 || !pressure_node(n))) return true;
      return fixed(c[0], c[1], c[2], q);
    };
    head_cards(d, coords, is_fixed);
    std::vector<Cell> written = cells();
    if (edit_cells) edit_cells(written);
    group_cards(d, static_cast<int>(written.size()), kind);
    int e = 0;
    for (const Cell& c : written) {
      std::string line;
      char b[16];
      std::snprintf(b, sizeof b, "%10d", ++e);
      line += b;
      for (int v = 0; v < kind; ++v) {
        std::snprintf(b, sizeof b, "%10d", c.n[v]);
        line += b;
      }
      if ((kind == 4 || kind == 5) && (material != 0 || material_of)) {
        std::snprintf(b, sizeof b, "%10d", material_of ? material_of(e) : material);
        line += b;
      }
      d += line + "\n";
    }
    // The pressures of the penalty form and of nodes without a pressure
    // function are fixed at zero: no records.
    tail_cards(d, coords, [&](int n, int q) {
      return is_fixed(n, q) && !(q == 4 && (ipenal == 1 || !pressure_node(n)));
    });
    return d;
  }
};

// Tolerance of "on a plane" for the coordinates the decks write.
inline bool near(double a, double b) { return std::fabs(a - b) < 1e-12; }

// Natural convection in the unit cube of either deck kind (SpatialDeck,
// HexaDeck): heated at x = 0 (T = 1), cooled at x = 1 (T = 0), the other
// walls insulated, no slip everywhere, gravity along -z, steady on the sparse
// path: Ra 1e4 at Pr 0.71 (rho = c = k = 1, mu = 0.71, beta = 1, GZ = -7100,
// T0 = 0.5). The mixed form's pressure is fixed at the corner (0, 0, 1).
template <class Deck>
void natural_convection_cube(Deck& d) {
  d.indfl = 0, d.nstac = 1, d.indspa = 1;
  d.maxit = 12, d.epstr = 1e-6;
  d.visc = 0.71, d.beta = 1.0, d.gz = -7100.0, d.teta0 = 0.5;
  d.fixed = [](double x, double y, double z, int dof) {
    const bool wall = near(x, 0) || near(x, 1) || near(y, 0) || near(y, 1) || near(z, 0) || near(z, 1);
    if (dof <= 3) return wall;
    if (dof == 4) return near(x, 0) && near(y, 0) && near(z, 1);
    return dof == 5 && (near(x, 0) || near(x, 1));
  };
  d.value = [](double x, double, double, int dof) { return dof == 5 && near(x, 0) ? 1.0 : 0.0; };
}

// Flow rate through the cross-section x = 0 of a duct along x from the nodal
// x velocities u(node): the face triangles of the cells, with the quadrature
// of each kind's face functions (corners for the linear kinds, edge
// mid-nodes for the quadratic ones).
inline double inlet_flow_rate(const SpatialDeck& d, const std::function<double(int)>& u) {
  const auto xyz = d.coordinates();
  double q = 0.0;
  for (const auto& r : d.face_records([](int i, int, int) { return i == 0; })) {
    const int c[3] = {r[1], r[2], r[3]};
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = xyz[c[1] - 1][k] - xyz[c[0] - 1][k];
      b[k] = xyz[c[2] - 1][k] - xyz[c[0] - 1][k];
    }
    const double area = 0.5 * std::fabs(a[1] * b[2] - a[2] * b[1]);
    double s = 0.0;
    for (int e = 0; e < 3; ++e) {
      if (!d.quadratic()) {
        s += u(c[e]);
        continue;
      }
      const auto& p = xyz[c[e] - 1];
      const auto& o = xyz[c[(e + 1) % 3] - 1];
      const int j = static_cast<int>(std::lround((p[1] + o[1]) / 2 / d.Ly * 2 * d.ny));
      const int k = static_cast<int>(std::lround((p[2] + o[2]) / 2 / d.Lz * 2 * d.nz));
      s += u(d.node(0, j, k));
    }
    q += area * s / 3.0;
  }
  return q;
}

// The developed velocity of the square duct of side 1 under G/mu = 1 at
// (y, z): the double sine series of -lap u = 1 (u_max 0.0736714).
inline double square_duct_velocity(double y, double z) {
  const double pi = 3.14159265358979323846;
  double u = 0.0;
  for (int m = 1; m <= 199; m += 2)
    for (int n = 1; n <= 199; n += 2)
      u += 16.0 / (pi * pi * pi * pi * m * n * (m * m + n * n)) * std::sin(m * pi * y) * std::sin(n * pi * z);
  return u;
}

// A square duct along x: length L, side 1 in y and z, n cells a side and
// `along` cells along it. No slip on the four walls; on the end faces v = w = 0
// (the flow enters and leaves normal to them) and, in the mixed form, p given
// by `p_in` at x = 0 and 0 at x = L. Driven by the body force GX (ρ = 1) or
// by the end pressures; the fully developed answer has Q = 0.0351443 G/μ and
// u_max = 0.0736714 G/μ.
inline SpatialDeck square_duct(int kind, int n, int along, double L, bool mixed) {
  SpatialDeck d;
  d.title = "SQUARE DUCT";
  d.kind = kind;
  d.nx = along, d.ny = n, d.nz = n;
  d.Lx = L, d.Ly = 1.0, d.Lz = 1.0;
  d.ipenal = mixed ? 0 : 1;
  d.penalt = mixed ? 0.0 : 1.0e6;
  d.material = mixed ? 0 : 1;
  d.fixed = [L](double x, double y, double z, int dof) {
    const bool wall = near(y, 0.0) || near(y, 1.0) || near(z, 0.0) || near(z, 1.0);
    const bool end = near(x, 0.0) || near(x, L);
    if (dof <= 3) return wall || (end && dof >= 2);
    if (dof == 4) return end;
    return false;
  };
  return d;
}

}  // namespace golt::test
