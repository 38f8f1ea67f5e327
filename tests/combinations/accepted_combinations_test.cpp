// Every combination the reader accepts on the main roads, solved whole
// against an exact answer its element kind holds: each kind in each form
// (mixed, penalty), under each method (METOD 1, 2, 4), each IALE, each
// solver route (unsymmetric and symmetric skyline, sparse) and steady and
// transient, every pair of these with the kind in some row. The answers:
// Couette flow (also an oblique plate, with its velocity on one time function
// or split over two), Poiseuille flow from an inlet profile or the body
// force, a closed box at rest under gravity, the stagnation flow along a
// slip wall (its forces against the exact traction), and, while the wall motion
// moves the mesh, a sheared layer (the mesh stretched along it, its wall at
// rest held by records of 0), the constant-vorticity box (its lid moving
// normal to itself) and the Stokes flow of the pulsating chamber. Each row
// checks the velocity, the pressure where the form has one, the wall shear
// (the VTK ShearStress) and, in plane groups, FORC2D's wall force (ELAL3D's
// in the spatial moving-mesh loop); a sound row ends with status 0 and no
// warning. The moving-mesh rows at density RHO are checked by their
// convergence as the step is halved.
// Rows refused by design assert status 2 and the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "driver/element_loop_dispatch.hpp"
#include "base/step_context.hpp"
#include "base/platform/units.hpp"
#include "elements/plane/forc2d.hpp"
#include "elements/spatial/elal3d.hpp"
#include "legacy/plane/elal2o.hpp"
#include "legacy/spatial/tetr3o.hpp"
#include "support/combination_rows.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using namespace test::combinations;

// ---------------------------------------------------------------------------
// What a run leaves: the status, the console and listing, and the fields of
// the last step's VTK file; the node positions as built (before turning).

struct Outcome {
  int status = -1;
  std::string console, listing;
  std::vector<Vec> x, u, tau;
  std::vector<double> p;
  std::vector<Vec> force;  // plane groups and ELAL3D: SILE
};

// The POINTS and the POINT_DATA fields of a VTK file of the result writer.
void read_vtk(const std::filesystem::path& path, Outcome& o) {
  std::ifstream in(path);
  std::string word;
  std::size_t n = 0;
  auto vectors = [&](std::vector<Vec>& to) {
    to.assign(n, Vec{});
    for (auto& v : to) in >> v[0] >> v[1] >> v[2];
  };
  while (in >> word) {
    if (word == "POINTS") {
      in >> n >> word;
      vectors(o.x);
    } else if (word == "VECTORS") {
      in >> word;
      std::string type;
      in >> type;
      std::vector<Vec> v;
      vectors(v);
      if (word == "Velocities") o.u = v;
      if (word == "ShearStress") o.tau = v;
    } else if (word == "SCALARS") {
      std::string name, type, lookup, table;
      int comps = 0;
      in >> name >> type >> comps >> lookup >> table;
      std::vector<double> s(n);
      for (auto& v : s) in >> v;
      if (name == "Pressures") o.p = s;
    }
  }
}

// FORC2D's nodal forces as the last step leaves them (a segregated run's
// confirming iteration clears SILE after the step's files are written).
std::vector<double> last_sile;
void forces_and_capture(StepContext& s, IterationState& it) {
  FORC2D(s, it);
  last_sile.assign(s.SILE, s.SILE + 2 * s.ic->NPT);
}

// ELAL3D's nodal forces as its pass after convergence leaves them (the
// spatial loop that forms them; every other spatial loop leaves SILE at 0).
std::vector<double> last_spatial_sile;
void elal3d_and_capture(StepContext& s, IterationState& it) {
  elal3d_forces(s, it);
  last_spatial_sile.assign(s.SILE, s.SILE + 3 * s.ic->NPT);
}

Outcome solve(const std::string& text, int np, bool plane_forces) {
  Outcome o;
  test::TempDir dir;
  test::write_file(dir / "case.dat", text);
  FamilyServices& services = family_services();
  const FamilyServices saved = services;
  services.plane_forces = forces_and_capture;
  last_sile.clear();
  const ElementLoopEntry saved_elal3d = element_loop_entry(ElementLoop::ELAL3D);
  ElementLoopEntry capturing = saved_elal3d;
  capturing.forces = elal3d_and_capture;
  override_element_loop(ElementLoop::ELAL3D, capturing);
  last_spatial_sile.clear();
  testing::internal::CaptureStdout();
  o.status = test::run_deck_in_process("case.dat");
  services = saved;
  override_element_loop(ElementLoop::ELAL3D, saved_elal3d);
  o.console = testing::internal::GetCapturedStdout();
  fio::close_all();
  o.listing = test::read_file(dir / "case.lst");
  std::filesystem::path last;  // the last step's file: the largest step number
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    if (f.path().extension() == ".vtk" && f.path().filename().string().rfind("GOLT", 0) == 0 &&
        (last.empty() || f.path().filename() > last.filename()))
      last = f.path();
  if (!last.empty()) read_vtk(last, o);
  if (o.status == 0 && plane_forces && last_sile.size() == 2u * static_cast<std::size_t>(np))
    for (int n = 0; n < np; ++n) o.force.push_back({last_sile[2 * n], last_sile[2 * n + 1], 0.0});
  if (o.status == 0 && !plane_forces && last_spatial_sile.size() == 3u * static_cast<std::size_t>(np))
    for (int n = 0; n < np; ++n)
      o.force.push_back({last_spatial_sile[3 * n], last_spatial_sile[3 * n + 1], last_spatial_sile[3 * n + 2]});
  return o;
}

// ---------------------------------------------------------------------------
// The checks.

void check_dense_row(const Row& r);
void check_slip_row(const Row& r);

