// Blocks, point terms and checks shared by the older plane element loops
// EL2DO1, EL2DO2 (el2do.hpp) and ELAL2O (elal2o.hpp).
//
// Both loops integrate, on 4- or 9-node quadrilaterals, the blocks of one
// level of the flow and energy equations (row i the test node, column j the
// trial node, w the point weight det J W_a W_b, r the radius, 1 in a plane
// problem; grad a . grad b = HX_a HX_b + HY_a HY_b):
//
//   full rule     K = K2   mu w grad i . grad j          C    rho w H_i (u HX_j + v HY_j)
//                 M        rho w H_i H_j                 Ex   rho c w dT/dx H_i H_j (Ey: dT/dy)
//                 KT       k w (grad i . grad j - [axi] H_i HX_j / r)
//                 Kr       [axi] mu w H_i (H_j / r^2 - HX_j / r),  Kz  [axi] -mu w H_i HX_j / r
//                 Gx, Gy   [PENALT < 1] -w HX_i HP_k, -w HY_i HP_k (the pressure gradient)
//                 Dx, Dy   [PENALT < 1, axi] -w (r HX_i + H_i) HP_k, -w r HY_i HP_k: the
//                          continuity rows of an axisymmetric group, weighted by the
//                          radius so that those of a closed flow sum to its boundary
//                          flux (one redundant set: the level may sit on the axis);
//                          a plane group's are Gx, Gy
//   reduced rule  K += eps w HX_i HX_j,  K2 += eps w HY_i HY_j
//   (PENALT > 0)  Pxy, Pyx  eps w HX_i HY_j, eps w HY_i HX_j
//                 Ar, Az   [axi] eps w HX_i H_j / r, eps w HY_i H_j / r
//
// The pressure coupling enters from the full rule in the mixed form
// (PENALT < 1, with or without a penalty term) and not at all in the pure
// penalty form (plane::PressureForm, as ELEM2D and ELAL2D take it): there the
// penalty term is the pressure, and the pressure slot of the node records,
// which holds the pressure recovered after a step, enters no row.
#pragma once
#include <cstdint>

#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/plane_element.hpp"
#include "elements/plane/plane_flow.hpp"
#include "elements/record_index.hpp"
#include "base/step_context.hpp"

