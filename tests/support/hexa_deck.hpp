// Input decks of structured box meshes of hexahedra for whole-program tests:
// a box [0,Lx] x [0,Ly] x [0,Lz] of nx x ny x nz bricks with 8 nodes (the
// corners) or 21 (corners, edge midpoints and the centre), in the node order
// of the hexahedron kernel: corners 1-4 on the brick's top face z = z1 at
// (x1,y1), (x0,y1), (x0,y0), (x1,y0), corners 5-8 below them, so that
// (r, s, t) run along (x, y, z) and every Jacobian is positive. The cards
// around the node and element cards are SpatialCards' (spatial_deck.hpp),
// with a spatial group of 8 or 21 nodes per element. With nodes = 6 each brick gives the prism of its words 1, 2,
// 3 over 5, 6, 7 (half the brick; the other corners stay without element).
// `edit_rows` may rewrite the element rows (to put
// tetrahedron or prism rows into the table) before they are written.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "spatial_deck.hpp"

namespace golt::test {

struct HexaDeck : SpatialCards {
  HexaDeck() { title = "HEXAHEDRAL TEST DECK"; }
  int nx = 2, ny = 2, nz = 2;
  int nodes = 8;  // 8 or 21 (6: prisms, half bricks)
  double Lx = 1.0, Ly = 1.0, Lz = 1.0;
  int material = 1;  // material word of every row
  // The pressure is fixed everywhere unless `free_pressure` says otherwise.
  std::function<bool(double, double, double)> free_pressure = [](double, double, double) {
    return false;
  };
  bool pressure_values = false;  // the fixed pressures take `value`
  // Element rows (node words, then the material) as they will be written.
  std::function<void(std::vector<std::vector<int>>&)> edit_rows;
  // A mesh of its own in place of the box (node coordinates in node order,
  // rows of `nodes` node words and the material), e.g. pipe_mesh below.
  std::vector<std::array<double, 3>> own_nodes;
  std::vector<std::vector<int>> own_rows;

  // Grid of the node positions: step h = half a brick for 21-node rows.
  int sub() const { return nodes == 21 ? 2 : 1; }
  int gx_n() const { return sub() * nx + 1; }
  int gy_n() const { return sub() * ny + 1; }
  int gz_n() const { return sub() * nz + 1; }
  double x(int i) const { return Lx * i / (gx_n() - 1); }
  double y(int j) const { return Ly * j / (gy_n() - 1); }
  double z(int k) const { return Lz * k / (gz_n() - 1); }
  // A grid point is a node unless it is a face centre of a 21-node brick.
  bool used(int i, int j, int k) const {
    if (nodes != 21) return true;
    return (i % 2) + (j % 2) + (k % 2) != 2;
  }
  // Node numbers of the grid points, in x-fastest order of the used points.
  std::map<std::tuple<int, int, int>, int> numbering() const {
    std::map<std::tuple<int, int, int>, int> n;
    int next = 0;
    for (int k = 0; k < gz_n(); ++k)
      for (int j = 0; j < gy_n(); ++j)
        for (int i = 0; i < gx_n(); ++i)
          if (used(i, j, k)) n[{i, j, k}] = ++next;
    return n;
  }
  int np() const { return static_cast<int>(numbering().size()); }
  int net() const { return nx * ny * nz; }
  int node(int i, int j, int k) const { return numbering().at({i, j, k}); }

