// golt-mpi on several processes, on either route: an iteration's call of an
// element loop shared between every process, each assembling its own
// elements into its own Sparse Assembler store.
//
// The host sends the workers the order (solvers/mumps_bridge.hpp) and
// gives them what the loop reads: the used part of the work array (every
// segment and the control blocks, up to the step's last word), the common
// records (their bytes), the step context (its segments by their place in
// the array) and the iteration state. Process r then runs the call over
// its contiguous range of the element numbering (ranges of about equal
// work, each element weighing the forming of its matrix and its adds into
// the store), the elements of a range starting from the material values
// the elements before it leave; the workers write nothing.
// After the shares: a stop in any share stops the run on the host with
// that share's message (the host's own first, then the lowest rank's); the
// right-hand side is the host's (its values before the call and its
// elements') plus every worker's elements'; the totals are summed on the
// host from every share's terms in element order, as one process sums
// them, and printed once; and every store waits for the solve, which takes
// their entries: the Krylov route to the owners of the rows
// (krylov_take_shared), the direct route into each process's own MUMPS
// arrays (distributed assembled input, mumps_take_own_entries), after
// which every store is emptied.
//
// A call is shared only where nothing else in it depends on the host's
// process alone: the coupled iterations (METOD = 1) of a spatial loop that
// has shares (TETR3D), on a mesh at rest without outlets or interface
// pairs; every other call runs whole on the host, as on one process.
#pragma once

#include "base/step_context.hpp"
#include "driver/element_loop_dispatch.hpp"

namespace golt {

// The host, in place of entry.run: runs the call shared and returns true
// where it may be (above; MESH_MOVES and OUTLETS say what the step has),
// else returns false and does nothing.
bool run_shared_call(StepContext& s, IterationState& it, ElementLoop loop, bool mesh_moves, bool outlets);

}  // namespace golt
