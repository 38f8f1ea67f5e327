// Checks of the deck as a whole that the deck reader makes once the cards
// they need are read: the moving mesh against IALE, and the pressure level
// of the mixed form. Refusals are deck errors; warnings go to the console
// and the listing and the run goes on.
#pragma once
#include <cstdint>

#include "driver/platform/cards.hpp"

namespace golt {

// Whether the built-in wall motion moves nodes in this run: the spatial
// chamber (any MODMOT) and the plane motions 1, 2, 5 and 11, in a transient
// run (NSTAC = 0).
bool wall_motion_moves_mesh(std::int32_t NETIP, std::int32_t MODMOT, std::int32_t NSTAC);

// IALE against the mesh motion and the kind (BASIC1 is the BASIC-DATA-1
// card): IALE = 1 on tetrahedra whose mesh moves is refused (their loops
// have no convection relative to the mesh), on a fixed one warned of as
// without effect; a moving mesh under IALE = 0 is warned of.
void check_mesh_motion(const fio::CardImage& BASIC1, std::int32_t NETIP, std::int32_t NP2DMX,
                       std::int32_t MODMOT, std::int32_t NSTAC, std::int32_t IALE, std::int32_t IOUT);

// The mixed form of 9-node quadrilaterals and 5- and 10-node tetrahedra
// leaves the pressure level undetermined when no pressure node has its
// pressure prescribed (code 4 of IDKOD) and every velocity of every boundary
// node is prescribed (no boundary where a traction-free velocity fixes the
// level) and the deck has no traction records. A slip boundary (a free
// tangential velocity) leaves it undetermined too, but is not looked for.
bool pressure_level_undetermined(std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET,
                                 const std::int32_t* NEL, std::int32_t NP, const std::int32_t* IDKOD,
                                 std::int32_t NUMST, double PENALT, std::int32_t INDFL);

// The warning at input, and its repetition with the iteration-limit message
// of such a run.
void warn_pressure_level(std::int32_t IOUT);
void set_pressure_level_undetermined(bool undetermined);
bool pressure_level_is_undetermined();
void write_pressure_level_reminder(std::int32_t IOUT);

}  // namespace golt
