// Outlets on the flows they are for, through the whole program: a duct of
// 8-node hexahedra (HEXA3D) behind a developed inflow into a resistance and
// driven by its end pressures; a symmetric plane T junction whose two arms
// end in different resistances; and an axisymmetric pipe driven by a
// pulsatile pressure against Womersley's flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "elements/loop/outlets.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double RHO = 2.5, MU = 0.3;

// ---------------------------------------------------------------------------
// Hexahedra.

// The duct [0, L] x [0, B] x [0, C] of bricks along x; walls no slip, v = w
// = 0 on the ends (the flow crosses them normally).
test::HexaDeck hexa_duct(double L, double B, double C, int nx, int ny, int nz) {
  test::HexaDeck d;
  d.nx = nx, d.ny = ny, d.nz = nz;
  d.Lx = L, d.Ly = B, d.Lz = C;
  d.dens = RHO, d.visc = MU;
  d.fixed = [L, B, C](double x, double y, double z, int q) {
    const bool wall = test::near(y, 0.0) || test::near(y, B) || test::near(z, 0.0) || test::near(z, C);
    const bool end = test::near(x, 0.0) || test::near(x, L);
    return q <= 3 && (wall || (end && q >= 2));
  };
  return d;
}

// The OUTLET-FACE-CARDs of the end x = 0 (at_end false) or x = L: each
// brick's face there by its four corners.
std::vector<std::string> hexa_end_faces(const test::HexaDeck& d, bool at_end) {
  std::vector<std::string> cards;
  const int ex = at_end ? d.nx - 1 : 0, i = at_end ? d.nx : 0;
  for (int ez = 0; ez < d.nz; ++ez)
    for (int ey = 0; ey < d.ny; ++ey) {
      const int e = (ez * d.ny + ey) * d.nx + ex + 1;
      cards.push_back(std::to_string(e) + " " + std::to_string(d.node(i, ey, ez)) + " " +
                      std::to_string(d.node(i, ey + 1, ez)) + " " + std::to_string(d.node(i, ey + 1, ez + 1)) + " " +
                      std::to_string(d.node(i, ey, ez + 1)));
    }
  return cards;
}

// The flow through a cross-section of the duct of the nodal axial
// velocities u(j, k) (grid indices across): the bilinear field over each
// cell, a quarter of its area at each corner.
double cross_flow(const test::HexaDeck& d, const std::function<double(int, int)>& u) {
  double q = 0.0;
  const double cell = (d.Ly / d.ny) * (d.Lz / d.nz);
  for (int k = 0; k < d.nz; ++k)
    for (int j = 0; j < d.ny; ++j)
      for (auto [a, b] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) q += cell / 4 * u(j + a, k + b);
  return q;
}

template <class Deck>
int run_in_dir(const Deck& d) {
  { std::ofstream("golt.dat") << d.text(); }
  return test::run_deck_in_process("golt.dat");
}

// Rectangular duct of sides B x C under the pressure gradient G: the series
// Q = (4 b a^3 G / (3 mu)) (1 - 192 a / (pi^5 b) sum tanh(n pi b / 2a) / n^5),
// a = B / 2, b = C / 2, n odd.
double duct_flow(double B, double C, double G, double mu) {
  const double a = B / 2, b = C / 2;
  double s = 0.0;
  for (int n = 1; n < 200; n += 2) s += std::tanh(n * PI * b / (2 * a)) / std::pow(n, 5);
  return 4 * b * a * a * a * G / (3 * mu) * (1 - 192 * a / (std::pow(PI, 5) * b) * s);
}

