// The rows of the table of accepted combinations, their exact answers and
// their decks (combination_rows.hpp).
#include "support/combination_rows.hpp"

#include <cmath>
#include <cstdio>
#include <tuple>
#include <utility>

#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"

namespace golt::test::combinations {

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::Q4: return "4-node quadrilaterals";
    case Kind::Q9: return "9-node quadrilaterals";
    case Kind::AX4: return "axisymmetric 4-node";
    case Kind::AX9: return "axisymmetric 9-node";
    case Kind::HEX8: return "8-node hexahedra";
    case Kind::PRISM: return "prisms";
    case Kind::TET4: return "4-node tetrahedra";
    case Kind::TET5: return "5-node tetrahedra";
    case Kind::TET10: return "10-node tetrahedra";
    case Kind::TET11: return "11-node tetrahedra";
  }
  return "?";
}
const char* field_name(Field f) {
  switch (f) {
    case Field::Couette: return "Couette";
    case Field::Oblique: return "oblique Couette";
    case Field::ObliqueSplit: return "oblique Couette, u and v on two time functions";
    case Field::Inlet: return "Poiseuille from an inlet profile";
    case Field::Body: return "Poiseuille from the body force";
    case Field::Rest: return "closed box at rest";
    case Field::Layer: return "sheared layer under the wall motion";
    case Field::Box: return "constant-vorticity box whose lid the wall motion moves";
    case Field::Chamber: return "Stokes stagnation flow in the pulsating chamber";
    case Field::Startup: return "start-up from rest of Poiseuille flow by the body force";
    case Field::Slip: return "stagnation flow along a slip wall";
  }
  return "?";
}
bool plane(Kind k) { return k == Kind::Q4 || k == Kind::Q9 || k == Kind::AX4 || k == Kind::AX9; }
bool axisymmetric(Kind k) { return k == Kind::AX4 || k == Kind::AX9; }
bool tetrahedra(Kind k) { return k == Kind::TET4 || k == Kind::TET5 || k == Kind::TET10 || k == Kind::TET11; }



std::string describe(const Row& r) {
  char b[320];
  std::snprintf(b, sizeof b, "%s, %s, METOD %d, IALE %d, %s, %s: %s", kind_name(r.kind),
                r.penalty ? "penalty" : "mixed", r.metod, r.iale,
                r.route == Route::Skyline ? "skyline" : r.route == Route::Symmetric ? "symmetric skyline" : "sparse",
                r.transient ? "transient" : "steady", field_name(r.field));
  return b;
}

// ---------------------------------------------------------------------------
// The flows, in the frame of the mesh as built: x along the flow, y (plane)
// or z (spatial) across it between the walls at 0 and H = 1; the oblique
// rows write the mesh turned by 45 degrees in the x-y (x-z) plane.



// The inflow factor that MODMOT = 1 puts on every prescribed value, and the
// dilation of x about x = -0.0215 it applies (WMP31 = 1).
double chamber_k() {
  const double a = std::cbrt(1.0 + VOLCHG);
  return (a - 1.0) / (a + 1.0);
}
double inflow_factor(double t) {
  const double w = 2 * PI, k = chamber_k();
  const double V0 = PI * DMOT * DMOT * DMOT * 0.5 + 2500.0 * VOLCHG * 1.7071085623775817;
  const double g = 1.0 + k * std::sin(w * t);
  return 3.0 * w * V0 * k * g * g * std::cos(w * t) / (PI * DMOT * DMOT * 0.25);
}

// The pulsating chamber (a spatial MODMOT, here 4): every coordinate
// scaled by s(t) = 1 + k sin(2 pi (t - 1/4)) about the origin. Its walls
// through the origin move along themselves, and the Stokes flow (density
// 0) u = s'(t) (-2 x0, y0, z0) fills it exactly: every boundary node is
// given it on one time function, s'(t) at the steps.

double chamber_rate(double t) { return 2 * PI * chamber_k() * std::cos(2 * PI * (t - 0.25)); }
Vec chamber_velocity(double x0, double y0, double z0, double t) {
  const double r = chamber_rate(t);
  return {-2 * x0 * r, y0 * r, z0 * r};
}

// The constant-vorticity box: the unit square stretched along y by the wall
// motion (MODMOT = 1, WMP31 = 2: y = y0 s(t)), so that its lid moves normal
// to itself. The Stokes flow (density 0) u = -a x + y, v = a y with a =
// s'/s, vorticity -1, fills it exactly at every step: the lid moves with
// the fluid, the floor and lid carry the wall shear MU. Every boundary
// value is given on a time function of its own (node by node).

double box_scale(double t) { return 1.0 + chamber_k() * std::sin(2 * PI * (t - 0.25)); }
Vec box_velocity(double x0, double y0, double t) {
  const double rate = 2 * PI * chamber_k() * std::cos(2 * PI * (t - 0.25));
  return {-rate / box_scale(t) * x0 + y0 * box_scale(t), rate * y0, 0.0};
}



// The start-up from rest of the body-force channel (the explicit step's
// rows): u(c, t) of the series solution, at t = STARTUP_STEPS STARTUP_DT
// (nu t / H^2 = 0.1, where examples/startup.dat ends: the centre line at
// 0.6154 of its steady speed 1), on STARTUP_LAYERS layers across. Linear
// kinds give as ShearStress the shear of their wall layer, MU u(h, t) / h;
// the wall forces are the fluid's wall shear MU du/dc(0, t) of the series,
// 9.5 % above it at h = 1/16 (the layer's reaction holds its body force and
// inertia as well).

// rho du/dt = MU d2u/dc2 + G, G = 8 MU: u = G c (1 - c) / (2 MU) less the
// odd sine modes, each decaying at n^2 pi^2 nu, nu = MU / RHO.
double startup_u(double c, double t) {
  const double g = 8 * MU, nu = MU / RHO;
  double u = g * c * (1 - c) / (2 * MU);
  for (int n = 1; n < 400; n += 2)
    u -= 4 * g / (MU * PI * PI * PI * n * n * n) * std::sin(n * PI * c) * std::exp(-n * n * PI * PI * nu * t);
  return u;
}
// The wall shear MU du/dc at c = 0.
double startup_wall_shear(double t) {
  const double g = 8 * MU, nu = MU / RHO;
  double dudc = g / (2 * MU);
  for (int n = 1; n < 400; n += 2)
    dudc -= 4 * g / (MU * PI * PI * n * n) * std::exp(-n * n * PI * PI * nu * t);
  return MU * dudc;
}

