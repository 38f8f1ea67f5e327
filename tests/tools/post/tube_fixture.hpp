// Meshes of 8-node hexahedra extruded from a plane cross-section, numbered
// layer by layer as the wall-force and tube-table routines read them, and
// the readers of their outputs.
#pragma once
#include <array>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "tools/post/post_fixture.hpp"

namespace golt::post_test {

// A test of routines with process-wide state and files: every unit closed
// and the common records at their program-start state before it, in a
// temporary directory of its own.
class PostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fio::close_all();
    reset_common_records();
  }
  void TearDown() override { fio::close_all(); }
  test::TempDir dir;
};

struct Section {
  std::vector<std::array<double, 2>> xy;  // nodes of the section
  std::vector<std::array<int, 4>> quads;  // 0-based corners, counterclockwise
};

// nx x ny rectangles over lx x ly, node (i, j) the (j (nx + 1) + i)-th.
inline Section grid(int nx, int ny, double lx, double ly) {
  Section s;
  for (int j = 0; j <= ny; ++j)
    for (int i = 0; i <= nx; ++i) s.xy.push_back({lx * i / nx, ly * j / ny});
  auto n = [&](int i, int j) { return j * (nx + 1) + i; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i) s.quads.push_back({n(i, j), n(i + 1, j), n(i + 1, j + 1), n(i, j + 1)});
  return s;
}

// LAYERS element layers of height DZ (node layers z = 0, DZ, ...), each node
// layer of SIZE nodes (the section's, then unused ones at x = y = 99); the
// elements of a layer in section order, nodes 1-4 on their upper face: a
// counterclockwise quad (q0, q1, q2, q3) gives the row q2 q3 q0 q1 above and
// below, the corner order of the hexahedron kernel.
inline Mesh extrude(const Section& s, int layers, double dz, int size = 0) {
  Mesh m;
  m.ndim = 8;
  const int S = size > 0 ? size : static_cast<int>(s.xy.size());
  for (int k = 0; k <= layers; ++k)
    for (int i = 0; i < S; ++i) {
      const bool used = i < static_cast<int>(s.xy.size());
      m.add_node(used ? s.xy[i][0] : 99.0, used ? s.xy[i][1] : 99.0, k * dz);
    }
  for (int k = 0; k < layers; ++k)
    for (const auto& q : s.quads) {
      auto up = [&](int c) { return (k + 1) * S + q[c] + 1; };
      auto low = [&](int c) { return k * S + q[c] + 1; };
      m.add_element({up(2), up(3), up(0), up(1), low(2), low(3), low(0), low(1)});
    }
  m.fill();
  return m;
}

// Views of the arrays the routines read.
inline IView2 id_of(Mesh& m) { return IView2(m.id.data(), 6, m.np()); }
inline RView2 shear_of(Mesh& m) { return RView2(m.shear.data(), 3, m.np()); }
inline RView2 sile_of(Mesh& m) { return RView2(m.sile.data(), m.netip, m.np()); }

// Node N's current value of degree of freedom k.
inline double& current(Mesh& m, int k, int N) { return m.gnode[12 * (N - 1) + 2 * (k - 1) + 1]; }

// The values of the records of a file written in D13.5 fields.
inline std::vector<std::vector<double>> d13_records(const std::string& path) {
  std::vector<std::vector<double>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<double> v;
    for (std::size_t k = 0; k + 13 <= line.size(); k += 13) {
      std::string f = line.substr(k, 13);
      for (char& c : f)
        if (c == 'D') c = 'E';
      v.push_back(std::stod(f));
    }
    out.push_back(v);
  }
  return out;
}

// The number after LABEL on the first line of the file that holds it.
inline double value_after(const std::string& path, const std::string& label) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const auto at = line.find(label);
    if (at == std::string::npos) continue;
    std::istringstream rest(line.substr(at + label.size()));
    double v = 0.0;
    rest >> v;
    return v;
  }
  ADD_FAILURE() << label << " not in " << path;
  return 0.0;
}

}  // namespace golt::post_test
