// The wall velocity of the mesh motions: which nodes move as walls with the
// mesh, and their velocity the motion's own rate.
//
// A node takes the wall velocity of the motion when every velocity
// component it has (DIMS of them: 2 in plane problems, 3 in spatial ones)
// is without an equation (ID(k, n) = 0: fixed or prescribed) and no
// prescribed-value record of a velocity component names it. A node whose
// velocities carry records keeps what the records give it (an inlet, a
// wall held at rest on a moving mesh by a record of value 0); records of
// its pressure or temperature leave it a wall that moves with the mesh.
// Nodes with a free velocity component are never written: they have an
// equation.
//
// Shared by the spatial chamber (PULMSH), the plane dilation and the
// dilating channel with bumps (MOVWAL).
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

struct StepContext;

// The ID the motions of a step read: one made from the codes as read, 0
// where a code fixes the degree of freedom, 1 where it is free. The step's
// own ID is not that under the segregated passes, which number one kind of
// degree of freedom per pass (in the pressure pass no velocity has an
// equation, so every node would look like a wall). Without the codes, the
// step's ID. The copy is kept from call to call (not reentrant).
const std::int32_t* motion_numbering(const StepContext& s);

// Marks (1-based, MARK[n - 1]) the nodes named by a record of a velocity
// component (degree of freedom 1..DIMS) in NZAD(3, NUMZAD). The vector is
// the caller's scratch: reused, not reallocated once large enough.
inline void mark_velocity_records(std::vector<unsigned char>& mark, std::int64_t NP, int DIMS,
                                  const std::int32_t* NZAD, std::int32_t NUMZAD) {
  mark.assign(static_cast<std::size_t>(NP > 0 ? NP : 0), 0);
  for (std::int64_t j = 0; j < NUMZAD && NZAD != nullptr; ++j) {
    const std::int32_t n = NZAD[3 * j], dof = NZAD[3 * j + 1];
    if (n >= 1 && n <= NP && dof >= 1 && dof <= DIMS) mark[static_cast<std::size_t>(n - 1)] = 1;
  }
}

// GNODE(2, k, n) := RATE's velocity k = 1..DIMS of every node that moves as
// a wall (above). RATE(n, v) writes the motion's velocity of node n
// (1-based) into v[0..DIMS-1]; it is called for those nodes only.
template <class Rate>
void give_wall_velocity(double* GNODE, const std::int32_t* ID, std::int64_t NP, int DIMS,
                        const std::int32_t* NZAD, std::int32_t NUMZAD, Rate&& RATE) {
  static std::vector<unsigned char> recorded;
  mark_velocity_records(recorded, NP, DIMS, NZAD, NUMZAD);
  for (std::int64_t n = 1; n <= NP; ++n) {
    const std::int32_t* id = ID + 6 * (n - 1);
    bool wall = !recorded[static_cast<std::size_t>(n - 1)];
    for (int k = 0; k < DIMS && wall; ++k) wall = id[k] == 0;
    if (!wall) continue;
    double v[3] = {0.0, 0.0, 0.0};
    RATE(n, v);
    for (int k = 0; k < DIMS; ++k) GNODE[12 * (n - 1) + 2 * k + 1] = v[k];
  }
}

}  // namespace golt