Exact exact_of(const Row& r) {
  Exact e;
  switch (r.field) {
    case Field::Couette:
    case Field::Oblique:
    case Field::ObliqueSplit:
    case Field::Layer:
      e.u = [](double, double c) { return c; };
      e.p = [](double, double) { return 0.0; };
      e.tau = MU;
      break;
    case Field::Inlet:
    case Field::Body: {
      const bool ax = axisymmetric(r.kind);
      // Channel u = 4 c (1 - c), pipe (c the radius from the wall inwards,
      // r = 1 - c) v = 1 - r^2: dp/dx = -8 MU, -4 MU.
      const double G = ax ? 4 * MU : 8 * MU;
      e.u = ax ? std::function<double(double, double)>([](double, double c) { return 1 - (1 - c) * (1 - c); })
               : [](double, double c) { return 4 * c * (1 - c); };
      const bool inlet = r.field == Field::Inlet;
      e.p = [G, inlet](double a, double) { return inlet ? G * (LENGTH - a) : 0.0; };
      e.tau = ax ? 2 * MU : 4 * MU;
      if (!inlet) e.g = G;
      break;
    }
    case Field::Box:
      e.u = [](double, double) { return 0.0; };
      e.p = [](double, double) { return 0.0; };
      e.tau = MU;
      break;
    case Field::Chamber:
      // The velocity is not along one direction (chamber_velocity below).
      e.u = [](double, double) { return 0.0; };
      e.p = [](double, double) { return 0.0; };
      break;
    case Field::Rest:
      e.u = [](double, double) { return 0.0; };
      // rho g (H - height), the level 0 at the top: height c, or the
      // along coordinate y of an axisymmetric group.
      if (axisymmetric(r.kind)) e.p = [](double a, double) { return 1.0 - a; };
      else e.p = [](double, double c) { return 1.0 - c; };
      e.g = 1.0;
      break;
    case Field::Slip:  // (its own check: check_slip_row)
      e.u = [](double, double) { return 0.0; };
      e.p = [](double, double) { return 0.0; };
      break;
    case Field::Startup: {
      const double t = STARTUP_STEPS * STARTUP_DT, h = 1.0 / STARTUP_LAYERS;
      e.u = [t](double, double c) { return startup_u(c, t); };
      e.p = [](double, double) { return 0.0; };
      e.tau = startup_wall_shear(t);
      e.tau_h = MU * startup_u(h, t) / h;
      e.g = 8 * MU;
      break;
    }
  }
  return e;
}

// ---------------------------------------------------------------------------
// The decks.

bool on(double v, double at) { return std::fabs(v - at) < 1e-12; }

namespace {

// Switches every deck of the row takes.
template <class Deck>
void switches(Deck& d, const Row& r) {
  d.metod = r.metod;
  d.iale = r.iale;
  d.indsym = r.route == Route::Symmetric ? 1 : 0;
  d.indspa = r.route == Route::Sparse ? 1 : 0;
  d.ibound = 1;
  d.nprint = 0;
  d.visc = MU;
  // The symmetric skyline solves Stokes flow (no convection: density 0).
  d.dens = r.route == Route::Symmetric ? 0.0 : RHO;
  d.ipenal = r.penalty ? 1 : 0;
  d.penalt = r.penalty ? r.penalt : 0.0;
  d.epstr = 1e-8;
  d.nstac = r.transient ? 0 : 1;
  // Transient rows: three steps long against the viscous time rho H^2 / MU
  // bring a start from rest to the steady answer (backward Euler: the
  // slowest mode falls by 1 / (1 + pi^2 MU DT / rho H^2) = 2e-4 a step),
  // which two short steps must then hold.
  d.periods = {{3, 1000.0}, {2, 0.01}};
  if (r.metod == 2) d.periods = {{4, 0.004}};
  if (r.metod == 4) {
    // The segregated passes, one a step, relaxed by half.
    d.periods = {{60, 1.0}};
    d.relaxw = 0.5;
    d.epstr = 1e-6;
  }
}

test::PlaneDeck plane_deck(const Row& r) {
  // The explicit step's flows: the start-up is the body-force channel, on
  // layers thin enough for the series, from rest; the steady flows run
  // some ten viscous times H^2 / nu to their steady state.
  if ((r.metod == 2 && r.field != Field::Rest) || r.field == Field::Startup) {
    Row as = r;
    if (r.field == Field::Startup) as.field = Field::Body;
    as.metod = 1;  // (the deck's other cards as for the coupled rows)
    test::PlaneDeck d = plane_deck(as);
    switches(d, r);
    // The pressure 0 on the whole of an open end, its wall corners too.
    d.fixed = [f = d.fixed, W = d.W, body = as.field == Field::Body](double x, double y, int k) {
      if (k == 4) return on(x, W) || (body && on(x, 0.0));
      return f(x, y, k);
    };
    d.periods = {{200, 0.02}};
    if (r.field == Field::Startup) d.nx = 2, d.ny = STARTUP_LAYERS, d.periods = {{STARTUP_STEPS, STARTUP_DT}};
    return d;
  }
  test::PlaneDeck d;
  switches(d, r);
  d.nodes = r.kind == Kind::Q4 || r.kind == Kind::AX4 ? 4 : 9;
  const bool first_order = d.nodes == 4;
  const bool ax = axisymmetric(r.kind);
  d.indax = ax ? 1 : 0;
  // The across coordinate is y in a channel, the distance from the pipe
  // wall x = 1 in an axisymmetric group (x the radius, y the axis).
  auto along = [ax](double x, double y) { return ax ? y : x; };
  auto across = [ax](double x, double y) { return ax ? 1.0 - x : y; };
  if (ax) {
    d.W = 1.0, d.H = LENGTH;
    d.nx = first_order ? 4 : 2, d.ny = first_order ? 8 : 4;
  } else {
    d.W = LENGTH, d.H = 1.0;
    d.nx = first_order ? 8 : 4, d.ny = first_order ? 4 : 2;
  }
  if (r.field == Field::Rest) {
    (ax ? d.H : d.W) = 1.0;
    (ax ? d.ny : d.nx) = first_order ? 4 : 2;
  }
  d.nx *= r.refine, d.ny *= r.refine;  // (the moving box below takes its own mesh)
  const Exact e = exact_of(r);
  const double W = d.W, H = d.H;
  const Field f = r.field;
  const bool mixed = !r.penalty;
  const bool explicit_step = r.metod == 2, segregated = r.metod == 4;
  // The mixed form's passes correct the pressure by the continuity
  // residual (Uzawa's step): they take nearly the whole update and come to
  // the coupled state in some hundreds of steps.
  if (segregated && mixed) d.relaxw = 0.01, d.periods = {{2000, 1.0}};
  d.fixed = [=](double x, double y, int k) {
    const double a = along(x, y), c = across(x, y);
    const double end = ax ? H : W;
    const bool wall = on(c, 0.0) || (!ax && on(c, 1.0));
    const bool axis = ax && on(x, 0.0);
    if (f == Field::Rest) {
      if (k <= 2) return on(x, 0.0) || on(x, W) || on(y, 0.0) || on(y, H);
      // The level: p = 0 at a top corner, off the axis in a pipe (x = W).
      return k == 4 && mixed && on(y, H) && on(x, ax ? W : 0.0);
    }
    if (k == 4)
      // The explicit step solves the pressure at every node: it is given
      // (0) where the velocity is free, at the open ends.
      return explicit_step && (on(a, end) || (f == Field::Body && on(a, 0.0))) && !wall;
    if (k > 2) return false;
    if (wall) return true;
    if (f != Field::Body && on(a, 0.0)) return true;  // the inlet; the outlet a = end is open
    return axis && k == 1;
  };
  d.value = [=](double x, double y, int k) {
    const double a = along(x, y), c = across(x, y);
    if (f == Field::Rest || k > 2) return 0.0;
    const double u = e.u(a, c);
    if (ax) return k == 2 ? u : 0.0;
    if (f == Field::Oblique || f == Field::ObliqueSplit) return u * std::sqrt(0.5);
    return k == 1 ? u : 0.0;
  };
  if (f == Field::Oblique || f == Field::ObliqueSplit)
    d.place = [](double x, double y) { return std::pair{(x - y) * std::sqrt(0.5), (x + y) * std::sqrt(0.5)}; };
  if (f == Field::ObliqueSplit) {
    d.more_tf = {{{0.0, 1.0}, {1.0e6, 1.0}}, {{0.0, 1.0}, {1.0e6, 1.0}}};
    d.tf_of = [](double, double, int k) { return k == 1 ? 2 : 3; };
  }
  if (f == Field::Body) (ax ? d.gy : d.gx) = e.g / RHO;
  if (f == Field::Rest) d.gy = -e.g / RHO;
  if (f == Field::Box) {
    d.W = d.H = 1.0;
    d.nx = d.ny = first_order ? 8 : 4;
    d.dens = r.dense ? r.rho : 0.0;
    const int steps = 4 * r.refine;
    const double dt = BOX_DT / r.refine;
    d.periods = {{steps, dt}};
    d.modmot = 1;
    d.motion_cards = {"     1.000 0.1000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000    2", "    0"};
    const int mx = d.mx(), my = d.my();
    auto boundary = [](double x, double y) { return on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1); };
    d.fixed = [=](double x, double y, int k) {
      if (k <= 2) return boundary(x, y);
      return k == 4 && mixed && on(x, 0) && on(y, 0);
    };
    // Function 1 + n of the value n (node by node, u then v): the exact
    // value over the inflow factor, against that of step 1, which the card
    // carries.
    std::vector<double> first(2 * mx * my, 0.0);
    d.more_tf.clear();
    std::vector<int> function(2 * mx * my, 1);
    for (int j = 0; j < my; ++j)
      for (int i = 0; i < mx; ++i) {
        const double x = d.x(i), y = d.y(j);
        if (!boundary(x, y)) continue;
        for (int k = 1; k <= 2; ++k) {
          const double v1 = box_velocity(x, y, dt)[k - 1] / inflow_factor(dt);
          if (v1 == 0.0) continue;
          std::vector<std::pair<double, double>> table;
          for (int K = 0; K <= steps; ++K) {
            const double t = K * dt;
            table.push_back({t, box_velocity(x, y, t)[k - 1] / inflow_factor(t) / v1});
          }
          d.more_tf.push_back(table);
          const int at = 2 * (j * mx + i) + (k - 1);
          first[at] = v1;
          function[at] = 1 + static_cast<int>(d.more_tf.size());
        }
      }
    auto index = [=](double x, double y, int k) {
      const int i = static_cast<int>(std::lround(x * (mx - 1))), j = static_cast<int>(std::lround(y * (my - 1)));
      return 2 * (j * mx + i) + (k - 1);
    };
    d.value = [=](double x, double y, int k) { return k <= 2 ? first[index(x, y, k)] : 0.0; };
    d.tf_of = [=](double x, double y, int k) { return k <= 2 ? function[index(x, y, k)] : 1; };
    return d;
  }
  if (f == Field::Layer) {
    // The mesh dilates along x (MODMOT = 1, WMP31 = 1); the prescribed
    // values are divided by the motion's inflow factor at each step. The
    // wall at rest has its records of 0: without them the dilation would
    // stretch it with the mesh (its walls take the motion's velocity).
    // Two long steps bring the layer to its steady state, then four short
    // ones move the mesh at speed.
    d.periods = {{2, LAYER_START}, {4, LAYER_DT}};
    d.zero_velocity_records = true;
    d.modmot = 1;
    d.motion_cards = {"     1.000 0.1000000 0.0000000 1.0000000 0.0000000 0.0000000 0.0000000    1", "    0"};
    // (The values carry 1 / factor of the first short step, the function
    // the ratio, which its ten columns hold to nine digits.)
    d.tf.clear();
    const double ref = inflow_factor(2 * LAYER_START + LAYER_DT);
    for (double t : {0.0, LAYER_START, 2 * LAYER_START})
      d.tf.push_back({t, ref / inflow_factor(t)});
    for (int K = 1; K <= 4; ++K) {
      const double t = 2 * LAYER_START + K * LAYER_DT;
      d.tf.push_back({t, ref / inflow_factor(t)});
    }
    const auto exact = d.value;
    d.value = [exact, ref](double x, double y, int k) { return exact(x, y, k) / ref; };
  }
  return d;
}

