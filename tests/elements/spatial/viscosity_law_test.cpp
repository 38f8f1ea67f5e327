// The shear-thinning viscosity law: its sample values to the bit, the
// threshold, and VISC3D's shear rate from nodal velocities and gradients.
#include <gtest/gtest.h>

#include <vector>

#include "elements/spatial/viscosity_law.hpp"

namespace golt {
namespace {

TEST(ViscosityLaw, SampleValuesAndThreshold) {
  struct Case {
    double g, start, mu;
  } cases[] = {
      {0.01, 1.0, 0.08279487160334055},
      {1.0, 1.0, 0.003956673149130038},
      {1e-8, 1.0, 0.15998311741634091},   // exactly at the threshold: the law applies
      {0.99e-8, 0.7, 0.7},                // below it: the running value stays
      {0.0, 0.7, 0.7},
      {1e6, 1.0, 0.0035 + 0.1565 * std::pow(std::pow(8.2e6, 0.64) + 1.0, -3.6992481203007523)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.g);
    double mu = c.start;
    shear_thinning_viscosity(c.g, mu);
    EXPECT_EQ(mu, c.mu);
  }
}

// Two nodes suffice: node 1 carries the gradient GD, node 2 none.
struct TwoNodes {
  std::vector<double> GD = {0, 0, 0, 0, 0, 0};
  std::vector<double> V = {0, 0, 0, 0, 0, 0};  // u1 u2 v1 v2 w1 w2
};

TEST(ViscosityLaw, Visc3dShearRateFromTheField) {
  // Node 1: dN/dx_j = e_j scaled; its velocity picks the gradient entry.
  struct Case {
    const char* what;
    double gd[3];   // gradient of node 1
    double v[3];    // velocity of node 1
    double expect;  // viscosity from a start of 0.5
  } cases[] = {
      // u = gamma y: G(1,2) = gamma, g = gamma / 2.
      {"simple shear", {0, 1, 0}, {0.02, 0, 0}, 0.0},
      {"no motion", {0, 1, 0}, {0, 0, 0}, 0.5},
      {"uniform translation", {0, 0, 0}, {3, 4, 5}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoNodes t;
    for (int j = 0; j < 3; ++j) t.GD[j] = c.gd[j];
    for (int i = 0; i < 3; ++i) t.V[2 * i] = c.v[i];
    double mu = 0.5;
    VISC3D(t.GD.data(), t.V.data(), mu, 2);
    double want = c.expect;
    if (c.expect == 0.0) {
      want = 0.5;
      shear_thinning_viscosity(0.01, want);
    }
    EXPECT_DOUBLE_EQ(mu, want);
  }
  // A rigid rotation u = -y, v = x has a skew-symmetric gradient: D = 0.
  std::vector<double> GD = {1, 0, 0, 0, 1, 0};  // node 1: grad x, node 2: grad y
  std::vector<double> V = {0, -1, 1, 0, 0, 0};  // u = -N2, v = N1
  double mu = 0.5;
  VISC3D(GD.data(), V.data(), mu, 2);
  EXPECT_EQ(mu, 0.5);
  VISC3D(GD.data(), V.data(), mu, 0);
  EXPECT_EQ(mu, 0.5);
}

}  // namespace
}  // namespace golt
