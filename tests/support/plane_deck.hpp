// Input decks of structured rectangular plane meshes for whole-program
// tests, and running a deck inside the test process so that the results can
// be read from the work array at full precision.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "time_function_cards.hpp"

namespace golt::test {

// A rectangle [0,W] x [0,H] of nx x ny quadrilaterals with 4 or 9 nodes.
struct PlaneDeck {
  std::string title = "PLANE TEST DECK";
  int nx = 4, ny = 4, nodes = 9;
  double W = 1.0, H = 1.0;
  // BASIC-DATA-1
  int nstac = 1, nprint = 1, indfl = 1, ipenal = 0, iale = 0, ibound = 0;
  std::vector<std::pair<int, double>> periods = {{1, 1.0}};  // (steps, DT)
  // BASIC-DATA-2
  int ialfa = 0, iform = 0, maxit = 30, metod = 1, indfac = 0, indsym = 0, indspa = 0;
  int mband = 1;  // pressures numbered last (mixed form on the skyline solvers)
  double epstr = 1e-8;
  double relaxw = 0.0;  // relaxation weight of the segregated passes (0: blank)
  int irest = 1;
  // GROUP
  int indax = 0;
  double penalt = 0.0;
  // Wall motion: MODMOT and, for the models that read them, the two
  // WALL-MOTION-CARD images.
  int modmot = 0;
  std::vector<std::string> motion_cards;
  // material
  double dens = 1.0, visc = 1.0, cond = 1.0, spech = 1.0, gx = 0.0, gy = 0.0;
  double beta = 0.0, teta0 = 0.0;  // expansion coefficient, reference temperature
  int indami = 0;  // 1: the shear-thinning (Casson) viscosity
  // More materials: material m + 1 has viscosity more_visc[m - 1] and the
  // other values of the first; material_at gives an element's material from
  // its centre.
  std::vector<double> more_visc;
  std::function<int(double xc, double yc)> material_at = [](double, double) { return 1; };
  // 4-node rows from the element's lower-left corner (x0, y0), then (x1, y0),
  // (x1, y1), (x0, y1): node 4 minus node 1 is the nodes of a grid row, as
  // the strip routines read the rows.
  bool strip_order = false;
  // Fixed degree of freedom (1 u, 2 v, 3 w, 4 p, 5 T) at a node; pressure
  // and the third velocity need no entry.
  std::function<bool(double x, double y, int dof)> fixed = [](double, double, int) { return false; };
  // Prescribed value of a fixed degree of freedom (0 when none given).
  std::function<double(double x, double y, int dof)> value = [](double, double, int) { return 0.0; };
  // Write a record for every fixed velocity, a value of 0 too (a wall held
  // at rest where a wall motion would move it); otherwise 0 has no record.
  bool zero_velocity_records = false;
  // SURFACE-TRACTION-CARD images (8I10), written before the STOP-CARD.
  std::vector<std::string> traction_cards;
  // The lumped outlet model of the BOUNDARY-COUNT-CARD (INDOUT, COUT1-COUT3);
  // INDOUT = 2 and the outlet block (its cards, from the OUTLET-COUNT-CARD
  // on) written after the SURFACE-TRACTION-CARDs.
  std::vector<std::string> outlet_cards;
  int indout = 0;
  double cout1 = 0.0, cout2 = 0.0, cout3 = 0.0;
  // Time function 1 as (t, f) points; constant 1 by default.
  std::vector<std::pair<double, double>> tf = {{0.0, 1.0}, {1.0e6, 1.0}};
  // Time functions 2, 3, ... and the function of each prescribed value.
  std::vector<std::vector<std::pair<double, double>>> more_tf;
  std::function<int(double x, double y, int dof)> tf_of = [](double, double, int) { return 1; };
  // Where the grid point (x, y) is written (the other callbacks take the
  // grid's own coordinates): a rotated or shifted copy of the rectangle.
  std::function<std::pair<double, double>(double x, double y)> place = [](double x, double y) {
    return std::pair{x, y};
  };