// A square duct fed its developed profile (the series, on the inlet nodes)
// into a resistance outlet: the outlet's Q is the inflow through the inlet
// faces (the penalty form's compressibility aside), its P = P_d + R Q, and
// the pressure field meets P at the outlet: the element pressures of the
// last two layers, taken at the centre of the section (nodes average the
// layers about them), extrapolate to P.
TEST(OutletCases, HexahedralDuctBehindDevelopedInflowIntoAResistance) {
  const double L = 1.5, U = 0.8, Pd = 0.7, R = 4.0;
  test::HexaDeck d = hexa_duct(L, 1.0, 1.0, 6, 4, 4);
  d.penalt = 1.0e7;
  auto inflow = [U](double y, double z) { return U * test::square_duct_velocity(y, z) / 0.0736714; };
  auto fixed = d.fixed;
  d.fixed = [fixed](double x, double y, double z, int q) {
    return fixed(x, y, z, q) || (q == 1 && test::near(x, 0.0));
  };
  d.value = [inflow](double x, double y, double z, int q) {
    return q == 1 && test::near(x, 0.0) ? inflow(y, z) : 0.0;
  };
  d.outlet_cards = {"1", "2 16 1 0.7 4.0 /"};
  for (const auto& c : hexa_end_faces(d, true)) d.outlet_cards.push_back(c);
  // The inflow through the inlet's bilinear faces.
  const double Qin = cross_flow(d, [&](int j, int k) { return inflow(d.y(j), d.z(k)); });
  // Both skylines (unsymmetric, symmetric) and the sparse path.
  for (auto [indsym, indspa] : {std::pair{0, 0}, {1, 0}, {0, 1}}) {
    SCOPED_TRACE("INDSYM " + std::to_string(indsym) + ", INDSPA " + std::to_string(indspa));
    d.indsym = indsym, d.indspa = indspa;
    test::TempDir dir;
    ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
    const std::vector<outlets::Outlet> out = outlets::all();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].area, 1.0, 1e-12);
    // The penalty form holds div u = -p / PENALT: the outflow falls short of
    // the inflow by the integral of p / PENALT, 6e-7 here.
    EXPECT_NEAR(out[0].Q, Qin, 3e-6 * Qin);
    EXPECT_NEAR(out[0].P, Pd + R * out[0].Q, 1e-12);
    const double pL = test::node_value(d.node(d.nx, 2, 2), 4), pL1 = test::node_value(d.node(d.nx - 1, 2, 2), 4);
    std::printf("outlet Q %.9g (inflow %.9g), P %.9g, field at the outlet %.9g\n", out[0].Q, Qin, out[0].P,
                2 * pL - pL1);
    EXPECT_NEAR(2 * pL - pL1, out[0].P, 1e-4 * out[0].P);
    EXPECT_NE(test::read_file("golt.lst")
                  .find("OUTLET 1: RESISTANCE, 16 FACES, AREA 1, P_D = 0.7 X TIME FUNCTION 1, R = 4"),
              std::string::npos);
  }
}

