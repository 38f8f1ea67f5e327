// The outlet block of the deck (INDOUT = 2 on the BOUNDARY-COUNT-CARD):
// after the SURFACE-TRACTION-CARDs an OUTLET-COUNT-CARD, then for each
// outlet an OUTLET-CARD and its OUTLET-FACE-CARDs (docs/DECKS.md 4.19a).
#pragma once
#include <cstdint>

#include "elements/element_topology.hpp"

namespace golt {

struct OutletDeck {
  std::int32_t IUNIT = 0, IOUT = 0, ISRPS = 1;
  std::int32_t NETIP = 0, NDIM = 0, NET = 0, NP = 0, INDAX = 0, NTABFT = 0;
  const char* loop = "";        // the loop of the run
  bool loop_takes_outlets = false;
  const FaceIndex* faces = nullptr;
  const double* CORD = nullptr;           // CORD(3, NP)
  const std::int32_t* IDKOD = nullptr;    // IDKOD(6, NP)
  const std::int32_t* ITFMAX = nullptr;   // points of each time function
  // The density of the faces' backflow: each element's material's (ELEM2D,
  // HEXA3D), else DENS (the last material's, which TETR3D takes).
  bool element_density = false;
  double DENS = 0.0;
};

// Reads the block into outlets::all() (cleared first), checks it against the
// mesh and the run, and echoes it to the listing. Without INDOUT = 2 the
// outlets are cleared and nothing is read.
void read_outlet_cards(const OutletDeck& d, bool announced);

// With --outlets, once the input is accepted: a run that does not continue
// another starts deck.outlets.csv (its header), so that a run that accepts
// no step leaves no history of an earlier run under its name.
void start_outlet_history();

// With --outlets: one line of deck.outlets.csv (the step, its time, each
// outlet's Q and P) for the step just accepted; the first step of a run
// starts the file.
void write_outlet_history(std::int32_t step, double time);

}  // namespace golt
