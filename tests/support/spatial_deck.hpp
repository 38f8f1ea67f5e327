// Input decks of structured box meshes of linear tetrahedra for whole-program
// tests: a box [0,Lx] x [0,Ly] x [0,Lz] of nx x ny x nz hexahedra, each split
// into six tetrahedra along its main diagonal (the split is the same in every
// hexahedron, so neighbouring faces match). Card layouts as PlaneDeck writes
// them, with a spatial group (NETIP = 3) and 4 nodes per element.
#pragma once
#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace golt::test {

struct SpatialDeck {
  std::string title = "SPATIAL TEST DECK";
  int nx = 2, ny = 2, nz = 2;
  double Lx = 1.0, Ly = 1.0, Lz = 1.0;
  // BASIC-DATA-1
  int nstac = 1, nprint = 1, indfl = 1, ipenal = 1, iale = 0, ibound = 0;
  std::vector<std::pair<int, double>> periods = {{1, 1.0}};  // (steps, DT)
  // BASIC-DATA-2
  int ialfa = 0, iform = 0, maxit = 30, metod = 1, indfac = 0, indsym = 0, indspa = 0;
  int mband = 1;
  double epstr = 1e-8;
  int irest = 1;
  double penalt = 1.0e6;
  // material
  double dens = 1.0, visc = 1.0, cond = 1.0, spech = 1.0;
  // Fixed degree of freedom (1 u, 2 v, 3 w, 4 p, 5 T) at a point; pressures
  // are always fixed (penalty form, or conduction alone).
  std::function<bool(double, double, double, int)> fixed = [](double, double, double, int) {
    return false;
  };
  std::function<double(double, double, double, int)> value = [](double, double, double, int) {
    return 0.0;
  };
  // SURFACE-TRACTION-CARDs: element, nodes 1-4 (node 4 = 0: a triangle), flags x, y, z.
  std::vector<std::array<int, 8>> tractions;

  int node(int i, int j, int k) const { return (k * (ny + 1) + j) * (nx + 1) + i + 1; }
  double x(int i) const { return Lx * i / nx; }
  double y(int j) const { return Ly * j / ny; }
  double z(int k) const { return Lz * k / nz; }
  int np() const { return (nx + 1) * (ny + 1) * (nz + 1); }
  int net() const { return 6 * nx * ny * nz; }

  // Node number at grid point (i, j, k) and its coordinates.
  std::array<double, 3> xyz(int i, int j, int k) const { return {x(i), y(j), z(k)}; }

  std::string text() const {
    std::string d;
    char b[256];
    auto card = [&](const char* fmt, auto... a) {
      std::snprintf(b, sizeof b, fmt, a...);
      d += b;
      d += '\n';
    };
    card("%s", title.c_str());
    card("%5d", 2);
    card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", np(), 1, 1, nstac, static_cast<int>(periods.size()), nprint,
         indfl, ipenal, iale, ibound);
    card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d%10s", ialfa, 0, iform, maxit, "", epstr, metod, mband,
         indfac, indsym, indspa, "");
    card("%5d%5d", irest, 0);
    for (auto [n, dt] : periods) card("%5d%10.3E", n, dt);
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
          int c[5];
          for (int q = 1; q <= 5; ++q) c[q - 1] = fixed(x(i), y(j), z(k), q) ? 1 : 0;
          c[3] = 1;
          card("%d %d %d %d %d %d %.17g %.17g %.17g", node(i, j, k), c[0], c[1], c[2], c[3], c[4], x(i),
               y(j), z(k));
        }
    card("%5d%10d%5d%5d", 3, net(), 0, 0);
    card("%5d%5d%5d%10.3E", 1, 1, 4, penalt);
    int e = 0;
    static constexpr int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int ez = 0; ez < nz; ++ez)
      for (int ey = 0; ey < ny; ++ey)
        for (int ex = 0; ex < nx; ++ex)
          for (const auto& p : perms) {
            // Path from the hexahedron's low corner to its high corner, one
            // axis at a time: four of its points make one tetrahedron.
            int g[4][3];
            int cur[3] = {ex, ey, ez};
            for (int q = 0; q < 3; ++q) g[0][q] = cur[q];
            for (int s = 0; s < 3; ++s) {
              ++cur[p[s]];
              for (int q = 0; q < 3; ++q) g[s + 1][q] = cur[q];
            }
            int n[4];
            double c[4][3];
            for (int v = 0; v < 4; ++v) {
              n[v] = node(g[v][0], g[v][1], g[v][2]);
              c[v][0] = x(g[v][0]);
              c[v][1] = y(g[v][1]);
              c[v][2] = z(g[v][2]);
            }
            double a[3], bb[3], cc[3];
            for (int q = 0; q < 3; ++q) {
              a[q] = c[1][q] - c[0][q];
              bb[q] = c[2][q] - c[0][q];
              cc[q] = c[3][q] - c[0][q];
            }
            const double det = a[0] * (bb[1] * cc[2] - bb[2] * cc[1]) -
                               a[1] * (bb[0] * cc[2] - bb[2] * cc[0]) +
                               a[2] * (bb[0] * cc[1] - bb[1] * cc[0]);
            if (det < 0) std::swap(n[2], n[3]);
            card("%10d%10d%10d%10d%10d%10d", ++e, n[0], n[1], n[2], n[3], 1);
          }
    card("%10.4f%5d", dens, 0);
    if (indfl == 0 || indfl == 2) {
      card("%10.4f", cond);
      card("%10.4f", spech);
    }
    card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", 0.0, 0.0, 0.0, visc, 0.0, 0.0);
    std::vector<std::string> pv;
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
          for (int q = 1; q <= 5; ++q) {
            if (q == 4 || !fixed(x(i), y(j), z(k), q)) continue;
            const double v = value(x(i), y(j), z(k), q);
            if (v == 0.0) continue;
            std::snprintf(b, sizeof b, "%d %d 1 %.17g", node(i, j, k), q, v);
            pv.push_back(b);
          }
    card("%5d%10d%5d", static_cast<int>(pv.size()), static_cast<int>(tractions.size()), 0);
    for (const auto& l : pv) d += l + "\n";
    card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0);
    card("%5d%5d", 1, 2);
    card("%5d%5d", 1, 2);
    card("%10.3E%10.3E", 0.0, 1.0);
    card("%10.3E%10.3E", 1.0e6, 1.0);
    for (const auto& t : tractions) card("%10d%10d%10d%10d%10d%10d%10d%10d", t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]);
    card("STOP");
    return d;
  }
};

}  // namespace golt::test
