// The element-loop dispatch: which loop assembles a problem, chosen from the
// kind of problem space NETIP, the method METOD, the moving-mesh variant
// IALE, the penalty factor PENALT and the nodes per element NDIM. Every loop
// joins the table in element_loop_dispatch.cpp when it is built; a
// combination whose loop is not in the table is refused at input.
#pragma once
#include <cstdint>
#include <string>

#include "base/step_context.hpp"
#include "elements/loop/share.hpp"

namespace golt {

enum class ElementLoop : int {
  None,
  EXIM2D, ELAL2D, SEGR2D, ELEM2D,
  EXIM3D, ELAL3D, TETR3D, SEGR3D, WEDG3D, HEXA3D, WEDS3D,
  Count
};

const char* element_loop_name(ElementLoop loop);

// The first matching row of the dispatch table (5-node cells: TETR3D, whose
// coupled iterations give their pressure too).
ElementLoop select_element_loop(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE,
                                double PENALT, std::int32_t NDIM);

using ElementLoopFn = void (*)(StepContext&, IterationState&);

struct ElementLoopEntry {
  ElementLoopFn run = nullptr;   // nullptr: not in this build
  bool sparse_route = false;     // assembles into the Sparse Assembler when INDSPA = 1
  bool solves_itself = false;    // explicit-implicit loops: no solve or update by the driver
  // Fills SHEAR once from the state the step accepts, after convergence, for
  // loops that do not accumulate it as they go (nullptr: the loop's own).
  ElementLoopFn wall_shear = nullptr;
  // What a pressure prescribed on an open boundary (a velocity along the
  // boundary's normal free) means to the loop. Its momentum rows carry the
  // pressure's boundary term, so the natural condition mu du/dn - p n = 0
  // holds there and a nonzero pressure fights it, unless the loop takes the
  // pressure gradient itself with no boundary term (boundary_pressure: the
  // prescribed pressure is then the boundary's condition) or the face's
  // traction record loads it with the traction of the state, -p n +
  // mu (grad u) n, pressure included, in the directions of its flags
  // (traction_records: the tetrahedral loops).
  bool boundary_pressure = false;
  bool traction_records = false;
  // Forms the nodal forces (SILE) of the converged state, after convergence
  // and before the pressure recovery, for loops whose reactions are those of
  // their momentum rows (nullptr: none, or formed elsewhere).
  ElementLoopFn forces = nullptr;
  // The forces are formed only for a run that asks for them (--wall-forces):
  // the loops whose result files have always carried zero nodal forces keep
  // writing them so otherwise.
  bool forces_on_request = false;
  // golt-mpi's Krylov route may share an iteration's call between its
  // processes (driver/distributed_assembly.hpp): one process's elements
  // (share), and the host's end of the call from every share's totals
  // (share_end). nullptr: the host runs every call whole.
  void (*share)(StepContext&, IterationState&, loop::ElementShare&) = nullptr;
  void (*share_end)(StepContext&, IterationState&, const double* totals) = nullptr;
};

const ElementLoopEntry& element_loop_entry(ElementLoop loop);

// The loop of the coupled iteration that confirms the state a segregated run
// (METOD = 4) reached: the coupled loop of the same elements. For 8-node
// cell tables (WEDS3D) the coupled form of their cut tetrahedra
// (coupled_cell_loop); 6-node cell tables (WEDG3D) have none (an entry
// without a loop: the input refuses them).
const ElementLoopEntry& coupled_check_entry(std::int32_t NETIP, std::int32_t IALE, double PENALT,
                                            std::int32_t NDIM);
// Replaces a table entry (for the driver's own tests, and for a caller that
// runs an earlier loop in a slot). To change only the loop, copy the slot's
// entry and replace `run`:
//   ElementLoopEntry older = element_loop_entry(ElementLoop::HEXA3D);
//   older.run = HEXO31;
//   override_element_loop(ElementLoop::HEXA3D, older);
// An entry built in braces, {fn, true, false}, sets the loop and the two
// route flags and leaves every other field at its default (no wall_shear,
// boundary_pressure, traction_records or forces), which changes what the
// input accepts (the traction records) and what the step forms after
// convergence. element_loop_entry returns the entry now in force: save it
// first to put it back.
void override_element_loop(ElementLoop loop, const ElementLoopEntry& entry);

// Services of the plane and spatial families that the driver calls around
// the loop: the wall motion before every plane loop, the chamber motion
// before every spatial loop, and after convergence the plane nodal forces and
// the penalty pressure recoveries. nullptr: not in this build.
struct FamilyServices {
  ElementLoopFn before_plane_loop = nullptr;    // MOVWAL
  ElementLoopFn before_spatial_loop = nullptr;  // PULMSH
  ElementLoopFn plane_forces = nullptr;         // FORC2D
  ElementLoopFn plane_penalty_pressure = nullptr;    // PRES2D
  ElementLoopFn spatial_penalty_pressure = nullptr;  // PRES3D / PRES3T
};
FamilyServices& family_services();

// Refuses, with a message naming the combination, a problem that this build
// cannot solve soundly: no element loop for it, METOD = 3 (it would never
// update the solution), or the sparse path with a loop that has no sparse
// route. Returns the empty string when the combination is fine.
std::string unsupported_combination(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE,
                                    double PENALT, std::int32_t NDIM, std::int32_t INDSPA);

}  // namespace golt
