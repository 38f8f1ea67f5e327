// The vessel example of examples/vessel end to end, cut down to a tiny mesh
// and one cycle of 4 steps at a tenth of its flow rate (Newton's iterations
// from rest need it on cells this coarse): its script meshes vessel.geo with
// gmsh's Python API, writes the deck with golt-gmsh and runs golt with the
// wall shear indices over the cycle. The inflow through the inlet must be
// the flow rate times the waveform at each printed step and the outflow
// equal to it: the pressure's corner functions sum to 1, so the discrete
// divergence integrates to zero over the mesh, which the 10-node cells'
// coupling integrates exactly on the example's cells of straight edges and
// on cells curved to the wall (--curved-cells) alike (on these the 4-point
// rule, taken before, had lost 6e-3 of the flow on this mesh, 2e-5 on the
// example's, and the RCR outlet's pressure level drove a spurious flow
// that stopped the example at step 16). The run must leave
// its series and its wall shear file. Its RCR outlet's history holds the
// pressure of the RCR equation for the history's own flow, with the
// example's constants (backward Euler at the first step, BDF2 after), and
// the script plots it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

TEST(VesselExample, OneShortCycleOnATinyMeshBalancesItsFlowAndWritesItsSeriesAndIndices) {
  for (const std::string cells : {"", " --curved-cells"}) {
    SCOPED_TRACE(cells);
    TempDir dir;
    const std::string cmd = "/usr/bin/python3 '" + source_path("examples/vessel/vessel.py").string() +
                            "' --golt '" GOLT_BINARY "' --golt-gmsh '" GOLT_GMSH_BINARY
                            "' --dir . --h 0.3 --steps 4 --cycles 1 --flow-rate 0.14" + cells;
    const RunResult r = run_command(dir.path(), cmd);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    // The rows "t  Q set  Q inlet  Q outlet  dp" of the printed steps 2 and 4.
    std::map<double, std::array<double, 4>> rows;
    std::istringstream in(r.out);
    for (std::string line; std::getline(in, line);) {
      std::istringstream l(line);
      double t = 0;
      std::array<double, 4> v{};
      if (l >> t >> v[0] >> v[1] >> v[2] >> v[3]) rows[t] = v;
    }
    ASSERT_EQ(rows.size(), 2u) << r.out;
    // The flow rate 0.14 times the waveform: 0.5 at t = 0.5, 0.6 at t = 1.
    const std::map<double, double> set = {{0.5, 0.14 * 0.5}, {1.0, 0.14 * 0.6}};
    for (const auto& [t, q] : set) {
      ASSERT_EQ(rows.count(t), 1u) << t << "\n" << r.out;
      const auto& v = rows[t];
      EXPECT_NEAR(v[0], q, 1e-5) << t;
      EXPECT_NEAR(v[1], q, 1e-5 * q) << "inflow at t = " << t;   // the developed profile carries Q
      EXPECT_NEAR(v[2], v[1], 1e-6 * q) << "outflow at t = " << t;  // mass
    }
    const std::string series = read_file(dir.path() / "vessel.vtk.series");
    EXPECT_NE(series.find("\"GOLT0002.vtk\""), std::string::npos) << series;
    EXPECT_NE(series.find("\"GOLT0004.vtk\""), std::string::npos) << series;
    const std::string wss = read_file(dir.path() / "vessel.wss.vtk");
    EXPECT_NE(wss.find("SCALARS TAWSS"), std::string::npos);
    EXPECT_NE(wss.find("SCALARS OSI"), std::string::npos);
    EXPECT_NE(r.out.find("Wall shear indices over t = 0..1"), std::string::npos) << r.out;

    // P = P_c + R Q, C dP_c/dt = Q - P_c / RD, P_c = 0 at the start.
    const double R = 5800.0, C = 5.5e-6, RD = 91000.0, dt = 0.25;
    std::istringstream csv(read_file(dir.path() / "vessel.outlets.csv"));
    std::string header;
    std::getline(csv, header);
    EXPECT_EQ(header, "step,time,Q1,P1");
    std::vector<double> Pc = {0.0};
    for (std::string line; std::getline(csv, line);) {
      std::istringstream cells(line);
      std::vector<double> v;
      for (std::string cell; std::getline(cells, cell, ',');) v.push_back(std::stod(cell));
      ASSERT_EQ(v.size(), 4u) << line;
      const double Q = v[2], n = static_cast<double>(Pc.size());
      const double c = n == 1 ? (C / dt * Pc.back() + Q) / (C / dt + 1 / RD)
                              : (C / dt * (2 * Pc.back() - 0.5 * Pc[Pc.size() - 2]) + Q) / (1.5 * C / dt + 1 / RD);
      Pc.push_back(c);
      EXPECT_NEAR(v[3], c + R * Q, 1e-10 * (c + R * Q)) << "step " << v[0];
      EXPECT_NEAR(Q, rows.count(v[1]) ? rows[v[1]][2] : Q, 1e-6 * Q) << "the history's flow is the outflow";
    }
    EXPECT_EQ(Pc.size(), 5u) << "four steps";
    EXPECT_NE(r.out.find("The RCR outlet over the last cycle"), std::string::npos) << r.out;
    const std::string png = read_file(dir.path() / "vessel.outlet.png");
    EXPECT_EQ(png.substr(0, 4), "\x89PNG") << "the plot of P(t) and Q(t)";
  }
}

}  // namespace
}  // namespace golt::test
