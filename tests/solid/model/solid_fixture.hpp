// Box meshes of the solid model for its tests and its benchmark: a box
// [0,Lx] x [0,Ly] x [0,Lz] of nx x ny x nz cells, each cell one 8-node
// hexahedron (FUNHEX node order) or six tetrahedra along its main diagonal
// (4 nodes, or 5 with a bubble node at each tetrahedron's centroid). Each
// cell's element kind comes from a callback on its (i, j, k); interior grid
// nodes can be moved by a deterministic amount to distort the cells.
//
// The arrays are laid out as SOLTET and SOLDRV take them: CORD(3, NP),
// NEL(NNOD + 1, NET) with the kind last, NODREC(11, NP) (codes to be set by
// the test). Grid nodes come first, numbered x fastest; bubble nodes follow.
// SoltetCall and SoldrvCall hold the other arrays of one call and its
// argument struct; tension_bar() is the bar of the tension test.
#pragma once
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "base/work_array.hpp"
#include "solid/model/soldrv.hpp"
#include "solid/model/soltet.hpp"

namespace golt::test::solid {

enum class Cell { Tet4, Tet5, Hex8 };

inline int nodes_of(Cell c) { return c == Cell::Tet4 ? 4 : c == Cell::Tet5 ? 5 : 8; }

struct SolidMesh {
  Cell cell = Cell::Hex8;
  int nx = 1, ny = 1, nz = 1;
  double Lx = 1.0, Ly = 1.0, Lz = 1.0;
  int nnod = 8;
  int np = 0, net = 0;
  std::vector<double> cord;          // (3, NP)
  std::vector<std::int32_t> nel;     // (NNOD + 1, NET)
  std::vector<std::int32_t> nodrec;  // (11, NP)
  // Grid index of each grid node (-1 for bubble nodes).
  std::vector<std::array<int, 3>> grid;

