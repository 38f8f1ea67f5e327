// A closed flow whose prescribed velocities carry a net flux through the
// boundary: checked once the whole deck is read (check-only runs too), on
// the face index of the element table.
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

class FaceIndex;

struct ClosedFluxDeck {
  std::int32_t NETIP = 0, NDIM = 0, NP = 0, INDAX = 0;
  const double* CORD = nullptr;          // CORD(3, NP)
  const std::int32_t* IDKOD = nullptr;   // IDKOD(6, NP), the codes after the forced ones
  // Prescribed values NZAD(3, NUMZAD), ZADVR(NUMZAD) with their deck lines,
  // and the time functions TABF(2, NTABFT, MAXTFT), ITFMAX(NTABFT).
  std::int32_t NUMZAD = 0;
  const std::int32_t* NZAD = nullptr;
  const double* ZADVR = nullptr;
  const std::vector<long>* ZAD_LINES = nullptr;
  const double* TABF = nullptr;
  const std::int32_t* ITFMAX = nullptr;
  std::int32_t NTABFT = 0;
  // Traction records NGPSIL(8, NUMST): a face that has one counts as open.
  std::int32_t NUMST = 0;
  const std::int32_t* NGPSIL = nullptr;
  // The periods: DT(NPER), NKORP(NPER).
  const double* DT = nullptr;
  const std::int32_t* NKORP = nullptr;
  std::int32_t NPER = 0;
  // The time the run starts from: a continued run's at its restart file,
  // or the start time of "INITIAL.UNV" (0 from rest).
  double START = 0.0;
  // The mesh moves, or a built-in motion writes wall velocities (MODMOT
  // not 0), or the moving-mesh loops run (IALE = 2): the volume may change,
  // and nothing is checked.
  bool mesh_motion = false;
};

// Where no boundary is open (every boundary face, a side in the plane, has
// each velocity component along its normal fixed at each of its nodes, and
// none carries a traction record) and the mesh does not move, the fluid
// has nowhere to go: the prescribed velocities must carry no net flux
// through the boundary, or no velocity field conserves mass (a fixed
// pressure then takes the place of a continuity equation and swallows the
// difference; the penalty form squeezes it into a huge pressure). The flux
// is the integral of u . n over the boundary faces, u interpolated from the
// prescribed values by each face's own functions (times the radius x in an
// axisymmetric group), at the run's first and last step times and at every
// point of the time functions between them. Refused at the
// PRESCRIBED-VALUE-CARD that carries the most of it when it exceeds 1e-3 of
// its scale, the largest prescribed speed times the boundary's size (its
// length or area, times the radius), giving the net flux and the scale. A
// deck without a free velocity component solves no flow and is not checked.
void check_closed_flux(const ClosedFluxDeck& d, const FaceIndex& faces);

}  // namespace golt