  // A domain cut from the rectangle: the elements whose centre `keep`
  // refuses are left out, and so are the grid points of no element left;
  // the rest are numbered on in the same order (null: the whole rectangle).
  std::function<bool(double xc, double yc)> keep;

  int mx() const { return nodes == 9 ? 2 * nx + 1 : nx + 1; }
  int my() const { return nodes == 9 ? 2 * ny + 1 : ny + 1; }
  double x(int i) const { return W * i / (mx() - 1); }
  double y(int j) const { return H * j / (my() - 1); }
  int step() const { return nodes == 9 ? 2 : 1; }
  bool kept(int ex, int ey) const {
    const int s = step();
    return !keep || keep((x(ex * s) + x(ex * s + s)) / 2, (y(ey * s) + y(ey * s + s)) / 2);
  }
  // Whether grid point (i, j) is a node of a kept element.
  bool used(int i, int j) const {
    if (!keep) return true;
    const int s = step();
    for (int ey = std::max(0, (j - 1) / s); ey <= std::min(ny - 1, j / s); ++ey)
      for (int ex = std::max(0, (i - 1) / s); ex <= std::min(nx - 1, i / s); ++ex)
        if (ex * s <= i && i <= ex * s + s && ey * s <= j && j <= ey * s + s && kept(ex, ey)) return true;
    return false;
  }
  // Grid index -> node number (0 for a point left out).
  int node(int i, int j) const {
    if (!keep) return j * mx() + i + 1;
    if (!used(i, j)) return 0;
    int n = 0;
    for (int q = 0; q <= j * mx() + i; ++q) n += used(q % mx(), q / mx());
    return n;
  }
  // Element (ex, ey) of the grid -> element number (0 when left out).
  int element(int ex, int ey) const {
    if (!keep) return ey * nx + ex + 1;
    if (!kept(ex, ey)) return 0;
    int e = 0;
    for (int q = 0; q <= ey * nx + ex; ++q) e += kept(q % nx, q / nx);
    return e;
  }
  int np() const {
    if (!keep) return mx() * my();
    int n = 0;
    for (int j = 0; j < my(); ++j)
      for (int i = 0; i < mx(); ++i) n += used(i, j);
    return n;
  }
  int net() const {
    if (!keep) return nx * ny;
    int n = 0;
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) n += kept(ex, ey);
    return n;
  }
  bool corner(int i, int j) const { return nodes == 4 || (i % 2 == 0 && j % 2 == 0); }