// The face cards of hexahedra: four corners, of one face of the element,
// on the boundary, with a free velocity.
TEST(OutletCases, HexahedralFaceCardsThatAreRefused) {
  const test::HexaDeck base = hexa_duct(1.0, 1.0, 1.0, 2, 2, 2);
  auto n = [&](int i, int j, int k) { return std::to_string(base.node(i, j, k)); };
  struct Case {
    const char* what;
    std::string face;
    const char* message;
  } cases[] = {
      {"three corners", "2 " + n(2, 0, 0) + " " + n(2, 1, 0) + " " + n(2, 1, 1),
       "OUTLET-FACE-CARD, field NODE 4: no value"},
      {"inner face", "1 " + n(1, 0, 0) + " " + n(1, 1, 0) + " " + n(1, 1, 1) + " " + n(1, 0, 1),
       "is shared by another element"},
      {"not a face of its element", "1 " + n(2, 0, 0) + " " + n(2, 1, 0) + " " + n(2, 1, 1) + " " + n(2, 0, 1),
       "are not the corners of one face of element 1"},
      {"wall face", "2 " + n(1, 0, 0) + " " + n(2, 0, 0) + " " + n(2, 0, 1) + " " + n(1, 0, 1),
       "OUTLET-FACE-CARD, field NODE 1: every velocity of the face"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::HexaDeck d = base;
    d.outlet_cards = {"1", "1 1 1 0.0 /", c.face};
    test::TempDir dir;
    EXPECT_NE(run_in_dir(d), 0);
    const std::string listing = test::read_file("golt.lst");
    EXPECT_NE(listing.find(c.message), std::string::npos) << test::tail(listing, 1500);
  }
}

// A rectangular duct of sides 1 x 0.6 driven by pressure outlets on its two
// ends: the flow of the same duct driven by the body force G = dp / (rho L)
// (a layer's constant pressures hold the linear drop), and the series
// answer within the bricks' error, second order in the cell size.
TEST(OutletCases, HexahedralDuctDrivenByEndPressures) {
  const double L = 1.0, B = 1.0, C = 0.6, dp = 0.9;
  const double Qexact = duct_flow(B, C, dp / L, MU);
  double err[2] = {0, 0};
  for (int refine = 1; refine <= 2; ++refine) {
    SCOPED_TRACE(refine);
    test::HexaDeck d = hexa_duct(L, B, C, 2, 5 * refine, 3 * refine);
    const int faces = d.ny * d.nz;
    d.outlet_cards = {"2", "1 " + std::to_string(faces) + " 1 0.9 /"};
    for (const auto& c : hexa_end_faces(d, false)) d.outlet_cards.push_back(c);
    d.outlet_cards.push_back("1 " + std::to_string(faces) + " 1 0.0 /");
    for (const auto& c : hexa_end_faces(d, true)) d.outlet_cards.push_back(c);
    test::TempDir dir;
    ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
    const std::vector<outlets::Outlet> out = outlets::all();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].area, B * C, 1e-12);
    // The outflow falls short of the inflow by the integral of
    // p / PENALT = div u over the duct, its mean pressure dp / 2.
    const double shortfall = dp / 2 * L * B * C / d.penalt;
    EXPECT_NEAR(out[1].Q + out[0].Q, -shortfall, 0.02 * shortfall);
    test::HexaDeck g = hexa_duct(L, B, C, 2, 5 * refine, 3 * refine);
    g.gx = dp / (RHO * L);
    ASSERT_EQ(run_in_dir(g), 0);
    const double Qbody = cross_flow(g, [&](int j, int k) { return test::node_value(g.node(g.nx, j, k), 1); });
    EXPECT_NEAR(out[1].Q, Qbody, 1e-5 * Qbody);
    err[refine - 1] = out[1].Q / Qexact - 1;
    // The same duct started from rest, backward Euler and BDF2: 30 steps of
    // 0.1 reach the steady flow (the slowest mode decays as e^{-4.5 t}).
    for (int nstac : {0, 2}) {
      if (refine > 1) break;
      SCOPED_TRACE(nstac);
      test::HexaDeck t = d;
      t.nstac = nstac, t.nprint = 0;
      t.periods = {{30, 0.1}};
      ASSERT_EQ(run_in_dir(t), 0) << test::tail(test::read_file("golt.lst"));
      EXPECT_NEAR(outlets::all()[1].Q, out[1].Q, 1e-5 * out[1].Q);
    }
    std::printf("cells %d x %d: Q %.9g, body force %.9g, series %.9g (%+.3f %%)\n", g.ny, g.nz, out[1].Q, Qbody,
                Qexact, 100 * err[refine - 1]);
  }
  // Measured: -12.0 % and -3.06 %.
  EXPECT_LT(std::fabs(err[0]), 0.13);
  EXPECT_LT(std::fabs(err[1]), 0.035);
  EXPECT_NEAR(err[0] / err[1], 4.0, 0.5);
}