namespace golt::older {

inline constexpr int MAXN = 9;
inline constexpr int NN = MAXN * MAXN;
inline constexpr int MAXND = 4 * MAXN + 4;  // u, v, p, T and the potential phi

// 0-based position of the potential of node j (after the plane layout).
inline constexpr int row_phi(int N, int j) { return 3 * N + 4 + j; }

// The blocks of one level, a[i * N + j] and g[i * 4 + k].
struct Level {
  double K[NN], K2[NN], C[NN], M[NN], Ex[NN], Ey[NN], KT[NN];
  double Kr[NN], Kz[NN], Pxy[NN], Pyx[NN], Ar[NN], Az[NN];
  double Gx[MAXN * 4], Gy[MAXN * 4], Dx[MAXN * 4], Dy[MAXN * 4];
  void clear(int N);
};

struct Material {
  double rho = 0.0, mu = 0.0, c = 0.0, k = 0.0;
};

struct LevelFlags {
  bool axi = false;      // INDAX = 1
  bool mixed = false;    // PENALT < 1: corner pressures in the full rule
  bool penalty = false;  // PENALT > 0: the reduced-rule penalty terms
  static LevelFlags of(double PENALT, bool axi) {
    const plane::PressureForm form = plane::PressureForm::of(PENALT);
    return {axi, form.mixed, form.penalty};
  }
};

// The Newton terms of convection: Nxx = rho w du/dx H_i H_j, Nxy with du/dy,
// Nyx with dv/dx, Nyy with dv/dy; in the matrix beside the level's blocks,
// times ALFA, at S(u,u), S(u,v), S(v,u), S(v,v).
struct Newton {
  double Nxx[NN], Nxy[NN], Nyx[NN], Nyy[NN];
  void clear(int N);
  void add(int N, const Quad2dPoint& q, double rho_w);
  void into(int N, std::int32_t ND, double* S, double ALFA) const;
};

// One full-rule point of kernel point q: HP the pressure functions, (u, v)
// the convecting velocity, w the weight, r the radius.
void add_full_point(Level& L, int N, const Quad2dPoint& q, const double* HP, double u, double v,
                    double w, double r, const Material& m, const LevelFlags& f);

// After the full rule: K2 takes the viscous block K.
void end_full_rule(Level& L, int N);

// One reduced-rule point with the penalty factor eps.
void add_penalty_point(Level& L, int N, const Quad2dPoint& q, double w, double r,
                       double eps, const LevelFlags& f);

// Element matrix of a level into S (leading dimension ND, column-major):
// the blocks times ALFA, buoyancy (bgx = BETA g_x, bgy = BETA g_y) without
// it, mdt (1/DT, 0 when steady) times M and c M. S(u,v) = ALFA Pxy and
// S(v,u) = ALFA (Pyx + Az): the penalty coupling is in the matrix as in the
// residual.
void level_matrix(const Level& L, int N, std::int32_t ND, double* S, double ALFA, double c,
                  double mdt, double bgx, double bgy, const LevelFlags& f);

// FE -= the internal terms of the level at the element values U (plane
// layout): (K + C) U + Pxy V + bgx M T + Gx P (+ Kr U, Ar U) in the u rows,
// the same for v, the continuity terms in the pressure rows and the heat
// convection and conduction in the temperature rows. W, the element's mesh
// velocities (x block, then y block) where C convects relative to the mesh:
// the heat convection Ex U + Ey V takes U - W, as C does (null: U).
void subtract_level(const Level& L, int N, const double* U, double bgx, double bgy,
                    const LevelFlags& f, double* FE, const double* W = nullptr);

// FE -= the backward-Euler time terms M (Ua - Ub) mdt (velocities) and
// c M (Ta - Tb) mdt (temperature).
void subtract_time(const Level& L, int N, const double* Ua, const double* Ub, double c, double mdt,
                   double* FE);

// The tables of one loop call: the side records by element and the full and
// reduced rules (reduced: null when NGAUSS = 1).
struct CallTables {
  ElementRecordIndex sides;
  bool side_loads = false;
  const QuadRefPoint* full = nullptr;
  const QuadRefPoint* reduced = nullptr;
  void set(const StepContext& s, int N, int NGAUSS);
};

// Stops the run with a message naming `who` unless N is 4 or 9, NGAUSS 1..3
// and ND at least 3N + 4.
void check_element(const char* who, std::int32_t N, std::int32_t ND, std::int32_t NGAUSS);

// For every side record of element e (NGPSIL words 1..8, rec[0] the
// element) whose two nodes (words 2, 3) are the corners of one side of it,
// at the NS points of the NS-point rule on that side: sets the kernel point
// q to the point in side mode 2 (heat side, word 4 = 3) or 1, runs kernel(),
// keeps q's side pressure in `pressure` and calls visit(rec, w) with the
// side weight w = W L (L the kernel's length factor). A record naming no
// side of its element is skipped. q is left in interior mode.
template <class Kernel, class Visit>
void each_side_point(const ElementRecordIndex& index, const std::int32_t* NGPSIL,
                     const std::int32_t* nel_row, std::int32_t e, int NS, Quad2dPoint& q,
                     double& pressure, Kernel&& kernel, Visit&& visit) {
  for (std::int32_t r = index.start[e - 1]; r < index.start[e] && NS >= 1; ++r) {
    const std::int32_t* rec = NGPSIL + 8 * (index.record[r] - 1);
    const int side = plane::side_of(nel_row, rec[1], rec[2]);
    if (side < 0) continue;
    for (int k = 1; k <= NS; ++k) {
      const double t = plane_gauss_point(NS, k);
      q.KSIDE = rec[3] == 3 ? 2 : 1;
      q.R = side == 0 ? 1.0 : side == 1 ? -1.0 : t;
      q.S = side == 2 ? 1.0 : side == 3 ? -1.0 : t;
      kernel();
      pressure = q.PS;
      visit(rec, plane_gauss_weight(NS, k) * q.DL);
    }
  }
  q.KSIDE = 0;
}

// The load of one side point: fsx += H rec[3] w tx, fsy += H rec[4] w ty
// (words 4 and 5 the direction factors); nothing on a heat side.
inline void add_side_load(const std::int32_t* rec, const Quad2dPoint& q, int N, double w, double tx,
                          double ty, double* fsx, double* fsy) {
  if (rec[3] == 3) return;
  for (int i = 0; i < N; ++i) {
    fsx[i] += q.H[i] * rec[3] * w * tx;
    fsy[i] += q.H[i] * rec[4] * w * ty;
  }
}

}  // namespace golt::older
