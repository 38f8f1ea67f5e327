// ELEM2D: the element loop of plane and axisymmetric flow with heat transfer
// for the coupled method (METOD = 1, no moving-mesh loop).
//
// In every iteration of a step the iteration driver (ITERDR) clears the
// global system and calls ELEM2D once. For each element of 4 (bilinear) or 9
// (biquadratic) nodes the loop forms, at once, the Newton-linearised element
// equations of
//
//   rho (du/dt + (u - v_mesh) . grad u) = -grad p + mu lap u + rho g (1 - beta (T - theta0))
//   div u = 0                     (mixed corner pressures, PENALT < 1), or
//   p = -PENALT div u             (penalty, PENALT > 0; both for 0 < PENALT < 1)
//   rho c (dT/dt + u . grad T) = k lap T
//
// in increment form: the element matrix is the tangent at the current state
// (steady blocks scaled by the increment factor ALFA), the element vector the
// residual (loads minus internal terms). Time integration is backward Euler.
// Axisymmetric problems (INDAX = 1) take x as the radius and add the 1/r
// terms of the cylindrical operators. A loaded side gets a prescribed,
// time-dependent heat flux into its temperature rows.
//
// Feeds: the kernel FUNQ2D at every point, RADFAC, RELV2D (IALE = 1),
// casson_point_viscosity (INDAMI = 1: mu of each point from the current
// velocities, in the viscous blocks), TIMFUN for the side fluxes, WSS2D for the wall shear,
// and the assembly route of the solver flags: ADDSTF (unsymmetric skyline),
// PACKUT + ADDSTS (symmetric skyline), sparse_add_element + ADDRHS (sparse
// path, INDSPA = 1; the store is started here with sparse_init(0)), ADDRHS
// alone when the factors of iteration 0 are reused (IterationState::INDFAC).
//
// Also here: RELV2D, and the input checks of plane element kinds and side
// loads that the input reader applies.
#pragma once
#include <cstdint>
#include <string>

#include "base/step_context.hpp"

namespace golt {

// The loop, in the form of the dispatch table.
void ELEM2D(StepContext& s, IterationState& it);

// Convective velocity relative to the mesh at a point: U = sum H_i (A_i -
// B_i), V = sum H_i (A_{N+i} - B_{N+i}); A the element unknowns (u then v),
// B the mesh velocities (x block, y block). N < 1 gives 0.
void RELV2D(const double* A, const double* B, double& U, double& V, std::int32_t N,
            const double* H);

// Why a plane element group cannot be solved soundly, or "" when it can:
// elements other than 4 or 9 nodes; 4-node elements with corner pressures
// as unknowns (PENALT < 1), whose pressure rows coincide, unless the problem
// has no flow equations (INDFL = 2, heat only).
std::string plane_element_combination_error(std::int32_t NDIM, double PENALT,
                                            std::int32_t INDFL = 0);

// Why a side-load record cannot be integrated by ELEM2D, or "" when all are
// fine: NGPSIL(8,MAXSIL), each record's nodes (words 2, 3) must be the two
// corners of one side of its element (word 1) and word 4 the number of a time
// function (1..NTABFT). The message names the SURFACE-TRACTION-CARD.
std::string plane_side_load_error(const std::int32_t* NGPSIL, std::int32_t MAXSIL,
                                  const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NET,
                                  std::int32_t NTABFT);

}  // namespace golt