void check_row(const Row& r) {
  if (r.dense) return check_dense_row(r);
  if (r.field == Field::Slip) return check_slip_row(r);
  SCOPED_TRACE(describe(r));
  std::vector<Node> nodes;
  const std::string text = deck_of(r, nodes);
  const int np = static_cast<int>(nodes.size());
  const Outcome o = solve(text, np, plane(r.kind));
  if (r.refused) {
    EXPECT_EQ(o.status, 2) << test::tail(o.console);
    EXPECT_NE(o.console.find(r.refused), std::string::npos) << test::tail(o.console);
    return;
  }
  if (r.stalls) {
    EXPECT_EQ(o.status, 1) << test::tail(o.console);
    // At its last step, or earlier where the passes' rate shows that they
    // cannot end by it.
    EXPECT_TRUE(o.console.find("*** THE SEGREGATED PASSES DID NOT CONVERGE BY THE LAST STEP (STEP 60)") !=
                    std::string::npos ||
                o.console.find("*** THE SEGREGATED PASSES CANNOT END BY THE LAST STEP") != std::string::npos)
        << test::tail(o.console);
    // Plane passes in the penalty form: the stop names the penalty coupling.
    EXPECT_EQ(o.console.find("IN THE PENALTY FORM THE PLANE PASSES SOLVE ONE VELOCITY COMPONENT AT A TIME") !=
                  std::string::npos,
              plane(r.kind) && r.penalty)
        << test::tail(o.console);
    return;
  }
  ASSERT_EQ(o.status, 0) << test::tail(o.console);
  // No warning but the one the row names.
  for (const std::string* s : {&o.console, &o.listing}) {
    std::size_t at = 0, warnings = 0;
    while ((at = s->find(" *** WARNING", at)) != std::string::npos) {
      const std::string line = s->substr(at, s->find('\n', at) - at);
      // `warning` may name several, separated by '|'.
      bool named = false;
      for (std::string rest = r.warning ? r.warning : ""; !rest.empty();) {
        const std::string w = rest.substr(0, rest.find('|'));
        named = named || line.find(w) != std::string::npos;
        rest = rest.find('|') == std::string::npos ? "" : rest.substr(rest.find('|') + 1);
      }
      if (!named) ADD_FAILURE() << "unexpected warning: " << line;
      ++warnings, ++at;
    }
    if (r.warning) {
      EXPECT_GT(warnings, 0u) << "the warning " << r.warning;
    }
  }
  // Nor a pivot report of the symmetric skyline: the mixed form's negative
  // pivots are its nature.
  EXPECT_EQ(o.console.find("NOT POSITIVE"), std::string::npos) << test::tail(o.console);
  ASSERT_EQ(o.x.size(), nodes.size()) << "the VTK file of the last step";
  const Exact e = exact_of(r);
  const bool ax = axisymmetric(r.kind), pl = plane(r.kind);
  const bool oblique = r.field == Field::Oblique || r.field == Field::ObliqueSplit;
  const double c45 = std::sqrt(0.5);
  // Direction of the flow and of "across" in the written frame.
  const Vec along = ax ? Vec{0, 1, 0} : oblique ? (pl ? Vec{c45, c45, 0} : Vec{c45, 0, c45}) : Vec{1, 0, 0};
  const Vec across = ax ? Vec{-1, 0, 0} : oblique ? (pl ? Vec{-c45, c45, 0} : Vec{-c45, 0, c45})
                                         : pl ? Vec{0, 1, 0} : Vec{0, 0, 1};
  auto dot = [](const Vec& a, const Vec& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  const double end = r.field == Field::Rest || r.field == Field::Chamber || r.field == Field::Box ? 1.0 : LENGTH;

  // Velocity at every node.
  double du = 0.0;
  for (int n = 0; n < np; ++n) {
    const Node& g = nodes[n];
    const double u = e.u(g.a, g.c);
    Vec want{along[0] * u, along[1] * u, along[2] * u};
    if (r.field == Field::Chamber) want = chamber_velocity(g.a, g.s, g.c, 4 * CHAMBER_DT);
    if (r.field == Field::Box) want = box_velocity(g.a, g.c, 4 * BOX_DT);
    for (int k = 0; k < 3; ++k) du = std::max(du, std::fabs(o.u[n][k] - want[k]));
  }
  EXPECT_LE(du, r.tol) << "largest velocity error";

  // Pressure: the mixed form at every node; the penalty form (a recovered
  // field) away from the ends where its constant-pressure kinds hold a
  // one-sided mean, and against the level of the top corner for the box at
  // rest, whose level the penalty form sets by the mean.
  const bool constant_pressure = r.penalty && (r.kind == Kind::Q4 || r.kind == Kind::AX4 ||
                                               r.kind == Kind::HEX8 || r.kind == Kind::PRISM);
  double level = 0.0;
  if (r.penalty && r.field == Field::Rest) {
    // The penalty level: the exact field's at the node nearest the middle.
    double best = 1e9;
    for (int n = 0; n < np; ++n) {
      const double d = std::hypot(nodes[n].a - 0.5, nodes[n].c - 0.5) + std::fabs(nodes[n].s - 0.5);
      if (d < best) best = d, level = o.p[n] - e.p(nodes[n].a, nodes[n].c);
    }
  }
  double dp = 0.0;
  // The pressure scale: the inlet's pressure, the head of the box, the drop
  // the body force stands for.
  const double p_scale = r.field == Field::Inlet ? e.p(0, 0)
                         : r.field == Field::Rest ? 1.0
                         : r.field == Field::Body ? e.g * LENGTH
                                                  : MU;
  for (int n = 0; n < np; ++n) {
    const Node& g = nodes[n];
    if (constant_pressure) {
      const bool boundary = on(g.a, 0) || on(g.a, end) || on(g.c, 0) || on(g.c, 1) ||
                            (!pl && (on(g.s, 0) || on(g.s, 1)));
      if (boundary) continue;
    }
    dp = std::max(dp, std::fabs(o.p[n] - level - e.p(g.a, g.c)));
  }
  const double share = r.share > 0 ? r.share : 10 * r.tol;
  if (r.pressure) {
    EXPECT_LE(dp, share * p_scale) << "largest pressure error (scale " << p_scale << ")";
  }

  // Wall shear on the walls away from the ends (the plates of a channel,
  // the pipe wall, the box's floor and lid).
  if (r.shear) {
    const double tau_kind = r.tau_h > 0 ? r.tau_h : e.tau_h > 0 ? e.tau_h : e.tau;
    double dt = 0.0;
    int count = 0;
    for (int n = 0; n < np; ++n) {
      const Node& g = nodes[n];
      // The walls c = 0 and c = 1 (not the pipe's axis), their ends aside.
      if (!(on(g.c, 0) || (!ax && on(g.c, 1))) || on(g.a, 0) || on(g.a, end)) continue;
      if (r.field == Field::Rest && !pl && (on(g.s, 0) || on(g.s, 1))) continue;
      ++count;
      dt = std::max(dt, std::fabs(std::sqrt(dot(o.tau[n], o.tau[n])) - tau_kind));
    }
    EXPECT_GT(count, 0);
    const double shear_share = r.shear_share > 0 ? r.shear_share : share;
    EXPECT_LE(dt, shear_share * std::max(e.tau_h > 0 ? e.tau_h : e.tau, MU))
        << "largest wall-shear error (exact " << e.tau << ", " << tau_kind << " the kind's)";
  }

  // FORC2D: the wall c = 0 carries tau over its length, the box's floor the
  // pressure. The nodes away from the ends carry their shares: the whole
  // wall less an end share (h/6 of 9-node sides, h/2 of 4-node ones) at
  // each end, on the mesh as it stands at the end of the run.
  if (pl && !o.force.empty() && !(ax && r.field == Field::Rest)) {
    double first = 1e9, last = -1e9, second = 1e9;
    Vec sum{0, 0, 0};
    for (int n = 0; n < np; ++n) {
      const Node& g = nodes[n];
      if (!on(g.c, 0)) continue;
      const double at = dot(o.x[n], along);
      first = std::min(first, at), last = std::max(last, at);
      if (on(g.a, 0) || on(g.a, end)) continue;
      second = std::min(second, at);
      // The ring of node n in an axisymmetric group: 4 pi^2 r times it.
      const double ring = ax ? 4 * PI * PI * o.x[n][0] : 1.0;
      for (int k = 0; k < 3; ++k) sum[k] += ring * o.force[n][k];
    }
    const bool nine = r.kind == Kind::Q9 || r.kind == Kind::AX9;
    const double end_share = (second - first) * (nine ? 1.0 / 3.0 : 0.5);
    const double length = (last - first - 2 * end_share) * (ax ? 2 * PI : 1.0);
    double want_along = e.tau * length, want_across = 0.0;
    if (r.field == Field::Rest) want_along = 0.0, want_across = -e.p(0, 0) * length;
    if (r.penalty && r.field == Field::Rest) want_across -= level * length;
    const double scale = std::max(std::fabs(want_along) + std::fabs(want_across), MU * length);
    EXPECT_NEAR(dot(sum, along), want_along, share * scale) << "wall force along the flow";
    // (The inlet's pressure loads the wall's first nodes; the box's floor
    // carries the normal viscous stress of its stretching.)
    if (r.field != Field::Inlet && r.field != Field::Box) {
      EXPECT_NEAR(dot(sum, across), want_across, share * scale) << "wall force across the flow";
    }
    // A node inside the flow carries no force: the reaction holds the time
    // term of the state the step reached.
    double free = 0.0;
    for (int n = 0; n < np; ++n) {
      const Node& g = nodes[n];
      if (on(g.c, 0) || on(g.c, 1) || on(g.a, 0) || on(g.a, end)) continue;
      const double ring = ax ? 4 * PI * PI * o.x[n][0] : 1.0;
      free = std::max({free, ring * std::fabs(o.force[n][0]), ring * std::fabs(o.force[n][1])});
    }
    EXPECT_LE(free, share * scale) << "largest force at a free node";
  }

  // ELAL3D: the whole wall z = 0 carries the fluid's force on it, the ends
  // included (open, or an inlet whose traction has no part along x): rho g
  // V / 2 of a body-driven channel, MU U A / H of Couette flow, on any
  // number of layers; none at a free node. Across it, none: the edges'
  // shares of the end sections' shear stress MU U / H (sigma_xz, on the
  // edge nodes' functions there, the first layer's h / 2 over the span 1)
  // are equal and opposite at the inlet and the open outlet, where the
  // wall's nodes have w prescribed.
  if (!pl && !o.force.empty() && (r.field == Field::Body || r.field == Field::Couette)) {
    Vec sum{0, 0, 0};
    double free = 0.0;
    for (int n = 0; n < np; ++n) {
      if (on(nodes[n].c, 0)) {
        for (int k = 0; k < 3; ++k) sum[k] += o.force[n][k];
      } else if (!on(nodes[n].c, 1) && !on(nodes[n].a, 0) && !on(nodes[n].s, 0) && !on(nodes[n].s, 1)) {
        for (int k = 0; k < 3; ++k) free = std::max(free, std::fabs(o.force[n][k]));
      }
    }
    const double area = LENGTH * 1.0;
    const double want = r.field == Field::Body ? e.g * area * 1.0 / 2 : e.tau * area;
    EXPECT_NEAR(dot(sum, along), want, share * want) << "wall force along the flow";
    EXPECT_NEAR(dot(sum, across), 0.0, share * want) << "wall force across the flow";
    EXPECT_LE(free, share * want) << "largest force at a free node";
  }

  // ELAL3D in the chamber: u = s' (-2 x0, y0, z0) on the cube of side s as
  // the mesh stands, the velocity gradient s' / s diag(-2, 1, 1); the
  // velocity crosses its faces
  // x = 0 and x = s relative to the mesh. The fluid's traction on each face:
  // -+4 MU s' s on x = 0, s, +-2 MU s' s on the others, 0 in all (the
  // Laplacian form's reaction alone put half of it on the crossed faces,
  // 0.0953 for 0.1889 on x = s), within 1 %: every face carries 0.445 %
  // more than that, with the velocities and the positions exact (the
  // Laplacian form's part is 0.9 % above its half; the added part exact).
  if (!pl && !o.force.empty() && r.field == Field::Chamber) {
    double side = 0.0;
    for (const Vec& x : o.x) side = std::max(side, x[0]);
    const double unit = 2 * MU * chamber_rate(4 * CHAMBER_DT) * side;
    Vec total{0, 0, 0};
    double faces[3][2] = {};
    for (int n = 0; n < np; ++n) {
      const double at[3] = {nodes[n].a, nodes[n].s, nodes[n].c};
      for (int k = 0; k < 3; ++k) {
        total[k] += o.force[n][k];
        for (int w = 0; w < 2; ++w)
          if (on(at[k], w)) faces[k][w] += o.force[n][k];
      }
    }
    for (int k = 0; k < 3; ++k) {
      const double want = (k == 0 ? 2.0 : -1.0) * unit;
      EXPECT_NEAR(faces[k][1], want, 0.01 * std::fabs(want)) << "face " << k << " = s";
      EXPECT_NEAR(faces[k][0], -want, 0.01 * std::fabs(want)) << "face " << k << " = 0";
      EXPECT_NEAR(total[k], 0.0, share * std::fabs(unit)) << "total " << k;
    }
  }
}

// The moving-mesh rows at density RHO. Both linear fields solve the
// Navier-Stokes equations there, the chamber's u = a (-2x, y, z) being
// irrotational and the box's acceleration a gradient (a = s'/s), so that
// the velocity stays the Stokes rows' and the pressure is quadratic:
//   chamber  p = -rho (a' (-x^2 + (y^2 + z^2) / 2) + a^2 (4x^2 + y^2 + z^2) / 2),
//   box      p = -rho (a' (y^2 - x^2) / 2 + a^2 (x^2 + y^2) / 2),
// in the current coordinates, up to a level. No kind holds it, and the
// backward-Euler step adds its own error, of the order of the step: the
// rows are run on DT and DT / 2 to the same end, and the pressure of the
// two extrapolated to a step of 0 (twice the finer less the coarser) is
// held to `share` of MU at the inner nodes, its level aside; the velocity
// of the finer run to `tol`. Convecting as on a mesh at rest (IALE 0)
// leaves rho (w . grad) u in the equations (w the mesh velocity), which no
// step removes: those rows must miss the pressure by four times `share`.
struct DenseRun {
  double du = 0.0;
  std::vector<double> dp;  // pressure error at the inner nodes, level and all
};
DenseRun dense_run(const Row& r, int refine) {
  Row rr = r;
  rr.refine = refine;
  std::vector<Node> nodes;
  const Outcome o = solve(deck_of(rr, nodes), static_cast<int>(nodes.size()), plane(r.kind));
  DenseRun d;
  EXPECT_EQ(o.status, 0) << test::tail(o.console);
  if (r.warning) {
    EXPECT_NE(o.console.find(r.warning), std::string::npos) << test::tail(o.console);
  } else {
    EXPECT_EQ(o.console.find(" *** WARNING"), std::string::npos) << test::tail(o.console);
  }
  if (o.u.size() != nodes.size() || o.p.size() != nodes.size()) {
    ADD_FAILURE() << "the VTK file of the last step";
    return d;
  }
  const bool chamber = r.field == Field::Chamber;
  const double t = 4 * (chamber ? CHAMBER_DT : BOX_DT);
  const double phase = 2 * PI * (t - 0.25), k = chamber_k();
  const double s = 1.0 + k * std::sin(phase), s1 = 2 * PI * k * std::cos(phase),
               s2 = -4 * PI * PI * k * std::sin(phase);
  const double a = s1 / s, a1 = s2 / s - a * a;
  for (std::size_t n = 0; n < nodes.size(); ++n) {
    const Node& g = nodes[n];
    const Vec want = chamber ? chamber_velocity(g.a, g.s, g.c, t) : box_velocity(g.a, g.c, t);
    for (int q = 0; q < 3; ++q) d.du = std::max(d.du, std::fabs(o.u[n][q] - want[q]));
    const bool inside = !on(g.a, 0) && !on(g.a, 1) && !on(g.c, 0) && !on(g.c, 1) &&
                        (plane(r.kind) || (!on(g.s, 0) && !on(g.s, 1)));
    if (!inside) continue;
    const double X = o.x[n][0], Y = o.x[n][1], Z = o.x[n][2];
    const double p = -r.rho * (chamber ? a1 * (-X * X + (Y * Y + Z * Z) / 2) + a * a * (4 * X * X + Y * Y + Z * Z) / 2
                                       : a1 * (Y * Y - X * X) / 2 + a * a * (X * X + Y * Y) / 2);
    d.dp.push_back(o.p[n] - p);
  }
  return d;
}

void check_dense_row(const Row& r) {
  SCOPED_TRACE(describe(r) + ", density " + std::to_string(r.rho));
  const DenseRun coarse = dense_run(r, r.refine), fine = dense_run(r, 2 * r.refine);
  ASSERT_EQ(coarse.dp.size(), fine.dp.size());
  ASSERT_FALSE(fine.dp.empty());
  EXPECT_LE(fine.du, r.tol) << "largest velocity error at the finer step";
  std::vector<double> q;
  double level = 0.0;
  for (std::size_t n = 0; n < fine.dp.size(); ++n) {
    q.push_back(2 * fine.dp[n] - coarse.dp[n]);
    level += q.back() / static_cast<double>(fine.dp.size());
  }
  double dp = 0.0;
  for (double v : q) dp = std::max(dp, std::fabs(v - level));
  if (r.iale == 0) {
    EXPECT_GT(dp, 4 * r.share * MU * r.rho) << "IALE 0 convects as on a mesh at rest: it must miss the pressure";
  } else {
    EXPECT_LE(dp, r.share * MU * r.rho) << "largest error of the extrapolated pressure";
  }
}

// The slip-wall rows: the stagnation flow u = -x, v = y in the unit square
// (u = (-2x, y, z) in the unit cube) at density RHO and viscosity MU, every
// velocity prescribed on the boundary but the tangential ones on the inner
// nodes of x = 0, a slip wall whose tangential speed varies along it (their
// natural condition, mu dv/dx = 0, holds). The velocity solves the
// Navier-Stokes equations with p = p0 - RHO (x^2 + y^2) / 2 (p0 - RHO (4x^2
// + y^2 + z^2) / 2), which no kind holds: the velocity and the forces carry
// the discretisation error of the pressure, within `tol` and `share`. The
// force the fluid exerts on each face along its own axis is the integral of
// the exact traction: on the slip wall sigma_xx = -p - 2 MU (-p - 4 MU),
// whose -2 MU (-4 MU) holds MU du_n/dn = -MU dv/dy (-MU (dv/dy + dw/dz))
// from the tangential flow; the shear stresses vanish, so that a corner's
// share of a face along that face's axis is that face's alone. The level
// p0: 0 where the mixed form fixes p(0, 0) = 0; the mean of the quadratic
// in the penalty form, whose pressure -PENALT div u integrates to the
// prescribed flux through the boundary, 0.
struct FaceForce {
  const char* what;
  int axis;      // the coordinate the face holds (0 x or r, 1 y or z, 2 z)
  double at;     // its value there
  double exact;  // the force along that axis on the whole face
};

void check_slip_row(const Row& r) {
  SCOPED_TRACE(describe(r));
  const bool pl = plane(r.kind);
  const double rho = RHO, mu = MU;
  std::vector<Node> nodes;
  const std::string text = deck_of(r, nodes);
  const int np = static_cast<int>(nodes.size());
  const Outcome o = solve(text, np, pl);
  ASSERT_EQ(o.status, 0) << test::tail(o.console);
  EXPECT_EQ(o.console.find(" *** WARNING"), std::string::npos) << test::tail(o.console);
  ASSERT_EQ(o.x.size(), static_cast<std::size_t>(np));
  ASSERT_EQ(o.force.size(), static_cast<std::size_t>(np));
  double du = 0.0;
  for (int n = 0; n < np; ++n) {
    const Vec& x = o.x[n];
    const Vec want = pl ? Vec{-x[0], x[1], 0.0} : Vec{-2 * x[0], x[1], x[2]};
    for (int k = 0; k < 3; ++k) du = std::max(du, std::fabs(o.u[n][k] - want[k]));
  }
  EXPECT_LE(du, r.tol) << "largest velocity error";
  // The level, and the faces' exact forces along their axes. The mixed
  // form's level moves with the pressure's discretisation error at the
  // node that fixes it (RHO h^2 / 6 on the 9-node square): the mean of
  // the nodes' pressure less the quadratic.
  double p0 = r.penalty ? (pl ? rho / 3 : rho) : 0.0;
  if (!r.penalty) {
    ASSERT_EQ(o.p.size(), static_cast<std::size_t>(np));
    p0 = 0.0;
    for (int n = 0; n < np; ++n) {
      const Vec& x = o.x[n];
      p0 += (o.p[n] + rho * (pl ? x[0] * x[0] + x[1] * x[1] : 4 * x[0] * x[0] + x[1] * x[1] + x[2] * x[2]) / 2) / np;
    }
  }
  std::vector<FaceForce> exact;
  if (pl)
    exact = {{"slip wall x = 0", 0, 0.0, -p0 + rho / 6 - 2 * mu},
             {"x = 1", 0, 1.0, p0 - 2 * rho / 3 + 2 * mu},
             {"y = 0", 1, 0.0, -p0 + rho / 6 + 2 * mu},
             {"y = 1", 1, 1.0, p0 - 2 * rho / 3 - 2 * mu}};
  else
    exact = {{"slip wall x = 0", 0, 0.0, -p0 + rho / 3 - 4 * mu},
             {"x = 1", 0, 1.0, p0 - 7 * rho / 3 + 4 * mu},
             {"y = 0", 1, 0.0, -p0 + 5 * rho / 6 + 2 * mu},
             {"y = 1", 1, 1.0, p0 - 4 * rho / 3 - 2 * mu},
             {"z = 0", 2, 0.0, -p0 + 5 * rho / 6 + 2 * mu},
             {"z = 1", 2, 1.0, p0 - 4 * rho / 3 - 2 * mu}};
  const double scale = 4 * mu + rho;
  for (const FaceForce& f : exact) {
    double sum = 0.0, across = 0.0;
    for (int n = 0; n < np; ++n) {
      if (std::fabs(o.x[n][f.axis] - f.at) > 1e-9) continue;
      sum += o.force[n][f.axis];
      // The slip wall's inner nodes: no force along it.
      const bool inner = std::fabs(o.x[n][1] - 0.5) < 0.5 - 1e-9 && (pl || std::fabs(o.x[n][2] - 0.5) < 0.5 - 1e-9);
      if (f.axis == 0 && f.at == 0.0 && inner)
        for (int k = 1; k < (pl ? 2 : 3); ++k) across = std::max(across, std::fabs(o.force[n][k]));
    }
    EXPECT_NEAR(sum, f.exact, r.share * scale) << f.what << " (scale " << scale << ")";
    EXPECT_LE(across, 1e-6 * scale) << f.what << ": a free component has no reaction";
  }
}

// ---------------------------------------------------------------------------
// The older loops in the slots of the main ones, as a caller puts them there
// (override_element_loop), on the table's moving rows, each held to its
// row's tolerances: TETR3O in TETR3D's slot on the pulsating chamber, whose
// walls move along their normals (its continuity rows had held u . n = 0
// on them: du 0.71, dp 31 on a scale of 0.5), and ELAL2O in ELAL2D's on
// the constant-vorticity box under IALE 2, at density 1 and 0.5 (it took
// the mesh velocity out of the convection twice: the extrapolated pressure
// missed by 0.0273 on 9- and on 4-node cells at density 1, where ELAL2D
// gives 0.0023 and 0.0012). ELAL2O's SHEAR holds its temperature-row
// products, no wall shear: its rows leave that check out. (At density 2
// ELAL2D itself misses the dense rows' bounds, du 0.021 and dp 0.026 on
// 9-node cells, as ELAL2O does now: the bounds were drawn at density 1.)
TEST(AcceptedCombinations, OlderLoopsInTheSlotsOfTheMainOnesSolveTheMovingRows) {
  struct Slot {
    ElementLoop slot;
    ElementLoopFn loop;
    Field field;
    int iale;
  };
  const Slot slots[] = {{ElementLoop::TETR3D, TETR3O, Field::Chamber, 0},
                        {ElementLoop::ELAL2D, ELAL2O, Field::Box, 2}};
  for (const Slot& sl : slots) {
    const ElementLoopEntry saved = element_loop_entry(sl.slot);
    ElementLoopEntry older = saved;
    older.run = sl.loop;
    override_element_loop(sl.slot, older);
    int rows = 0;
    for (Row r : table()) {
      if (r.fault || r.refused || r.field != sl.field || r.iale != sl.iale) continue;
      if (sl.slot == ElementLoop::TETR3D && !tetrahedra(r.kind)) continue;
      SCOPED_TRACE(std::string("older loop in the slot of ") + element_loop_name(sl.slot));
      for (double rho : r.dense && sl.slot == ElementLoop::ELAL2D ? std::vector<double>{1.0, 0.5}
                                                                   : std::vector<double>{1.0}) {
        SCOPED_TRACE(testing::Message() << "density " << rho);
        r.rho = rho;
        if (sl.slot == ElementLoop::ELAL2D) r.shear = false;
        check_row(r);
        ++rows;
      }
    }
    override_element_loop(sl.slot, saved);
    EXPECT_GE(rows, 2) << element_loop_name(sl.slot);
  }
}

// ---------------------------------------------------------------------------
// Closed flows driven in the penalty form: every boundary velocity is
// prescribed, no pressure is fixed, and the penalty pressure -PENALT div u
// takes the mean 0 (no flow crosses the boundary). A Stokes field the kind
// holds exactly (density 0) comes back to the penalty's compressibility,
// its pressure at every node, with no warning:
//   9-node: u = x^2, v = -2 x y, p = 2 MU (x - 1/2) (its lid y = 1 slides
//     at x^2, its wall x = 1 moves normal to itself);
//   axisymmetric 9-node on radii 1..2: u_r = r, u_z = -2 z, p = 0;
//   4-node: the stagnation flow u = x, v = -y, p = 0;
// and the box at rest under RHO GY = -1, p = 1/2 - y;
//   8-node hexahedra: u = x + y z, v = x z - y, w = -2 x y, p = 0 (every
//     term of it trilinear, its Laplacian 0).
// The lid-driven cavity (lid u = 1, its corner nodes on the side walls) and
// the cavity whose lid slides at 16 x^2 (1 - x)^2 excite the pressure mode
// the penalty element leaves free: the run warns of it, naming elements;
// so does the lid-driven cube of hexahedra (lid z = 1 at u = 1, its edge
// nodes on the side walls), in the hexahedron loop and in the moving-mesh
// one (IALE = 2 on a mesh at rest).

enum class ClosedFlow { Stokes, Rest, Cavity, SmoothLid };

struct ClosedRow {
  Kind kind;
  ClosedFlow flow;
  int n;  // elements a side
  double penalt = 1e8;
  int iale = 0;
};

Vec closed_stokes(Kind k, ClosedFlow f, double x, double y, double z = 0.0) {
  if (f == ClosedFlow::Rest) return {0.0, 0.0, 0.0};
  if (k == Kind::HEX8) return {x + y * z, x * z - y, -2 * x * y};
  if (k == Kind::Q9) return {x * x, -2 * x * y, 0.0};
  if (k == Kind::AX9) return {x, -2 * y, 0.0};
  return {x, -y, 0.0};
}
double closed_stokes_pressure(Kind k, ClosedFlow f, double x, double y) {
  if (f == ClosedFlow::Rest) return 0.5 - y;
  return k == Kind::Q9 ? 2 * MU * (x - 0.5) : 0.0;
}

const char* const CLOSED_MODE =
    " *** WARNING: THE PENALTY PRESSURES OF STEP 1 CARRY AN ALTERNATING (CHECKERBOARD) MODE";

// The warning of the mode in TEXT names an element of 1..NET and says
// what is not usable and what to use instead (ADVICE).
void expect_mode_warning(const std::string& text, int net, const char* advice) {
  const std::size_t at = text.find(CLOSED_MODE);
  ASSERT_NE(at, std::string::npos) << test::tail(text);
  const std::string said = text.substr(at, 800);
  const std::size_t elements = said.find("LARGEST IN ELEMENTS ");
  ASSERT_NE(elements, std::string::npos) << said;
  const long e = std::strtol(said.c_str() + elements + 20, nullptr, 10);
  EXPECT_TRUE(e >= 1 && e <= net) << said;
  EXPECT_NE(said.find("NOT USABLE"), std::string::npos) << said;
  EXPECT_NE(said.find(advice), std::string::npos) << said;
}

// The deck of a closed plane row: a square of n elements a side.
test::PlaneDeck closed_plane(const ClosedRow& r) {
  const bool stokes = r.flow == ClosedFlow::Stokes || r.flow == ClosedFlow::Rest;
  test::PlaneDeck d;
  d.nodes = r.kind == Kind::Q4 ? 4 : 9;
  d.nx = d.ny = r.n;
  d.indax = axisymmetric(r.kind) ? 1 : 0;
  d.ipenal = 1, d.penalt = r.penalt;
  d.dens = r.flow == ClosedFlow::Rest ? RHO : 0.0, d.visc = MU;
  if (r.flow == ClosedFlow::Rest) d.gy = -1.0 / RHO;
  d.epstr = 1e-6, d.ibound = 1, d.nprint = 0;
  const double shift = axisymmetric(r.kind) ? 1.0 : 0.0;  // the radius of the grid's x = 0
  if (shift != 0.0) d.place = [shift](double x, double y) { return std::pair{x + shift, y}; };
  d.fixed = [](double x, double y, int k) { return k <= 2 && (on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1)); };
  const ClosedFlow flow = r.flow;
  const Kind kind = r.kind;
  d.value = [=](double x, double y, int k) {
    if (k > 2) return 0.0;
    if (stokes) return closed_stokes(kind, flow, x + shift, y)[k - 1];
    if (k != 1 || !on(y, 1) || on(x, 0) || on(x, 1)) return 0.0;
    return flow == ClosedFlow::Cavity ? 1.0 : 16 * x * x * (1 - x) * (1 - x);
  };
  return d;
}