// The spatial box [0, 2] x [0, 1] x [0, 1] (x along, z across, y spanwise)
// on either deck kind: walls z = 0, 1 (the Couette plate z = 1), the side
// planes y = 0, 1 of symmetry (v = 0), an inlet x = 0 and an open outlet.
template <class Deck>
void spatial_flow(Deck& d, const Row& r) {
  switches(d, r);
  const Exact e = exact_of(r);
  const Field f = r.field;
  const double L = f == Field::Rest || f == Field::Chamber ? 1.0 : LENGTH;
  if (f == Field::Chamber) {
    d.dens = r.dense ? r.rho : 0.0;
    d.modmot = 4, d.tperm = 1.0, d.volchg = VOLCHG;
    const int steps = 4 * r.refine;
    const double dt = CHAMBER_DT / r.refine;
    d.periods = {{steps, dt}};
    d.fixed = [](double x, double y, double z, int k) {
      return k <= 3 && (on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1) || on(z, 0) || on(z, 1));
    };
    d.value = [dt](double x, double y, double z, int k) {
      return k <= 3 ? chamber_velocity(x, y, z, dt)[k - 1] : 0.0;
    };
    // Function 2: the chamber rate of each step against that of step 1.
    d.more_tf = {{}};
    for (int K = 0; K <= steps; ++K)
      d.more_tf[0].push_back({K * dt, chamber_rate(K * dt) / chamber_rate(dt)});
    d.tf_of = [](double, double, double, int) { return 2; };
    // The mixed form's level: p = 0 at one corner.
    const auto walls = d.fixed;
    d.fixed = [walls](double x, double y, double z, int k) {
      return k == 4 ? on(x, 0) && on(y, 0) && on(z, 1) : walls(x, y, z, k);
    };
    return;
  }
  // The spatial passes impose continuity; they take nearly the whole
  // update (RELAXW 0.01) and come to the coupled state in some 200 steps
  // (the prisms' Poiseuille flow and turned Couette flow, 400-600); the
  // state is checked every 20.
  if (r.metod == 4) d.relaxw = 0.01, d.periods = {{600, 1.0}}, d.nprint = 20;
  d.fixed = [=](double x, double y, double z, int k) {
    if (f == Field::Rest) {
      if (k <= 3) return on(x, 0) || on(x, L) || on(y, 0) || on(y, 1) || on(z, 0) || on(z, 1);
      return k == 4 && on(x, 0) && on(y, 0) && on(z, 1);
    }
    const bool wall = on(z, 0) || on(z, 1);
    if (k == 4) return r.metod == 2 && !wall && (on(x, L) || (f == Field::Body && on(x, 0)));
    if (k > 3) return false;
    if (wall) return true;
    if (k == 2 && (on(y, 0) || on(y, 1))) return true;
    if (f == Field::Body) return false;
    return on(x, 0);
  };
  d.value = [=](double x, double, double z, int k) {
    if (f == Field::Rest) return 0.0;
    const double u = e.u(x, z);
    if (f == Field::Oblique || f == Field::ObliqueSplit) return k == 1 || k == 3 ? u * std::sqrt(0.5) : 0.0;
    return k == 1 ? u : 0.0;
  };
  if (f == Field::Oblique || f == Field::ObliqueSplit)
    d.place = [](const std::array<double, 3>& c) {
      return std::array<double, 3>{(c[0] - c[2]) * std::sqrt(0.5), c[1], (c[0] + c[2]) * std::sqrt(0.5)};
    };
  if (f == Field::ObliqueSplit) {
    d.more_tf = {{{0.0, 1.0}, {1.0e6, 1.0}}, {{0.0, 1.0}, {1.0e6, 1.0}}};
    d.tf_of = [](double, double, double, int k) { return k == 1 ? 2 : 3; };
  }
  if (f == Field::Body) d.gx = e.g / RHO;
  if (f == Field::Rest) d.gz = -e.g / RHO;
}