// The duct of hexahedra driven by an inlet pressure into a resistance 10
// and 100 times its own (R_h = dp / Q between two pressures, on this mesh):
// with the resistance in the Newton matrix the iterations converge as the
// duct's without it, to P = P_d + R Q and Q = (dp - P_d) / (R_h + R) (to
// the penalty form's shortfall, p / PENALT).
TEST(OutletCases, HexahedralDuctIntoALargeResistance) {
  const double L = 1.0, B = 1.0, C = 0.6, dp = 0.9, Pd = 0.2;
  test::HexaDeck d = hexa_duct(L, B, C, 2, 5, 3);
  d.maxit = 8;
  const std::string faces = std::to_string(d.ny * d.nz);
  auto cards = [&](const std::string& outlet) {
    d.outlet_cards = {"2", "1 " + faces + " 1 0.9 /"};
    for (const auto& c : hexa_end_faces(d, false)) d.outlet_cards.push_back(c);
    d.outlet_cards.push_back(outlet);
    for (const auto& c : hexa_end_faces(d, true)) d.outlet_cards.push_back(c);
  };
  test::TempDir dir;
  cards("1 " + faces + " 1 0.0 /");
  ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
  const double Rh = dp / outlets::all()[1].Q;
  for (const double ratio : {10.0, 100.0}) {
    SCOPED_TRACE(ratio);
    char card[96];
    std::snprintf(card, sizeof card, "2 %s 1 %.3f %.17g /", faces.c_str(), Pd, ratio * Rh);
    cards(card);
    ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
    const outlets::Outlet o = outlets::all()[1];
    const double Q = (dp - Pd) / (Rh + ratio * Rh);
    EXPECT_NEAR(o.Q, Q, 1e-4 * Q);
    EXPECT_NEAR(o.P, Pd + ratio * Rh * o.Q, 1e-12);
  }
}

// A pipe of radius 0.5 on a wall-graded O-grid of 8-node hexahedra (32
// segments; faces of every shape the grid has, none of them rectangles)
// driven by pressure outlets on its two ends, v and w held (the developed
// flow): the outlets' area is the section's (the 32-gon), the flow that of
// the same pipe driven by G = dp / (rho L), and Poiseuille's within the
// grid's error (measured -1.95 %, of which the 32-gon's smaller section
// alone takes 1.3 %).
TEST(OutletCases, HexahedralPipeOnAnOGridDrivenByEndPressures) {
  const double R = 0.5, L = 1.0, dp = 0.9;
  const test::PipeMesh p = test::pipe_mesh(R, L, 8, 6, 2);
  auto deck = [&] {
    test::HexaDeck d;
    d.own_nodes = p.nodes;
    d.own_rows = p.rows;
    d.dens = RHO, d.visc = MU;
    d.fixed = [R](double, double y, double z, int q) {
      return q == 2 || q == 3 || (q == 1 && std::hypot(y, z) > R * (1 - 1e-9));
    };
    return d;
  };
  const int quads = static_cast<int>(p.quads.size());
  std::vector<std::string> ends[2];
  double section = 0.0;
  for (int c = 0; c < quads; ++c) {
    const auto& q = p.quads[static_cast<std::size_t>(c)];
    for (int side = 0; side < 2; ++side) {
      const int layer = side == 0 ? 0 : 2, e = (side == 0 ? 0 : quads) + c + 1;
      std::string card = std::to_string(e);
      for (int k = 0; k < 4; ++k) card += " " + std::to_string(p.node(q[k], layer));
      ends[side].push_back(card);
    }
    // The quadrilateral's area (its two triangles).
    auto at = [&](int k) { return p.section[static_cast<std::size_t>(q[k] - 1)]; };
    for (int k : {1, 2}) {
      const auto a = at(0), b = at(k), c2 = at(k + 1);
      section += 0.5 * std::fabs((b[0] - a[0]) * (c2[1] - a[1]) - (c2[0] - a[0]) * (b[1] - a[1]));
    }
  }
  test::HexaDeck d = deck();
  d.outlet_cards = {"2", "1 " + std::to_string(quads) + " 1 0.9 /"};
  d.outlet_cards.insert(d.outlet_cards.end(), ends[0].begin(), ends[0].end());
  d.outlet_cards.push_back("1 " + std::to_string(quads) + " 1 0.0 /");
  d.outlet_cards.insert(d.outlet_cards.end(), ends[1].begin(), ends[1].end());
  test::TempDir dir;
  ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
  const std::vector<outlets::Outlet> out = outlets::all();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].area, section, 1e-12);
  EXPECT_NEAR(out[1].area, section, 1e-12);
  test::HexaDeck g = deck();
  g.gx = dp / (RHO * L);
  ASSERT_EQ(run_in_dir(g), 0);
  const double Qbody = test::section_flow_rate(p, 2, [](int n) { return test::node_value(n, 1); });
  const double Qexact = PI * std::pow(R, 4) * dp / (8 * MU * L);
  std::printf("O-grid pipe: Q %.9g, body force %.9g, Poiseuille %.9g\n", out[1].Q, Qbody, Qexact);
  EXPECT_NEAR(out[1].Q, Qbody, 1e-4 * Qbody);
  EXPECT_NEAR(out[1].Q / Qexact, 1.0, 0.025);
}