// The deck of a closed row of 8-node hexahedra: a cube of n bricks a side,
// every boundary velocity prescribed.
test::HexaDeck closed_hexahedra(const ClosedRow& r) {
  test::HexaDeck d;
  d.nx = d.ny = d.nz = r.n;
  d.iale = r.iale, d.penalt = r.penalt;
  d.dens = 0.0, d.visc = MU, d.epstr = 1e-6, d.ibound = 1, d.nprint = 0;
  d.fixed = [](double x, double y, double z, int k) {
    return k <= 3 && (on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1) || on(z, 0) || on(z, 1));
  };
  const bool stokes = r.flow == ClosedFlow::Stokes;
  d.value = [=](double x, double y, double z, int k) {
    if (k > 3) return 0.0;
    if (stokes) return closed_stokes(Kind::HEX8, r.flow, x, y, z)[k - 1];
    return k == 1 && on(z, 1) && !(on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1)) ? 1.0 : 0.0;
  };
  return d;
}

TEST(AcceptedCombinations, ClosedFlowsDrivenInThePenaltyForm) {
  const ClosedRow rows[] = {
      {Kind::Q9, ClosedFlow::Stokes, 4},      {Kind::AX9, ClosedFlow::Stokes, 4},
      {Kind::Q4, ClosedFlow::Stokes, 8},      {Kind::Q9, ClosedFlow::Rest, 4, 1e6},
      {Kind::Q9, ClosedFlow::Cavity, 8, 1e6},
      {Kind::Q4, ClosedFlow::Cavity, 16, 1e6}, {Kind::Q9, ClosedFlow::SmoothLid, 8, 1e6},
      {Kind::HEX8, ClosedFlow::Stokes, 4, 1e6}, {Kind::HEX8, ClosedFlow::Cavity, 6, 1e6},
      {Kind::HEX8, ClosedFlow::Cavity, 4, 1e6, 2},
  };
  for (const ClosedRow& r : rows) {
    const bool stokes = r.flow == ClosedFlow::Stokes || r.flow == ClosedFlow::Rest;
    SCOPED_TRACE(std::string(kind_name(r.kind)) + (r.iale == 2 ? ", IALE 2" : "") +
                 (r.flow == ClosedFlow::Rest ? ", box at rest"
                  : stokes                   ? ", Stokes field"
                  : r.flow == ClosedFlow::Cavity
                      ? ", lid-driven cavity"
                      : ", smooth lid"));
    const bool hexahedra = r.kind == Kind::HEX8;
    std::string text;
    int np = 0, net = r.n * r.n;
    if (hexahedra) {
      const test::HexaDeck d = closed_hexahedra(r);
      text = d.text(), np = d.np(), net = d.net();
    } else {
      const test::PlaneDeck d = closed_plane(r);
      text = d.text(), np = d.np();
    }
    const Outcome o = solve(text, np, false);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    if (!stokes) {
      for (const std::string* said : {&o.console, &o.listing}) {
        expect_mode_warning(*said, net, hexahedra ? "10-NODE TETRAHEDRA" : "IPENAL = 0");
        if (hexahedra) {
          EXPECT_NE(said->find("NODES THAT ONE OR TWO ELEMENTS HOLD) ARE NOT USABLE"), std::string::npos);
        }
      }
      continue;
    }
    EXPECT_EQ(o.console.find("*** WARNING"), std::string::npos) << test::tail(o.console);
    EXPECT_EQ(o.listing.find("*** WARNING"), std::string::npos);
    ASSERT_EQ(o.x.size(), static_cast<std::size_t>(np));
    double du = 0.0, dp = 0.0;
    for (std::size_t n = 0; n < o.x.size(); ++n) {
      const Vec want = closed_stokes(r.kind, r.flow, o.x[n][0], o.x[n][1], o.x[n][2]);
      for (int k = 0; k < (hexahedra ? 3 : 2); ++k) du = std::max(du, std::fabs(o.u[n][k] - want[k]));
      dp = std::max(dp, std::fabs(o.p[n] - closed_stokes_pressure(r.kind, r.flow, o.x[n][0], o.x[n][1])));
    }
    EXPECT_LE(du, 1e-6) << "largest velocity error (speed 1 to 2)";
    EXPECT_LE(dp, 1e-5 * MU) << "largest pressure error (scale MU)";
  }
}

