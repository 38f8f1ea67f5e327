// Prescribed values and coordinates that the deck reads but that would not
// mean what they say: a value on a degree of freedom no loop solves (the
// potential, degree of freedom 6; the z velocity of a plane group, free or
// given), values
// given at the corners of quadratic sides and faces only, and the
// axisymmetric group's axis (x the radius: no node below 0, no radial
// velocity on the axis, the radial body force GX).
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

class FaceIndex;

// A nonzero value on degree of freedom 6 (never solved: it has no equation
// in any deck) or, in a plane or axisymmetric group (NETIP 2, INDAX 0 or 1),
// on degree of freedom 3 (the z velocity, which no plane loop has: the
// axisymmetric form has no swirl) is refused at its card, naming the degree
// of freedom meant (the temperature 5, the pressure 4). A value of 0 asks
// for nothing and is taken.
void check_prescribed_dof_meaning(const std::int32_t* NZAD, const double* ZADVR, std::int32_t NUMZAD,
                                  std::int32_t NETIP, std::int32_t INDAX, const std::vector<long>& LINES);

// A free z velocity (code 3 = 0 after forcing, IDKOD) in a plane or
// axisymmetric group (NETIP 2): no plane loop gives its equation a term, so
// every solving run would stop on a singular matrix. Refused at the
// NODE-CARD of the first such node (field CODE 3), with their count.
void check_free_z_velocities(std::int32_t NETIP, std::int32_t INDAX, std::int32_t NP, const std::int32_t* IDKOD,
                             const std::vector<long>& NODE_LINES);

// The nodes of an axisymmetric group (INDAX = 1, NETIP 2): x is the radius,
// so a node at x below 0 is refused at its NODE-CARD (field X). Off
// axisymmetric groups nothing is checked.
void check_axisymmetric_nodes(std::int32_t INDAX, std::int32_t NETIP, std::int32_t NP, const double* CORD,
                              const std::vector<long>& NODE_LINES);

// The axis of an axisymmetric group (the nodes at x = 0, to 1e-9 of the
// mesh's size): a nonzero radial velocity (degree of freedom 1) prescribed
// there is refused at its card; axis nodes that leave u free (code 1 = 0)
// are warned of, and so is a body force GX, which is radial there. IDKOD
// the codes after forcing, GX and FLUID_LINE those of the material the run
// takes.
void check_axisymmetric_values(std::int32_t INDAX, std::int32_t NETIP, std::int32_t NP, const double* CORD,
                               const std::int32_t* IDKOD, const std::int32_t* NZAD, const double* ZADVR,
                               std::int32_t NUMZAD, const std::vector<long>& ZAD_LINES, double GX, long FLUID_LINE,
                               bool FLOW_EQUATIONS, std::int32_t IOUT);

// Sides of quadratic elements (9-node quadrilaterals; edges on the faces of
// 10- and 11-node tetrahedra and 21-node hexahedra) both ends of which carry
// nonzero prescribed values of a velocity component (or of the temperature
// where heat is solved, INDFL not 1), equal or not (a profile), while the
// mid-side or edge node between them has that degree of freedom fixed and
// no card (so it is held at 0): the values are given at the corners only,
// and the side carries a fraction of what was meant. Warned of on the
// console and the listing, with the first such node and their count. A side
// from a moving corner down a wall at rest has an end at 0 and stays quiet.
void warn_corner_only_values(const FaceIndex& FACES, std::int32_t NP, const std::int32_t* IDKOD,
                             const std::int32_t* NZAD, const double* ZADVR, std::int32_t NUMZAD, std::int32_t INDFL,
                             std::int32_t IOUT);

// NSTAC = 1 (steady) with the explicit-implicit step (METOD = 2), which is
// transient whatever NSTAC says: the run steps in time, and the input says so.
void warn_steady_explicit_step(std::int32_t NSTAC, std::int32_t METOD, std::int32_t IOUT);

}  // namespace golt
