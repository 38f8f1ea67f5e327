// Test-mesh generators: complete node, element and boundary blocks of three
// test meshes from built-in sizes alone, written to the caller's unit (opened
// by the caller, or its default file), which they close before ending the run
// with stop_run(EXIT_NORMAL).
//
//   GENRND  a plane strip of 10 x 10,000 four-node quadrilaterals of side
//           0.01 (110,011 nodes), with surface tractions on left and right
//           edges picked by 5,000,000 random draws. W is a caller's work
//           array of at least 110,011 entries (one an element position).
//   GEN2DC  a plane channel of 6 x 240 quadrilaterals (7 x 241 nodes, graded
//           across, length 40) with a parabolic inflow of peak 1.
//   GEN3DB  a box of 100 x 5 x 30 eight-node bricks of side 10 (101 x 6 x 31
//           nodes) in three material zones.
//
// The draws come from the process-wide minimal standard generator (record
// RNDGEN): r = s / (2^31 - 1) with s <- 48271 s mod (2^31 - 1), state 1 at
// program start and not reseeded, so a run that calls GENRND first always
// writes the same deck.
//
// The plane element cards carry material 1 after their four nodes (6I10), as
// the deck's element card of a plane element needs a material number; the
// other layouts read back as they stand.
#pragma once
#include <cstdint>
#include <span>

namespace golt {

// The next uniform number 0 < r < 1 of the process-wide generator.
double random_draw();

void GENRND(std::int32_t IUNIT, std::span<std::int32_t> W);
void GEN2DC(std::int32_t IUNIT);
void GEN3DB(std::int32_t IUNIT);

}  // namespace golt