// Heat conduction alone on the symmetric skyline: the plate 1 <= x <= 3
// between T = 100 and T = 20 (T = 100 - 40 (x - 1)) solves on that route;
// the same group as an annulus (INDAX = 1) is refused before its first
// step, as its flow is (it went to MAXIT, status 1).
TEST(AcceptedCombinations, SymmetricSkylineTakesPlaneHeatAndRefusesAxisymmetricGroups) {
  for (int indax : {0, 1}) {
    SCOPED_TRACE(indax);
    test::PlaneDeck d;
    d.nodes = 4, d.nx = 8, d.ny = 2, d.W = 2.0;
    d.indfl = 2, d.indsym = 1, d.indax = indax;
    d.ibound = 1;
    d.place = [](double x, double y) { return std::pair{x + 1.0, y}; };
    d.fixed = [](double x, double, int k) { return k == 5 && (on(x, 0) || on(x, 2)); };
    d.value = [](double x, double, int k) { return k == 5 ? (on(x, 0) ? 100.0 : 20.0) : 0.0; };
    const Outcome o = solve(d.text(), d.np(), false);
    if (indax == 1) {
      EXPECT_EQ(o.status, 2) << test::tail(o.console);
      EXPECT_NE(o.console.find(AXISYMMETRIC_SYM), std::string::npos) << test::tail(o.console);
      continue;
    }
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i)
        EXPECT_NEAR(test::node_value(d.node(i, j), 5), 100.0 - 40.0 * d.x(i), 1e-9);
  }
}

// One test per element kind, so that the rows run side by side and each
// kind's rows stay well within a test's time under the sanitizers.
class EveryRowSolvesItsExactAnswer : public ::testing::TestWithParam<Kind> {};

TEST_P(EveryRowSolvesItsExactAnswer, OfItsKind) {
  int rows = 0;
  for (const Row& r : table())
    if (!r.fault && r.kind == GetParam()) {
      check_row(r);
      ++rows;
    }
  EXPECT_GT(rows, 0) << kind_name(GetParam());
}

