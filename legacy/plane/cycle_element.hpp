// Element work and scratch shared by the routines of the segregated plane
// cycle (ITR2DO, EL2DO3, SKYCHK, SCAL2D; segregated_cycle.hpp).
//
// Every routine of the cycle forms, for one 4-node element, the scalar
// momentum operator of one velocity component,
//
//   S(i,j) = M(i,j)/DT + C(i,j) + D(i,j)
//   M(i,j) = int rho N_i N_j,  C(i,j) = int rho N_i (u dN_j/dx + v dN_j/dy),
//   D(i,j) = int mu grad N_i . grad N_j,
//
// with (u, v) the current velocity (relative to the mesh when IALE = 1) and
// mu the material's viscosity, or the Casson viscosity of the current
// velocity at the point (INDAMI = 1), on the full Gauss rule of NGAUSS
// points per direction, and the body-force vectors rho g (1 + BETA TETAO).
// Each element takes its own material, as the other plane loops do.
//
// The scratch of the cycle belongs to this family and is kept between calls
// (grown to the largest problem met, then reused): the numbering of one
// velocity component, EL2DO3's node list, the column heights of the
// profiles, the assembled residual of pass 0, the node-to-element table and
// one column of the element-pressure matrix, the right-hand side of the
// pressure correction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/step_context.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/plane_element.hpp"

namespace golt::cycle {

inline constexpr int NN = 4;  // nodes of the cycle's element

struct ElementOperator {
  plane::ElementValues ev;  // gathered values, element layout of plane_element.hpp
  Quad2dPoint q;
  double S[NN * NN];        // S(i,j) at S[i + NN j] (column-major, row i the test node)
  double M[NN * NN];        // mass matrix, same layout
  double fu[NN], fv[NN];    // body-force vectors
  double DT = 1.0;
};

// Gathers element e (1-based) of the step into `op`: coordinates, current and
// previous values and, when IALE = 1, the mesh velocities; sets the kernel
// point's element inputs.
void gather(const StepContext& s, std::int32_t e, ElementOperator& op);

// Gathers element e and forms S, M, fu and fv on NGAUSS x NGAUSS points.
void form_operator(const StepContext& s, const IterationState& it, std::int32_t e,
                   ElementOperator& op);

// The family's scratch (see above).
struct Scratch {
  std::vector<std::int32_t> keq[2];     // KEQ(N): equation of component k+1 at node N, or 0
  std::int32_t neqk[2] = {0, 0};
  std::vector<std::int32_t> node_list;  // N -> N
  std::vector<std::int32_t> heights;    // column heights
  std::vector<double> residual;         // (2, NP): assembled momentum residual of pass 0,
                                        //   and nodal work of the continuity check of pass 3
  std::vector<double> rhs;              // NET: right-hand side of the pressure correction
  std::vector<std::int32_t> adj_start;  // node N's elements: adj_elem[adj_start[N-1] .. adj_start[N]-1]
  std::vector<std::int32_t> adj_elem;   //   in increasing element number
  std::vector<double> column;           // one column of SKYCHK, rows e, e-1, ...

  // Sizes every array for NP nodes and NET elements.
  void size_for(std::int32_t NP, std::int32_t NET);
};
Scratch& scratch();

// The start of every routine of the cycle: the element kind checked (as
// check_four_nodes), a zero time step of the period refused (status 2) in
// steady calls as in transient ones, since S holds M/DT in both, and the
// scratch sized for the step's problem.
Scratch& start(const StepContext& s, const char* who);

// Numbers component k (1 or 2) 1..NEQK over the nodes with ID(k,N) != 0 in
// node order into scratch().keq[k-1]; returns NEQK. ID is not changed.
std::int32_t number_component(const StepContext& s, int k);

// Builds the node-to-element table of the step's element table.
void build_adjacency(const StepContext& s);

// The room of the pass systems: the step's matrix segments hold NEQF
// equations (R, and NEQF + 1 diagonal addresses in MAXA) and NWKF terms in
// each of AU and AL, laid out for the coupled equations. The node system
// (NP equations) and the element-pressure system (NET) must fit there, so a
// mesh with more nodes or elements than coupled equations (a 4 x 4 channel
// of 4-node cells: 25 nodes, 24 coupled equations) cannot run the cycle. A
// system that does not fit stops the run, naming it and this cause.
void check_room(const StepContext& s, const char* system, std::int64_t neq, std::int64_t nwk);

// Stops the run unless the step's elements are 4-node quadrilaterals.
void check_four_nodes(const StepContext& s, const char* who);

}  // namespace golt::cycle
