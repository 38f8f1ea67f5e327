// The table of accepted combinations (tests/combinations): its rows (each
// element kind in each form, under each method, IALE, solver route, steady
// or transient, on a flow whose exact answer the kind holds), the exact
// answers and the deck of each row. The combinations test checks every row
// against its exact answer; the runs under MPI solve the sparse rows on
// several processes against golt.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace golt::test::combinations {

using Vec = std::array<double, 3>;
constexpr double PI = 3.14159265358979323846;

enum class Kind { Q4, Q9, AX4, AX9, HEX8, PRISM, TET4, TET5, TET10, TET11 };
enum class Field { Couette, Oblique, ObliqueSplit, Inlet, Body, Rest, Layer, Box, Chamber, Startup, Slip };
enum class Route { Skyline, Symmetric, Sparse };

// Density of every row that has one: apart from 1 and from MU, so that a
// density dropped from rho g or rho du/dt, or nu = MU / RHO taken for MU,
// fails the rows. The decks give the body acceleration g = G / RHO of the
// force per unit volume G the exact answers hold.
constexpr double RHO = 0.8;

// One row of the table. `tol` bounds the velocity error at the nodes against
// the flow's speed 1 (round-off where the kind holds the answer exactly; the
// discretisation error of first-order kinds otherwise, as measured), and
// the pressure, the wall shear and the wall force are held to the same share
// of their scales. `refused` is the message of a deck refused by design;
// `stalls` marks a run whose segregated passes reach their last step
// unconverged, which must end with status 1 and say so (at that step, or
// earlier where their rate shows that they cannot end by it);
// `warning` a warning the deck gets by design; `fault` names the fault a
// row still meets: the row is run by the DISABLED_ test only, until the
// fault is mended.
struct Row {
  Kind kind;
  bool penalty;
  int metod;
  int iale;
  Route route;
  bool transient;
  Field field;
  double tol = 1e-7;
  const char* refused = nullptr;
  bool stalls = false;  // the segregated passes end at their last step unconverged
  const char* warning = nullptr;
  const char* fault = nullptr;
  bool shear = true;  // the loop forms the wall shear
  // The form has a usable pressure: the penalty form of tetrahedra (the
  // prisms' cut ones too) gives none, and says so at input.
  bool pressure = true;
  double penalt = 1e8;  // PENALT of the penalty form
  // The wall shear a first-order kind gives where it differs from the
  // exact one (0: the exact one): on Poiseuille flow the gradient of the
  // wall layer of linear cells, whose nodes hold the parabola, MU (u(h) -
  // u(0)) / h = 4 MU (1 - h) at the layer's height h = 1/4, 1.5 for 2.
  double tau_h = 0.0;
  // The share of its scale the kind's pressure, wall shear and wall force
  // are held to (0: ten times `tol`), for kinds whose discretisation error
  // differs between them.
  double share = 0.0;
  // The wall shear's share where it converges faster than the pressure
  // (0: `share`).
  double shear_share = 0.0;
  // The moving-mesh rows (constant-vorticity box, chamber) at density RHO,
  // whose quadratic pressure no kind holds: checked by their convergence as
  // the step is halved (`refine` steps of DT / refine in place of each).
  // Other rows: `refine` cells in place of each (refined()).
  bool dense = false;
  int refine = 1;
  double rho = RHO;  // the density of a dense row
};

// The flows, in the frame of the mesh as built (deck_of).
constexpr double MU = 0.5;          // viscosity of every row
constexpr double LENGTH = 2.0;      // along the flow
constexpr double LAYER_START = 1000.0, LAYER_DT = 0.05;  // wall-motion rows: the steps
constexpr double VOLCHG = 0.1, DMOT = 1.0;  // and their motion (TPERM 1)

// The pulsating chamber and the constant-vorticity box (chamber_velocity,
// box_velocity): their steps.
constexpr double CHAMBER_DT = 0.05;
constexpr double BOX_DT = 0.05;

struct Exact {
  // Velocity along the flow at the across coordinate c (0..1) and the
  // along coordinate a; the pressure at a, c.
  std::function<double(double a, double c)> u;
  std::function<double(double a, double c)> p;
  double tau = 0.0;       // wall shear on the wall c = 0
  double g = 0.0;         // body force along the flow (Body) or against c (Rest)
  double tau_h = 0.0;     // the linear kinds' wall shear, where it is not tau
};

// The start-up from rest of the body-force channel (startup_u).
constexpr int STARTUP_STEPS = 250, STARTUP_LAYERS = 16;
constexpr double STARTUP_DT = 0.0008;

struct Node {
  double a, c, s;  // along, across, spanwise (3-D) in the mesh's own frame
};

// The table's shorthands and the warnings its rows expect.
constexpr Route SKY = Route::Skyline, SYM = Route::Symmetric, SPA = Route::Sparse;
constexpr bool MIXED = false, PENALTY = true, STEADY = false, TRANSIENT = true;

const char* const LAYER_IALE0 = "THE MESH MOVES (MODMOT=1 IN A TRANSIENT RUN), BUT IALE=0";
const char* const PENALTY_TET4 = "4-NODE TETRAHEDRA IN THE PENALTY FORM";
const char* const PENALTY_TET10 = "10-NODE TETRAHEDRA IN THE PENALTY FORM";
const char* const AXISYMMETRIC_SYM = "AN AXISYMMETRIC GROUP (INDAX=1) HAS AN UNSYMMETRIC MATRIX";
const char* const STILL_TETRAHEDRA = "IALE=1 HAS NO EFFECT ON TETRAHEDRA";
const char* const PENALTY_TET4_STILL = "4-NODE TETRAHEDRA IN THE PENALTY FORM|IALE=1 HAS NO EFFECT ON TETRAHEDRA";
const char* const PENALTY_TET11 = "11-NODE TETRAHEDRA IN THE PENALTY FORM";
const char* const PENALTY_TET11_STILL = "11-NODE TETRAHEDRA IN THE PENALTY FORM|IALE=1 HAS NO EFFECT ON TETRAHEDRA";
const char* const PRISM_CELLS = "PRISM AND TETRAHEDRON ROWS IN THE PENALTY FORM";

const char* kind_name(Kind k);
const char* field_name(Field f);
bool plane(Kind k);
bool axisymmetric(Kind k);
bool tetrahedra(Kind k);
std::string describe(const Row& r);

// The flows' motions and exact answers.
double chamber_k();
double inflow_factor(double t);
double chamber_rate(double t);
Vec chamber_velocity(double x0, double y0, double z0, double t);
double box_scale(double t);
Vec box_velocity(double x0, double y0, double t);
double startup_u(double c, double t);
double startup_wall_shear(double t);
Exact exact_of(const Row& r);

// A coordinate at a mesh line (within 1e-12).
bool on(double v, double at);

// The deck text of a row, with the mesh's nodes in its own frame (the slip
// rows' nodes too, whose check needs their count only).
std::string deck_of(const Row& r, std::vector<Node>& nodes);

// The modifiers of a row (what each sets: Row).
Row refused(Row r, const char* message);
Row warned(Row r, const char* warning);
Row tol(Row r, double t);
Row no_shear(Row r);
Row stalls(Row r);
Row no_pressure(Row r);
Row penalt(Row r, double p);
Row wall_layer(Row r);
Row pipe_wall_layer(Row r);
Row refined(Row r, int n);
Row shear_share(Row r, double s);
Row share(Row r, double s);
Row dense(Row r, double velocity_tol, double pressure_share, int refine = 1);
Row fault(Row r, const char* why);

// Every row.
std::vector<Row> table();

}  // namespace golt::test::combinations
