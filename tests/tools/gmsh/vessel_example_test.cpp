// The vessel example of examples/vessel end to end, cut down to a tiny mesh
// and one cycle of 4 steps at a tenth of its flow rate (Newton's iterations
// from rest need it on cells this coarse): its script meshes vessel.geo with
// gmsh's Python API, writes the deck with golt-gmsh and runs golt with the
// wall shear indices over the cycle. The inflow through the inlet must be
// the flow rate times the waveform at each printed step and the outflow
// equal to it: the pressure's corner functions sum to 1, so the discrete
// divergence integrates to zero over the mesh, which cells of straight edges
// (--straight-cells) integrate exactly (curved ones lose 6e-3 of the flow on
// this mesh to their quadrature, 2e-5 on the example's). The run must leave
// its series and its wall shear file.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>

#include "support/test_support.hpp"

namespace golt::test {
namespace {

TEST(VesselExample, OneShortCycleOnATinyMeshBalancesItsFlowAndWritesItsSeriesAndIndices) {
  TempDir dir;
  const std::string cmd = "/usr/bin/python3 '" + source_path("examples/vessel/vessel.py").string() +
                          "' --golt '" GOLT_BINARY "' --golt-gmsh '" GOLT_GMSH_BINARY
                          "' --dir . --h 0.3 --steps 4 --cycles 1 --flow-rate 0.14 --straight-cells";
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
}

}  // namespace
}  // namespace golt::test
