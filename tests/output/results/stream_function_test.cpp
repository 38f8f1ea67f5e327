// Stream function: exact psi of uniform and axisymmetric flows, the work
// array given back, the graphics dataset, the same psi and console lines
// whatever the node numbering, and a definite system on meshes with a node
// that no element holds or with parts of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "base/work_array.hpp"
#include "output/stream_function.hpp"
#include "output/results/results_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;

class Stream : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(results_test::open_graphics_unit(dir / "g.unv"));
  }
  void TearDown() override { fio::close_all(); }
  // psi of mesh m with velocities v(x, y).
  template <class F>
  void solve(Mesh& m, F&& v, int indsc = 0, int indax = 0) {
    for (int N = 1; N <= m.np(); ++N) {
      const double* x = m.x(N);
      m.gnode[12 * (N - 1) + 1] = v(x[0], x[1])[0];
      m.gnode[12 * (N - 1) + 3] = v(x[0], x[1])[1];
      m.gnode[12 * (N - 1) + 11] = -77.0;
    }
    std::int32_t lmax0 = 1001;
    STREAM(m.gnode.data(), m.cord.data(), m.nel.data(), m.ndim, m.net(), lmax0, m.np(), NTOT,
           "STREAM TEST", 4, 0.25, indsc, indax);
    EXPECT_EQ(lmax0, 1001);
  }
  double psi(const Mesh& m, int N) const { return m.gnode[12 * (N - 1) + 11]; }
  test::TempDir dir;
};

TEST_F(Stream, UniformFlowGivesTheExactStreamFunction) {
  for (int nodes : {4, 9}) {
    SCOPED_TRACE(nodes);
    Mesh m = results_test::plane_mesh(nodes, 3, 2, 2.0, 1.0);
    const double U = 2.0;
    solve(m, [&](double, double) { return std::array<double, 2>{U, 0.0}; });
    EXPECT_EQ(psi(m, m.np()), 0.0);
    for (int N = 1; N <= m.np(); ++N) EXPECT_NEAR(psi(m, N), -U * (m.x(N)[1] - 1.0), 1e-10) << N;
  }
}

TEST_F(Stream, AxisymmetricFlowCarriesTheRadius) {
  // vx = 0, vy = 1: d psi/dx = r vy = x, so psi = (x^2 - W^2) / 2 with the
  // radius, psi = x - W without it.
  Mesh m = results_test::plane_mesh(9, 2, 2, 2.0, 1.0);
  auto up = [](double, double) { return std::array<double, 2>{0.0, 1.0}; };
  solve(m, up, 0, 1);
  for (int N = 1; N <= m.np(); ++N) {
    const double x = m.x(N)[0];
    EXPECT_NEAR(psi(m, N), (x * x - 4.0) / 2.0, 1e-10) << N;
  }
  solve(m, up, 0, 0);
  for (int N = 1; N <= m.np(); ++N) EXPECT_NEAR(psi(m, N), m.x(N)[0] - 2.0, 1e-10) << N;
}

TEST_F(Stream, GraphicsDatasetOnlyWithoutChosenSteps) {
  Mesh m = results_test::plane_mesh(4, 2, 2);
  auto flow = [](double x, double y) { return std::array<double, 2>{y, -x}; };
  solve(m, flow, 1);
  EXPECT_NEAR(psi(m, 1), 1.0, 1e-12);  // psi = 1 - (x^2 + y^2)/2 at the corners
  fio::flush_unit(59);
  EXPECT_EQ(test::read_file(dir / "g.unv"), "");
  solve(m, flow, 0);
  fio::close_unit(59);
  auto r = results_test::run_reader("unv", dir / "g.unv");
  ASSERT_EQ(r.status, 0) << r.text;
  EXPECT_EQ(r.numbers({"R6", "1"}), (std::vector<double>{2, 1, 1, 35, 2, 1}));
  EXPECT_EQ(r.numbers({"R7", "1"}), (std::vector<double>{1, 1, 4}));
  EXPECT_NEAR(r.numbers({"N", "1", "1"})[0], psi(m, 1), 1e-5);
  auto lines = results_test::file_lines(dir / "g.unv");
  EXPECT_EQ(lines[3], " NODAL STREAMLINES");
  EXPECT_EQ(lines[6], " LOAD CASE         4");
}

// The mesh with node N renamed new_of[N - 1] (the last node kept last, as
// psi is fixed there).
Mesh renumbered(const Mesh& m, const std::vector<int>& new_of) {
  Mesh r = m;
  for (int N = 1; N <= m.np(); ++N)
    for (int k = 0; k < 3; ++k) r.cord[3 * (new_of[N - 1] - 1) + k] = m.cord[3 * (N - 1) + k];
  r.ccord = r.cord;
  for (std::size_t i = 0; i < r.nel.size(); ++i)
    if (i % (m.ndim + 1) != static_cast<std::size_t>(m.ndim)) r.nel[i] = new_of[m.nel[i] - 1];
  r.fill();
  return r;
}