std::string kind_label(const ::testing::TestParamInfo<Kind>& info) {
  static const char* const names[] = {"Q4", "Q9", "AX4", "AX9", "HEX8", "PRISM", "TET4", "TET5", "TET10", "TET11"};
  return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(AcceptedCombinations, EveryRowSolvesItsExactAnswer,
                         ::testing::Values(Kind::Q4, Kind::Q9, Kind::AX4, Kind::AX9, Kind::HEX8, Kind::PRISM,
                                           Kind::TET4, Kind::TET5, Kind::TET10, Kind::TET11),
                         kind_label);

// The rows of faults being mended: run them with
// --gtest_also_run_disabled_tests; each fails until its mend lands.
TEST(AcceptedCombinations, DISABLED_RowsOfFaultsBeingMended) {
  for (const Row& r : table())
    if (r.fault) {
      SCOPED_TRACE(r.fault);
      check_row(r);
    }
}

// ---------------------------------------------------------------------------
// A wall that turns: circular Couette flow between the cylinders r = 1 and
// r = 2, and the rigid rotation of the whole gap. The wall shear is the
// fluid's, the tangential part of mu (grad u + grad u^T) n, and the wall
// forces are its traction: on a turning wall both carry mu u_t / R, which the
// normal derivative of the tangential velocity leaves out.

constexpr double RING_PI = 3.14159265358979323846;

// The plane ring 1 <= r <= 2 of `around` x `across` 9-node (or 4-node)
// elements, the nodes on the circles. Wall w (0 inner, 1 outer) turns at
// the angular speed omega[w] (u = -omega y, v = omega x); one pressure is
// fixed (none in the penalty form). The route: the coupled loop, the
// moving-mesh loop on the mesh at rest (IALE = 2), or the explicit step
// (METOD = 2) run from rest for `steps` steps of `dt`.
struct Ring {
  int around = 32, across = 4;
  double mu = 0.1, dens = 1.0;
  double omega[2] = {1.0, 0.0};
  double U = 0.0;  // the inner wall's speed along x besides its turning
  int nodes = 9;
  bool penalty = false;
  int iale = 0, metod = 1, steps = 1;
  double dt = 1.0;
  int step() const { return nodes == 9 ? 2 : 1; }  // grid points an element side
  int mi() const { return step() * across + 1; }   // radial grid points
  int mj() const { return step() * around; }       // angular grid points (closed)
  int node(int i, int j) const { return (j % mj()) * mi() + i + 1; }
  int np() const { return mi() * mj(); }
  double r(int i) const { return 1.0 + static_cast<double>(i) / (mi() - 1); }
  double th(int j) const { return 2.0 * RING_PI * j / mj(); }

  std::string text() const {
    std::string d;
    char b[256];
    auto card = [&](const char* fmt, auto... a) {
      std::snprintf(b, sizeof b, fmt, a...);
      d += b;
      d += '\n';
    };
    card("CIRCULAR COUETTE FLOW");
    card("%5d", 2);
    const int steady = metod == 2 ? 0 : 1;
    card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", np(), 1, 1, steady, 1, steps, 1, penalty ? 1 : 0, iale, 1);
    card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d", 0, 0, 0, 30, "", 1e-9, metod, 1, 0, 0, 0);
    card("%5d%5d", 1, 0);
    card("%5d%10.3E", steps, dt);
    const int h = step();
    for (int j = 0; j < mj(); ++j)
      for (int i = 0; i < mi(); ++i) {
        const bool wall = i == 0 || i == mi() - 1;
        const bool corner = i % h == 0 && j % h == 0;
        const int p = !corner || (i == 0 && j == 0) ? 1 : 0;
        card("%d %d %d 1 %d 1 %.17g %.17g 0", node(i, j), wall, wall, p, r(i) * std::cos(th(j)),
             r(i) * std::sin(th(j)));
      }
    card("%5d%10d%5d%5d", 2, around * across, 0, 0);
    card("%5d%5d%5d%10.3E", 1, 1, nodes, penalty ? 1e8 : 0.0);
    int e = 0;
    for (int ej = 0; ej < around; ++ej)
      for (int ei = 0; ei < across; ++ei) {
        const int i0 = h * ei, j0 = h * ej, i1 = i0 + h, j1 = j0 + h;
        card("%10d%10d%10d%10d%10d%10d", ++e, node(i1, j1), node(i0, j1), node(i0, j0), node(i1, j0), 1);
        if (nodes == 9)
          card("%5d%5d%5d%5d%5d", node(i0 + 1, j1), node(i0, j0 + 1), node(i0 + 1, j0), node(i1, j0 + 1),
               node(i0 + 1, j0 + 1));
      }
    card("%10.4f%5d", dens, 0);
    card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", 0.0, 0.0, 0.0, mu, 0.0, 0.0);
    std::vector<std::string> pv;
    for (int j = 0; j < mj(); ++j)
      for (int w = 0; w < 2; ++w) {
        const int i = w == 0 ? 0 : mi() - 1;
        const double x = r(i) * std::cos(th(j)), y = r(i) * std::sin(th(j));
        const double c[2] = {-omega[w] * y + (w == 0 ? U : 0.0), omega[w] * x};
        for (int k = 0; k < 2; ++k)
          if (c[k] != 0.0) {
            std::snprintf(b, sizeof b, "%d %d 1 %.17g", node(i, j), k + 1, c[k]);
            pv.push_back(b);
          }
      }
    card("%5d%10d%5d", static_cast<int>(pv.size()), 0, 0);
    for (const auto& l : pv) d += l + "\n";
    card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0);
    test::time_function_cards(d, {{0.0, 1.0}, {1.0e6, 1.0}}, {});
    card("STOP");
    return d;
  }
  // u_theta = A r + B / r of the walls' speeds.
  double A() const { return (omega[1] * 4.0 - omega[0]) / 3.0; }
  double B() const { return (omega[0] - omega[1]) * 4.0 / 3.0; }
};

// Per wall (0 inner, 1 outer): the mean over its corner nodes of the
// tangential (e_theta) wall shear, its largest departure from the exact
// value, and the torque of the wall forces of all its nodes.
struct RingWalls {
  double tau[2] = {0.0, 0.0}, worst[2] = {0.0, 0.0}, torque[2] = {0.0, 0.0};
};

RingWalls ring_walls(const Ring& g, const Outcome& o) {
  RingWalls w;
  for (int k = 0; k < 2; ++k) {
    const int i = k == 0 ? 0 : g.mi() - 1;
    // The fluid's stress on the wall along e_theta: -+ 2 mu B / r^2.
    const double exact = (k == 0 ? -2.0 : 2.0) * g.mu * g.B() / (g.r(i) * g.r(i));
    int count = 0;
    for (int j = 0; j < g.mj(); ++j) {
      const int n = g.node(i, j) - 1;
      const double c = std::cos(g.th(j)), s = std::sin(g.th(j));
      if (j % g.step() == 0 && static_cast<std::size_t>(n) < o.tau.size()) {
        const double t = -s * o.tau[n][0] + c * o.tau[n][1];
        w.tau[k] += t, ++count;
        w.worst[k] = std::max(w.worst[k], std::fabs(t - exact));
      }
      if (static_cast<std::size_t>(n) < o.force.size()) {
        const double x = g.r(i) * c, y = g.r(i) * s;
        w.torque[k] += x * o.force[n][1] - y * o.force[n][0];
      }
    }
    if (count > 0) w.tau[k] /= count;
  }
  return w;
}

// Inner and outer wall turning, on 16 x 2 and 32 x 4 elements: the mean
// wall shear of both walls, extrapolated from the two meshes, within 0.8 %
// of 2 mu B / r^2 (a fault of 2 % fails; the inner wall's mean is 5.9 % and
// 1.8 % off on the two meshes, 0.4 % extrapolated), the finer mesh's nodes
// within 3 %; the velocity u_theta = A r + B / r; the torques of the wall
// forces equal and opposite, 4 pi mu B, within 0.2 % on the finer mesh
// (0.05 % on the coarser). The normal derivative of the tangential velocity
// alone gave 0.1654 for 0.2667 on the inner wall, and the inner torque
// missed 2 pi mu omega R^2.
// The explicit step (METOD 2) on a convective flow, at density 2 and
// viscosity 0.005 (Re 400): the lid-driven cavity of 16 x 16 4-node
// elements in the mixed form (h / U = 0.0625, Re_h = 25), from rest to
// t = 40 (settled to 2e-4). Measured: DT 0.03, 0.0373 and 0.04 (0.48,
// 0.6, 0.64 h/U) settle on the least u on x = 0.5 of -0.3707, -0.3675 and
// -0.3709, DT 0.0448 (0.72 h/U) on -0.3755, 0.05 on -0.3785 and 0.06 on
// -0.3773, 1.3, 2 and 1.8 % off that of DT 0.03 with no sign of trouble.
// The largest DT the input takes without a warning (the estimate 0.5 h/U)
// gives the mesh's answer (that of DT 0.03, to 5e-3); DTs above it are
// warned of (the estimate had been h/U, which took DT 0.05 and 0.06 without
// a word). The cube of 8 x 8 x 8 hexahedra at the same Re (h / U = 0.125,
// Re_h = 50) settles on a smooth line of DT up to 1.2 h/U: the input takes
// 0.4 h/U and warns at 0.45 (the estimate 0.42). With the viscosity taken
// for the kinematic one the estimates would take DT 0.035 on the plane
// (0.66 h/U) and 0.45 h/U in the cube (0.5).
TEST(AcceptedCombinations, ExplicitStepOnAConvectiveFlowGivesTheMeshsAnswerOrWarns) {
  const double rho = 2.0, mu = 0.005, h = 1.0 / 16;
  const char* const estimated = "STABLE STEP OF THE EXPLICIT-IMPLICIT METHOD (METOD=2), ESTIMATED AS";
  auto figure_after = [](const std::string& text, const char* key) {
    const std::size_t at = text.find(key);
    return at == std::string::npos ? 0.0 : std::strtod(text.c_str() + at + std::strlen(key), nullptr);
  };
  auto cavity = [&](double dt, double t, int irest) {
    test::PlaneDeck d = test::lid_driven_cavity(4, 16, 1.0, mu);
    d.dens = rho;
    d.metod = 2, d.nstac = 0, d.irest = irest;
    d.ibound = 1, d.nprint = 0;
    d.periods = {{static_cast<int>(std::lround(t / dt)), dt}};
    return d;
  };
  // The least u on x = 0.5 of the run, and its largest change of u over
  // the last step.
  auto run = [&](double dt, double& least, double& change) {
    const test::PlaneDeck d = cavity(dt, 40.0, 1);
    const Outcome o = solve(d.text(), d.np(), true);
    EXPECT_EQ(o.status, 0) << test::tail(o.console);
    EXPECT_EQ(o.console.find("*** WARNING"), std::string::npos) << o.console.substr(0, 3000);
    const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
    const double* G = reals(ic.LGNODE);
    least = HUGE_VAL, change = 0.0;
    for (int j = 0; j <= 16; ++j) least = std::min(least, test::node_value(d.node(8, j), 1));
    for (int n = 1; n <= d.np(); ++n) change = std::max(change, std::fabs(G[1 + 12 * (n - 1)] - G[12 * (n - 1)]));
  };
  auto check_only = [&](const std::string& text) {
    test::TempDir dir;
    test::write_file(dir / "golt.dat", text);
    return test::run_golt(dir.path(), "\n\n\n");
  };
  const test::RunResult trial = check_only(cavity(1.0, 100.0, 0).text());
  const double limit = figure_after(trial.out, estimated);
  ASSERT_GT(limit, 0.48 * h) << trial.out.substr(0, 3000);
  ASSERT_LE(limit, 0.64 * h);
  double mesh = 0.0, at_limit = 0.0, change = 0.0;
  run(0.03, mesh, change);
  run(0.995 * limit, at_limit, change);
  EXPECT_LT(change, 1e-4 * limit);
  EXPECT_NEAR(at_limit, mesh, 5e-3);
  for (const double dt : {0.035, 0.045, 0.06}) {
    const test::RunResult r = check_only(cavity(dt, 100.0, 0).text());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("*** WARNING: DT = "), std::string::npos) << r.out.substr(0, 3000);
    EXPECT_NE(r.out.find("SETTLE TO ANOTHER STATE THAN THE STEADY ANSWER OF THE MESH"), std::string::npos);
  }

  // The cube: its lid z = 1 at u = 1 (its edge nodes on the side walls).
  for (const double share : {0.4, 0.45}) {
    SCOPED_TRACE(share);
    test::HexaDeck d;
    d.nx = d.ny = d.nz = 8;
    d.metod = 2, d.nstac = 0, d.ipenal = 0, d.penalt = 0.0, d.irest = 0;
    d.dens = rho, d.visc = mu;
    d.periods = {{100, share * 0.125}};
    d.fixed = [](double x, double y, double z, int q) {
      return q <= 3 && (on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1) || on(z, 0) || on(z, 1));
    };
    d.free_pressure = [](double x, double y, double z) { return !(on(x, 0) && on(y, 0) && on(z, 0)); };
    d.value = [](double x, double y, double z, int q) {
      return q == 1 && on(z, 1) && !on(x, 0) && !on(x, 1) && !on(y, 0) && !on(y, 1) ? 1.0 : 0.0;
    };
    const test::RunResult r = check_only(d.text());
    EXPECT_EQ(r.status, 0) << test::tail(r.out);
    if (share < 0.42) EXPECT_EQ(r.out.find("*** WARNING"), std::string::npos) << r.out.substr(0, 3000);
    else EXPECT_NE(r.out.find("*** WARNING: DT = "), std::string::npos) << r.out.substr(0, 3000);
  }
}