// ---------------------------------------------------------------------------
// A symmetric plane T junction of 9-node elements: a stem of width h from
// y = 0 (the developed inflow Q) up into a bar of the same width along x,
// whose arms end at x = 0 (outlet 1, resistance R1) and x = W (outlet 2, R2).
// The arms' 9-node elements hold plane Poiseuille flow exactly, so along
// each arm, away from the junction, p = P_i + 12 mu Q_i d / h^3 (d the
// distance from its outlet), and the split follows from the network:
// Q1 (R1 + R_b) = Q2 (R2 + R_b), R_b = 12 mu L_b / h^3. The junction's
// disturbance dies away along the arms by a factor of about 8 an arm width
// (measured: 3.2e-5 of the pressure at 4 h from the stem, 3.9e-6 at 5 h);
// the junction region itself, a square of side h, is where the network
// model is not exact: its branch length L_b lies between the arm's length
// up to the stem's wall (W - h) / 2 and up to the stem's axis W / 2, and the
// computed split between the two answers (1.2433 between 1.2406 and 1.2581).
// With the resistances in the Newton matrix the split converges at any R1,
// R2 (coupled through the iterate alone it stopped converging past
// R1 + R2 = 2 R_b).
TEST(OutletCases, TJunctionSplitsTheFlowByItsResistances) {
  const double h = 0.4, W = 5.2, Hs = 1.2, Q = 0.1, R1 = 20.0, R2 = 60.0;
  const double x0 = (W - h) / 2, x1 = (W + h) / 2, top = Hs + h;
  test::PlaneDeck d;
  d.nx = 26, d.ny = 8, d.W = W, d.H = top;
  d.dens = RHO, d.visc = MU;
  d.maxit = 60;
  d.keep = [=](double xc, double yc) { return yc > Hs || (xc > x0 && xc < x1); };
  auto eq = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
  d.fixed = [=](double x, double y, int k) {
    const bool wall = eq(y, top) || (eq(y, Hs) && (x <= x0 + 1e-9 || x >= x1 - 1e-9)) ||
                      ((eq(x, x0) || eq(x, x1)) && y <= Hs + 1e-9);
    if (wall || eq(y, 0.0)) return k <= 2;
    return k == 2 && (eq(x, 0.0) || eq(x, W));
  };
  d.value = [=](double x, double y, int k) {
    const double s = x - x0;
    return k == 2 && eq(y, 0.0) ? 6.0 * Q * s * (h - s) / (h * h * h) : 0.0;
  };
  // The arms' end sides: two elements across each.
  std::vector<std::string> ends[2];
  for (int side = 0; side < 2; ++side)
    for (int ey = d.ny - 2; ey < d.ny; ++ey) {
      const int ex = side == 0 ? 0 : d.nx - 1, i = side == 0 ? 0 : d.mx() - 1;
      ends[side].push_back(std::to_string(d.element(ex, ey)) + " " + std::to_string(d.node(i, 2 * ey)) + " " +
                           std::to_string(d.node(i, 2 * ey + 2)));
    }
  d.outlet_cards = {"2", "2 2 1 0.0 " + std::to_string(R1) + " /", ends[0][0], ends[0][1],
                    "2 2 1 0.0 " + std::to_string(R2) + " /", ends[1][0], ends[1][1]};
  d.indout = 2;
  test::TempDir dir;
  ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
  const std::vector<outlets::Outlet> out = outlets::all();
  ASSERT_EQ(out.size(), 2u);
  const double Q1 = out[0].Q, Q2 = out[1].Q;
  EXPECT_NEAR(Q1 + Q2, Q, 1e-9);
  EXPECT_NEAR(out[0].P, R1 * Q1, 1e-12);
  EXPECT_NEAR(out[1].P, R2 * Q2, 1e-12);
  // The arms' pressures on their centre lines, 0.4 and 0.8 from the outlets
  // (6 h and 4 h from the stem).
  const int jc = 2 * d.ny - 2;  // y = Hs + h / 2
  for (double dist : {0.4, 0.8}) {
    const int i = static_cast<int>(std::lround(dist / W * (d.mx() - 1)));
    EXPECT_NEAR(test::node_value(d.node(i, jc), 4), out[0].P + 12 * MU * Q1 * dist / (h * h * h), 5e-5);
    EXPECT_NEAR(test::node_value(d.node(d.mx() - 1 - i, jc), 4), out[1].P + 12 * MU * Q2 * dist / (h * h * h), 5e-5);
  }
  auto split = [&](double Lb) {
    const double Rb = 12 * MU * Lb / (h * h * h);
    return (R2 + Rb) / (R1 + Rb);
  };
  const double wall_split = split(x0), axis_split = split(W / 2);
  std::printf("Q1 %.9g Q2 %.9g: Q1/Q2 %.6f, network %.6f (arms to the stem's wall) .. %.6f (to its axis)\n", Q1, Q2,
              Q1 / Q2, wall_split, axis_split);
  EXPECT_LT(Q1 / Q2, wall_split);
  EXPECT_GT(Q1 / Q2, axis_split);
  // Resistances 10 and 30 times the branch's: Newton's iterations converge
  // (through the iterate alone each iteration multiplied the error of the
  // split by about -(R1 + R2) / (2 R_b)), and the split is the network's.
  const double Rb = 12 * MU * x0 / (h * h * h);
  for (const double scale : {10.0, 30.0}) {
    SCOPED_TRACE(scale);
    const double r1 = scale * Rb, r2 = 3.0 * scale * Rb;
    d.outlet_cards[1] = "2 2 1 0.0 " + std::to_string(r1) + " /";
    d.outlet_cards[4] = "2 2 1 0.0 " + std::to_string(r2) + " /";
    d.maxit = 8;
    ASSERT_EQ(run_in_dir(d), 0) << test::tail(test::read_file("golt.lst"));
    const std::vector<outlets::Outlet> o = outlets::all();
    EXPECT_NEAR(o[0].Q + o[1].Q, Q, 1e-9);
    EXPECT_NEAR(o[0].P, std::stod(d.outlet_cards[1].substr(10)) * o[0].Q, 1e-12);
    auto network = [&](double Lb) {
      const double rb = 12 * MU * Lb / (h * h * h);
      return (r2 + rb) / (r1 + rb);
    };
    EXPECT_LT(o[0].Q / o[1].Q, network(x0));
    EXPECT_GT(o[0].Q / o[1].Q, network(W / 2));
  }
}

