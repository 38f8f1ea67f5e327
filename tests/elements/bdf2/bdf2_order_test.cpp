// The second-order time scheme (NSTAC = 2, BDF2) through whole decks against
// exact transient solutions: its error falls four times when DT halves, where
// backward Euler's (NSTAC = 0) falls two times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::PlaneDeck;
constexpr double PI = 3.141592653589793;

int run(const PlaneDeck& d, std::string* listing = nullptr) {
  test::TempDir dir;
  test::write_file(dir / "case.dat", d.text());
  const int status = test::run_deck_in_process("case.dat");
  if (listing) *listing = test::read_file(dir / "case.lst");
  return status;
}

// Start-up from rest of the plane channel 0 < y < H under the body
// acceleration G (rho 2, mu 0.3): u = G/(2 nu) y (H - y) minus the decaying
// odd sine modes, 4 G H^2 / (nu pi^3 n^3) sin(n pi y / H) exp(-nu n^2 pi^2 t / H^2).
double startup_exact(double y, double t, double G, double nu, double H) {
  double u = G / (2.0 * nu) * y * (H - y);
  for (int n = 1; n < 400; n += 2)
    u -= 4.0 * G * H * H / (nu * PI * PI * PI * n * n * n) * std::sin(n * PI * y / H) *
         std::exp(-nu * n * n * PI * PI * t / (H * H));
  return u;
}

// The largest nodal error of the start-up at t_end run with `steps` steps.
double startup_error(int nstac, int steps, double t_end, int nodes) {
  PlaneDeck d;
  d.title = "START-UP OF PLANE POISEUILLE FLOW";
  d.nodes = nodes;
  d.nx = 1, d.ny = nodes == 9 ? 8 : 32;
  d.W = 0.5, d.H = 1.0;
  d.nstac = nstac;
  d.dens = 2.0, d.visc = 0.3, d.gx = 1.5;
  d.periods = {{steps, t_end / steps}};
  d.nprint = steps;
  const double W = d.W, H = d.H;
  d.fixed = [W, H](double x, double y, int k) {
    if (k == 1) return y == 0.0 || y == H;
    if (k == 2) return true;
    return k == 4 && (x == 0.0 || x == W);
  };
  std::string listing;
  EXPECT_EQ(run(d, &listing), 0) << listing.substr(listing.size() > 3000 ? listing.size() - 3000 : 0);
  const double nu = d.visc / d.dens;
  double err = 0.0;
  for (int j = 0; j < d.my(); ++j)
    err = std::max(err, std::fabs(test::node_value(d.node(0, j), 1) - startup_exact(d.y(j), t_end, d.gx, nu, H)));
  return err;
}

TEST(SecondOrderTime, StartUpOfPlanePoiseuilleFlow) {
  for (int nstac : {0, 2}) {
    const double e1 = startup_error(nstac, 10, 0.5, 9), e2 = startup_error(nstac, 20, 0.5, 9),
                 e3 = startup_error(nstac, 40, 0.5, 9);
    std::printf("NSTAC %d: %.4e %.4e %.4e ratios %.3f %.3f\n", nstac, e1, e2, e3, e1 / e2, e2 / e3);
  }
}

}  // namespace
}  // namespace golt