TEST(AcceptedCombinations, TurningWallsOfCircularCouetteFlowCarryTheFluidsShearAndTorque) {
  for (int turning = 0; turning < 2; ++turning) {
    double mean[2][2] = {};
    for (int m = 0; m < 2; ++m) {
      Ring g;
      g.around = m == 0 ? 16 : 32, g.across = m == 0 ? 2 : 4;
      g.omega[0] = turning == 0 ? 1.0 : 0.0;
      g.omega[1] = turning == 0 ? 0.0 : 0.5;  // surface speed 1
      SCOPED_TRACE(std::to_string(g.around) + " x " + std::to_string(g.across) + (turning ? " outer" : " inner") +
                   " wall turning");
      const Outcome o = solve(g.text(), g.np(), true);
      ASSERT_EQ(o.status, 0) << test::tail(o.console);
      ASSERT_EQ(o.tau.size(), static_cast<std::size_t>(g.np()));
      ASSERT_EQ(o.force.size(), static_cast<std::size_t>(g.np()));
      for (int j = 0; j < g.mj(); ++j)
        for (int i = 0; i < g.mi(); ++i) {
          const int n = g.node(i, j) - 1;
          const double c = std::cos(g.th(j)), s = std::sin(g.th(j));
          const double ut = -s * o.u[n][0] + c * o.u[n][1];
          EXPECT_NEAR(ut, g.A() * g.r(i) + g.B() / g.r(i), 2e-3) << "node " << n + 1;
        }
      const RingWalls w = ring_walls(g, o);
      for (int k = 0; k < 2; ++k) {
        mean[k][m] = w.tau[k];
        const double exact = 2.0 * g.mu * std::fabs(g.B()) / (k == 0 ? 1.0 : 4.0);
        if (m == 1) { EXPECT_LE(w.worst[k], 0.03 * exact) << "wall " << k; }
      }
      const double T = 4.0 * RING_PI * g.mu * g.B();
      if (m == 1) {
        EXPECT_NEAR(w.torque[0], -T, 2e-3 * std::fabs(T));
        EXPECT_NEAR(w.torque[1], T, 2e-3 * std::fabs(T));
      }
    }
    const double B = turning == 0 ? 4.0 / 3.0 : -2.0 / 3.0, mu = 0.1;
    for (int k = 0; k < 2; ++k) {
      const double exact = (k == 0 ? -2.0 : 0.5) * mu * B;
      // Second order in the mean: the error falls by 4 from mesh to mesh.
      const double extrapolated = mean[k][1] + (mean[k][1] - mean[k][0]) / 3.0;
      EXPECT_NEAR(extrapolated, exact, 8e-3 * std::fabs(exact))
          << (turning ? "outer" : "inner") << " wall turning, wall " << k << ": " << mean[k][0] << ", "
          << mean[k][1];
      EXPECT_NEAR(mean[k][1], exact, 0.02 * std::fabs(exact));
    }
  }
}

// The turning inner wall (Omega = 1) on the other plane routes: the
// penalty form of 4-node elements, the moving-mesh loop (IALE = 2, the mesh
// at rest) on 9-node mixed and 4-node penalty elements, and the explicit
// step on 4-node mixed elements, run from rest to t = 20 (some twenty
// viscous times d^2 / nu of the gap). Judged by convergence as the 9-node
// rows above: the mean wall shear of both walls, extrapolated from two
// meshes (to second order on 9-node elements, to first order on 4-node
// ones, whose wall shear is that of the wall layer), against -+ 2 mu B /
// r^2; the torques of the wall forces of the finer mesh against 4 pi mu B.
// The explicit step's steady state carries an error of the order of DT:
// each mesh is run at DT 0.05 and 0.025 and the two extrapolated to DT 0,
// which gives the coupled route's answer of that mesh (to 1e-4 in the
// shear). Measured: 4-node penalty 2.6e-3 of the inner wall's shear
// (0.9 % after extrapolation), torques 7.7e-4 / 5e-6; 9-node moving-mesh
// loop as the coupled loop (0.4 %, torques 1e-5); explicit step 2.6 %
// extrapolated from 16 x 2 and 32 x 4, torques 2.6e-3 / 2.5e-4. Without the
// turning term a wall's shear and torque are a third off.
TEST(AcceptedCombinations, TurningWallsOnThePenaltyMovingMeshAndExplicitRoutes) {
  struct Route {
    const char* name;
    int nodes;
    bool penalty;
    int iale, metod, coarse;  // the coarser mesh: coarse x 16 around, coarse x 2 across
    double shear_tol, torque_tol;
  };
  for (const Route& rt : {Route{"4-node penalty form", 4, true, 0, 1, 2, 0.015, 2e-3},
                          Route{"9-node moving-mesh loop", 9, false, 2, 1, 1, 8e-3, 2e-3},
                          Route{"4-node penalty moving-mesh loop", 4, true, 2, 1, 2, 0.015, 2e-3},
                          Route{"4-node explicit step", 4, false, 0, 2, 1, 0.04, 5e-3}}) {
    SCOPED_TRACE(rt.name);
    double mean[2][2] = {}, torque[2] = {};
    for (int m = 0; m < 2; ++m) {
      Ring g;
      g.nodes = rt.nodes, g.penalty = rt.penalty, g.iale = rt.iale, g.metod = rt.metod, g.dens = RHO;
      g.around = 16 * rt.coarse << m, g.across = 2 * rt.coarse << m;
      // One steady step, or the explicit step's two runs (DT and DT / 2).
      const int runs = rt.metod == 2 ? 2 : 1;
      std::vector<double> ut(static_cast<std::size_t>(g.np()), 0.0);
      RingWalls w;
      for (int k = 0; k < runs; ++k) {
        if (rt.metod == 2) g.dt = 0.05 / (1 << k), g.steps = 400 << k;
        const Outcome o = solve(g.text(), g.np(), true);
        ASSERT_EQ(o.status, 0) << test::tail(o.console);
        ASSERT_EQ(o.tau.size(), static_cast<std::size_t>(g.np()));
        ASSERT_EQ(o.force.size(), static_cast<std::size_t>(g.np()));
        // Richardson's weights in DT: 2 of the finer, -1 of the coarser.
        const double weight = runs == 1 ? 1.0 : k == 0 ? -1.0 : 2.0;
        for (int j = 0; j < g.mj(); ++j)
          for (int i = 0; i < g.mi(); ++i) {
            const int n = g.node(i, j) - 1;
            const double c = std::cos(g.th(j)), s = std::sin(g.th(j));
            ut[static_cast<std::size_t>(n)] += weight * (-s * o.u[n][0] + c * o.u[n][1]);
          }
        const RingWalls one = ring_walls(g, o);
        for (int q = 0; q < 2; ++q) w.tau[q] += weight * one.tau[q], w.torque[q] += weight * one.torque[q];
      }
      if (m == 1) {
        for (int j = 0; j < g.mj(); ++j)
          for (int i = 0; i < g.mi(); ++i)
            EXPECT_NEAR(ut[static_cast<std::size_t>(g.node(i, j) - 1)], g.A() * g.r(i) + g.B() / g.r(i), 2e-3)
                << "node " << g.node(i, j);
        const double T = 4.0 * RING_PI * g.mu * g.B();
        EXPECT_NEAR(w.torque[0], -T, rt.torque_tol * T) << "inner torque";
        EXPECT_NEAR(w.torque[1], T, rt.torque_tol * T) << "outer torque";
        torque[0] = w.torque[0], torque[1] = w.torque[1];
      }
      for (int q = 0; q < 2; ++q) mean[q][m] = w.tau[q];
    }
    const double B = 4.0 / 3.0, mu = 0.1;
    // The error of the mean falls by 4 (9-node) or by 2 (4-node) a mesh.
    const double ratio = rt.nodes == 9 ? 4.0 : 2.0;
    for (int q = 0; q < 2; ++q) {
      const double exact = (q == 0 ? -2.0 : 0.5) * mu * B;
      const double extrapolated = mean[q][1] + (mean[q][1] - mean[q][0]) / (ratio - 1.0);
      EXPECT_NEAR(extrapolated, exact, rt.shear_tol * std::fabs(exact))
          << "wall " << q << ": " << mean[q][0] << ", " << mean[q][1] << "; torques " << torque[0] << ", "
          << torque[1];
    }
  }
}