  // The rows: 8 or 21 node words, then the material.
  std::vector<std::vector<int>> rows() const {
    if (!own_rows.empty()) {
      auto r = own_rows;
      if (edit_rows) edit_rows(r);
      return r;
    }
    const auto num = numbering();
    const int s = sub();
    // Corner offsets (in bricks) of the kernel's corners 1-8.
    static constexpr int C[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                                    {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    // Edges of nodes 9-20 by their corners.
    static constexpr int E[12][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {5, 6}, {6, 7},
                                     {7, 8}, {8, 5}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};
    std::vector<std::vector<int>> r;
    for (int ez = 0; ez < nz; ++ez)
      for (int ey = 0; ey < ny; ++ey)
        for (int ex = 0; ex < nx; ++ex) {
          std::vector<int> row;
          auto at = [&](int i, int j, int k) { return num.at({s * ex + i, s * ey + j, s * ez + k}); };
          for (const auto& c : C) row.push_back(at(s * c[0], s * c[1], s * c[2]));
          if (nodes == 6) row = {row[0], row[1], row[2], row[4], row[5], row[6]};
          if (nodes == 21) {
            for (const auto& e : E) {
              const int* a = C[e[0] - 1];
              const int* b = C[e[1] - 1];
              row.push_back(at(a[0] + b[0], a[1] + b[1], a[2] + b[2]));
            }
            row.push_back(at(1, 1, 1));
          }
          row.push_back(material);
          r.push_back(row);
        }
    if (edit_rows) edit_rows(r);
    return r;
  }

  std::string text() const {
    std::string d;
    std::vector<std::array<double, 3>> at = own_nodes;
    if (at.empty()) {
      const auto num = numbering();
      at.resize(num.size());
      for (const auto& [g, n] : num) at[n - 1] = {x(std::get<0>(g)), y(std::get<1>(g)), z(std::get<2>(g))};
    }
    auto is_fixed = [&](int n, int q) {
      const auto& c = at[n - 1];
      if (q == 4) return !free_pressure(c[0], c[1], c[2]);
      return fixed(c[0], c[1], c[2], q);
    };
    head_cards(d, at, is_fixed);
    const auto rws = rows();
    group_cards(d, static_cast<int>(rws.size()), nodes);
    // Node words, and the material on 8-node cards; a 21-node row has its
    // corners and material on the first card and goes on over a second card
    // from node word 9.
    const int first = nodes == 21 ? 8 : nodes == 8 ? 9 : nodes;
    int e = 0;
    for (const auto& row : rws) {
      std::string line;
      char b[16];
      std::snprintf(b, sizeof b, "%10d", ++e);
      line += b;
      for (int w = 0; w < first; ++w) {
        std::snprintf(b, sizeof b, "%10d", row[w]);
        line += b;
      }
      if (nodes == 21) {
        std::snprintf(b, sizeof b, "%10d", row[21]);
        line += b;
      }
      d += line + "\n";
      if (nodes == 21) {
        line.clear();
        for (int w = 8; w < 21; ++w) {
          std::snprintf(b, sizeof b, "%10d", row[w]);
          line += b;
        }
        d += line + "\n";
      }
    }
    // Fixed pressures are 0 (no records) unless `pressure_values` asks for
    // the records of `value`.
    tail_cards(d, at, [&](int n, int q) { return (q != 4 || pressure_values) && is_fixed(n, q); });
    return d;
  }
};

// A pipe of radius R along x, [0, L], as an O-grid of 8-node hexahedra: a
// central square of m x m cells (half side `core` R) and a ring of 4 m
// segments around it in `layers` layers graded towards the wall (each layer
// `ratio` times the one inside it), `nl` layers of cells along the axis.
// The wall is the 4m-gon of the ring's outer nodes, on the circle. Rows are
// oriented positively (nodes 1-4 at the larger x, counter-clockwise seen
// from +x).
struct PipeMesh {
  std::vector<std::array<double, 3>> nodes;
  std::vector<std::vector<int>> rows;
  std::vector<std::array<int, 4>> quads;  // cross-section cells (section node numbers)
  std::vector<std::array<double, 2>> section;  // (y, z) of the section nodes
  int per_section = 0;
  int node(int section_node, int layer) const { return layer * per_section + section_node; }
};

inline PipeMesh pipe_mesh(double R, double L, int m, int layers, int nl, double core = 0.45,
                          double ratio = 0.6) {
  PipeMesh p;
  const double pi = 3.14159265358979323846;
  const int seg = 4 * m;
  const double s = core * R;
  std::map<std::pair<int, int>, int> id;  // (i, j) of the square, or (1000 + a, layer) of the ring
  auto add = [&](double y, double z) {
    p.section.push_back({y, z});
    return static_cast<int>(p.section.size());
  };
  for (int j = 0; j <= m; ++j)
    for (int i = 0; i <= m; ++i) id[{i, j}] = add(-s + 2 * s * i / m, -s + 2 * s * j / m);
  // Perimeter of the square, counter-clockwise from (s, -s), and the circle.
  auto perimeter = [&](int a, int& i, int& j) {
    const int side = a / m, k = a % m;
    switch (side) {
      case 0: i = m; j = k; break;       // y = s, z rising
      case 1: i = m - k; j = m; break;   // z = s, y falling
      case 2: i = 0; j = m - k; break;   // y = -s
      default: i = k; j = 0; break;      // z = -s
    }
  };
  double total = 0.0, w = 1.0;
  for (int l = 0; l < layers; ++l, w *= ratio) total += w;
  std::vector<double> xi(layers + 1, 0.0);
  w = 1.0;
  for (int l = 1; l <= layers; ++l, w *= ratio) xi[l] = xi[l - 1] + w / total;
  xi[layers] = 1.0;
  for (int a = 0; a < seg; ++a) {
    int i = 0, j = 0;
    perimeter(a, i, j);
    const auto sq = p.section[id[{i, j}] - 1];
    const double th = -pi / 4 + 2 * pi * a / seg;
    const double cy = R * std::cos(th), cz = R * std::sin(th);
    id[{1000 + a, 0}] = id[{i, j}];
    for (int l = 1; l <= layers; ++l)
      id[{1000 + a, l}] = add(sq[0] + xi[l] * (cy - sq[0]), sq[1] + xi[l] * (cz - sq[1]));
  }
  auto quad = [&](int a, int b, int c, int d) {
    const auto& A = p.section[a - 1];
    const auto& B = p.section[b - 1];
    const auto& C = p.section[c - 1];
    const auto& D = p.section[d - 1];
    const double area = (B[0] - A[0]) * (C[1] - A[1]) - (C[0] - A[0]) * (B[1] - A[1]) +
                        (C[0] - A[0]) * (D[1] - A[1]) - (D[0] - A[0]) * (C[1] - A[1]);
    if (area > 0) p.quads.push_back({a, b, c, d});
    else p.quads.push_back({a, d, c, b});
  };
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) quad(id[{i, j}], id[{i + 1, j}], id[{i + 1, j + 1}], id[{i, j + 1}]);
  for (int a = 0; a < seg; ++a)
    for (int l = 0; l < layers; ++l) {
      const int b = (a + 1) % seg;
      quad(id[{1000 + a, l}], id[{1000 + b, l}], id[{1000 + b, l + 1}], id[{1000 + a, l + 1}]);
    }
  p.per_section = static_cast<int>(p.section.size());
  for (int k = 0; k <= nl; ++k)
    for (const auto& q : p.section) p.nodes.push_back({L * k / nl, q[0], q[1]});
  for (int k = 0; k < nl; ++k)
    for (const auto& q : p.quads) {
      std::vector<int> row;
      for (int c = 0; c < 4; ++c) row.push_back(p.node(q[c], k + 1));
      for (int c = 0; c < 4; ++c) row.push_back(p.node(q[c], k));
      row.push_back(1);
      p.rows.push_back(row);
    }
  return p;
}

// Flow rate through the section `layer` of pipe `p` from the nodal axial
// velocities u(node): the section's quadrilaterals, bilinear, by 2 x 2
// Gauss points.
inline double section_flow_rate(const PipeMesh& p, int layer, const std::function<double(int)>& u) {
  double q = 0.0;
  const double g = 1.0 / std::sqrt(3.0);
  for (const auto& c : p.quads)
    for (double r : {-g, g})
      for (double t : {-g, g}) {
        const double N[4] = {(1 + r) * (1 + t) / 4, (1 - r) * (1 + t) / 4, (1 - r) * (1 - t) / 4,
                             (1 + r) * (1 - t) / 4};
        const double Nr[4] = {(1 + t) / 4, -(1 + t) / 4, -(1 - t) / 4, (1 - t) / 4};
        const double Nt[4] = {(1 + r) / 4, (1 - r) / 4, -(1 - r) / 4, -(1 + r) / 4};
        double yr = 0, yt = 0, zr = 0, zt = 0, v = 0;
        for (int a = 0; a < 4; ++a) {
          const auto& x = p.section[c[a] - 1];
          yr += Nr[a] * x[0], yt += Nt[a] * x[0], zr += Nr[a] * x[1], zt += Nt[a] * x[1];
          v += N[a] * u(p.node(c[a], layer));
        }
        q += v * (yr * zt - yt * zr);
      }
  return q;
}

// The box of `box` (nx x ny x nz bricks) as cells of the cell loops: each
// brick as two prisms over the triangles (1, 2, 3) and (1, 3, 4) of its top
// face (corners 1-4 over 5-8), in rows of box.nodes words: 8-node rows with
// the collapsed corners (word 4 = word 3, word 8 = word 7), or 6-node rows.
// The words of each end triangle rise with the node numbers, so that the cut
// of the cell loops meets its neighbours' on the same face diagonals. Bricks
// for which `as_tetrahedra(ex, ey, ez)` holds give the three tetrahedra of
// that cut (words (1, 2, 3, 7), (1, 2, 7, 6), (1, 5, 6, 7)) as tetrahedron
// rows instead (words from the fifth on 0, corners in the order of positive
// volume). Use as box.own_rows.
inline std::vector<std::vector<int>> prism_rows(
    const HexaDeck& box, const std::function<bool(int, int, int)>& as_tetrahedra = {}) {
  HexaDeck bricks = box;
  bricks.nodes = 8;
  bricks.own_rows.clear();
  bricks.edit_rows = nullptr;
  const auto b = bricks.rows();
  std::map<int, std::array<double, 3>> at;  // node coordinates
  for (const auto& [g, n] : bricks.numbering())
    at[n] = {bricks.x(std::get<0>(g)), bricks.y(std::get<1>(g)), bricks.z(std::get<2>(g))};
  static constexpr int CUT[3][4] = {{1, 2, 3, 7}, {1, 2, 7, 6}, {1, 5, 6, 7}};
  std::vector<std::vector<int>> out;
  std::size_t e = 0;
  for (int ez = 0; ez < box.nz; ++ez)
    for (int ey = 0; ey < box.ny; ++ey)
      for (int ex = 0; ex < box.nx; ++ex, ++e) {
        const auto& r = b[e];
        for (const auto& tri : {std::array<int, 3>{0, 1, 2}, std::array<int, 3>{0, 2, 3}}) {
          std::array<int, 3> c = tri;
          std::sort(c.begin(), c.end(), [&](int i, int j) { return r[i] < r[j]; });
          const int w[8] = {r[c[0]], r[c[1]], r[c[2]], r[c[2]], r[c[0] + 4], r[c[1] + 4], r[c[2] + 4], r[c[2] + 4]};
          if (as_tetrahedra && as_tetrahedra(ex, ey, ez)) {
            for (const auto& t : CUT) {
              std::vector<int> row(static_cast<std::size_t>(box.nodes) + 1, 0);
              for (int k = 0; k < 4; ++k) row[k] = w[t[k] - 1];
              // Corners 2 and 3 exchanged where 1, 2, 3 run clockwise seen
              // from 4 (the input takes tetrahedron rows of positive volume).
              double a[3][3];
              for (int k = 0; k < 3; ++k)
                for (int q = 0; q < 3; ++q) a[k][q] = at[row[k + 1]][q] - at[row[0]][q];
              const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                                 a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                                 a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
              if (det < 0.0) std::swap(row[1], row[2]);
              row.back() = box.material;
              out.push_back(row);
            }
          } else if (box.nodes == 8) {
            out.push_back({w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], box.material});
          } else {
            out.push_back({w[0], w[1], w[2], w[4], w[5], w[6], box.material});
          }
        }
      }
  return out;
}

// The full annulus r1 < r < r2 (by default 1 < r < 2), 0 < z < H, of
// nr x nt x 1 bricks as the own mesh of `d` (node (i, j, k) at r = r1 +
// (r2 - r1) i / nr, theta = 2 pi j / nt, z = H k), in 8-node brick rows of
// material 1.
inline void annulus_mesh(HexaDeck& d, int nr, int nt, double H, double r1 = 1.0, double r2 = 2.0) {
  const double pi = std::acos(-1.0);
  auto id = [&](int i, int j, int k) { return (k * nt + j % nt) * (nr + 1) + i + 1; };
  d.own_nodes.clear();
  d.own_rows.clear();
  for (int k = 0; k <= 1; ++k)
    for (int j = 0; j < nt; ++j)
      for (int i = 0; i <= nr; ++i) {
        const double r = r1 + (r2 - r1) * i / nr, t = 2 * pi * j / nt;
        d.own_nodes.push_back({r * std::cos(t), r * std::sin(t), H * k});
      }
  for (int j = 0; j < nt; ++j)
    for (int i = 0; i < nr; ++i)
      d.own_rows.push_back({id(i, j, 1), id(i + 1, j, 1), id(i + 1, j + 1, 1), id(i, j + 1, 1), id(i, j, 0),
                            id(i + 1, j, 0), id(i + 1, j + 1, 0), id(i, j + 1, 0), 1});
}

}  // namespace golt::test
