// The dispatch table of the element loops (see element_loop_dispatch.hpp).
#include "driver/element_loop_dispatch.hpp"

#include "elements/plane/elal2d.hpp"
#include "elements/plane/elem2d.hpp"
#include "elements/plane/exim2d.hpp"
#include "elements/plane/forc2d.hpp"
#include "elements/plane/pres2d.hpp"
#include "elements/plane/segr2d.hpp"
#include "elements/spatial/cell_loop.hpp"
#include "elements/spatial/elal3d.hpp"
#include "elements/spatial/exim3d.hpp"
#include "elements/spatial/hexa3d.hpp"
#include "elements/spatial/penalty_pressure_hex.hpp"
#include "elements/spatial/pres3t.hpp"
#include "elements/spatial/segr3d.hpp"
#include "elements/spatial/tetr3d.hpp"
#include "elements/spatial/wall_shear_hex.hpp"
#include "elements/spatial/wall_shear_tet.hpp"
#include "motion/wall_motion.hpp"

#include <array>
#include <cstdio>

namespace golt {

namespace {

// The function-local static is built on the first call, so lookups work however early they come.
// The reference is not const because override_element_loop writes through it, and every later
// lookup reads the same array.
std::array<ElementLoopEntry, static_cast<std::size_t>(ElementLoop::Count)>& table() {
  // The loops of this build. Each family adds its entries here.
  static std::array<ElementLoopEntry, static_cast<std::size_t>(ElementLoop::Count)> t = [] {
    // The empty braces leave each slot with a null run until it is assigned below. None gets no
    // assignment, so its entry stays without a loop.
    std::array<ElementLoopEntry, static_cast<std::size_t>(ElementLoop::Count)> e{};
    // The values follow the field order of ElementLoopEntry: run, sparse_route, solves_itself,
    // wall_shear, boundary_pressure, traction_records, forces, forces_on_request, share,
    // share_end. A field inserted in the middle of the struct would shift the values in these
    // rows.
    e[static_cast<std::size_t>(ElementLoop::ELEM2D)] = {ELEM2D, true, false};
    e[static_cast<std::size_t>(ElementLoop::EXIM2D)] = {EXIM2D, false, true, exim2d_wall_shear};
    e[static_cast<std::size_t>(ElementLoop::SEGR2D)] = {SEGR2D, true, false};
    e[static_cast<std::size_t>(ElementLoop::ELAL2D)] = {ELAL2D, false, false};
    e[static_cast<std::size_t>(ElementLoop::TETR3D)] = {TETR3D, true, false, tet_wall_shear, false, true,
                                                         tetr3d_forces, true, tetr3d_share, tetr3d_share_end};
    e[static_cast<std::size_t>(ElementLoop::HEXA3D)] = {HEXA3D, true, false, nullptr, false, false, hexa3d_forces, true};
    e[static_cast<std::size_t>(ElementLoop::SEGR3D)] = {SEGR3D, true, false, nullptr, false, true};
    e[static_cast<std::size_t>(ElementLoop::WEDG3D)] = {WEDG3D, true, false};
    e[static_cast<std::size_t>(ElementLoop::WEDS3D)] = {WEDS3D, true, false};
    // forces_on_request keeps its default of false here, so these forces do not wait for a
    // request, unlike those of TETR3D and HEXA3D.
    e[static_cast<std::size_t>(ElementLoop::ELAL3D)] = {ELAL3D, true, false, nullptr, false, false, elal3d_forces};
    e[static_cast<std::size_t>(ElementLoop::EXIM3D)] = {EXIM3D, true, true, hex_wall_shear};
    return e;
  }();
  return t;
}

// The spatial penalty pressures after convergence: PRES3D for the 8-node
// tables (hexahedra and cell rows), PRES3T for the tetrahedral groups.
void spatial_penalty_pressure(StepContext& s, IterationState& it) {
  if (s.ic->NDIM == 8)
    PRES3D_step(s, it);
  else
    PRES3T(s, it);
}

}  // namespace

// Gives the name that the refusal messages print. Count, or a value outside the enumeration, gives
// "?".
const char* element_loop_name(ElementLoop loop) {
  switch (loop) {
    case ElementLoop::None: return "none";
    case ElementLoop::EXIM2D: return "EXIM2D";
    case ElementLoop::ELAL2D: return "ELAL2D";
    case ElementLoop::SEGR2D: return "SEGR2D";
    case ElementLoop::ELEM2D: return "ELEM2D";
    case ElementLoop::EXIM3D: return "EXIM3D";
    case ElementLoop::ELAL3D: return "ELAL3D";
    case ElementLoop::TETR3D: return "TETR3D";
    case ElementLoop::SEGR3D: return "SEGR3D";
    case ElementLoop::WEDG3D: return "WEDG3D";
    case ElementLoop::HEXA3D: return "HEXA3D";
    case ElementLoop::WEDS3D: return "WEDS3D";
    case ElementLoop::Count: break;
  }
  return "?";
}

// The order of the tests decides: METOD = 2 is tested before IALE = 2, so NETIP = 2 with both set
// gives EXIM2D, not ELAL2D. In the plane any remaining METOD falls through to ELEM2D, even 3,
// which unsupported_combination has to refuse by itself.
ElementLoop select_element_loop(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE,
                                double PENALT, std::int32_t NDIM) {
  if (NETIP == 2) {
    if (METOD == 2) return ElementLoop::EXIM2D;
    if (IALE == 2) return ElementLoop::ELAL2D;
    if (METOD == 4) return ElementLoop::SEGR2D;
    return ElementLoop::ELEM2D;
  }
  if (NETIP == 3) {
    if (METOD == 2) return ElementLoop::EXIM3D;
    if (IALE == 2) return ElementLoop::ELAL3D;
    const bool tet = NDIM == 4 || NDIM == 10 || NDIM == 11;
    // The same elements can have a loop on one side of this split only: NDIM = 8 with METOD = 1
    // gives HEXA3D at PENALT = 1e9, but None at PENALT = 0.
    if (PENALT < 1.0) {
      if (tet && METOD == 1) return ElementLoop::TETR3D;
      if (tet && METOD == 4) return ElementLoop::SEGR3D;
      // METOD is not tested for 5-node and 6-node cells, so METOD = 1 and METOD = 4 select the
      // same loop.
      if (NDIM == 5) return ElementLoop::TETR3D;
      if (NDIM == 6) return ElementLoop::WEDG3D;
    } else {
      if (tet) return ElementLoop::TETR3D;
      if ((NDIM == 8 || NDIM == 21) && METOD == 1) return ElementLoop::HEXA3D;
      if (NDIM == 8 && METOD == 4) return ElementLoop::WEDS3D;
    }
  }
  return ElementLoop::None;
}

// Returns the live slot, not a copy: a caller that means to restore an entry must copy it before
// overriding. The index is not checked, so loop must be below Count.
const ElementLoopEntry& element_loop_entry(ElementLoop loop) {
  return table()[static_cast<std::size_t>(loop)];
}

// Selects with METOD = 4 to recognise the cell tables, then with METOD = 1 for the rest.
// Tetrahedra at PENALT = 0 go from SEGR3D to TETR3D. WEDS3D needs its own case because METOD = 1
// would turn its 8-node rows into HEXA3D, and WEDG3D because METOD = 1 would return WEDG3D again.
const ElementLoopEntry& coupled_check_entry(std::int32_t NETIP, std::int32_t IALE, double PENALT,
                                            std::int32_t NDIM) {
  static const ElementLoopEntry cells{coupled_cell_loop, true, false};
  static const ElementLoopEntry none{};
  switch (select_element_loop(NETIP, 4, IALE, PENALT, NDIM)) {
    case ElementLoop::WEDS3D: return cells;
    case ElementLoop::WEDG3D: return none;
    default: return element_loop_entry(select_element_loop(NETIP, 1, IALE, PENALT, NDIM));
  }
}

void override_element_loop(ElementLoop loop, const ElementLoopEntry& entry) {
  table()[static_cast<std::size_t>(loop)] = entry;
}

// Built once and handed out by non-const reference, so a service that a caller assigns stays for
// the rest of the process. before_spatial_loop is not set here and starts as nullptr.
FamilyServices& family_services() {
  static FamilyServices services = [] {
    FamilyServices f;
    f.before_plane_loop = MOVWAL_step;  // wall motion of the built-in plane geometries
    f.plane_forces = FORC2D;            // nodal fluid forces after convergence
    f.plane_penalty_pressure = PRES2D;  // penalty pressures after convergence
    f.spatial_penalty_pressure = spatial_penalty_pressure;
    return f;
  }();
  return services;
}

std::string unsupported_combination(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE,
                                    double PENALT, std::int32_t NDIM, std::int32_t INDSPA) {
  char what[160];
  std::snprintf(what, sizeof what, "NETIP=%d, METOD=%d, IALE=%d, PENALT=%g, %d NODES PER ELEMENT",
                NETIP, METOD, IALE, PENALT, NDIM);
  // Tested before the selection, which would otherwise give METOD = 3 a loop, such as ELEM2D in
  // the plane.
  if (METOD == 3)
    return std::string("METOD=3 HAS NO UPDATE OF THE SOLUTION AND IS NOT SUPPORTED (") + what + ")";
  const ElementLoop loop = select_element_loop(NETIP, METOD, IALE, PENALT, NDIM);
  if (loop == ElementLoop::None)
    return std::string("NO ELEMENT LOOP SOLVES THIS COMBINATION (") + what + ")";
  // Reads the table as it now stands, so the checks below judge an overriding entry by its own run
  // and sparse_route.
  const ElementLoopEntry& e = element_loop_entry(loop);
  if (!e.run)
    return std::string("THE ELEMENT LOOP ") + element_loop_name(loop) +
           " IS NOT AVAILABLE IN THIS BUILD (" + what + ")";
  // The hexahedron slot takes 21-node rows for the earlier loops a caller
  // puts there; HEXA3D itself is an 8-node loop.
  if (loop == ElementLoop::HEXA3D && NDIM != 8 && e.run == HEXA3D)
    return std::string("THE ELEMENT LOOP HEXA3D TAKES 8-NODE HEXAHEDRA (") + what + ")";
  // With the table's own entries this refuses EXIM2D and ELAL2D, the two rows whose sparse_route
  // is false.
  if (INDSPA == 1 && !e.sparse_route)
    return std::string("THE ELEMENT LOOP ") + element_loop_name(loop) +
           " HAS NO SPARSE ASSEMBLY: SET INDSPA=0 (" + what + ")";
  return {};
}

}  // namespace golt
