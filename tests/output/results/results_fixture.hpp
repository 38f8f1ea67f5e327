// Small meshes with prescribed fields for the result-file tests, and the
// external readers run on the files they produce.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt::results_test {

// A mesh with node records: GNODE(2,6,NP) holds the fields below at the
// input coordinates, previous values differ from the current ones.
struct Mesh {
  int netip = 3;
  int ndim = 8;
  std::vector<double> cord, ccord;  // (3,NP)
  std::vector<std::int32_t> nel;    // (NDIM+1,NET)
  std::vector<std::int32_t> id;     // (6,NP)
  std::vector<double> gnode, shear, sile, prit;
  int idprit = 4;
  int np() const { return static_cast<int>(cord.size() / 3); }
  int net() const { return static_cast<int>(nel.size() / (ndim + 1)); }

  int add_node(double x, double y, double z) {
    cord.insert(cord.end(), {x, y, z});
    return np();
  }
  void add_element(std::vector<std::int32_t> nodes) {
    nodes.resize(ndim + 1, 0);
    nodes[ndim] = 1;  // material word
    nel.insert(nel.end(), nodes.begin(), nodes.end());
  }
  static double vx(const double* x) { return x[0] + 2 * x[1]; }
  static double vy(const double* x) { return 3 * x[2] - x[0]; }
  static double vz(const double* x) { return 0.5 + x[1]; }
  static double pr(const double* x) { return 10 * x[0] - x[1]; }
  static double tm(const double* x) { return 100 + x[2]; }
  // Fills the fields; the current coordinates are the input ones moved by
  // (0.01 x, -0.02 y, 0.03 z).
  void fill() {
    const int n = np();
    gnode.assign(12 * n, 0.0);
    shear.assign(3 * n, 0.0);
    sile.assign(netip * n, 0.0);
    id.assign(6 * n, 0);
    ccord = cord;
    for (int N = 0; N < n; ++N) {
      const double* x = &cord[3 * N];
      double* g = &gnode[12 * N];
      const double cur[6] = {vx(x), vy(x), vz(x), pr(x), tm(x), 7.0 + N};
      for (int k = 0; k < 6; ++k) {
        g[2 * k + 1] = cur[k];
        g[2 * k] = cur[k] - 0.25 * (k + 1);
      }
      for (int k = 0; k < 3; ++k) shear[3 * N + k] = (k + 1) * 0.1 * (N + 1);
      for (int k = 0; k < netip; ++k) sile[netip * N + k] = -(k + 1.0) * (N + 1);
      ccord[3 * N] += 0.01 * x[0];
      ccord[3 * N + 1] -= 0.02 * x[1];
      ccord[3 * N + 2] += 0.03 * x[2];
      for (int k = 0; k < 6; ++k) id[6 * N + k] = (k < 5) ? 5 * N + k + 1 : 0;
    }
    prit.assign(idprit * net(), 0.0);
    for (int I = 0; I < net(); ++I)
      for (int j = 0; j < idprit; ++j) prit[idprit * I + j] = 100.0 * (I + 1) + j + 1;
  }
  double cur(int k, int N) const { return gnode[12 * (N - 1) + 2 * (k - 1) + 1]; }
  double prev(int k, int N) const { return gnode[12 * (N - 1) + 2 * (k - 1)]; }
  const double* x(int N) const { return &cord[3 * (N - 1)]; }
};

// Unit cube [0,1]^3 as one brick in the node order of the hexahedron kernel
// (words 1-4 on the face z = 1, 5-8 below them).
inline void add_brick(Mesh& m, double x0, double y0, double z0, std::vector<int>* ids = nullptr) {
  const double c[8][3] = {{1, 1, 1}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1},
                          {1, 1, 0}, {0, 1, 0}, {0, 0, 0}, {1, 0, 0}};
  std::vector<std::int32_t> nodes;
  for (auto& p : c) nodes.push_back(m.add_node(x0 + p[0], y0 + p[1], z0 + p[2]));
  if (ids) ids->assign(nodes.begin(), nodes.end());
  m.add_element(nodes);
}

// 8-node mesh of a brick, a prism (word 4 = word 3) and a tetrahedron
// (word 5 = 0), each on nodes of its own.
inline Mesh mixed_mesh() {
  Mesh m;
  m.ndim = 8;
  add_brick(m, 0, 0, 0);
  std::vector<std::int32_t> p;
  for (auto q : {std::array<double, 3>{3, 1, 1}, {2, 1, 1}, {2, 0, 1}, {3, 1, 0}, {2, 1, 0}, {2, 0, 0}})
    p.push_back(m.add_node(q[0], q[1], q[2]));
  m.add_element({p[0], p[1], p[2], p[2], p[3], p[4], p[5], p[5]});
  std::vector<std::int32_t> t;
  for (auto q : {std::array<double, 3>{4, 0, 0}, {5, 0, 0}, {4, 1, 0}, {4, 0, 1}})
    t.push_back(m.add_node(q[0], q[1], q[2]));
  m.add_element({t[0], t[1], t[2], t[3], 0, 0, 0, 0});
  m.fill();
  return m;
}

