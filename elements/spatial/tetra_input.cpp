// Input checks of tetrahedral groups (see tetra_input.hpp).
#include "elements/spatial/tetra_input.hpp"

#include <cstdio>

namespace golt {

// An 8-node cell gives false here, although tetra::check_kind accepts that count.
bool is_tetrahedral_kind(std::int32_t NETIP, std::int32_t NDIM) {
  return NETIP == 3 && (NDIM == 4 || NDIM == 5 || NDIM == 10 || NDIM == 11);
}

// The checks run in order and the first failure returns, so a deck with two faults reports only
// the earlier one.
std::string tetrahedral_input_error(const TetraInput& in) {
  const std::int32_t N = in.NDIM;
  const bool flow = in.INDFL != 2;
  const bool penalty = in.PENALT >= 1.0;
  char lam[32];
  std::snprintf(lam, sizeof lam, "%g", in.PENALT);
  if (N == 11 && !penalty && flow)
    return std::string("11-NODE TETRAHEDRA HAVE NO MIXED FORM (PENALT=") + lam +
           "): THEIR PRESSURES ARE NOT COUPLED TO THE VELOCITIES; USE THE PENALTY FORM "
           "(IPENAL=1, PENALT>1) OR 10-NODE CELLS";
  // Unlike the other checks this one does not look at flow, so a heat-only 5-node deck needs METOD
  // = 1 too.
  if (N == 5 && in.METOD != 1)
    return "5-NODE TETRAHEDRA ARE SOLVED BY THE COUPLED METHOD ONLY (METOD=1), NOT METOD=" +
           std::to_string(in.METOD);
  // A free pressure that no element's pressure functions carry is refused
  // at input, for every kind (check_free_pressures, pressure_checks.hpp).
  for (std::int32_t n = 1; n <= in.NP && penalty && flow; ++n)
    if (in.ID[6 * static_cast<std::int64_t>(n - 1) + 3] != 0)
      return std::string("THE PENALTY FORM (PENALT=") + lam + ") HAS NO PRESSURE UNKNOWNS, BUT NODE " +
             std::to_string(n) + " HAS A FREE PRESSURE (CODE 4 = 0): SET IPENAL=1, OR LEAVE PENALT BLANK OR AT MOST 1 "
             "FOR THE MIXED FORM";
  if (in.INDSYM == 1 && flow)
    for (std::int32_t r = 0; r < in.NUMST; ++r) {
      // Records are 8 words apart: r = 2 starts at word 16, with the element in rec[0] and the
      // face's corners in rec[1] to rec[3], the words Body::face matches.
      const std::int32_t* rec = in.NGPSIL + 8 * static_cast<std::int64_t>(r);
      bool free_velocity = false;
      for (int q = 1; q <= 3; ++q) {
        const std::int32_t node = rec[q];
        // A node number outside 1..NP would index past ID; it is passed over without a message.
        if (node < 1 || node > in.NP) continue;
        const std::int32_t* id = in.ID + 6 * static_cast<std::int64_t>(node - 1);
        // A nonzero ID entry marks a free component, and one on a single corner is enough. Node 5
        // reads words 24 to 26.
        free_velocity = free_velocity || id[0] != 0 || id[1] != 0 || id[2] != 0;
      }
      if (free_velocity)
        return "SURFACE-TRACTION-CARD " + std::to_string(r + 1) + " (ELEMENT " + std::to_string(rec[0]) +
               "): THE SYMMETRIC SOLVER (INDSYM=1) CANNOT TAKE A FACE LOAD ON NODES WITH FREE VELOCITIES "
               "(ITS COUPLING IS UNSYMMETRIC; THE ITERATIONS WOULD DIVERGE): SET INDSYM=0";
    }
  return {};
}

// The negated comparison means a NaN PENALT returns empty, like a penalty value.
std::string four_node_mixed_error(std::int32_t NDIM, double PENALT, bool flow) {
  if (NDIM != 4 || !(PENALT < 1.0) || !flow) return {};
  return "4-NODE TETRAHEDRA SOLVE FLOW IN THE PENALTY FORM ONLY (SET IPENAL=1 AND PENALT>1); "
         "FOR THE MIXED FORM USE 5- OR 10-NODE CELLS";
}

}  // namespace golt