// The rigid rotation of the whole gap (both walls turning at omega = 1,
// Stokes flow): the velocity is linear, every kind holds it, and the fluid
// has no stress at all: wall shear and wall forces 0 at every node, on the
// coarse ring of 4 elements around too, whose turning walls stay walls.
TEST(AcceptedCombinations, RigidRotationHasNoWallShearAndNoWallForce) {
  for (const int around : {4, 16}) {
    Ring g;
    g.around = around, g.across = 2;
    g.dens = 0.0, g.mu = 1.0;
    g.omega[0] = g.omega[1] = 1.0;
    SCOPED_TRACE(around);
    const Outcome o = solve(g.text(), g.np(), true);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    ASSERT_EQ(o.tau.size(), static_cast<std::size_t>(g.np()));
    ASSERT_EQ(o.force.size(), static_cast<std::size_t>(g.np()));
    // The forces of the Laplacian form alone are mu dU/dn ds, 0.4 at a wall
    // node of the 16 x 2 ring; the wall shear alone mu (n . grad) v_t = 1.
    for (int n = 0; n < g.np(); ++n) {
      EXPECT_NEAR(test::node_value(n + 1, 1), -o.x[n][1], 1e-7);
      EXPECT_NEAR(test::node_value(n + 1, 2), o.x[n][0], 1e-7);
      for (int k = 0; k < 2; ++k) {
        EXPECT_NEAR(o.tau[n][k], 0.0, 1e-6) << "node " << n + 1;
        EXPECT_NEAR(o.force[n][k], 0.0, 1e-6) << "node " << n + 1;
      }
    }
  }
  // The coarse ring with its inner wall turning: the wall rule takes the
  // turning wall for a wall (the chord of a quarter circle leans 45 degrees
  // off the corner's velocity), and its shear drags against the motion.
  Ring g;
  g.around = 4, g.across = 2;
  const Outcome o = solve(g.text(), g.np(), true);
  ASSERT_EQ(o.status, 0) << test::tail(o.console);
  const RingWalls w = ring_walls(g, o);
  EXPECT_LT(w.tau[0], -0.5 * g.mu * g.B());
}

// A fault being mended (run with --gtest_also_run_disabled_tests): the plane
// wall forces (FORC2D) take mu (grad u)^T n as a side integral of the
// elements' own gradient. The inner cylinder of the ring moving along x at
// U = 0.3 through the outer one at rest, in Stokes flow (rho 0, mu 0.8),
// where that part is 0 on both walls for the exact flow: the walls carry
// the same drag, 4 pi mu U / (ln 2 - 3/5) = 32.378 per unit depth, but the
// side integral puts more on the moving one: on 16 x 2 and 32 x 4 nine-node
// elements 32.973 and 32.586 (1.8 % and 0.64 % off) against the outer
// wall's 32.429 and 32.383 (0.16 % and 0.016 %). (The hexahedra's and
// tetrahedra's reaction of the stress form balances such walls within 1E-7.)
TEST(AcceptedCombinations, DISABLED_PlaneWallsOfACylinderMovingThroughACoaxialOneBalance) {
  for (const auto& [around, across] : {std::pair{16, 2}, std::pair{32, 4}}) {
    Ring g;
    g.around = around, g.across = across;
    g.omega[0] = 0.0, g.U = 0.3, g.mu = 0.8, g.dens = 0.0;
    const Outcome o = solve(g.text(), g.np(), true);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    double drag[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < g.mj(); ++j) drag[k] += o.force.at(g.node(k == 0 ? 0 : g.mi() - 1, j) - 1)[0];
    std::printf("plane ring %d x %d: drag %.7e %.7e\n", around, across, -drag[0], drag[1]);
    EXPECT_NEAR(drag[0] + drag[1], 0.0, 1e-5 * drag[1]) << around;
  }
}

// The annulus of 8-node hexahedra between the same cylinders, one layer of
// height 0.25 with slip planes at its ends (w = 0), penalty form: the rigid
// rotation has no wall shear; with the inner wall turning, the shear of the
// inner wall, extrapolated from 48 x 6 and 96 x 12 bricks, tends to
// 2 mu B = 8/3 against the motion.
TEST(AcceptedCombinations, TurningWallsOfAHexahedralAnnulusCarryTheFluidsShear) {
  auto annulus = [](int around, int across, double w_in, double w_out, double dens) {
    test::HexaDeck d;
    d.nodes = 8;
    d.dens = dens, d.visc = 1.0;
    d.ipenal = 1, d.penalt = 1e6;
    d.nprint = 1, d.ibound = 1;
    const double Lz = 0.25;
    // The angles numbered to and fro (0, N-1, 1, N-2, ...) keep the closed
    // ring's profile narrow: neighbours lie two slots apart.
    auto id = [&](int i, int j, int k) {
      j %= around;
      const int slot = 2 * j < around ? 2 * j : 2 * (around - j) - 1;
      return 2 * (slot * (across + 1) + i) + k + 1;
    };
    d.own_nodes.resize(static_cast<std::size_t>(2 * (across + 1) * around));
    for (int k = 0; k < 2; ++k)
      for (int j = 0; j < around; ++j)
        for (int i = 0; i <= across; ++i) {
          const double r = 1.0 + static_cast<double>(i) / across, t = 2.0 * RING_PI * j / around;
          d.own_nodes[id(i, j, k) - 1] = {r * std::cos(t), r * std::sin(t), k * Lz};
        }
    for (int j = 0; j < around; ++j)
      for (int i = 0; i < across; ++i)
        d.own_rows.push_back({id(i + 1, j + 1, 1), id(i, j + 1, 1), id(i, j, 1), id(i + 1, j, 1),
                              id(i + 1, j + 1, 0), id(i, j + 1, 0), id(i, j, 0), id(i + 1, j, 0), 1});
    auto radius = [](double x, double y) { return std::sqrt(x * x + y * y); };
    d.fixed = [=](double x, double y, double z, int q) {
      const double r = radius(x, y);
      const bool wall = std::fabs(r - 1.0) < 1e-9 || std::fabs(r - 2.0) < 1e-9;
      return wall || (q == 3 && (z < 1e-12 || z > Lz - 1e-12));
    };
    d.value = [=](double x, double y, double, int q) {
      const double r = radius(x, y);
      const double om = std::fabs(r - 1.0) < 1e-9 ? w_in : std::fabs(r - 2.0) < 1e-9 ? w_out : 0.0;
      return q == 1 ? -om * y : q == 2 ? om * x : 0.0;
    };
    return d;
  };
  {
    const test::HexaDeck d = annulus(24, 3, 1.0, 1.0, 0.0);
    const Outcome o = solve(d.text(), static_cast<int>(d.own_nodes.size()), false);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    ASSERT_EQ(o.tau.size(), d.own_nodes.size());
    for (std::size_t n = 0; n < o.tau.size(); ++n)
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(o.tau[n][k], 0.0, 1e-6) << "node " << n + 1;
  }
  {
    // The moving-mesh loop (IALE = 2) forms wall forces too: none either
    // (its Laplacian-form reactions alone leave up to 0.065 at a node).
    test::HexaDeck d = annulus(24, 3, 1.0, 1.0, 0.0);
    d.iale = 2;
    const Outcome o = solve(d.text(), static_cast<int>(d.own_nodes.size()), false);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
    const double* SILE = reals(ic.LSILE);
    for (std::size_t n = 0; n < o.tau.size(); ++n)
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(o.tau[n][k], 0.0, 1e-6) << "node " << n + 1;
        EXPECT_NEAR(SILE[3 * n + k], 0.0, 1e-6) << "node " << n + 1;
      }
  }
  double mean[2] = {};
  for (int m = 0; m < 2; ++m) {
    const int around = 48 << m, across = 6 << m;
    const test::HexaDeck d = annulus(around, across, 1.0, 0.0, 1.0);
    const Outcome o = solve(d.text(), static_cast<int>(d.own_nodes.size()), false);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    ASSERT_EQ(o.tau.size(), d.own_nodes.size());
    int count = 0;
    for (std::size_t n = 0; n < o.tau.size(); ++n) {
      const auto& x = d.own_nodes[n];
      if (std::fabs(std::hypot(x[0], x[1]) - 1.0) > 1e-9) continue;
      mean[m] += -x[1] * o.tau[n][0] + x[0] * o.tau[n][1];
      ++count;
    }
    mean[m] /= count;
  }
  // The bricks' wall shear converges at first order (-2.310, -2.470 and
  // -2.562 on 24 x 3, 48 x 6 and 96 x 12): the error about halves, and the
  // extrapolation from 48 x 6 and 96 x 12 lies within 1 % (0.5 %), so a
  // fault of 2 % either way fails. The normal derivative of the tangential
  // velocity alone tends to 5/3.
  const double exact = -8.0 / 3.0;
  const double extrapolated = 2.0 * mean[1] - mean[0];
  EXPECT_NEAR(extrapolated, exact, 0.01 * std::fabs(exact)) << mean[0] << ", " << mean[1];
  EXPECT_NEAR(mean[1], exact, 0.08 * std::fabs(exact));
}

// The half annulus 1 < r < 2, 0 < theta < pi, of 10-node tetrahedra (a
// box grid mapped onto it, the mid-side nodes on the circles), one layer of
// height 0.25 with slip planes at its ends, mixed form, Stokes flow, mu = 1:
// the inner wall turns (surface speed 1), the outer is at rest, and the cut
// planes theta = 0 and pi take circular Couette flow's profile, so that the
// exact flow is u_theta = A r + B / r throughout. The inner wall's shear
// (the mean over its nodes off the cut planes) on 2 x 12 and 3 x 18 cells
// (radially x around; -2.529 and -2.599, -2.274 on 1 x 6) converges at
// second order to 2 mu B = 8/3 against the motion: extrapolated within 1 %
// (0.45 %), so a fault of 2 % either way fails. The normal derivative of the
// tangential velocity alone gave -1.61 and -1.66.
TEST(AcceptedCombinations, TurningWallOfATetrahedralHalfAnnulusCarriesTheFluidsShear) {
  const double pi = RING_PI, A = -1.0 / 3.0, B = 4.0 / 3.0, Lz = 0.25;
  auto place = [pi](const std::array<double, 3>& c) {
    const double r = 1.0 + c[0], t = pi * c[1];
    return std::array<double, 3>{r * std::cos(t), r * std::sin(t), c[2]};
  };
  double mean[2] = {};
  for (int m = 0; m < 2; ++m) {
    test::SpatialDeck d;
    d.kind = 10;
    d.nx = m + 2, d.ny = 6 * (m + 2), d.nz = 1;
    d.Lz = Lz;
    d.ipenal = 0, d.penalt = 0.0;
    d.dens = 0.0, d.visc = 1.0;
    d.nprint = 1, d.ibound = 1;
    d.material = 0;
    d.place = place;
    d.fixed = [=](double x, double y, double z, int k) {
      const bool edge = test::near(x, 0.0) || test::near(x, 1.0) || test::near(y, 0.0) || test::near(y, 1.0);
      if (k <= 2) return edge;
      if (k == 3) return edge || test::near(z, 0.0) || test::near(z, Lz);
      return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
    };
    d.value = [=](double x, double y, double, int k) {
      const double r = 1.0 + x, t = pi * y;
      const double ut = test::near(x, 1.0) ? 0.0 : test::near(x, 0.0) ? 1.0 : A * r + B / r;
      return k == 1 ? -ut * std::sin(t) : k == 2 ? ut * std::cos(t) : 0.0;
    };
    SCOPED_TRACE(std::to_string(d.nx) + " x " + std::to_string(d.ny));
    const Outcome o = solve(d.text(), d.np(), false);
    ASSERT_EQ(o.status, 0) << test::tail(o.console);
    ASSERT_EQ(o.tau.size(), static_cast<std::size_t>(d.np()));
    int count = 0;
    double worst_u = 0.0;
    for (int k = 0; k < d.gz_points(); ++k)
      for (int j = 0; j < d.gy_points(); ++j)
        for (int i = 0; i < d.gx_points(); ++i) {
          const int n = d.node(i, j, k) - 1;
          const std::array<double, 3> x = place(d.xyz(i, j, k));
          const double r = std::hypot(x[0], x[1]);
          worst_u = std::max(worst_u, std::fabs((-x[1] * o.u[n][0] + x[0] * o.u[n][1]) / r - (A * r + B / r)));
          if (i != 0 || j == 0 || j == d.gy_points() - 1) continue;
          mean[m] += -x[1] * o.tau[n][0] + x[0] * o.tau[n][1];
          ++count;
        }
    mean[m] /= count;
    EXPECT_LT(worst_u, 5e-3);
  }
  // Second order: the error falls as h^2 from h/2 to h/3.
  const double exact = -8.0 / 3.0;
  const double extrapolated = mean[1] + 0.8 * (mean[1] - mean[0]);
  EXPECT_NEAR(extrapolated, exact, 0.01 * std::fabs(exact)) << mean[0] << ", " << mean[1];
  EXPECT_NEAR(mean[1], exact, 0.04 * std::fabs(exact)) << mean[0] << ", " << mean[1];
}