// ---------------------------------------------------------------------------
// Womersley's flow: an axisymmetric pipe of radius a and length L (x the
// radius, y the axis), its end y = 0 an outlet of the pressure
// dp(t) = dp0 + dp1 sin(w t), its end y = L open (zero traction), so that
// G(t) = dp(t) / L drives the developed oscillating flow
//   Q(t) = pi a^4 G0 / (8 mu) + Re[Qh e^{i w t}],
//   Qh = (pi a^2 Gh / (i rho w)) (1 - 2 J1(L) / (L J0(L))), L = i^{3/2} alpha,
// Gh = -i G1, alpha = a sqrt(w rho / mu). J0 and J1 of the complex argument
// by their series.
std::complex<double> bessel_j(int order, std::complex<double> z) {
  std::complex<double> term = order == 0 ? 1.0 : z / 2.0, sum = 0.0;
  for (int m = 0; m < 60; ++m) {
    sum += term;
    term *= -z * z / 4.0 / (static_cast<double>(m + 1) * (m + 1 + order));
  }
  return sum;
}

// The largest error of the flow over the fifth period, against the
// oscillation's amplitude |Qh|, of BDF2 at STEPS steps a period.
double womersley_error(int steps, double& alpha) {
  const double a = 0.5, L = 1.0, period = 0.8, w = 2 * PI / period, dp0 = 0.5, dp1 = 1.0;
  alpha = a * std::sqrt(w * RHO / MU);
  test::PlaneDeck d;
  d.nx = 4, d.ny = 2, d.W = a, d.H = L;
  d.indax = 1;
  d.dens = RHO, d.visc = MU;
  d.fixed = [a, L](double x, double y, int k) {
    if (k == 1) return x == 0.0 || x == a || y == 0.0 || y == L;
    return k == 2 && x == a;
  };
  d.nstac = 2;
  d.nprint = 0;
  const int periods = 5;
  const double DT = period / steps;
  d.periods = {{periods * steps, DT}};
  // The pressure at every step of the finer run (0.01 apart).
  std::vector<std::pair<double, double>> f;
  for (int n = 0; n <= periods * 80 + 1; ++n) f.push_back({0.01 * n, dp0 + dp1 * std::sin(w * 0.01 * n)});
  d.more_tf = {f};
  d.outlet_cards = {"1", "1 " + std::to_string(d.nx) + " 2 1.0 /"};
  for (int e = 0; e < d.nx; ++e)
    d.outlet_cards.push_back(std::to_string(e + 1) + " " + std::to_string(d.node(2 * e, 0)) + " " +
                             std::to_string(d.node(2 * e + 2, 0)));
  d.indout = 2;
  test::TempDir dir;
  RUN_OPTIONS.outlet_history = true;
  const int status = run_in_dir(d);
  RUN_OPTIONS.outlet_history = false;
  EXPECT_EQ(status, 0) << test::tail(test::read_file("golt.lst"));
  const std::complex<double> I(0.0, 1.0), Lam = std::pow(I, 1.5) * alpha;
  const std::complex<double> Gh = -I * dp1 / L;
  const std::complex<double> Qh =
      PI * a * a * Gh / (I * RHO * w) * (1.0 - 2.0 * bessel_j(1, Lam) / (Lam * bessel_j(0, Lam)));
  const double Q0 = PI * std::pow(a, 4) * dp0 / L / (8 * MU);
  std::istringstream csv(test::read_file("golt.outlets.csv"));
  std::string line;
  std::getline(csv, line);
  double worst = 0.0;
  int compared = 0;
  while (std::getline(csv, line)) {
    int step = 0;
    double t = 0, q = 0, p = 0;
    if (std::sscanf(line.c_str(), "%d,%lf,%lf,%lf", &step, &t, &q, &p) != 4) continue;
    if (step <= (periods - 1) * steps) continue;
    EXPECT_NEAR(p, dp0 + dp1 * std::sin(w * t), 1e-7);
    const double exact = Q0 + std::real(Qh * std::exp(I * w * t));
    // The outlet's outward flow leaves the pipe at y = 0: -Q along the axis.
    worst = std::max(worst, std::fabs(-q - exact));
    ++compared;
  }
  EXPECT_EQ(compared, steps);
  return worst / std::abs(Qh);
}

// At alpha 4, 40 and 80 steps a period: the error falls as DT^2 (BDF2's
// phase error, (w DT)^2 / 3 of the amplitude at most: 0.8 % and 0.2 %),
// the four quadratic elements across the radius and the transient left of
// the start from rest (e^{-2.8 t} of the slowest mode) well below it.
TEST(OutletCases, PulsatilePressureGivesWomersleysFlow) {
  double alpha = 0.0;
  const double coarse = womersley_error(40, alpha), fine = womersley_error(80, alpha);
  std::printf("alpha %.3f: largest error of Q over the fifth period %.3g (40 steps), %.3g (80 steps) of |Qh|\n",
              alpha, coarse, fine);
  EXPECT_NEAR(alpha, 4.0, 0.1);
  EXPECT_LT(coarse, 0.01);
  EXPECT_LT(fine, 0.0025);
  EXPECT_NEAR(coarse / fine, 4.0, 0.6);
}

}  // namespace
}  // namespace golt