  int grid_node(int i, int j, int k) const { return (k * (ny + 1) + j) * (nx + 1) + i + 1; }
  double& x(int node, int c) { return cord[3 * (node - 1) + c]; }
  double x(int node, int c) const { return cord[3 * (node - 1) + c]; }
  std::int32_t& rec(int node, int w) { return nodrec[11 * (node - 1) + (w - 1)]; }
  std::int32_t* row(int e) { return &nel[static_cast<std::size_t>(nnod + 1) * (e - 1)]; }
  const std::int32_t* row(int e) const { return &nel[static_cast<std::size_t>(nnod + 1) * (e - 1)]; }
  bool on_boundary(int node) const {
    const auto& g = grid[node - 1];
    if (g[0] < 0) return false;
    return g[0] == 0 || g[0] == nx || g[1] == 0 || g[1] == ny || g[2] == 0 || g[2] == nz;
  }
};

// Six times the signed volume of the tetrahedron a, b, c, d.
inline double tet_volume6(const SolidMesh& m, int a, int b, int c, int d) {
  double u[3], v[3], w[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = m.x(b, k) - m.x(a, k);
    v[k] = m.x(c, k) - m.x(a, k);
    w[k] = m.x(d, k) - m.x(a, k);
  }
  return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) +
         u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// `kind(i, j, k)` gives the element kind of cell (i, j, k); `distortion` moves
// interior grid nodes by up to that fraction of the cell size in each
// direction (0: a regular grid).
inline SolidMesh box_mesh(Cell cell, int nx, int ny, int nz, double Lx, double Ly, double Lz,
                          const std::function<int(int, int, int)>& kind, double distortion = 0.0) {
  SolidMesh m;
  m.cell = cell;
  m.nx = nx, m.ny = ny, m.nz = nz;
  m.Lx = Lx, m.Ly = Ly, m.Lz = Lz;
  m.nnod = nodes_of(cell);
  const int ngrid = (nx + 1) * (ny + 1) * (nz + 1);
  const int ncell = nx * ny * nz;
  m.net = cell == Cell::Hex8 ? ncell : 6 * ncell;
  m.np = ngrid + (cell == Cell::Tet5 ? m.net : 0);
  m.cord.assign(3 * static_cast<std::size_t>(m.np), 0.0);
  m.nodrec.assign(11 * static_cast<std::size_t>(m.np), 0);
  m.grid.assign(m.np, {-1, -1, -1});
  m.nel.assign(static_cast<std::size_t>(m.nnod + 1) * m.net, 0);
  const double h[3] = {Lx / nx, Ly / ny, Lz / nz};
  std::uint64_t state = 0x9e3779b97f4a7c15ULL;
  auto unit = [&state]() {  // splitmix64 in [-1, 1)
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z ^= z >> 31;
    return static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0;
  };
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) {
        const int n = m.grid_node(i, j, k);
        m.grid[n - 1] = {i, j, k};
        const int idx[3] = {i, j, k};
        const int last[3] = {nx, ny, nz};
        const bool interior = i > 0 && i < nx && j > 0 && j < ny && k > 0 && k < nz;
        for (int c = 0; c < 3; ++c) {
          m.x(n, c) = h[c] * idx[c];
          if (interior) m.x(n, c) += distortion * h[c] * unit();
          if (idx[c] == last[c]) m.x(n, c) = c == 0 ? Lx : c == 1 ? Ly : Lz;
        }
      }
  int e = 0;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        auto g = [&](int a, int b, int c) { return m.grid_node(i + a, j + b, k + c); };
        const int kd = kind(i, j, k);
        if (cell == Cell::Hex8) {
          std::int32_t* r = m.row(++e);
          const int nodes[8] = {g(1, 1, 1), g(0, 1, 1), g(0, 0, 1), g(1, 0, 1),
                                g(1, 1, 0), g(0, 1, 0), g(0, 0, 0), g(1, 0, 0)};
          for (int q = 0; q < 8; ++q) r[q] = nodes[q];
          r[8] = kd;
          continue;
        }
        const int c000 = g(0, 0, 0), c111 = g(1, 1, 1);
        const int ring[6] = {g(1, 0, 0), g(1, 1, 0), g(0, 1, 0), g(0, 1, 1), g(0, 0, 1), g(1, 0, 1)};
        for (int t = 0; t < 6; ++t) {
          int a = c000, b = ring[t], c = ring[(t + 1) % 6], d = c111;
          const double v6 = tet_volume6(m, a, b, c, d);
          if (v6 == 0.0) throw std::runtime_error("flat tetrahedron in the box mesh");
          if (v6 < 0.0) std::swap(c, d);
          std::int32_t* r = m.row(++e);
          r[0] = a, r[1] = b, r[2] = c, r[3] = d;
          if (cell == Cell::Tet5) {
            const int bubble = ngrid + e;
            for (int q = 0; q < 3; ++q)
              m.x(bubble, q) = 0.25 * (m.x(a, q) + m.x(b, q) + m.x(c, q) + m.x(d, q));
            r[4] = bubble;
          }
          r[m.nnod] = kd;
        }
      }
  return m;
}

// The corner nodes of the faces of element e (three for a tetrahedron, four
// for a hexahedron) that lie on the plane x = x0, with their areas.
struct Face {
  std::vector<int> nodes;
  double area = 0.0;
};

inline std::vector<Face> faces_on_plane_x(const SolidMesh& m, int e, double x0) {
  static const int tet_faces[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}};
  static const int hex_faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                      {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  std::vector<Face> out;
  const std::int32_t* r = m.row(e);
  auto on = [&](int local) { return std::fabs(m.x(r[local], 0) - x0) < 1e-12; };
  auto tri_area = [&](int a, int b, int c) {
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
      u[k] = m.x(b, k) - m.x(a, k);
      v[k] = m.x(c, k) - m.x(a, k);
    }
    const double cx = u[1] * v[2] - u[2] * v[1], cy = u[2] * v[0] - u[0] * v[2],
                 cz = u[0] * v[1] - u[1] * v[0];
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
  };
  if (m.cell == Cell::Hex8) {
    for (const auto& f : hex_faces) {
      if (!(on(f[0]) && on(f[1]) && on(f[2]) && on(f[3]))) continue;
      Face face;
      for (int q : f) face.nodes.push_back(r[q]);
      face.area = tri_area(r[f[0]], r[f[1]], r[f[2]]) + tri_area(r[f[0]], r[f[2]], r[f[3]]);
      out.push_back(face);
    }
  } else {
    for (const auto& f : tet_faces) {
      if (!(on(f[0]) && on(f[1]) && on(f[2]))) continue;
      out.push_back({{r[f[0]], r[f[1]], r[f[2]]}, tri_area(r[f[0]], r[f[1]], r[f[2]])});
    }
  }
  return out;
}

