// The wall-force history (golt --wall-forces): one line a step with the
// force of the fluid on each body, for runs whose drag and lift are wanted
// without keeping every step's universal file.
//
// A body is a connected part of the boundary where velocities are
// prescribed: the nodes with a prescribed velocity component (any of u, v,
// and w in 3-D; a slip wall, one component held, belongs to the body it
// touches) joined through the boundary sides or faces (held by one element)
// all of whose nodes have one. A cylinder in a channel is one body, the
// channel's walls and inlet, which meet at the inlet's corners, another.
// Nodes with a prescribed velocity on no such side or face (an inner node
// held alone) form one last group of their own. Bodies are numbered by
// their lowest node.
//
// The force on a body is the sum of the nodal wall forces SILE of its nodes,
// as the step formed them (FORC2D in the plane, ELAL3D's after convergence in
// 3-D): per unit depth in a plane problem; in an axisymmetric one (x the
// radius) the sum of 4 pi^2 r SILE, the rings' whole forces, the y column
// being the axial force (the x column sums the rings' radial forces, which
// cancel around each ring). A spatial loop that forms no nodal forces is
// refused before the first step, as is a heat-only run.
//
// The file is comma-separated: a header row "step,time,Fx_1,Fy_1[,Fz_1],..."
// then one row a converged step, every number in full precision (%.16e), so
// that numpy.genfromtxt(name, delimiter=',', names=True), a spreadsheet or a
// CSV reader takes it as it stands. Each row is flushed as it is written.
// The listing says which nodes each body holds.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/control_blocks.hpp"
#include "base/step_context.hpp"

namespace golt {

// The body of every node (0: none, 1..count), from the codes IDKOD(6, NP) as
// read and the element table NEL(NDIM + 1, NET); COUNT the number of bodies
// (the last the group of held nodes on no held face when REST is set).
std::vector<std::int32_t> wall_bodies(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET,
                                      const std::int32_t* NEL, std::int32_t NP, const std::int32_t* IDKOD,
                                      std::int32_t& count, bool& rest);

// Before the first step of a solving run: with --wall-forces, finds the
// bodies, creates the history file (replacing an old one), writes its header
// row and describes the bodies in the listing. A continued run (IREST = 3)
// keeps the rows of the old file up to its restart file's step when the old
// file has its columns (its rows of later steps go, so that a run continued
// again from the same file holds no step twice), and says so in the listing;
// a file of other columns is replaced, with a warning. Returns why the run cannot
// keep the history (empty when it can, or when it was not asked for).
std::string open_wall_force_history(const ICONTR& ic, const RCONTR& rc);

// The row of a converged step (nothing unless the history is open).
void write_wall_force_history(const StepContext& s);

}  // namespace golt