// Tetrahedra with NDIM 4, 5, 10 or 11 nodes: the unit cube cut into five.
inline Mesh tet_mesh(int ndim) {
  Mesh m;
  m.ndim = ndim;
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  for (auto& p : c) m.add_node(p[0], p[1], p[2]);
  const int tets[5][4] = {{1, 2, 4, 5}, {2, 3, 4, 7}, {2, 5, 6, 7}, {4, 5, 7, 8}, {2, 4, 5, 7}};
  std::map<std::pair<int, int>, int> mid;
  auto edge = [&](int a, int b) {
    auto key = std::make_pair(std::min(a, b), std::max(a, b));
    auto it = mid.find(key);
    if (it != mid.end()) return it->second;
    const double* pa = m.x(a);
    const double* pb = m.x(b);
    const int n = m.add_node((pa[0] + pb[0]) / 2, (pa[1] + pb[1]) / 2, (pa[2] + pb[2]) / 2);
    mid[key] = n;
    return n;
  };
  for (auto& t : tets) {
    std::vector<std::int32_t> nodes(t, t + 4);
    if (ndim >= 10) {
      const int e[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
      for (auto& q : e) nodes.push_back(edge(t[q[0]], t[q[1]]));
    }
    if (ndim == 5 || ndim == 11) {
      double s[3] = {0, 0, 0};
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 3; ++k) s[k] += m.x(t[j])[k] / 4;
      nodes.push_back(m.add_node(s[0], s[1], s[2]));
    }
    m.add_element(nodes);
  }
  m.fill();
  return m;
}

// A fresh start for a result writer: no unit open, the common records
// reset, and the graphics unit 59 opened on `path` (replaced).
inline bool open_graphics_unit(const std::filesystem::path& path) {
  fio::close_all();
  reset_common_records();
  fio::OpenSpec how;
  how.path = path.string();
  how.status = fio::Status::Replace;
  return fio::open_unit(59, how);
}

// Plane rectangle [0,W]x[0,H] of nx x ny quadrilaterals with 4 or 9 nodes,
// local nodes 1 (+,+), 2 (-,+), 3 (-,-), 4 (+,-), mid-sides 5-8, centre 9.
inline Mesh plane_mesh(int nodes, int nx, int ny, double W = 1.0, double H = 1.0) {
  Mesh m;
  m.netip = 2;
  m.ndim = nodes;
  const int s = nodes == 9 ? 2 : 1;
  const int mx = s * nx + 1, my = s * ny + 1;
  for (int j = 0; j < my; ++j)
    for (int i = 0; i < mx; ++i) m.add_node(W * i / (mx - 1), H * j / (my - 1), 0.0);
  auto node = [&](int i, int j) { return j * mx + i + 1; };
  for (int ey = 0; ey < ny; ++ey)
    for (int ex = 0; ex < nx; ++ex) {
      const int i0 = ex * s, j0 = ey * s, i1 = i0 + s, j1 = j0 + s;
      std::vector<std::int32_t> e{node(i1, j1), node(i0, j1), node(i0, j0), node(i1, j0)};
      if (nodes == 9) {
        const int ic = i0 + 1, jc = j0 + 1;
        e.insert(e.end(), {node(ic, j1), node(i0, jc), node(ic, j0), node(i1, jc), node(ic, jc)});
      }
      m.add_element(e);
    }
  m.fill();
  return m;
}

// Output of a reader (tests/output/results/readers.py) on a file.
struct ReaderOutput {
  int status = -1;
  std::vector<std::vector<std::string>> rows;  // whitespace-split lines
  std::string text;
  // Rows whose first words are `head`.
  std::vector<std::vector<std::string>> with(std::initializer_list<std::string> head) const {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : rows) {
      if (r.size() < head.size()) continue;
      bool ok = true;
      std::size_t i = 0;
      for (const auto& h : head) ok = ok && r[i++] == h;
      if (ok) out.push_back(r);
    }
    return out;
  }
  // The numbers after the first `skip` words of the single row `head`.
  std::vector<double> numbers(std::initializer_list<std::string> head) const {
    auto r = with(head);
    EXPECT_EQ(r.size(), 1u) << "rows starting with the given words";
    std::vector<double> v;
    if (r.empty()) return v;
    for (std::size_t i = head.size(); i < r[0].size(); ++i) v.push_back(std::stod(r[0][i]));
    return v;
  }
};

inline ReaderOutput run_reader(const std::string& kind, const std::filesystem::path& file) {
  fio::flush_all();
  const std::string cmd = "/usr/bin/python3 '" +
                          test::source_path("tests/output/results/readers.py").string() + "' " +
                          kind + " '" + file.string() + "'";
  auto r = test::run_command(file.parent_path(), cmd);
  ReaderOutput out;
  out.status = r.status;
  out.text = r.out + r.err;
  std::istringstream in(r.out);
  for (std::string l; std::getline(in, l);) {
    std::istringstream w(l);
    std::vector<std::string> row;
    for (std::string t; w >> t;) row.push_back(t);
    if (!row.empty()) out.rows.push_back(row);
  }
  return out;
}

inline std::vector<std::string> file_lines(const std::filesystem::path& p) {
  std::vector<std::string> out;
  std::istringstream in(test::read_file(p));
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace golt::results_test