// The slip-wall rows' decks (check_slip_row of the combinations test says
// the flow): the unit square or cube, every boundary velocity prescribed
// but the tangential ones on the inner nodes of the slip wall x = 0.
std::string slip_deck(const Row& r, std::vector<Node>& nodes) {
  nodes.clear();
  if (plane(r.kind)) {
    test::PlaneDeck d;
    switches(d, r);
    d.nodes = r.kind == Kind::Q4 ? 4 : 9;
    d.nx = d.ny = (d.nodes == 4 ? 8 : 4) * r.refine;
    const bool mixed = !r.penalty;
    d.fixed = [mixed](double x, double y, int k) {
      if (k == 4) return mixed && on(x, 0) && on(y, 0);
      if (k > 2) return false;
      if (k == 2 && on(x, 0) && !on(y, 0) && !on(y, 1)) return false;  // the slip wall
      return on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1);
    };
    d.value = [](double x, double y, int k) { return k == 1 ? -x : k == 2 ? y : 0.0; };
    nodes.resize(d.np());
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i) nodes[d.node(i, j) - 1] = Node{d.x(i), d.y(j), 0.0};
    return d.text();
  }
  test::HexaDeck d;
  switches(d, r);
  d.nx = d.ny = d.nz = 4 * r.refine;
  auto boundary = [](double x, double y, double z) {
    return on(x, 0) || on(x, 1) || on(y, 0) || on(y, 1) || on(z, 0) || on(z, 1);
  };
  auto inner = [](double v) { return v > 1e-12 && v < 1 - 1e-12; };
  d.fixed = [=](double x, double y, double z, int q) {
    if ((q == 2 || q == 3) && on(x, 0) && inner(y) && inner(z)) return false;
    return q <= 3 && boundary(x, y, z);
  };
  d.value = [](double x, double y, double z, int q) { return q == 1 ? -2 * x : q == 2 ? y : q == 3 ? z : 0.0; };
  nodes.resize(d.np());
  for (const auto& [g, n] : d.numbering())
    nodes[n - 1] = {d.x(std::get<0>(g)), d.z(std::get<2>(g)), d.y(std::get<1>(g))};
  return d.text();
}

}  // namespace

std::string deck_of(const Row& r, std::vector<Node>& nodes) {
  if (r.field == Field::Slip) return slip_deck(r, nodes);
  nodes.clear();
  if (plane(r.kind)) {
    const test::PlaneDeck d = plane_deck(r);
    nodes.resize(d.np());
    const bool ax = axisymmetric(r.kind);
    for (int j = 0; j < d.my(); ++j)
      for (int i = 0; i < d.mx(); ++i)
        nodes[d.node(i, j) - 1] = ax ? Node{d.y(j), 1.0 - d.x(i), 0.0} : Node{d.x(i), d.y(j), 0.0};
    return d.text();
  }
  const double L = r.field == Field::Rest || r.field == Field::Chamber ? 1.0 : LENGTH;
  if (tetrahedra(r.kind)) {
    test::SpatialDeck d;
    spatial_flow(d, r);
    d.kind = r.kind == Kind::TET4 ? 4 : r.kind == Kind::TET5 ? 5 : r.kind == Kind::TET10 ? 10 : 11;
    d.Lx = L;
    d.nx = d.quadratic() ? static_cast<int>(L) : 2 * static_cast<int>(L);
    d.ny = d.quadratic() ? 1 : 2;
    d.nz = d.quadratic() ? 2 : 4;
    // A closed box needs inner velocities for its pressures to be set.
    if (r.field == Field::Rest || r.field == Field::Chamber) d.nx = d.ny = d.nz = 2;
    // `refine` cells in place of each: across a channel only, whose flow
    // varies across it only; every way in the box at rest.
    if (r.field == Field::Rest) d.nx *= r.refine, d.ny *= r.refine;
    if (r.field != Field::Chamber) d.nz *= r.refine;
    d.material = r.penalty ? 1 : 0;
    for (const auto& c : d.coordinates()) nodes.push_back({c[0], c[2], c[1]});
    return d.text();
  }
  test::HexaDeck d;
  if (r.field == Field::Startup) {
    Row as = r;
    as.field = Field::Body;
    spatial_flow(d, as);
  } else {
    spatial_flow(d, r);
  }
  // The cell loop's passes take the penalty of the examples.
  if (r.kind == Kind::PRISM && r.penalty) d.penalt = 1e4;
  d.Lx = L;
  d.nx = 4 * static_cast<int>(L), d.ny = 2, d.nz = 4;
  // The explicit step's flows, as on the plane (plane_deck).
  if (r.metod == 2 && r.field != Field::Rest) {
    d.fixed = [f = d.fixed, L, body = r.field != Field::Couette](double x, double y, double z, int k) {
      if (k == 4) return on(x, L) || (body && on(x, 0.0));
      return f(x, y, z, k);
    };
    d.periods = {{400, 0.01}};
    if (r.field == Field::Startup) d.nx = 2, d.ny = 1, d.nz = STARTUP_LAYERS, d.periods = {{STARTUP_STEPS, STARTUP_DT}};
  }
  if (r.metod == 2) d.free_pressure = [&d](double x, double y, double z) {
    return !d.fixed(x, y, z, 4);
  };
  if (r.kind == Kind::PRISM) d.own_rows = test::prism_rows(d);
  nodes.resize(d.np());
  for (const auto& [g, n] : d.numbering())
    nodes[n - 1] = {d.x(std::get<0>(g)), d.z(std::get<2>(g)), d.y(std::get<1>(g))};
  return d.text();
}

// ---------------------------------------------------------------------------
// The table.



Row refused(Row r, const char* message) {
  r.refused = message;
  return r;
}
Row warned(Row r, const char* warning) {
  r.warning = warning;
  return r;
}
Row tol(Row r, double t) {
  r.tol = t;
  return r;
}
Row no_shear(Row r) {
  r.shear = false;
  return r;
}
Row stalls(Row r) {
  r.stalls = true;
  return r;
}
Row no_pressure(Row r) {
  r.pressure = false;
  return r;
}
Row penalt(Row r, double p) {
  r.penalt = p;
  return r;
}
Row wall_layer(Row r) {
  r.tau_h = 4 * MU * (1 - 0.25 / r.refine);
  return r;
}
// The pipe's: MU (v(R - h) - v(R)) / h = MU (2 - h), 0.875 for 1.
Row pipe_wall_layer(Row r) {
  r.tau_h = MU * (2 - 0.25 / r.refine);
  return r;
}
// A row on a finer mesh: `n` cells in place of each (tetrahedra in a
// channel: across it only), where the coarse mesh's discretisation error
// would hide a fault of a few per cent.
Row refined(Row r, int n) {
  r.refine = n;
  return r;
}
Row shear_share(Row r, double s) {
  r.shear_share = s;
  return r;
}
Row share(Row r, double s) {
  r.share = s;
  return r;
}
// A moving-mesh row at density RHO: its velocity bound, the share of MU its
// extrapolated pressure is held to, the steps per step of the Stokes row.
Row dense(Row r, double velocity_tol, double pressure_share, int refine) {
  r.dense = true;
  r.tol = velocity_tol;
  r.share = pressure_share;
  r.refine = refine;
  return r;
}
Row fault(Row r, const char* why) {
  r.fault = why;
  return r;
}

