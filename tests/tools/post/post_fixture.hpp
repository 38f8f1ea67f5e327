// Meshes, views and refusal checks for the tests of the post-processing
// routines.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "output/results/results_fixture.hpp"
#include "tools/post/result_datasets.hpp"

namespace golt::post_test {

using results_test::Mesh;

inline RView3 gnode_of(Mesh& m) { return RView3(m.gnode.data(), 2, 6, m.np()); }
inline IView2 nel_of(Mesh& m) { return IView2(m.nel.data(), m.ndim + 1, m.net()); }
inline RView2 cord_of(Mesh& m) { return RView2(m.cord.data(), 3, m.np()); }
inline RView2 prit_of(Mesh& m) { return RView2(m.prit.data(), m.idprit, m.net()); }

inline post::StepResults step_of(Mesh& m, const std::string& title, double time, int step,
                                 double penalt) {
  post::StepResults s;
  s.GNODE = gnode_of(m);
  s.PRIT = prit_of(m);
  s.TITLE = title;
  s.TIME = time;
  s.KKORAK = step;
  s.PENALT = penalt;
  return s;
}

// A tube built in layers of vertical sections: section p holds a grid of 11
// x 6 nodes (66) in the plane through (p - 1) * 0.5 * n, n = (-sin t, cos t,
// 0), at width s = 0.1 i along d = (cos t, sin t, 0) and height 0.2 j; with
// ISECT = 1 sections 11 and 12 on carry 5 and 6 more nodes of their plane
// that no face uses. Each section's 50 bricks have their face (i, j), (i+1,
// j), (i+1, j+1), (i, j+1) in the section and their nodes 5-8 in the next
// one; one more layer of nodes closes the last bricks. The frame of every
// section is D = d, N = n, and u = s.
inline Mesh layered_tube(int sections, double theta, int isect = 0) {
  Mesh m;
  m.ndim = 8;
  const double d[2] = {std::cos(theta), std::sin(theta)}, n[2] = {-std::sin(theta), std::cos(theta)};
  std::vector<int> first;  // first node of each node layer
  for (int p = 1; p <= sections + 1; ++p) {
    first.push_back(m.np() + 1);
    const double o = 0.5 * (p - 1);
    auto add = [&](double s, double z) { m.add_node(s * d[0] + o * n[0], s * d[1] + o * n[1], z); };
    for (int j = 0; j < 6; ++j)
      for (int i = 0; i < 11; ++i) add(0.1 * i, 0.2 * j);
    const int extra = isect == 1 && p <= sections ? (p == 11 ? 5 : p > 11 ? 6 : 0) : 0;
    for (int k = 0; k < extra; ++k) add(2.0 + 0.1 * k, 0.0);
  }
  for (int p = 0; p < sections; ++p)
    for (int j = 0; j < 5; ++j)
      for (int i = 0; i < 10; ++i) {
        auto a = [&](int q, int ii, int jj) { return first[q] + jj * 11 + ii; };
        m.add_element({a(p, i, j), a(p, i + 1, j), a(p, i + 1, j + 1), a(p, i, j + 1),
                       a(p + 1, i, j), a(p + 1, i + 1, j), a(p + 1, i + 1, j + 1), a(p + 1, i, j + 1)});
      }
  m.fill();
  return m;
}

// Opens a new formatted file NAME on UNIT, as a caller does before a routine
// that writes on a unit it is given.
inline bool open_new(int unit, const std::string& name) {
  fio::OpenSpec how;
  how.path = name;
  how.status = fio::Status::Replace;
  return fio::open_unit(unit, how);
}

// Runs `f`, which must refuse its arguments: a RunStop with EXIT_INPUT and a
// message on the console that contains `words`.
template <class F>
void expect_refusal(F&& f, const std::string& words) {
  ::testing::internal::CaptureStdout();
  int status = -1;
  try {
    f();
  } catch (const RunStop& s) {
    status = s.status;
  }
  fio::flush_unit(fio::CONSOLE_OUT);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, EXIT_INPUT) << out;
  EXPECT_NE(out.find(words), std::string::npos) << "message: " << out;
}

}  // namespace golt::post_test