  std::string text() const {
    std::string d;
    char b[256];
    auto card = [&](const char* fmt, auto... a) {
      std::snprintf(b, sizeof b, fmt, a...);
      d += b;
      d += '\n';
    };
    card("%s", title.c_str());
    card("%5d", 2);
    const int nmat = 1 + static_cast<int>(more_visc.size());
    card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", np(), 1, nmat, nstac, static_cast<int>(periods.size()), nprint,
         indfl, ipenal, iale, ibound);
    char relax[16] = "";
    if (relaxw != 0.0) std::snprintf(relax, sizeof relax, "%10.5f", relaxw);
    card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d%10s", ialfa, 0, iform, maxit, "", epstr, metod, mband,
         indfac, indsym, indspa, relax);
    card("%5d%5d", irest, 0);
    for (auto [n, dt] : periods) card("%5d%10.3E", n, dt);
    for (int j = 0; j < my(); ++j)
      for (int i = 0; i < mx(); ++i) {
        if (!used(i, j)) continue;
        int c[5];
        for (int k = 1; k <= 5; ++k) c[k - 1] = fixed(x(i), y(j), k) ? 1 : 0;
        c[2] = 1;
        if (!corner(i, j) || ipenal == 1) c[3] = 1;
        const auto [px, py] = place(x(i), y(j));
        card("%d %d %d %d %d %d %.17g %.17g 0", node(i, j), c[0], c[1], c[2], c[3], c[4], px, py);
      }
    card("%5d%10d%5d%5d", 2, net(), indax, modmot);
    for (const auto& c : motion_cards) d += c + "\n";
    card("%5d%5d%5d%10.3E", nmat, nmat, nodes, penalt);
    int e = 0;
    for (int ey = 0; ey < ny; ++ey)
      for (int ex = 0; ex < nx; ++ex) {
        if (!kept(ex, ey)) continue;
        ++e;
        const int s = nodes == 9 ? 2 : 1;
        const int i0 = ex * s, j0 = ey * s, i1 = i0 + s, j1 = j0 + s;
        // local 1 (+,+), 2 (-,+), 3 (-,-), 4 (+,-)
        const int mat = material_at((x(i0) + x(i1)) / 2, (y(j0) + y(j1)) / 2);
        if (strip_order)
          card("%10d%10d%10d%10d%10d%10d", e, node(i0, j0), node(i1, j0), node(i1, j1), node(i0, j1), mat);
        else
          card("%10d%10d%10d%10d%10d%10d", e, node(i1, j1), node(i0, j1), node(i0, j0), node(i1, j0), mat);
        if (nodes == 9)
          card("%5d%5d%5d%5d%5d", node(i0 + 1, j1), node(i0, j0 + 1), node(i0 + 1, j0), node(i1, j0 + 1),
               node(i0 + 1, j0 + 1));
      }
    std::vector<double> viscs{visc};
    viscs.insert(viscs.end(), more_visc.begin(), more_visc.end());
    for (double mu : viscs) {
      card("%10.4f%5d", dens, indami);
      if (indfl == 0 || indfl == 2) {
        card("%10.4f", cond);
        card("%10.4f", spech);
      }
      card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", gx, gy, 0.0, mu, beta, teta0);
    }
    std::vector<std::string> pv;
    for (int j = 0; j < my(); ++j)
      for (int i = 0; i < mx(); ++i)
        for (int k = 1; k <= 5; ++k) {
          if (k == 3 || !used(i, j) || !fixed(x(i), y(j), k)) continue;
          const double v = value(x(i), y(j), k);
          if (v == 0.0 && !(zero_velocity_records && k <= 2)) continue;
          std::snprintf(b, sizeof b, "%d %d %d %.17g", node(i, j), k, tf_of(x(i), y(j), k), v);
          pv.push_back(b);
        }
    if (indout != 0)
      card("%5d%10d%5d%10.3f%10.3f%10.3f", static_cast<int>(pv.size()), static_cast<int>(traction_cards.size()),
           indout, cout1, cout2, cout3);
    else
      card("%5d%10d%5d", static_cast<int>(pv.size()), static_cast<int>(traction_cards.size()), 0);
    for (const auto& l : pv) d += l + "\n";
    card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0);
    time_function_cards(d, tf, more_tf);
    for (const auto& l : traction_cards) d += l + "\n";
    for (const auto& l : outlet_cards) d += l + "\n";
    card("STOP");
    return d;
  }
};

// The lid-driven cavity on the unit square: n x n elements of `nodes` nodes,
// walls no-slip, the lid y = 1 sliding at `lid` (its corner nodes belong to
// the side walls), density 1, viscosity `mu`, the pressure level fixed at
// the corner (0, 0). Re = lid / mu.
inline PlaneDeck lid_driven_cavity(int nodes, int n, double lid = 1.0, double mu = 0.01) {
  PlaneDeck d;
  d.title = "LID-DRIVEN CAVITY";
  d.nodes = nodes;
  d.nx = d.ny = n;
  d.visc = mu;
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;
  };
  d.value = [lid](double x, double y, int k) {
    return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? lid : 0.0;
  };
  return d;
}