// The arrays of one SOLTET call over a mesh and its arguments: NDOF = 3,
// NDIM = NNOD, the listing unit and the first free word as given.
struct SoltetCall {
  SolidMesh m;
  std::vector<std::int32_t> IDSOL, MAXA, MHT;
  std::vector<double> USOL, FSOL;
  SOLTETArgs a;

  SoltetCall(SolidMesh mesh, std::int32_t listing, std::int32_t first_free)
      : m(std::move(mesh)),
        IDSOL(3 * m.np, -7),
        MAXA(3 * m.np + 1, 0),
        MHT(3 * m.np + 1, 0),
        USOL(3 * m.np, 0.0),
        FSOL(3 * m.np, 0.0) {
    a = {.NODREC = m.nodrec.data(), .IDSOL = IDSOL.data(), .CORD = m.cord.data(), .USOL = USOL.data(),
         .NEL = m.nel.data(), .MAXA = MAXA.data(), .NP = m.np, .NET = m.net, .NNOD = m.nnod,
         .MHT = MHT.data(), .FSOL = FSOL.data(), .NDOF = 3, .LMAX = first_free, .NTOT = NTOT,
         .NDIM = m.nnod, .IIZLAZ = listing, .KKORAK = 1, .TOLSOL = 1e-6, .MAXIT = 5, .DTSOL = 1.0};
  }
  double u(int node, int k) const { return USOL[3 * (node - 1) + k]; }
  std::int32_t id(int node, int k) const { return IDSOL[3 * (node - 1) + k]; }
};

// The same for SOLDRV: CNEW starts at -5 and VMSH at -6 everywhere, DT = 0.5.
struct SoldrvCall {
  SolidMesh m;
  std::vector<std::int32_t> IDSOL, MAXA, MHT;
  std::vector<double> CNEW, VMSH;
  SOLDRVArgs a;

  SoldrvCall(SolidMesh mesh, std::int32_t listing, std::int32_t first_free)
      : m(std::move(mesh)),
        IDSOL(3 * m.np, 0),
        MAXA(3 * m.np + 1, 0),
        MHT(3 * m.np + 1, 0),
        CNEW(3 * m.np, -5.0),
        VMSH(3 * m.np, -6.0) {
    a = {.NODREC = m.nodrec.data(), .IDSOL = IDSOL.data(), .CORD = m.cord.data(), .CNEW = CNEW.data(),
         .NEL = m.nel.data(), .MAXA = MAXA.data(), .NP = m.np, .NET = m.net, .NNOD = m.nnod,
         .MHT = MHT.data(), .NDOF = 3, .LMAX = first_free, .NTOT = NTOT, .VMSH = VMSH.data(),
         .DT = 0.5, .NDIM = m.nnod, .IIZLAZ = listing};
  }
};

// A bar [0,Lx] x [0,Ly] x [0,Lz] of nx x ny x nz cells: the solid (kind 2)
// up to x = Lx (nx - 1) / nx, one layer of the region beside it (kind 1)
// beyond; symmetry codes (NODREC words 6-8) on x = 0, y = 0, z = 0; FSOL the
// consistent loads of a uniform traction sigma on the loaded end, divided by
// the driver's load factor 1.0E-5.
inline SoltetCall tension_bar(Cell cell, double sigma, std::int32_t listing, std::int32_t first_free,
                              int nx = 4, int ny = 2, int nz = 2, double Lx = 4.0, double Ly = 1.0,
                              double Lz = 1.5) {
  auto m = box_mesh(cell, nx, ny, nz, Lx, Ly, Lz, [nx](int i, int, int) { return i < nx - 1 ? 2 : 1; });
  for (int n = 1; n <= m.np; ++n)
    for (int k = 0; k < 3; ++k) m.rec(n, 6 + k) = m.x(n, k) == 0.0 ? 1 : 0;
  SoltetCall p(std::move(m), listing, first_free);
  const double end = Lx * (nx - 1) / nx;
  for (int e = 1; e <= p.m.net; ++e) {
    if (p.m.row(e)[p.m.nnod] != 2) continue;
    for (const auto& f : faces_on_plane_x(p.m, e, end))
      for (int n : f.nodes) p.FSOL[3 * (n - 1)] += sigma * f.area / f.nodes.size() / 1.0e-5;
  }
  return p;
}

}  // namespace golt::test::solid