std::vector<Row> table() {
  using K = Kind;
  using F = Field;
  // Tolerances: the penalty form's compressibility (PENALT 1E8) leaves
  // 1e-7 of the velocity. Between plates the linear kinds hold Poiseuille
  // flow at the nodes too (4-node quadrilaterals, hexahedra, the prisms'
  // developed flow); the others carry their discretisation error, as
  // measured: the prisms' developing flow from an inlet 1.1e-3, 5-node
  // cells 5.7e-2 (inlet) and 5.0e-2 (body force), with the pressure 0.10
  // and 0.04 of its scale off and the wall shear that of their wall layer
  // within 0.024; the 4-node pipe 2.4e-2 (inlet) and 3.5e-2 (body force),
  // its pressure within 0.013 of its scale, its wall shear and force
  // within 0.006 and 0.01 of the wall layer's. Such figures hide a fault of
  // a few per cent: the pipe rows run on 4 cells in place of each (16 x 32),
  // where u is within 3.1e-3, the pressure 2.5e-3 of its scale, the wall
  // shear and force 3.4e-4 and 5.6e-4 of the wall layer's; the 5-node rows
  // on 16 cells across (sparse: the centroid nodes, numbered after the
  // grid, give the skyline a profile that takes 80 s to solve), u within
  // 3.4e-3 (inlet) and 3.0e-3 (body force), the wall shear 2.6e-3 and
  // 9.4e-4 of the wall layer's, the pressure of the inlet row, of first
  // order (0.10, 0.051 and 0.024 of its scale on 4, 8 and 16 cells
  // across), within 0.024, that of the body force 0.0096. A fault of 1 %
  // in u, the wall shear, the wall force or the viscosity fails them.
  const double PEN = 1e-6;
  // Prism cells take PENALT 1E4 and stop at EPSTR 1E-6: their velocity
  // carries the compressibility 1e-5 of a box at rest, their pressure
  // PENALT times the passes' tolerance (2e-4 to 4e-4 in Couette flow).
  const double PRISMS = 1e-4;
  return {
      // The slip wall: ELEM2D, ELAL2D and ELAL3D, the forms of each.
      share({K::Q9, MIXED, 1, 0, SKY, STEADY, F::Slip}, 2e-3),
      share({K::Q9, MIXED, 1, 2, SKY, STEADY, F::Slip}, 2e-3),
      share({K::Q4, PENALTY, 1, 0, SPA, STEADY, F::Slip}, 1e-6),
      share({K::Q9, PENALTY, 1, 0, SKY, STEADY, F::Slip}, 1e-6),
      share({K::HEX8, PENALTY, 1, 2, SKY, STEADY, F::Slip}, 1e-6),
      // 9-node quadrilaterals: ELEM2D (METOD 1), SEGR2D (METOD 4), ELAL2D (IALE 2).
      {K::Q9, MIXED, 1, 0, SKY, STEADY, F::Couette},
      {K::Q9, MIXED, 1, 0, SKY, STEADY, F::Oblique},
      {K::Q9, MIXED, 1, 0, SKY, STEADY, F::ObliqueSplit},
      {K::Q9, MIXED, 1, 0, SPA, STEADY, F::Inlet},
      {K::Q9, MIXED, 1, 0, SYM, STEADY, F::Inlet},
      {K::Q9, MIXED, 1, 0, SKY, TRANSIENT, F::Rest},
      {K::Q9, MIXED, 1, 0, SPA, TRANSIENT, F::Body},
      tol({K::Q9, PENALTY, 1, 0, SKY, STEADY, F::Body}, PEN),
      tol({K::Q9, PENALTY, 1, 0, SPA, TRANSIENT, F::Inlet}, PEN),
      tol({K::Q9, PENALTY, 1, 0, SYM, STEADY, F::Couette}, PEN),
      tol({K::Q9, PENALTY, 1, 0, SKY, STEADY, F::Rest}, PEN),
      {K::Q9, MIXED, 1, 1, SKY, TRANSIENT, F::Layer},
      {K::Q9, MIXED, 1, 1, SPA, STEADY, F::Inlet},
      warned({K::Q9, MIXED, 1, 0, SKY, TRANSIENT, F::Layer}, LAYER_IALE0),
      {K::Q9, MIXED, 1, 2, SKY, TRANSIENT, F::Layer},
      {K::Q9, MIXED, 1, 1, SKY, TRANSIENT, F::Box},
      // The moving-mesh loop's correction carries terms of the order of the
      // step (the change of the element over it): 1e-5 here.
      tol({K::Q9, MIXED, 1, 2, SKY, TRANSIENT, F::Box}, 5e-5),
      warned({K::Q9, MIXED, 1, 0, SKY, TRANSIENT, F::Box}, LAYER_IALE0),
      tol({K::Q9, PENALTY, 1, 2, SKY, STEADY, F::Inlet}, PEN),
      {K::Q9, MIXED, 1, 2, SKY, STEADY, F::Body},
      tol(no_shear({K::Q9, MIXED, 4, 0, SKY, STEADY, F::Couette}), 1e-5),
      // The plane segregated passes in the penalty form do not reach the
      // coupled state in the 60 steps that the mixed form's take (PENALT
      // 1E2 to 1E6: the pass test still fails; 1E8: it holds, the coupled
      // check does not, u off by 0.33): the run must say so, status 1.
      stalls({K::Q9, PENALTY, 4, 0, SPA, STEADY, F::Inlet}),
      refused({K::Q9, MIXED, 1, 2, SYM, STEADY, F::Couette}, "THE MOVING-MESH LOOP (IALE=2) NEEDS THE UNSYMMETRIC SOLVER"),
      refused({K::Q9, MIXED, 1, 2, SPA, STEADY, F::Couette}, "THE ELEMENT LOOP ELAL2D HAS NO SPARSE ASSEMBLY"),
      refused({K::Q9, MIXED, 2, 0, SKY, TRANSIENT, F::Rest}, "THE EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS 4-NODE ELEMENTS"),
      refused({K::Q9, MIXED, 4, 2, SKY, STEADY, F::Couette}, "THE SEGREGATED METHOD (METOD=4) RUNS ONLY IN THE SEGREGATED LOOPS"),

      // 4-node quadrilaterals: the penalty form (METOD 1, 4, IALE 2), the
      // mixed form of the explicit-implicit step (METOD 2, EXIM2D).
      tol({K::Q4, PENALTY, 1, 0, SKY, STEADY, F::Couette}, PEN),
      tol({K::Q4, PENALTY, 1, 0, SKY, STEADY, F::Oblique}, PEN),
      tol({K::Q4, PENALTY, 1, 0, SKY, STEADY, F::ObliqueSplit}, PEN),
      wall_layer(tol({K::Q4, PENALTY, 1, 0, SPA, STEADY, F::Inlet}, PEN)),
      tol({K::Q4, PENALTY, 1, 0, SYM, TRANSIENT, F::Couette}, PEN),
      tol({K::Q4, PENALTY, 1, 0, SKY, TRANSIENT, F::Rest}, PEN),
      tol({K::Q4, PENALTY, 1, 1, SKY, TRANSIENT, F::Layer}, PEN),
      warned(tol({K::Q4, PENALTY, 1, 0, SKY, TRANSIENT, F::Layer}, PEN), LAYER_IALE0),
      tol({K::Q4, PENALTY, 1, 2, SKY, TRANSIENT, F::Layer}, PEN),
      // The box's values come from nine-digit time functions: the penalty
      // form's pressure, PENALT div u, takes their rounding times PENALT.
      tol(penalt({K::Q4, PENALTY, 1, 1, SPA, TRANSIENT, F::Box}, 1e4), 1e-5),
      wall_layer(tol({K::Q4, PENALTY, 1, 2, SKY, STEADY, F::Body}, PEN)),
      stalls({K::Q4, PENALTY, 4, 0, SKY, STEADY, F::Couette}),  // u off by 0.17 at PENALT 1E8
      // A box at rest: the passes' velocities meet their test below their
      // floor while their pressure, PENALT div u, is 3 % of the head off;
      // the coupled check judges that pressure too and the passes go on
      // from the coupled state, to the head within 1e-8 (it had confirmed
      // the floor's force -0.3662 for -0.375 with status 0).
      tol(no_shear({K::Q4, PENALTY, 4, 0, SKY, TRANSIENT, F::Rest}), 1e-6),
      no_shear({K::Q4, MIXED, 2, 0, SKY, TRANSIENT, F::Rest}),
      no_shear({K::Q4, MIXED, 2, 1, SKY, TRANSIENT, F::Rest}),
      refused({K::Q4, MIXED, 2, 2, SKY, TRANSIENT, F::Rest}, "the explicit-implicit step has no moving-mesh loop"),
      refused({K::Q4, MIXED, 1, 0, SKY, STEADY, F::Couette}, "4-NODE ELEMENTS WITH CORNER PRESSURES (PENALT < 1) GIVE A SINGULAR SYSTEM"),
      refused({K::Q4, MIXED, 2, 0, SPA, TRANSIENT, F::Rest}, "THE ELEMENT LOOP EXIM2D HAS NO SPARSE ASSEMBLY"),
      refused({K::Q4, PENALTY, 2, 0, SKY, TRANSIENT, F::Rest}, "THE EXPLICIT-IMPLICIT METHOD (METOD=2) NEEDS PRESSURE EQUATIONS"),

      // Axisymmetric groups (x the radius): the pipe.
      {K::AX9, MIXED, 1, 0, SKY, STEADY, F::Inlet},
      tol({K::AX9, MIXED, 1, 0, SPA, TRANSIENT, F::Body}, 1e-6),
      refused({K::AX9, MIXED, 1, 0, SYM, STEADY, F::Inlet}, AXISYMMETRIC_SYM),
      {K::AX9, MIXED, 1, 0, SKY, TRANSIENT, F::Rest},
      tol({K::AX9, PENALTY, 1, 0, SKY, STEADY, F::Body}, PEN),
      {K::AX9, MIXED, 1, 1, SKY, STEADY, F::Inlet},
      {K::AX9, MIXED, 1, 2, SKY, STEADY, F::Body},
      tol({K::AX9, PENALTY, 1, 2, SKY, TRANSIENT, F::Inlet}, PEN),
      tol(no_shear({K::AX9, MIXED, 4, 0, SKY, STEADY, F::Inlet}), 1e-5),
      // The segregated passes in the penalty form stall here too (the pass
      // test fails at step 60), as in plane groups.
      stalls({K::AX9, PENALTY, 4, 0, SKY, STEADY, F::Inlet}),
      stalls({K::AX4, PENALTY, 4, 0, SPA, STEADY, F::Inlet}),
      share(pipe_wall_layer(tol(refined({K::AX4, PENALTY, 1, 0, SKY, STEADY, F::Inlet}, 4), 4e-3)), 3e-3),
      refused({K::AX4, PENALTY, 1, 0, SYM, STEADY, F::Inlet}, AXISYMMETRIC_SYM),
      refused({K::AX9, PENALTY, 1, 0, SYM, STEADY, F::Inlet}, AXISYMMETRIC_SYM),
      share(pipe_wall_layer(tol(refined({K::AX4, PENALTY, 1, 0, SKY, STEADY, F::Body}, 4), 4e-3)), 3e-3),
      tol({K::AX4, PENALTY, 1, 0, SPA, TRANSIENT, F::Rest}, PEN),
      share(pipe_wall_layer(tol(refined({K::AX4, PENALTY, 1, 2, SKY, STEADY, F::Body}, 4), 4e-3)), 3e-3),
      refused({K::AX4, MIXED, 2, 0, SKY, TRANSIENT, F::Rest}, "INDAX"),
      refused({K::AX4, MIXED, 1, 0, SKY, STEADY, F::Inlet}, "4-NODE ELEMENTS WITH CORNER PRESSURES (PENALT < 1) GIVE A SINGULAR SYSTEM"),
      share(pipe_wall_layer(tol(refined({K::AX4, PENALTY, 1, 1, SPA, STEADY, F::Body}, 4), 4e-3)), 3e-3),

      // 8-node hexahedra: HEXA3D (penalty, METOD 1, IALE 0 and 1), ELAL3D
      // (IALE 2), EXIM3D (mixed, METOD 2).
      tol({K::HEX8, PENALTY, 1, 0, SKY, STEADY, F::Couette}, PEN),
      tol({K::HEX8, PENALTY, 1, 0, SKY, STEADY, F::Oblique}, PEN),
      tol({K::HEX8, PENALTY, 1, 0, SKY, STEADY, F::ObliqueSplit}, PEN),
      wall_layer(tol({K::HEX8, PENALTY, 1, 0, SPA, STEADY, F::Inlet}, PEN)),
      tol({K::HEX8, PENALTY, 1, 0, SYM, STEADY, F::Couette}, PEN),
      tol({K::HEX8, PENALTY, 1, 0, SKY, TRANSIENT, F::Rest}, PEN),
      wall_layer(tol({K::HEX8, PENALTY, 1, 1, SPA, STEADY, F::Body}, PEN)),
      wall_layer(tol({K::HEX8, PENALTY, 1, 2, SKY, STEADY, F::Body}, PEN)),
      tol({K::HEX8, PENALTY, 1, 2, SPA, TRANSIENT, F::Couette}, PEN),
      {K::HEX8, MIXED, 2, 0, SKY, TRANSIENT, F::Rest},
      {K::HEX8, MIXED, 2, 1, SPA, TRANSIENT, F::Rest},
      refused({K::HEX8, MIXED, 2, 2, SKY, TRANSIENT, F::Rest}, "the explicit-implicit step has no moving-mesh loop"),
      warned(tol({K::HEX8, PENALTY, 1, 0, SKY, TRANSIENT, F::Chamber}, PEN), "THE MESH MOVES (MODMOT=4 IN A TRANSIENT RUN), BUT IALE=0"),
      tol({K::HEX8, PENALTY, 1, 1, SKY, TRANSIENT, F::Chamber}, PEN),
      tol({K::HEX8, PENALTY, 1, 2, SPA, TRANSIENT, F::Chamber}, PEN),
      refused({K::HEX8, MIXED, 1, 0, SKY, STEADY, F::Couette}, "NO ELEMENT LOOP SOLVES THIS COMBINATION"),
      refused({K::HEX8, PENALTY, 4, 0, SKY, STEADY, F::Couette}, "the segregated cell loop takes tetrahedra"),
      refused({K::HEX8, PENALTY, 1, 2, SYM, STEADY, F::Couette}, "INDSYM=0"),
      refused({K::HEX8, PENALTY, 2, 0, SKY, TRANSIENT, F::Rest}, "METOD=2"),

      // Prisms (8-node rows, WEDS3D: penalty, METOD 4), warned of: their
      // cut tetrahedra give a uniform pressure (Couette flow) but no other.
      warned(tol({K::PRISM, PENALTY, 4, 0, SKY, STEADY, F::Couette}, PRISMS), PRISM_CELLS),
      no_pressure(warned(wall_layer(tol({K::PRISM, PENALTY, 4, 0, SPA, STEADY, F::Inlet}, 2e-3)), PRISM_CELLS)),
      warned(tol({K::PRISM, PENALTY, 4, 0, SYM, STEADY, F::Couette}, PRISMS), PRISM_CELLS),
      no_pressure(warned(tol({K::PRISM, PENALTY, 4, 0, SKY, TRANSIENT, F::Rest}, PRISMS), PRISM_CELLS)),
      warned(tol({K::PRISM, PENALTY, 4, 1, SKY, STEADY, F::Couette}, PRISMS), PRISM_CELLS),
      refused({K::PRISM, PENALTY, 1, 0, SKY, STEADY, F::Couette}, "the hexahedron loop (METOD=1, PENALT>=1) takes hexahedra only"),
      refused({K::PRISM, PENALTY, 4, 2, SKY, STEADY, F::Couette}, "the moving-mesh loop (IALE=2) takes hexahedra only"),
      warned(tol({K::PRISM, PENALTY, 4, 0, SKY, TRANSIENT, F::Couette}, PRISMS), PRISM_CELLS),
      warned(tol({K::PRISM, PENALTY, 4, 0, SPA, STEADY, F::ObliqueSplit}, PRISMS), PRISM_CELLS),
      warned(wall_layer(tol({K::PRISM, PENALTY, 4, 0, SKY, STEADY, F::Body}, PRISMS)), PRISM_CELLS),
      refused({K::PRISM, MIXED, 4, 0, SKY, STEADY, F::Couette}, "NO ELEMENT LOOP SOLVES THIS COMBINATION"),
      refused({K::PRISM, PENALTY, 1, 2, SKY, STEADY, F::Couette}, "the moving-mesh loop (IALE=2) takes hexahedra only"),
      refused({K::PRISM, MIXED, 2, 0, SKY, TRANSIENT, F::Rest}, "the explicit-implicit step (METOD=2) takes hexahedra only"),

      // 4-node tetrahedra: the penalty form, METOD 1 (warned of: they lock).
      warned(tol({K::TET4, PENALTY, 1, 0, SKY, STEADY, F::Couette}, PEN), PENALTY_TET4),
      no_pressure(warned(tol({K::TET4, PENALTY, 1, 0, SPA, TRANSIENT, F::Rest}, PEN), PENALTY_TET4)),
      warned(tol({K::TET4, PENALTY, 1, 0, SYM, STEADY, F::Couette}, PEN), PENALTY_TET4),
      warned(tol({K::TET4, PENALTY, 1, 1, SKY, STEADY, F::Couette}, PEN), PENALTY_TET4_STILL),
      refused({K::TET4, MIXED, 1, 0, SKY, STEADY, F::Couette}, "4-NODE TETRAHEDRA"),
      refused({K::TET4, PENALTY, 4, 0, SKY, STEADY, F::Couette}, "HAVE NO SEGREGATED PASSES"),
      refused({K::TET4, PENALTY, 1, 2, SKY, STEADY, F::Couette}, "IALE=2"),
      refused({K::TET4, PENALTY, 2, 0, SKY, TRANSIENT, F::Rest}, "METOD=2"),
      warned(tol({K::TET4, PENALTY, 1, 0, SKY, TRANSIENT, F::Couette}, PEN), PENALTY_TET4),
      warned(tol({K::TET4, PENALTY, 1, 0, SPA, STEADY, F::ObliqueSplit}, PEN), PENALTY_TET4),

      // 5-node tetrahedra: the mixed form, METOD 1.
      {K::TET5, MIXED, 1, 0, SKY, STEADY, F::Couette},
      shear_share(share(wall_layer(tol(refined({K::TET5, MIXED, 1, 0, SPA, STEADY, F::Inlet}, 4), 4e-3)), 0.03), 4e-3),
      {K::TET5, MIXED, 1, 0, SYM, STEADY, F::Couette},
      {K::TET5, MIXED, 1, 0, SKY, TRANSIENT, F::Rest},
      warned({K::TET5, MIXED, 1, 1, SPA, STEADY, F::Oblique}, STILL_TETRAHEDRA),
      refused({K::TET5, PENALTY, 1, 0, SKY, STEADY, F::Couette}, "NO ELEMENT LOOP SOLVES THIS COMBINATION"),
      refused({K::TET5, MIXED, 4, 0, SKY, STEADY, F::Couette}, "5-NODE"),
      shear_share(share(wall_layer(tol(refined({K::TET5, MIXED, 1, 0, SPA, STEADY, F::Body}, 4), 3.5e-3)), 0.012), 2e-3),
      {K::TET5, MIXED, 1, 0, SKY, STEADY, F::ObliqueSplit},
      refused({K::TET5, MIXED, 1, 2, SKY, STEADY, F::Couette}, "IALE=2"),
      refused({K::TET5, MIXED, 2, 0, SKY, TRANSIENT, F::Rest}, "METOD=2"),

      // 10-node tetrahedra: mixed (METOD 1, 4) and penalty (METOD 1, warned of).
      {K::TET10, MIXED, 1, 0, SKY, STEADY, F::Inlet},
      {K::TET10, MIXED, 1, 0, SPA, STEADY, F::Body},
      {K::TET10, MIXED, 1, 0, SYM, STEADY, F::Inlet},
      {K::TET10, MIXED, 1, 0, SKY, TRANSIENT, F::Rest},
      {K::TET10, MIXED, 1, 0, SPA, STEADY, F::Oblique},
      {K::TET10, MIXED, 1, 0, SPA, STEADY, F::ObliqueSplit},
      warned({K::TET10, MIXED, 1, 1, SKY, STEADY, F::Couette}, STILL_TETRAHEDRA),
      warned(tol({K::TET10, PENALTY, 1, 0, SPA, STEADY, F::Couette}, PEN), PENALTY_TET10),
      no_pressure(warned(tol({K::TET10, PENALTY, 1, 0, SKY, STEADY, F::Inlet}, PEN), PENALTY_TET10)),
      {K::TET10, MIXED, 1, 0, SPA, STEADY, F::Rest},
      tol({K::TET10, MIXED, 4, 0, SKY, STEADY, F::Couette}, 1e-5),
      tol({K::TET10, MIXED, 4, 0, SPA, STEADY, F::Inlet}, 1e-5),
      refused({K::TET10, PENALTY, 4, 0, SKY, STEADY, F::Couette}, "HAVE NO SEGREGATED PASSES"),
      refused({K::TET10, MIXED, 1, 2, SKY, STEADY, F::Couette}, "IALE=2"),
      refused({K::TET10, MIXED, 2, 0, SKY, TRANSIENT, F::Rest}, "METOD=2"),
      warned({K::TET10, MIXED, 1, 0, SKY, TRANSIENT, F::Chamber}, "THE MESH MOVES (MODMOT=4 IN A TRANSIENT RUN), BUT IALE=0"),
      refused({K::TET10, MIXED, 1, 1, SKY, TRANSIENT, F::Chamber}, "field IALE: value 1"),

      // 11-node tetrahedra: the penalty form, METOD 1. Flows whose pressure
      // varies are not held exactly, whatever PENALT (1E6 to 1E10 alike):
      // on 2, 4 and 6 bricks across, Poiseuille flow from an inlet gave u
      // off by 0.032, 0.013 and 0.0065, its wall shear by 0.040, 0.027 and
      // 0.019 (of 2); the box at rest (2, 4 and 6 a side) circulated at
      // 1.6e-3, 8.6e-4 and 5.7e-4, its wall shear 2.8e-3, 1.3e-3 and
      // 9.4e-4. Their pressures (not checked: warned of) fell the same way,
      // 2.0, 1.0 and 0.67 of 8, 0.25, 0.13 and 0.084 of the head 1. The
      // Poiseuille row runs on 8 bricks across (2 along), where u is within
      // 4.1e-3 and the wall shear 0.019: a fault of 1 % in u fails it, and
      // one that raises the wall shear by 1 %. The box at rest holds the
      // coarsest mesh's figures (its exact velocity and wall shear are 0).
      warned(tol({K::TET11, PENALTY, 1, 0, SKY, STEADY, F::Couette}, PEN), PENALTY_TET11),
      no_pressure(share(warned(tol(refined({K::TET11, PENALTY, 1, 0, SPA, STEADY, F::Inlet}, 4), 4.5e-3), PENALTY_TET11), 0.011)),
      warned(tol({K::TET11, PENALTY, 1, 0, SYM, TRANSIENT, F::Couette}, PEN), PENALTY_TET11),
      no_pressure(share(warned(tol({K::TET11, PENALTY, 1, 0, SKY, TRANSIENT, F::Rest}, 1.8e-3), PENALTY_TET11), 6e-3)),
      refused({K::TET11, MIXED, 1, 0, SKY, STEADY, F::Couette}, "11-NODE TETRAHEDRA HAVE NO MIXED FORM"),
      refused({K::TET11, PENALTY, 4, 0, SKY, STEADY, F::Couette}, "HAVE NO SEGREGATED PASSES"),
      warned(tol({K::TET11, PENALTY, 1, 0, SKY, STEADY, F::ObliqueSplit}, PEN), PENALTY_TET11),
      warned(tol({K::TET11, PENALTY, 1, 0, SPA, STEADY, F::Body}, PEN), PENALTY_TET11),
      warned(tol({K::TET11, PENALTY, 1, 1, SKY, STEADY, F::Couette}, PEN), PENALTY_TET11_STILL),
      refused({K::TET11, PENALTY, 1, 2, SKY, STEADY, F::Couette}, "IALE=2"),
      refused({K::TET11, PENALTY, 2, 0, SKY, TRANSIENT, F::Rest}, "METOD=2"),

      // ELAL3D's wall forces (its rows above, and this one) against rho g
      // V: a transient run whose last steps hold the steady state.
      wall_layer(tol({K::HEX8, PENALTY, 1, 2, SPA, TRANSIENT, F::Body}, PEN)),

      // Moving meshes at density RHO (check_dense_row). The extrapolated
      // pressure came within 2.6e-3 (9-node box), 1.4e-3 (4-node box) and
      // 1.7e-4 (hexahedra in the chamber, on steps of DT / 2 and DT / 4) of
      // the exact one; IALE 0 missed it by 2.7e-2, 2.7e-2, 3.7e-3 and, on
      // 10-node tetrahedra (which take no other IALE), 1.5e-2.
      dense({K::Q9, MIXED, 1, 1, SKY, TRANSIENT, F::Box}, 5e-3, 1e-2),
      dense({K::Q9, MIXED, 1, 2, SKY, TRANSIENT, F::Box}, 5e-3, 1e-2),
      dense(warned({K::Q9, MIXED, 1, 0, SKY, TRANSIENT, F::Box}, LAYER_IALE0), 5e-3, 1e-2),
      dense(penalt({K::Q4, PENALTY, 1, 1, SPA, TRANSIENT, F::Box}, 1e4), 5e-3, 6e-3),
      dense(penalt({K::Q4, PENALTY, 1, 2, SKY, TRANSIENT, F::Box}, 1e4), 5e-3, 6e-3),
      dense(warned(penalt({K::Q4, PENALTY, 1, 0, SPA, TRANSIENT, F::Box}, 1e4), LAYER_IALE0), 5e-3, 6e-3),
      dense({K::HEX8, PENALTY, 1, 1, SKY, TRANSIENT, F::Chamber}, PEN, 1e-3, 2),
      dense({K::HEX8, PENALTY, 1, 2, SPA, TRANSIENT, F::Chamber}, PEN, 1e-3, 2),
      dense(warned({K::HEX8, PENALTY, 1, 0, SKY, TRANSIENT, F::Chamber}, "THE MESH MOVES (MODMOT=4 IN A TRANSIENT RUN), BUT IALE=0"), PEN, 1e-3, 2),
      dense(warned({K::TET10, MIXED, 1, 0, SKY, TRANSIENT, F::Chamber}, "THE MESH MOVES (MODMOT=4 IN A TRANSIENT RUN), BUT IALE=0"), 1e-3, 1e-3, 2),

      // The explicit-implicit step (METOD 2) with real flow, from rest:
      // the start-up against its series (first order in DT: 4.7e-4 off at
      // DT nu / h^2 = 0.1, its wall shear 7.4e-4 off that of its wall
      // layer, its wall forces 5.2e-4 off the series' wall shear), Couette
      // flow and Poiseuille flow from the body force run to their steady
      // states, which the kinds hold at the nodes. (The plane
      // step had formed no wall shear: ShearStress was 0 on every wall.)
      share(tol({K::Q4, MIXED, 2, 0, SKY, TRANSIENT, F::Startup}, 1e-3), 1e-3),
      {K::Q4, MIXED, 2, 0, SKY, TRANSIENT, F::Couette},
      wall_layer({K::Q4, MIXED, 2, 1, SKY, TRANSIENT, F::Body}),
      share(tol({K::HEX8, MIXED, 2, 0, SKY, TRANSIENT, F::Startup}, 1e-3), 1e-3),
      {K::HEX8, MIXED, 2, 1, SPA, TRANSIENT, F::Couette},
      wall_layer({K::HEX8, MIXED, 2, 0, SKY, TRANSIENT, F::Body}),
      // The start-up under the coupled iterations (backward Euler, its
      // consistent mass): the wall forces, with the time term of a flow
      // that still accelerates, are the series' wall shear (5.3e-4 off;
      // METOD 2 5.2e-4), every free node 0 (1e-9; METOD 2 2.9e-4, its
      // lumped mass and explicit viscous term against the reaction's
      // consistent, implicit one).
      share(tol(penalt({K::Q4, PENALTY, 1, 0, SKY, TRANSIENT, F::Startup}, 1e8), 1e-3), 1e-3),
  };
}

}  // namespace golt::test::combinations