// ---------------------------------------------------------------------------
// Faces a prescribed velocity crosses: the extensional Stokes box, every
// boundary node given the exact field (mu 0.3, rho 0, p = 0), so that the
// element holds it exactly and the wall forces are the consistent loads of
// the fluid's traction -sigma n, sigma = mu (grad u + grad u^T): on each face
// the force 2 mu du_n/dn times its area against its outward normal, and 0 in
// all. The reaction of the Laplacian form holds mu du_n/dn only; the rest,
// mu (grad u)^T n, was added on the faces the velocity slides along alone,
// so that the faces it crosses carried half their force (mu 1: +1 for +2 on
// x = 1 of the square, +2 for +4 on the cube's, the totals (-1, 1) and
// (-2, 1, 1) for 0).

// The face sums of F along each face's own axis (WEIGHT: 4 pi^2 r of an
// axisymmetric node, 1 else), the total of the components FROM..DIMS - 1
// and the largest force at a free node, against EXACT.
template <class Position, class Weight, class Free>
void expect_face_forces(const Outcome& o, const std::vector<FaceForce>& exact, int from, int dims, Position&& x,
                        Weight&& weight, Free&& free_node, double scale) {
  ASSERT_EQ(o.status, 0) << test::tail(o.console);
  ASSERT_FALSE(o.force.empty());
  Vec total{0.0, 0.0, 0.0};
  double free = 0.0;
  for (const FaceForce& f : exact) {
    double sum = 0.0;
    for (std::size_t n = 0; n < o.force.size(); ++n)
      if (std::fabs(x(n)[f.axis] - f.at) < 1e-9) sum += weight(n) * o.force[n][f.axis];
    EXPECT_NEAR(sum, f.exact, 1e-6 * scale) << f.what;
  }
  for (std::size_t n = 0; n < o.force.size(); ++n) {
    for (int k = from; k < dims; ++k) total[k] += weight(n) * o.force[n][k];
    if (free_node(n))
      for (int k = 0; k < dims; ++k) free = std::max(free, std::fabs(weight(n) * o.force[n][k]));
  }
  for (int k = from; k < dims; ++k) EXPECT_NEAR(total[k], 0.0, 1e-6 * scale) << "total, component " << k;
  EXPECT_LT(free, 1e-6 * scale) << "largest force at a free node";
}

// The plane square and the axisymmetric ring 1 < r < 2, 0 < z < 1 of 4 x 4
// elements: u = -x, v = y in the plane; u_r = -r/2, u_z = z about the axis
// (divergence-free there: du_r/dr + u_r/r + du_z/dz = 0, and every
// component's vector Laplacian 0), sigma_rr = -mu, sigma_zz = 2 mu. The ring's
// faces carry 2 pi r mu (r = 1, 2) and 6 pi mu (z = 0, 1, the annulus of
// area 3 pi), the sums taken over the nodes' rings, 4 pi^2 r F. The slip
// cases free the tangential velocity on the inner nodes of x = 0 (r = 1),
// where the exact field meets the free component's natural condition
// (dv/dx = 0): the face carries its normal traction alone, mu du_n/dn of it
// from the tangential speed that varies along it (it carried -mu for -2 mu).
TEST(AcceptedCombinations, FacesAPrescribedVelocityCrossesCarryTheFluidsTraction) {
  constexpr double mu = 0.3, PI2 = 2.0 * 3.14159265358979323846;
  struct Case {
    const char* what;
    int nodes;
    bool penalty, axi;
    int iale;
    bool slip = false;
  };
  const Case cases[] = {{"9-node mixed", 9, false, false, 0},
                        {"4-node penalty", 4, true, false, 0},
                        {"9-node mixed, ELAL2D", 9, false, false, 2},
                        {"9-node mixed, axisymmetric", 9, false, true, 0},
                        {"4-node penalty, axisymmetric", 4, true, true, 0},
                        {"9-node mixed, slip wall", 9, false, false, 0, true},
                        {"4-node penalty, slip wall", 4, true, false, 0, true},
                        {"9-node mixed, ELAL2D, slip wall", 9, false, false, 2, true},
                        {"9-node mixed, axisymmetric, slip wall", 9, false, true, 0, true},
                        {"4-node penalty, axisymmetric, slip wall", 4, true, true, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::PlaneDeck d;
    d.nodes = c.nodes;
    d.nx = d.ny = 4;
    d.dens = 0.0, d.visc = mu;
    d.ibound = 1, d.nprint = 0;
    d.iale = c.iale;
    d.indax = c.axi ? 1 : 0;
    d.ipenal = c.penalty ? 1 : 0;
    d.penalt = c.penalty ? 1e6 : 0.0;
    const double r0 = c.axi ? 1.0 : 0.0;
    d.place = [r0](double x, double y) { return std::pair{x + r0, y}; };
    auto boundary = [](double x, double y) { return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0; };
    const bool slip = c.slip;
    d.fixed = [&, slip](double x, double y, int k) {
      if (slip && k == 2 && x == 0.0 && y > 0.0 && y < 1.0) return false;
      return k <= 2 ? boundary(x, y) : k == 4 && x == 0.0 && y == 0.0;
    };
    const bool axi = c.axi;
    d.value = [axi, r0](double x, double y, int k) {
      if (axi) return k == 1 ? -(x + r0) / 2 : k == 2 ? y : 0.0;
      return k == 1 ? -x : k == 2 ? y : 0.0;
    };
    const Outcome o = solve(d.text(), d.np(), true);
    std::vector<FaceForce> exact;
    if (axi)
      exact = {{"r = 1", 0, 1.0, -PI2 * mu}, {"r = 2", 0, 2.0, 2.0 * PI2 * mu},
               {"z = 0", 1, 0.0, 3.0 * PI2 / 2 * 2 * mu}, {"z = 1", 1, 1.0, -3.0 * PI2 / 2 * 2 * mu}};
    else
      exact = {{"x = 0", 0, 0.0, -2 * mu}, {"x = 1", 0, 1.0, 2 * mu}, {"y = 0", 1, 0.0, 2 * mu},
               {"y = 1", 1, 1.0, -2 * mu}};
    // The radial total of the rings is no balance (the hoop stress holds
    // it): about the axis the axial total alone must vanish.
    auto x = [&](std::size_t n) { return o.x[n]; };
    auto weight = [&](std::size_t n) { return axi ? PI2 * PI2 * o.x[n][0] : 1.0; };
    auto free_node = [&](std::size_t n) { return !boundary(o.x[n][0] - r0, o.x[n][1]); };
    expect_face_forces(o, exact, axi ? 1 : 0, 2, x, weight, free_node, mu);
  }
}

// The unit cube of 4^3 8-node hexahedra under ELAL3D (IALE = 2 on a mesh at
// rest, penalty form), u = (-2x, y, z): sigma = mu diag(-4, 2, 2), the faces
// x = 0, 1 carrying -+4 mu, the others +-2 mu. As a slip wall (v and w free
// on its inner nodes, where dv/dx = dw/dx = 0 meets their natural
// condition) x = 0 carries the same normal traction, mu du_n/dn = -2 mu of
// it from the tangential speed that varies along it.
TEST(AcceptedCombinations, FacesAPrescribedVelocityCrossesCarryTheFluidsTractionInHexahedra) {
  constexpr double mu = 0.3;
  for (const bool slip : {false, true}) {
    SCOPED_TRACE(slip ? "slip wall x = 0" : "every velocity prescribed");
    test::HexaDeck d;
    d.nx = d.ny = d.nz = 4;
    d.iale = 2;
    d.dens = 0.0, d.visc = mu;
    d.ibound = 1, d.nprint = 0;
    d.epstr = 1e-10;
    auto boundary = [](double x, double y, double z) {
      return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    };
    auto inner = [](double v) { return v > 0.0 && v < 1.0; };
    d.fixed = [&](double x, double y, double z, int q) {
      if (slip && (q == 2 || q == 3) && x == 0.0 && inner(y) && inner(z)) return false;
      return q <= 3 && boundary(x, y, z);
    };
    d.value = [](double x, double y, double z, int q) { return q == 1 ? -2 * x : q == 2 ? y : q == 3 ? z : 0.0; };
    const Outcome o = solve(d.text(), d.np(), false);
    const std::vector<FaceForce> exact = {{"x = 0", 0, 0.0, -4 * mu}, {"x = 1", 0, 1.0, 4 * mu},
                                          {"y = 0", 1, 0.0, 2 * mu},  {"y = 1", 1, 1.0, -2 * mu},
                                          {"z = 0", 2, 0.0, 2 * mu},  {"z = 1", 2, 1.0, -2 * mu}};
    auto x = [&](std::size_t n) { return o.x[n]; };
    auto one = [](std::size_t) { return 1.0; };
    auto free_node = [&](std::size_t n) { return !boundary(o.x[n][0], o.x[n][1], o.x[n][2]); };
    expect_face_forces(o, exact, 0, 3, x, one, free_node, mu);
  }
}

}  // namespace
}  // namespace golt