TEST_F(Stream, SamePsiAndConsoleLinesWhateverTheNodeNumbering) {
  // A flow that no element reproduces exactly: psi is a least-squares fit,
  // and a wrong coupling in either numbering would show.
  auto flow = [](double x, double y) { return std::array<double, 2>{std::sin(2 * y) + x * y, std::cos(3 * x)}; };
  for (int nodes : {4, 9}) {
    SCOPED_TRACE(nodes);
    Mesh a = results_test::plane_mesh(nodes, 7, 5, 2.0, 1.0);
    // A scattered numbering: a stride through the nodes but the last.
    const int np = a.np();
    std::vector<int> new_of(np);
    for (int N = 1; N < np; ++N) new_of[N - 1] = 1 + (N - 1) * 37 % (np - 1);
    new_of[np - 1] = np;
    ASSERT_EQ(std::gcd(37, np - 1), 1);
    Mesh b = renumbered(a, new_of);
    std::string console[2];
    int k = 0;
    for (Mesh* m : {&a, &b}) {
      testing::internal::CaptureStdout();
      solve(*m, flow, 1);
      fio::flush_all();
      console[k++] = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(console[0], console[1]);
    EXPECT_NE(console[0].find("ITER_S="), std::string::npos);
    double scale = 0.0;
    for (int N = 1; N <= np; ++N) scale = std::max(scale, std::abs(psi(a, N)));
    ASSERT_GT(scale, 0.1);
    for (int N = 1; N <= np; ++N) EXPECT_NEAR(psi(b, new_of[N - 1]), psi(a, N), 1e-12 * scale) << N;
  }
}

// The mesh with a node that no element holds put in at number `at` (1 ..
// NP + 1); new_of[N - 1] is the number node N of m gets.
Mesh with_loose_node(const Mesh& m, int at, std::vector<int>& new_of) {
  const int np = m.np();
  new_of.resize(np);
  for (int N = 1; N <= np; ++N) new_of[N - 1] = N < at ? N : N + 1;
  Mesh r = m;
  r.cord.assign(3 * (np + 1), 0.0);
  for (int N = 1; N <= np; ++N)
    for (int k = 0; k < 3; ++k) r.cord[3 * (new_of[N - 1] - 1) + k] = m.cord[3 * (N - 1) + k];
  r.cord[3 * (at - 1)] = 3.0;
  r.cord[3 * (at - 1) + 1] = 2.0;
  for (std::size_t i = 0; i < r.nel.size(); ++i)
    if (i % (m.ndim + 1) != static_cast<std::size_t>(m.ndim)) r.nel[i] = new_of[m.nel[i] - 1];
  r.fill();
  return r;
}

TEST_F(Stream, ANodeNoElementHoldsLeavesTheSystemDefiniteAndTheLevelAsItWas) {
  // The node takes no part in the solve (psi = 0 there), wherever it is
  // numbered: psi = 0 had been held at it when it was the last node, which
  // left the level of the mesh free (walls of the channel at 0.280 and
  // -0.387 in place of 0.667 and 0), and as a free equation it had no
  // terms, a "not positive definite" pivot of its own.
  auto flow = [](double x, double y) { return std::array<double, 2>{std::sin(2 * y) + x * y, std::cos(3 * x)}; };
  for (const int nodes : {4, 9})
    for (const int indax : {0, 1}) {
      Mesh a = results_test::plane_mesh(nodes, 4, 3, 2.0, 1.0);
      solve(a, flow, 1, indax);
      std::vector<double> want(a.np());
      for (int N = 1; N <= a.np(); ++N) want[N - 1] = psi(a, N);
      for (const int at : {1, a.np() / 2, a.np() + 1}) {
        SCOPED_TRACE(testing::Message() << nodes << " nodes, INDAX " << indax << ", the node at " << at);
        std::vector<int> new_of;
        Mesh b = with_loose_node(a, at, new_of);
        testing::internal::CaptureStdout();
        solve(b, flow, 1, indax);
        fio::flush_all();
        const std::string console = testing::internal::GetCapturedStdout();
        EXPECT_EQ(console.find("NOT POSITIVE"), std::string::npos) << console;
        EXPECT_EQ(psi(b, at), 0.0);
        for (int N = 1; N <= a.np(); ++N) EXPECT_NEAR(psi(b, new_of[N - 1]), want[N - 1], 1e-12) << N;
      }
    }
}

TEST_F(Stream, EachPartOfTheMeshTakesItsLevelAtItsOwnLastNode) {
  // Two rectangles that share no node, under uniform flow: psi = -U (y - 1)
  // on both, each held at 0 at its highest node (the first part's level was
  // free, a singular system).
  for (const int nodes : {4, 9}) {
    SCOPED_TRACE(nodes);
    const Mesh one = results_test::plane_mesh(nodes, 2, 2, 1.0, 1.0);
    Mesh m = one;
    const int np = one.np();
    for (int N = 1; N <= np; ++N) m.add_node(one.x(N)[0] + 2.0, one.x(N)[1], 0.0);
    for (int I = 0; I < one.net(); ++I) {
      std::vector<std::int32_t> e(one.nel.begin() + I * (nodes + 1), one.nel.begin() + I * (nodes + 1) + nodes);
      for (auto& n : e) n += np;
      m.add_element(e);
    }
    m.fill();
    testing::internal::CaptureStdout();
    solve(m, [](double, double) { return std::array<double, 2>{2.0, 0.0}; });
    fio::flush_all();
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(console.find("NOT POSITIVE"), std::string::npos) << console;
    for (int N = 1; N <= m.np(); ++N) EXPECT_NEAR(psi(m, N), -2.0 * (m.x(N)[1] - 1.0), 1e-10) << N;
  }
}

}  // namespace
}  // namespace golt