// The pulsating inflow row (MODMOT = 1, WMP30 = 1) on a closed box 1 x 2 of
// 4 x 4 nine-node elements (81 nodes, viscosity 0.1, 12 steps of 0.02),
// its walls all fixed: NODLIN = 8, so that nodes 1-8 of the bottom row and
// 73-80 of the top row carry 4 x (1 - x) sin(2 pi t) (the records of the
// nodes 1-8 the row's values; VOLCHG on the first WALL-MOTION-CARD). With
// row = false the same deck without the motion, the values of both rows
// given as records on the sine (time function 2).
inline std::string inflow_row_deck(bool row, double volchg) {
  constexpr double TWO_PI = 6.283185307179586;
  PlaneDeck d;
  d.nx = 4, d.ny = 4, d.W = 1.0, d.H = 2.0;
  d.nstac = 0, d.visc = 0.1, d.nprint = 0;
  d.periods = {{12, 0.02}};
  d.fixed = [&](double x, double y, int k) {
    if (k == 4) return x == 0.0 && y == 0.0;
    return k <= 2 && (x == 0.0 || x == 1.0 || y == 0.0 || y == 2.0);
  };
  std::vector<std::pair<double, double>> sine;
  for (int k = 0; k <= 20; ++k) sine.emplace_back(0.02 * k, std::sin(TWO_PI * 0.02 * k));
  d.more_tf = {sine};
  char card[2][120];
  std::snprintf(card[0], sizeof card[0], "%10.3f%10.7f%10.7f%10.7f%10.7f%10.7f%10.7f%5d", 1.0, volchg, 0.0, 1.0,
                0.0, 0.0, 0.0, 0);
  std::snprintf(card[1], sizeof card[1], "%5d%5d%10.7f%10.7f%10.3f%5d%10.7f%10.7f%5d%5d", 8, 0, 0.0, 0.0, 0.0, 0,
                0.0, 0.0, 0, 1);
  if (row) d.modmot = 1, d.motion_cards = {card[0], card[1]};
  std::string text = d.text();
  // The records: the row's values on nodes 1-8 (the row deck), or on both
  // rows on the sine (the record deck).
  std::string records;
  int count = 0;
  for (int i = 1; i <= 8; ++i) {
    const double x = (i - 1) / 8.0, v = 4.0 * x * (1.0 - x);
    char b[80];
    for (const int n : row ? std::vector<int>{i} : std::vector<int>{i, d.np() - 9 + i}) {
      std::snprintf(b, sizeof b, "%d 2 %d %.17g\n", n, row ? 1 : 2, v);
      records += b, ++count;
    }
  }
  const std::string none = "    0         0    0\n";
  const std::size_t at = text.find(none);
  if (at == std::string::npos) return {};
  char head[40];
  std::snprintf(head, sizeof head, "%5d%10d%5d\n", count, 0, 0);
  text.replace(at, none.size(), head + records);
  return text;
}

// The lid-driven cavity's conditions on the unit square: u and v fixed on
// every wall, the lid y = 1 at u = 1 with its two corners at 0, and the
// pressure held at the corner (0, 0) (the level of a closed flow).
inline void lid_driven_cavity(PlaneDeck& d) {
  d.fixed = [](double x, double y, int k) {
    if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
    return k == 4 && x == 0.0 && y == 0.0;  // the pressure level
  };
  d.value = [](double x, double y, int k) {
    return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1.0 : 0.0;
  };
}

// Runs FLMAIN in this process on the deck file `deck` of the working
// directory, answering the console with the deck name and two defaults.
// Returns the exit status. The work array and the common records are reset
// first, and keep the results afterwards.
int run_deck_in_process(const std::string& deck);

// Current value of degree of freedom k of node n in the node records of the
// problem the work array holds (after an in-process run).
inline double node_value(int n, int k) {
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  return reals(ic.LGNODE)[1 + 2 * ((k - 1) + 6 * (n - 1))];
}

// The node records GNODE(2, 6, NP) of the problem the work array holds
// (after an in-process run), both slots, at full precision.
inline std::vector<double> node_records() {
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  const double* g = reals(ic.LGNODE);
  return std::vector<double>(g, g + 12 * static_cast<std::size_t>(ic.NPT));
}

// Nodal fluid force k (1 x, 2 y) of node n, SILE(k, n), of the plane
// problem the work array holds (after an in-process run).
inline double node_force(int n, int k) {
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  return reals(ic.LSILE)[(k - 1) + 2 * (n - 1)];
}

}  // namespace golt::test
