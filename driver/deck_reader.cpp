// RDDECK, the deck reader: the frame of input.
//
// In one fixed order it sets the start-up switches, holds the console
// dialogue (deck on 57, listing on 56 with the banner, graphics file on 59),
// reads every card of the deck with its echo, carves the input segments of the
// work array through MEMORY as their sizes become known, numbers the
// equations, refuses a mesh with a bad element (element_check), writes the
// mesh and constraint datasets to the graphics file, stops a check-only run
// (IREST = 0), builds the skyline profile (not on the sparse path, INDSPA =
// 1), sets the initial state and packs
// the integer and real control blocks that the step driver reads back at
// every step. The cards themselves are read by the
// routines of control_cards (run control) and mesh_cards (mesh and loads).
//
// Input segments, in carving order: VREME, NTABF, ID, CORD, IDKOD, NEL, NZAD,
// ZADVR, TABF, ITFMAX, NGPSIL, MAXA, MHT, [IDBRZ], TT1, TT10, CCORD, INDEL,
// SILE, GNODE. They live for the whole run.
#include "driver/deck_reader.hpp"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/command_line.hpp"
#include "driver/console_dialogue.hpp"
#include "driver/control_cards.hpp"
#include "driver/deck_checks.hpp"
#include "driver/element_check.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/equation_numbering.hpp"
#include "driver/explicit_step.hpp"
#include "driver/flux_check.hpp"
#include "driver/restart_file.hpp"
#include "driver/solver_choice_check.hpp"
#include "driver/initial_state.hpp"
#include "driver/mesh_cards.hpp"
#include "driver/outlet_cards.hpp"
#include "elements/loop/outlets.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "driver/pressure_checks.hpp"
#include "driver/value_meaning_checks.hpp"
#include "base/work_array.hpp"
#include "elements/element_topology.hpp"
#include "motion/wall_motion.hpp"
#include "output/graphics_file.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt {

namespace {

constexpr std::int32_t IULAZ = 57;
constexpr std::int32_t IIZLAZ = 56;
constexpr std::int32_t IGRAF = 59;

// Element pressures per element (the row length of the element-pressure
// segment) by the penalty factor, the nodes per element and the space.
std::int32_t element_pressures(double PENALT, std::int32_t NP2DMX, std::int32_t NETIP) {
  if (PENALT <= 0.0) return 2;
  if (NETIP == 2) {
    if (NP2DMX == 4) return 1;
    if (NP2DMX == 9) return 4;
    return 0;
  }
  if (NETIP == 3) {
    switch (NP2DMX) {
      case 4: return 1;
      case 5: return 4;
      case 8: case 10: return 1;
      case 21: return 8;
      // The wedge takes one pressure per element like the other linear
      // elements, the face-bubble tetrahedron four like the bubble one.
      case 6: return 1;
      case 11: return 4;
      default: return 0;
    }
  }
  return 0;
}

// The checks that need the whole mesh with its codes, values and records,
// on the face index of the element table: overlapping elements, coincident
// nodes, free pressures that no element carries, pressure records that act
// on no equation or fight the natural condition of an open boundary, fixed
// pressures that over-constrain the flow, free z velocities of a plane or
// axisymmetric group.
void check_mesh_as_a_whole(const FaceIndex& faces, std::int32_t NETIP, std::int32_t INDAX, std::int32_t NP2DMX,
                           std::int32_t NET,
                           const std::int32_t* NEL, std::int32_t NP, const double* CORD, const std::int32_t* IDKOD,
                           double PENALT, const std::vector<long>& node_lines, const std::vector<long>& element_lines,
                           IView2 NZAD, const double* ZADVR, std::int32_t NUMZAD, const std::vector<long>& zad_lines,
                           const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
                           const std::int32_t* NGPSIL, std::int32_t NUMST, const double (&G)[3]) {
  check_element_overlaps(faces, NET, CORD, &element_lines);
  warn_coincident_nodes(NP2DMX, NET, NEL, CORD, NP);
  check_conforming_faces(faces, CORD, IDKOD, &element_lines);
  PressureDeck d;
  d.NETIP = NETIP, d.NDIM = NP2DMX, d.NET = NET, d.NP = NP;
  d.NEL = NEL, d.CORD = CORD, d.IDKOD = IDKOD, d.PENALT = PENALT;
  d.NODE_LINES = &node_lines;
  d.NUMZAD = NUMZAD, d.NZAD = NZAD.p, d.ZADVR = ZADVR, d.ZAD_LINES = &zad_lines;
  d.TABF = TABF, d.ITFMAX = ITFMAX, d.NTABFT = NTABFT;
  d.NUMST = NUMST, d.NGPSIL = NGPSIL;
  std::copy(G, G + 3, d.G);
  // What the loop of the run makes of pressures: the pressure places of
  // its kind (a deck no loop takes is refused before the first step), and
  // what a pressure on an open boundary means to it.
  const ElementLoop loop = select_element_loop(NETIP, ANCTRL.METOD, ANCTRL.IALE, PENALT, NP2DMX);
  const ElementLoopEntry& entry = element_loop_entry(loop);
  d.records_take_traction = entry.traction_records;
  d.boundary_pressure = entry.boundary_pressure;
  d.coupled = ANCTRL.METOD != 2 && ANCTRL.METOD != 4;
  d.pressures_hold_continuity = ANCTRL.METOD != 2;
  d.IOUT = IIZLAZ;
  if (loop != ElementLoop::None) check_free_pressures(d);
  // The explicit-implicit step runs a free w to the same answer (the
  // start-up channel with w free at every interior node writes the same
  // results): the singular system is the other loops' alone.
  if (loop != ElementLoop::None && ANCTRL.METOD != 2) check_free_z_velocities(NETIP, INDAX, NP, IDKOD, node_lines);
  if (loop != ElementLoop::None) check_pressure_records(d, faces);
}

// What the reader knows of the deck as it reads it: the counts and switches
// of its cards, the segments of the work array carved for them, the deck
// lines of its records (for the refusals), and the face index of the
// element table. The steps below fill it in card order.
struct DeckReading {
  std::int32_t& LMAX;
  const std::int64_t NTOT_;
  DeckReading(std::int32_t& lmax, std::int64_t ntot) : LMAX(lmax), NTOT_(ntot) {}

  std::int32_t ISRPS = 1;
  std::int32_t IPENAL = 0, MBAND = 0, IFORM = 0;
  // BASIC-DATA-1 and -2, RESTART-CARD, periods.
  BasicData1 B;
  std::int32_t NP = 0, NPER = 0;
  std::int32_t METOD = 0, MAXIT = 0, IALFA = 0, IREST = 0;
  double EPSTA = 0.0, EPSTR = 0.0;
  fio::CardImage basic2_card;  // BASIC-DATA-2, for the checks of the whole deck
  std::int32_t LVREME = 0, LNTABF = 0;
  const char* transient = "";
  // Nodes, element group, elements.
  std::int32_t LID = 0, LCORD = 0, LIDKOD = 0;
  std::int32_t NEQF = 0;
  std::vector<long> node_lines;
  std::int32_t NETIP = 0, NET = 0, INDAX = 0, NP2DMX = 0;
  double PENALT = 0.0;
  fio::CardImage material_card;  // GROUP-MATERIAL-CARD (PENALT)
  std::int32_t NDES = 0;
  std::int32_t LNEL = 0;
  std::vector<long> element_lines;
  CellTable cells = CellTable::Other;
  FaceIndex faces;
  // Materials.
  LastMaterial mat;
  bool flow_equations = false;
  bool free_temperatures = false;
  std::vector<MaterialCards> material_cards;
  InputMesh input_mesh;
  MaterialLookup lookup = MaterialLookup::None;
  // Boundary counts, prescribed values, time functions, tractions.
  std::int32_t NUMZAD = 0, NUMST = 0;
  std::int32_t LNZAD = 0, LZADVR = 0;
  std::vector<long> zad_lines;
  double T0 = 0;
  std::int32_t NTABFT = 0, MAXTFT = 0;
  std::int32_t LTABF = 0, LITFMA = 0;
  std::vector<long> function_lines;
  std::int32_t LNGPSI = 0;
  std::vector<long> traction_lines;
  RunClock clock;
  // The segments of the solution.
  std::int32_t LMAXA = 0, LMHT = 0, LIDBRZ = 0;
  std::int32_t NWKF = 0;
  std::int32_t LTT1 = 0, LTT10 = 0, LCCORD = 0, LINDEL = 0, LSILE = 0, LGNODE = 0;
  std::int32_t IDPRIT = 0;
  std::int32_t LZERO = 0;

  void reserve(std::int32_t& L, std::int64_t n, std::int32_t iw) { MEMORY(L, LMAX, n, iw, NTOT_, IIZLAZ); }
  // A count whose tables cannot fit the work array is refused at its card,
  // before any of them is carved: `value` items of `per_item` words, beside
  // `others` words of tables already counted.
  void refuse_unless_it_fits(const fio::CardImage& card, std::string_view name, std::string_view field,
                             std::int64_t value, std::int64_t per_item, std::int64_t others,
                             std::string_view items, std::string_view cards) const {
    const std::string why = count_does_not_fit(per_item * value + others, LMAX, NTOT_);
    if (why.empty()) return;
    const std::int64_t left = std::min<std::int64_t>(NTOT_, NTOT + 1) - LMAX - others;
    fio::deck_error(card, name, field,
                    "value " + std::to_string(value) + ": " + why + ", so at most " +
                        std::to_string(std::max<std::int64_t>(left, 0) / per_item) + " " + std::string(items) + " fit; give the number of " +
                        std::string(cards) + " the deck holds");
  }
};

// 1-5. The start-up values, the console dialogue and banner, the title,
// the format indicator and the graphics file.
void open_deck(std::string& TITLE, DeckReading& d) {
  // 1. Start-up values.
  INPFOR.INDFOR = 2;
  INDFLB.INDFL = 0;
  ANCTRL.IALE = 0;
  LANGUG.ISRPS = 1;
  DEBUGF.IDEBUG = 0;
  d.ISRPS = LANGUG.ISRPS;
  const std::int32_t ISRPS = d.ISRPS;

  // 2. Console dialogue and banner.
  std::string FILNAM, NAMLST, NAMUNV;
  std::int32_t LNAM = 0;
  OTVORI(ISRPS, IULAZ, FILNAM, NAMLST, NAMUNV, LNAM);
  OTVIZL(ISRPS, IIZLAZ, FILNAM, NAMLST, LNAM);
  PRBANR(ISRPS, IIZLAZ);

  // 3-5. Title, format indicator, graphics file.
  RDHEAD(IULAZ, TITLE, IIZLAZ, ISRPS);
  RDFORM(IULAZ, INPFOR.INDFOR, IIZLAZ, ISRPS);
  OTVGRA(FILNAM, NAMUNV, LNAM, IGRAF);
}

// 6-8. BASIC-DATA-1, BASIC-DATA-2, the RESTART-CARD and the periods.
void read_run_control(DeckReading& d) {
  const std::int32_t ISRPS = d.ISRPS;
  BasicData1& B = d.B;
  // 6. BASIC-DATA-1.
  read_basic_data_1(IULAZ, B, IIZLAZ, ISRPS);
  d.NP = B.NP;
  // Every run carves these tables for each node: ID, the codes and the
  // coordinates (6 words each), the current coordinates (6), the wall-face
  // count (1), the nodal forces (2 reals in the plane) and the node records
  // (12 reals).
  constexpr std::int64_t NODE_WORDS = 6 + 6 + 6 + 6 + 1 + 4 + 24;
  d.refuse_unless_it_fits(B.card, "BASIC-DATA-1", "NP", d.NP, NODE_WORDS, 0, "nodes", "NODE-CARDs");
  d.NPER = B.NPER;
  d.IPENAL = B.IPENAL;

  // 7. BASIC-DATA-2 and RESTART-CARD.
  RDBAS2(IULAZ, d.METOD, d.IFORM, d.MAXIT, d.EPSTA, d.EPSTR, d.MBAND, IIZLAZ, ISRPS, d.IALFA, &d.basic2_card);
  RDREST(IULAZ, d.IREST, IIZLAZ, ISRPS);
  const std::int32_t METOD = d.METOD;
  warn_steady_explicit_step(B.NSTAC, METOD, IIZLAZ);
  // The explicit-implicit step has no moving-mesh loop: it convects
  // relative to the mesh velocity under IALE = 1, as the coupled loops do.
  if (METOD == 2 && B.IALE == 2)
    fio::deck_error(B.card, "BASIC-DATA-1", "IALE",
                    "value 2 (the moving-mesh loops) with METOD = 2 on BASIC-DATA-2: the explicit-implicit "
                    "step has no moving-mesh loop; set IALE = 1, under which it convects relative to the mesh "
                    "velocity, or solve with METOD = 1");
  refuse_second_order_elsewhere(B.card, METOD, B.IALE);

  // 8. Periods.
  d.reserve(d.LVREME, d.NPER, 2);
  d.reserve(d.LNTABF, d.NPER, 1);
  // Every method but the steady coupled one steps in time with DT.
  d.transient = TIMSCH.ISCHEM == 2 ? "a transient run (NSTAC = 2)"
                : B.NSTAC == 0  ? "a transient run (NSTAC = 0)"
                : METOD == 2  ? "the explicit-implicit method (METOD = 2)"
                : B.INDFL == 20 ? "a velocity-only run (INDFL = 20)"
                                : "";
  RDPERI(reals(d.LVREME), d.NPER, ints(d.LNTABF), IULAZ, IIZLAZ, ISRPS, d.transient, d.IREST != 0);
  // A continued run's steps are numbered on from its restart file's step.
  warn_print_interval(B.NPRINT, ints(d.LNTABF), d.NPER, IIZLAZ, run_clock_at_input(ints(d.LNTABF), d.NPER).steps);
}

// 9-12. The nodes with the first equation numbering, the element group and
// the elements, and the face index of the element table.
void read_mesh(DeckReading& d) {
  const std::int32_t ISRPS = d.ISRPS;
  const BasicData1& B = d.B;
  const std::int32_t NP = d.NP;
  // 9. Nodes, with the first equation numbering.
  d.reserve(d.LID, 6LL * NP, 1);
  d.reserve(d.LCORD, 3LL * NP, 2);
  d.reserve(d.LIDKOD, 6LL * NP, 1);
  INDFLB.LIDKOD = d.LIDKOD;
  IView2 ID(ints(d.LID), 6, NP);
  RView2 CORD(reals(d.LCORD), 3, NP);
  read_node_cards(IULAZ, NP, ID, CORD, IView2(ints(d.LIDKOD), 6, NP), d.NEQF, d.IPENAL, B.INDFL, IIZLAZ, ISRPS,
                  &d.node_lines);

  // 10-11. Element group.
  fio::CardImage group_card;
  RDGRUP(IULAZ, d.NETIP, d.NET, d.INDAX, d.NP2DMX, d.PENALT, IIZLAZ, ISRPS, &group_card, NP, &d.material_card);
  const std::int32_t NETIP = d.NETIP, NET = d.NET, NP2DMX = d.NP2DMX;
  const double PENALT = d.PENALT;
  d.refuse_unless_it_fits(group_card, "GROUP-CARD", "NET", NET, NP2DMX + 1, 0, "elements", "ELEMENT-CARDs");
  check_axisymmetric_nodes(d.INDAX, NETIP, NP, reals(d.LCORD), d.node_lines);
  // The velocity-only numbering has no pressure equations: in the mixed
  // form the pressure stays frozen at 0 and the flow decays step by step.
  if (B.INDFL == 20 && PENALT < 1.0)
    fio::deck_error(B.card, "BASIC-DATA-1", "INDFL",
                    "value 20 (velocity-only numbering) needs the penalty form, but PENALT = " +
                        real_text(PENALT) +
                        " on the GROUP-MATERIAL-CARD is the mixed form (below 1), whose pressures "
                        "would stay frozen at 0: set PENALT > 1, or INDFL = 1");
  // The mirror of the check in the loops (a penalty material with a free
  // pressure): IPENAL = 1 fixes every pressure, and in the mixed form no
  // equation then holds the flow incompressible.
  if (d.IPENAL == 1 && PENALT < 1.0 && B.INDFL != 2)
    fio::deck_error(B.card, "BASIC-DATA-1", "IPENAL",
                    "value 1 (the penalty form: every pressure fixed) needs a penalty material, but PENALT = " +
                        real_text(PENALT) +
                        " on the GROUP-MATERIAL-CARD is the mixed form (below 1), in which no equation then "
                        "holds the flow incompressible: set PENALT > 1, or IPENAL = 0 and leave the pressures "
                        "free");
  check_mesh_motion(B.card, NETIP, NP2DMX, WALMOT.MODMOT, B.NSTAC, ANCTRL.IALE, d.METOD, PENALT, IIZLAZ);
  // A built-in motion that would write a velocity the deck leaves free.
  {
    std::int32_t node = 0;
    int code = 0;
    const std::string why =
        wall_motion_layout_error(NETIP, B.NSTAC, NP, ints(d.LIDKOD), reals(d.LCORD), &node, &code);
    if (!why.empty()) {
      fio::CardImage card;
      if (node >= 1 && static_cast<std::size_t>(node) < d.node_lines.size())
        card.line = d.node_lines[static_cast<std::size_t>(node)];
      fio::deck_error(card, "NODE-CARD", "CODE " + std::to_string(code), why);
    }
  }
  // Spatial cells: 45 slots hold every kind but the 11-node tetrahedron (33
  // velocities, 11 pressures, 11 temperatures); 21-node hexahedra take the
  // 92 rows of their kernel layout (eight pressure places).
  d.NDES = NETIP == 2 ? 3 * NP2DMX + 4 : (NETIP == 3 ? (NP2DMX == 11 ? 55 : NP2DMX > 11 ? 92 : 45) : 0);

  // 12. Elements.
  d.reserve(d.LNEL, static_cast<std::int64_t>(NET) * (NP2DMX + 1), 1);
  IView2 NEL(ints(d.LNEL), NP2DMX + 1, NET);
  d.cells = cell_table(NETIP, d.METOD, ANCTRL.IALE, PENALT, NP2DMX);
  RDELEM(NEL, NET, NETIP, NP2DMX, IULAZ, IIZLAZ, ISRPS, NP, &d.element_lines, d.cells);
  // The faces of the element table, found once for every check that looks
  // a face up: the traction records, the pressure level, the mesh as a whole.
  d.faces.build(NETIP, NP2DMX, NET, ints(d.LNEL));
}

// 13. The materials, against what the loop of the run takes of them.
void read_materials(DeckReading& d) {
  const std::int32_t NP = d.NP, NETIP = d.NETIP, NP2DMX = d.NP2DMX;
  const double PENALT = d.PENALT;
  IView2 ID(ints(d.LID), 6, NP);
  for (std::int32_t N = 1; N <= NP && !d.flow_equations; ++N)
    d.flow_equations = ID(1, N) != 0 || ID(2, N) != 0 || ID(3, N) != 0;
  for (std::int32_t N = 1; N <= NP && !d.free_temperatures; ++N) d.free_temperatures = ID(5, N) != 0;
  read_material_cards(IULAZ, MATPRP.NMATT, INDFLB.INDFL, d.mat, IIZLAZ, d.ISRPS, NETIP,
                      d.cells == CellTable::Hexahedra, d.flow_equations, &d.material_cards, d.NET);
  // The materials against what the loop of the run takes of them.
  InputMesh& input_mesh = d.input_mesh;
  input_mesh.NETIP = NETIP;
  input_mesh.NP2DMX = NP2DMX;
  input_mesh.NET = d.NET;
  input_mesh.NP = NP;
  input_mesh.PENALT = PENALT;
  input_mesh.NEL = ints(d.LNEL);
  input_mesh.IDKOD = ints(d.LIDKOD);
  input_mesh.element_lines = &d.element_lines;
  input_mesh.node_lines = &d.node_lines;
  d.lookup = material_lookup(NETIP, d.METOD, ANCTRL.IALE, PENALT, NP2DMX);
  const ElementLoop run_loop = select_element_loop(NETIP, d.METOD, ANCTRL.IALE, PENALT, NP2DMX);
  if (run_loop != ElementLoop::None)
    check_material_values(input_mesh, d.lookup, element_loop_name(run_loop), d.material_cards, d.flow_equations,
                          d.free_temperatures);

  if (d.flow_equations && !d.material_cards.empty()) {
    const double G[3] = {d.mat.GX, d.mat.GY, d.mat.GZ};
    warn_body_force_on_fixed_velocity(ints(d.LID), NP, NETIP, G, d.material_cards.back().fluid, IIZLAZ);
  }
}

// 14-15. The boundary counts and the prescribed-value segments.
void read_counts(DeckReading& d) {
  const std::int32_t ISRPS = d.ISRPS;
  fio::CardImage count_card;
  if (MATPRP.NMATT > 1 && d.material_cards.size() == static_cast<std::size_t>(MATPRP.NMATT)) {
    // A deck of fewer blocks than NMATT has had its next cards read as the
    // last blocks: a count card that does not read then names NMATT too.
    const std::string problem = fio::read_or_message(
        [&] { read_boundary_counts(IULAZ, d.NUMZAD, d.NUMST, IIZLAZ, ISRPS, &count_card); });
    if (!problem.empty())
      fio::deck_error_message(problem + material_count_note(MATPRP.NMATT, MATPRP.NMATT,
                                                            d.material_cards.back().density, false));
  } else {
    read_boundary_counts(IULAZ, d.NUMZAD, d.NUMST, IIZLAZ, ISRPS, &count_card);
  }
  d.refuse_unless_it_fits(count_card, "BOUNDARY-COUNT-CARD", "NUMZAD", d.NUMZAD, 5, 1, "values",
                          "PRESCRIBED-VALUE-CARDs");
  d.refuse_unless_it_fits(count_card, "BOUNDARY-COUNT-CARD", "NUMST", d.NUMST, 8, 5LL * d.NUMZAD + 2, "records",
                          "SURFACE-TRACTION-CARDs");
  warn_outlet_model(OUTLET.INDOUT, IIZLAZ);
  d.reserve(d.LNZAD, 3LL * d.NUMZAD, 1);
  d.reserve(d.LZADVR, d.NUMZAD, 2);
}

// 16. Pressure equations last, and what the numbering, the solver route
// and the element kind of the deck are known to do to its results.
void number_pressures_and_warn(DeckReading& d) {
  const BasicData1& B = d.B;
  const std::int32_t NETIP = d.NETIP, NP2DMX = d.NP2DMX;
  const double PENALT = d.PENALT;
  if (d.MBAND == 1) RENPRS(ints(d.LID), d.NEQF, d.NP, PENALT, NETIP);
  set_pressures_numbered_last(d.MBAND == 1);
  // The skyline solvers do not pivot: in the mixed form a pressure equation
  // numbered before the velocities it couples to has a zero pivot, and the
  // iterations then run on garbage until MAXIT. Say so before solving.
  if (d.MBAND != 1 && PENALT < 1.0 && d.IPENAL == 0 && B.INDFL != 2 && SPRSOL.INDSPA != 1) {
    warn_console_and_listing(IIZLAZ, {" *** WARNING: MIXED FORM WITH PRESSURES NOT NUMBERED LAST (MBAND=0):",
                                      "     THE SKYLINE SOLVERS MAY MEET ZERO PIVOTS; SET MBAND=1 OR INDSPA=1"});
  }
  // The symmetric skyline solves the mean of the matrix and its transpose:
  // the convection terms of a flow (free velocities, density above 0) are
  // unsymmetric, and the iterations then diverge.
  bool convection = false;
  for (std::int32_t m = 0; m < MATPRP.NMATT && d.flow_equations; ++m)
    convection = convection || MATPRP.DENS[m] > 0.0;
  if (SOLFLG.INDSYM == 1 && convection) {
    warn_console_and_listing(
        IIZLAZ, {" *** WARNING: INDSYM=1 SOLVES THE MEAN OF THE MATRIX AND ITS TRANSPOSE (SYMMETRIC SKYLINE),",
                 "     BUT THE CONVECTION TERMS OF THIS FLOW ARE UNSYMMETRIC AND THE ITERATIONS MAY DIVERGE:",
                 "     USE AN UNSYMMETRIC ROUTE, INDSYM=0 (THE SKYLINE PAIR) OR INDSPA=1 (THE SPARSE SOLVER)"});
  }

  // The penalty form of tetrahedra, measured on natural convection in the
  // structured split box (Ra 1e4): 4-node cells lock there (Nu 1.000, |w|
  // 0.002, where 10-node mixed cells give 1.98 and 20) and go wrong in a
  // lid-driven Stokes box (8 cells a side: the speeds of the right size, but
  // the centre line's u reversed in its upper half, an rms error of 87 % of
  // the speed against 10-node mixed cells); only a straight flow on the
  // regular split (the GX-driven duct, 8 cells a side: flow rate -4.90 %,
  // pressure 1e-10) comes out right; 10-node cells are
  // of low order in the constraint (Nu 1.52 and 1.78 at 4 and 6 cells a side
  // against 1.98 and 2.03 in the mixed form, whatever PENALT from 1e4 to
  // 1e8). The pressure, -PENALT div u, is not usable on any of the three
  // kinds: a gmsh pipe of R = 0.5, L = 1, h = 0.2 fed with its profile and
  // open at its end, whose pressure falls from 0.1 to 0, gave -4e4..6e4 on
  // 4-node cells and -3e3..1e3 on 10-node ones; 11-node cells give it within
  // 0.012 there (10-node mixed cells 7e-4), but a closed box with a moving
  // lid, 4 structured split cells a side, gives them a pattern from cell to
  // cell of +-1e3 at PENALT 1e6 that grows with PENALT (+-1e4 at 1e7), where
  // 10-node mixed cells give -16..8. Their velocities are not exact where
  // the pressure varies, whatever PENALT (1e6 to 1e10 alike), but converge
  // with the mesh: Poiseuille flow between plates from an inlet profile, on
  // the structured split of 2, 4 and 6 bricks across, gave u 0.032, 0.013
  // and 0.0065 off (of 1), the wall shear 0.040, 0.027 and 0.019 (of 2),
  // and the pressure 2.0, 1.0 and 0.67 of a drop of 8.
  // Say so, check-only or not.
  if (NETIP == 3 && (NP2DMX == 4 || NP2DMX == 10 || NP2DMX == 11) && PENALT >= 1.0 && B.INDFL != 2) {
    char text[160];
    std::snprintf(text, sizeof text, " *** WARNING: %d-NODE TETRAHEDRA IN THE PENALTY FORM (PENALT=%.3E) %s",
                  NP2DMX, PENALT,
                  NP2DMX == 4    ? "GO WRONG BUT IN STRAIGHT FLOW ON A REGULAR MESH:"
                  : NP2DMX == 10 ? "ARE OF LOW ORDER IN THE CONSTRAINT:"
                                 : "GIVE THE VELOCITIES BUT NO PRESSURE:");
    const char* figures =
        NP2DMX == 4
            ? "     A DUCT ON THE REGULAR SPLIT OF A BOX IS RIGHT (FLOW RATE -4.9 % AT 8 CELLS A SIDE), A LID-DRIVEN BOX"
              " IS NOT (RMS ERROR 87 % OF THE SPEED), NATURAL CONVECTION AT RA 1E4 LOCKS (NU 1.000, |W| 0.002, WHERE"
              " 10-NODE MIXED CELLS GIVE NU 1.98, |W| 20);"
        : NP2DMX == 10
            ? "     THEIR RESULTS CONVERGE SLOWLY WITH THE MESH (NATURAL CONVECTION AT RA 1E4: NU 1.52 AND 1.78 AT 4"
              " AND 6 CELLS A SIDE, 1.98 AND 2.03 IN THE MIXED FORM, WHATEVER PENALT);"
            : "     THEIR VELOCITIES ARE NOT EXACT WHERE THE PRESSURE VARIES, BUT CONVERGE WITH THE MESH (POISEUILLE"
              " FLOW BETWEEN PLATES ON 2, 4 AND 6 BRICKS ACROSS: U 3.2, 1.3 AND 0.65 % OFF, THE WALL SHEAR 2.0, 1.3"
              " AND 1.0 %, WHATEVER PENALT; 10-NODE MIXED CELLS ARE EXACT);";
    const char* pressure =
        NP2DMX == 4
            ? "     THE PRESSURE OF THE PENALTY FORM ON TETRAHEDRA IS NOT USABLE (A PIPE WHOSE PRESSURE FALLS FROM 0.1"
              " TO 0: -4E4 TO 6E4);"
        : NP2DMX == 10
            ? "     THE PRESSURE OF THE PENALTY FORM ON TETRAHEDRA IS NOT USABLE (A PIPE WHOSE PRESSURE FALLS FROM 0.1"
              " TO 0: -3E3 TO 1E3);"
            : "     THE PRESSURE OF THE PENALTY FORM ON TETRAHEDRA IS NOT USABLE (A PIPE WHOSE PRESSURE FALLS FROM 0.1"
              " TO 0: 0.012 OFF, 7E-4 ON 10-NODE MIXED CELLS; A BOX WITH A MOVING LID, 4 CELLS A SIDE: +-1E3 AT"
              " PENALT 1E6, +-1E4 AT 1E7, WHERE 10-NODE MIXED CELLS GIVE -16 TO 8);";
    const std::string_view advice =
        NP2DMX == 11 ? "     FOR PRESSURES AND WALL FORCES USE 10-NODE CELLS IN THE MIXED FORM (IPENAL=0, PENALT=0)"
                     : "     USE 10-NODE CELLS IN THE MIXED FORM (IPENAL=0, PENALT=0), ABOVE ALL FOR PRESSURES AND WALL"
                       " FORCES";
    std::vector<std::string> lines{text};
    if (figures != nullptr) lines.emplace_back(figures);
    lines.emplace_back(pressure);
    lines.emplace_back(advice);
    warn_console_and_listing(IIZLAZ, lines);
  }
  // The cell loop (8-node rows of prisms and tetrahedra, METOD = 4) cuts
  // each prism into three 4-node tetrahedra, whose penalty term holds the
  // divergence cell by cell: their pressures, one constant per tetrahedron,
  // carry patterns the velocities do not see, and no mean of them at the
  // nodes gives a linear field. A closed box at rest (4 x 2 x 4 bricks of
  // prisms) has cell pressures of 0 to 0.28 in one layer where the exact one
  // is the same for every cell, and its nodes the head 0.61 for 0.75 (0.13
  // and 0.12 off on 2 and 3 times finer meshes); Poiseuille flow between
  // plates 1.44, 1.17 and 1.10 off of 8 on the same three meshes, whatever
  // PENALT (1E4, 1E6) and EPSTR. A uniform pressure comes out (Couette flow,
  // whose linear velocity every tetrahedron holds: within 2e-6 of 0), and
  // the velocities are those of the cells (Couette and Poiseuille flow
  // exact at the nodes). The input cannot tell these flows apart: say so
  // to every deck of such a table.
  if (d.cells == CellTable::Cells8 && B.INDFL != 2) {
    char text[200];
    std::snprintf(text, sizeof text,
                  " *** WARNING: PRISM AND TETRAHEDRON ROWS IN THE PENALTY FORM (PENALT=%.3E) GIVE THE VELOCITIES,"
                  " BUT A PRESSURE ONLY WHERE IT IS UNIFORM:",
                  PENALT);
    static constexpr std::string_view pressure =
        "     THE CELL LOOP CUTS EACH PRISM INTO THREE 4-NODE TETRAHEDRA, AND THE PRESSURE OF THE PENALTY FORM ON"
        " TETRAHEDRA IS NOT USABLE (A CLOSED BOX AT REST: THE HEAD 0.61 FOR 0.75; POISEUILLE FLOW: 1.4 OFF OF A"
        " DROP OF 8; NO BETTER ON FINER MESHES, WHATEVER PENALT);";
    static constexpr std::string_view advice =
        "     FOR PRESSURES USE 8-NODE HEXAHEDRA (METOD=1) OR 10-NODE TETRAHEDRA IN THE MIXED FORM (IPENAL=0,"
        " PENALT=0)";
    warn_console_and_listing(IIZLAZ, {text, std::string(pressure), std::string(advice)});
  }
}

// 19a. The outlets (INDOUT = 2: their block follows the surface tractions).
void read_outlets(DeckReading& d) {
  OutletDeck o;
  o.IUNIT = IULAZ, o.IOUT = IIZLAZ, o.ISRPS = d.ISRPS;
  o.NETIP = d.NETIP, o.NDIM = d.NP2DMX, o.NET = d.NET, o.NP = d.NP, o.INDAX = d.INDAX, o.NTABFT = d.NTABFT;
  const ElementLoop loop = select_element_loop(d.NETIP, d.METOD, ANCTRL.IALE, d.PENALT, d.NP2DMX);
  o.loop = element_loop_name(loop);
  // HEXA3D is the penalty form of hexahedra: the traction -P n is its
  // natural condition there too (p = -PENALT div u on the faces' elements).
  o.loop_takes_outlets = (d.PENALT < 1.0 && (loop == ElementLoop::ELEM2D || loop == ElementLoop::TETR3D)) ||
                         loop == ElementLoop::HEXA3D;
  if (d.PENALT >= 1.0) o.loop = loop == ElementLoop::None ? "(none)" : o.loop;
  o.faces = &d.faces;
  o.CORD = reals(d.LCORD), o.IDKOD = ints(d.LIDKOD), o.ITFMAX = ints(d.LITFMA);
  o.DENS = d.mat.DENS;
  o.element_density = loop == ElementLoop::ELEM2D || loop == ElementLoop::HEXA3D;
  read_outlet_cards(o, OUTLET.INDOUT == 2);
}

// 17-19. The prescribed values, the initial values, the time functions and
// the surface tractions, each checked against the mesh and the run.
void read_loads(DeckReading& d) {
  const std::int32_t ISRPS = d.ISRPS;
  const BasicData1& B = d.B;
  const std::int32_t NP = d.NP, NETIP = d.NETIP, NP2DMX = d.NP2DMX, NET = d.NET;
  const double PENALT = d.PENALT;
  FaceIndex& faces = d.faces;
  const LastMaterial& mat = d.mat;

  // 17. Prescribed values, initial values, time-function sizes.
  IView2 NZAD(ints(d.LNZAD), 3, d.NUMZAD);
  RDZAD(NZAD, reals(d.LZADVR), d.NUMZAD, IULAZ, IIZLAZ, ISRPS, NP, d.zad_lines);
  check_prescribed_dof_meaning(NZAD.p, reals(d.LZADVR), d.NUMZAD, NETIP, d.INDAX, d.zad_lines);
  check_prescribed_codes(NZAD, d.NUMZAD, IView2(ints(d.LIDKOD), 6, NP), d.zad_lines);
  check_prescribed_temperatures(NZAD, d.NUMZAD, B.INDFL, d.zad_lines);
  check_prescribed_twice(NZAD, reals(d.LZADVR), d.NUMZAD, d.zad_lines);
  check_axisymmetric_values(d.INDAX, NETIP, NP, reals(d.LCORD), ints(d.LIDKOD), NZAD.p, reals(d.LZADVR), d.NUMZAD, d.zad_lines,
                            mat.GX, d.material_cards.empty() ? 0 : d.material_cards.back().fluid, d.flow_equations,
                            IIZLAZ);
  // Values that a wall motion writes need no card.
  if (WALMOT.MODMOT == 0)
    warn_corner_only_values(faces, NP, ints(d.LIDKOD), NZAD.p, reals(d.LZADVR), d.NUMZAD, B.INDFL, IIZLAZ);
  double UO = 0, VO = 0, WO = 0;
  d.T0 = 0;
  RDINIT(IULAZ, UO, VO, WO, d.T0, IIZLAZ, ISRPS, NP, d.NUMZAD);
  fio::CardImage size_card;
  RDTFSZ(IULAZ, d.NTABFT, d.MAXTFT, IIZLAZ, ISRPS, &size_card);
  d.refuse_unless_it_fits(size_card, "TIME-FUNCTION-SIZE-CARD", "MAXTFT", d.MAXTFT, 4LL * std::max(d.NTABFT, 1),
                        d.NTABFT + 2, "points", "TIME-POINT-CARDs of a function");
  check_prescribed_functions(NZAD, d.NUMZAD, d.NTABFT, d.zad_lines);

  // 18. Time functions.
  d.reserve(d.LTABF, 2LL * d.NTABFT * d.MAXTFT, 2);
  d.reserve(d.LITFMA, d.NTABFT, 1);
  RDTFUN(RView3(reals(d.LTABF), 2, d.NTABFT, d.MAXTFT), ints(d.LITFMA), d.NTABFT, IULAZ, IIZLAZ, ISRPS, &d.function_lines);

  // 19. Surface tractions.
  d.reserve(d.LNGPSI, 8LL * d.NUMST, 1);
  read_traction_cards(IView2(ints(d.LNGPSI), 8, d.NUMST), d.NUMST, NETIP, NET, NP, IULAZ, IIZLAZ, ISRPS, &faces,
                      &d.traction_lines);
  check_traction_records(ints(d.LNGPSI), d.NUMST, NETIP, NP2DMX, d.METOD, ANCTRL.IALE, PENALT, d.traction_lines,
                         d.free_temperatures, B.INDFL, d.NPER >= 1 ? ints(d.LNTABF)[0] : 0, B.NPRINT, &faces,
                         ints(d.LIDKOD), reals(d.LCORD), NP, reals(d.LTABF), ints(d.LITFMA), d.NTABFT);

  read_outlets(d);

  const bool record_functions =
      NETIP == 2 && select_element_loop(NETIP, d.METOD, ANCTRL.IALE, PENALT, NP2DMX) == ElementLoop::ELEM2D;
  // The records' functions are read as a heat flux only where a temperature is free.
  check_empty_time_functions(ints(d.LITFMA), d.NTABFT, d.function_lines, NZAD, d.NUMZAD, d.zad_lines, ints(d.LNGPSI), d.NUMST,
                             d.traction_lines, record_functions && d.free_temperatures);
  // The times the run's steps take: a continued run goes on from the time
  // of its restart file, INITUN = 1 from the start time of "INITIAL.UNV".
  d.clock = run_clock_at_input(ints(d.LNTABF), d.NPER);
  warn_short_time_functions(reals(d.LTABF), ints(d.LITFMA), d.NTABFT, reals(d.LVREME), ints(d.LNTABF), d.NPER,
                            d.transient[0] != '\0', NZAD.p, reals(d.LZADVR), d.NUMZAD, ints(d.LNGPSI), d.NUMST,
                            record_functions, IIZLAZ, d.clock.before, d.clock.offset);
}

// 20-21. The end of the deck, the checks of the deck as a whole, the mesh
// and constraint datasets of the graphics file, and the stable step of the
// explicit-implicit method.
void check_whole_deck(DeckReading& d) {
  const BasicData1& B = d.B;
  const std::int32_t NP = d.NP, NETIP = d.NETIP, NP2DMX = d.NP2DMX, NET = d.NET;
  const double PENALT = d.PENALT;
  FaceIndex& faces = d.faces;
  const LastMaterial& mat = d.mat;
  const RunClock& clock = d.clock;
  IView2 NZAD(ints(d.LNZAD), 3, d.NUMZAD);

  // 20. End of the deck.
  RDSTOP(IULAZ);
  bool level_by_records = false;
  const bool undetermined_level = pressure_level_undetermined(faces, NET, NP, ints(d.LIDKOD), d.NUMST, PENALT, B.INDFL,
                                                              ints(d.LNGPSI), &level_by_records);
  set_pressure_level_undetermined(undetermined_level, level_by_records);
  if (undetermined_level) warn_pressure_level(IIZLAZ, level_by_records);
  ZATVOF(0, 0, 0, IIZLAZ);

  // The mesh as a whole: every element maps with a positive Jacobian
  // determinant, or the deck is refused here, check-only or not. 8-node
  // spatial rows are checked where a loop takes them (the hexahedron and
  // cell loops, the moving-mesh loop and the explicit-implicit step); no
  // loop maps the rows of other 8-node decks.
  if (!(NETIP == 3 && NP2DMX == 8 && d.cells == CellTable::Other))
    check_element_geometry(NETIP, NP2DMX, NET, ints(d.LNEL), reals(d.LCORD), NP, &d.element_lines);
  check_mesh_as_a_whole(faces, NETIP, d.INDAX, NP2DMX, NET, ints(d.LNEL), NP, reals(d.LCORD), ints(d.LIDKOD), PENALT, d.node_lines,
                        d.element_lines, NZAD, reals(d.LZADVR), d.NUMZAD, d.zad_lines, reals(d.LTABF), ints(d.LITFMA),
                        d.NTABFT, ints(d.LNGPSI), d.NUMST, {mat.GX, mat.GY, mat.GZ});
  // A closed flow whose prescribed velocities carry a net flux.
  {
    ClosedFluxDeck flux;
    flux.NETIP = NETIP, flux.NDIM = NP2DMX, flux.NP = NP, flux.INDAX = d.INDAX;
    flux.CORD = reals(d.LCORD), flux.IDKOD = ints(d.LIDKOD);
    flux.NUMZAD = d.NUMZAD, flux.NZAD = NZAD.p, flux.ZADVR = reals(d.LZADVR), flux.ZAD_LINES = &d.zad_lines;
    flux.TABF = reals(d.LTABF), flux.ITFMAX = ints(d.LITFMA), flux.NTABFT = d.NTABFT;
    flux.NUMST = d.NUMST, flux.NGPSIL = ints(d.LNGPSI);
    flux.DT = reals(d.LVREME), flux.NKORP = ints(d.LNTABF), flux.NPER = d.NPER;
    flux.START = clock.start();
    // The mesh moves only where a wall motion moves it (MODMOT), or where
    // the coupling drivers move its interface nodes (their pairs): a mesh
    // at rest under IALE = 2 is a fixed mesh, and its flux must close too.
    flux.mesh_motion = WALMOT.MODMOT != 0 || FSIFIL.NPAIR > 0;
    check_closed_flux(flux, faces);
  }
  faces = FaceIndex{};   // the last check that looks a face up is done: its memory goes back
  // Nodes that no element holds, once the elements are known to be sound
  // (a collapsed or repeated element leaves nodes without one).
  check_orphan_nodes(d.input_mesh, B.INDFL);
  // The temperature level of steady heat, on elements that map (a
  // velocity-only run, INDFL = 20, has no temperature equations and steps in
  // time).
  if (d.free_temperatures && B.NSTAC == 1 && d.METOD != 2 && B.INDFL != 20)
    check_steady_heat(d.input_mesh, d.lookup, d.material_cards, B.INDFL);

  // 21. Mesh and constraint datasets of the graphics file.
  TGRAFC(reals(d.LCORD), NP, IGRAF);
  TGRBFC(reals(d.LCORD), NP, IGRAF, ints(d.LID));
  TGRELE(ints(d.LNEL), d.NP2DMX, NET, 1, IGRAF, NETIP, d.NP2DMX);

  // The explicit-implicit step (the mixed form: the penalty form is refused
  // before the first step): a DT above its estimated stable step is named,
  // check-only or not.
  if (ANCTRL.METOD == 2 && PENALT < 1.0) {
    ExplicitMesh m;
    m.NETIP = NETIP;
    m.NDIM = NP2DMX;
    m.NET = NET;
    m.NP = NP;
    m.NEL = ints(d.LNEL);
    m.CORD = reals(d.LCORD);
    m.IDKOD = ints(d.LIDKOD);
    m.PENALT = PENALT;
    m.GUSM = mat.DENS;
    m.AMI = mat.AMI;
    m.NUMZAD = d.NUMZAD;
    m.NZAD = ints(d.LNZAD);
    m.ZADVR = reals(d.LZADVR);
    m.TABF = reals(d.LTABF);
    m.ITFMAX = ints(d.LITFMA);
    m.NTABFT = d.NTABFT;
    m.LISTING = IIZLAZ;
    m.transient = B.NSTAC == 0;
    m.from = clock.start();
    m.steps_before = clock.steps;
    warn_explicit_step(m, reals(d.LVREME), ints(d.LNTABF), d.NPER);
  }
}

// 23-29. The skyline profile (after the explicit-implicit renumbering),
// the solution vectors, the current coordinates and the per-node tables.
void carve_solution_segments(DeckReading& d) {
  const std::int32_t NP = d.NP, NETIP = d.NETIP, NP2DMX = d.NP2DMX, NET = d.NET;
  const double PENALT = d.PENALT;

  // 23-25. Skyline profile (after the explicit-implicit renumbering).
  d.reserve(d.LMAXA, static_cast<std::int64_t>(d.NEQF) + 1, 1);
  d.reserve(d.LMHT, static_cast<std::int64_t>(d.NEQF) + 1, 1);
  if (ANCTRL.IALE == 1 && ANCTRL.METOD == 2) {
    d.reserve(d.LIDBRZ, 3LL * NP, 1);
    RENEXI(ints(d.LIDBRZ), ints(d.LID), NP, d.NEQF);
  } else {
    d.LIDBRZ = d.LMAX;
  }
  // The sparse path assembles into its own store: it builds no skyline
  // profile (nor refuses one too long for the skyline solvers).
  if (SPRSOL.INDSPA == 1)
    d.NWKF = 1;
  else if (SOLFLG.INDSYM == 1)
    MAXATS(ints(d.LMAXA), ints(d.LMHT), ints(d.LID), ints(d.LNEL), NET, NP2DMX, d.NEQF, d.NWKF, 6);
  else
    MAXATE(ints(d.LMAXA), ints(d.LMHT), ints(d.LID), ints(d.LNEL), NET, NP2DMX, d.NEQF, d.NWKF, 6, NP2DMX + 1,
           IIZLAZ);
  // The outlets' resistances couple their velocities beyond the elements.
  if (SPRSOL.INDSPA != 1)
    outlets::widen_profile(ints(d.LMAXA), ints(d.LMHT), ints(d.LID), NETIP == 2 ? 2 : 3, d.NEQF, d.NWKF,
                           SOLFLG.INDSYM == 1);

  // 26-29. Solution vectors, current coordinates, per-node tables.
  d.reserve(d.LTT1, d.NEQF, 2);
  d.reserve(d.LTT10, d.NEQF, 2);
  d.IDPRIT = element_pressures(PENALT, NP2DMX, NETIP);
  d.reserve(d.LCCORD, 3LL * NP, 2);
  d.LZERO = d.LMAX;  // the four zero-length segments
  d.reserve(d.LINDEL, NP, 1);
  d.reserve(d.LSILE, static_cast<std::int64_t>(NETIP) * NP, 2);
  d.reserve(d.LGNODE, 12LL * NP, 2);
}

// 31. The control blocks that the step driver reads back at every step.
void fill_control_blocks(const DeckReading& d, ICONTR& ic, RCONTR& rc) {
  const BasicData1& B = d.B;
  const LastMaterial& mat = d.mat;

  ic.LVREME = d.LVREME;
  ic.LNTABF = d.LNTABF;
  ic.LID = d.LID;
  ic.LCORD = d.LCORD;
  ic.LNEL = d.LNEL;
  ic.LNZAD = d.LNZAD;
  ic.LZADVR = d.LZADVR;
  ic.LTABF = d.LTABF;
  ic.LITFMA = d.LITFMA;
  ic.LNGPSI = d.LNGPSI;
  ic.LMAXA = d.LMAXA;
  ic.LMHT = d.LMHT;
  ic.LTT1 = d.LTT1;
  ic.LTT10 = d.LTT10;
  ic.LCCORD = d.LCCORD;
  ic.LSPAR1 = ic.LAKc = ic.LIKc = ic.LROW = d.LZERO;
  ic.LINDEL = d.LINDEL;
  ic.LSILE = d.LSILE;
  ic.LMAX = d.LMAX;
  ic.NTOT = static_cast<std::int32_t>(d.NTOT_);
  ic.MAXIT = d.MAXIT;
  ic.NETIP = d.NETIP;
  ic.IULAZ = IULAZ;
  ic.IIZLAZ = IIZLAZ;
  ic.INDAMI = mat.INDAMI;
  ic.NUMZAD = d.NUMZAD;
  ic.NPT = d.NP;
  ic.NDIM = d.NP2DMX;
  ic.MAXSIL = d.NUMST;
  ic.NEQF = d.NEQF;
  ic.NWKF = d.NWKF;
  ic.NET = d.NET;
  ic.NPER = d.NPER;
  ic.NTABFT = d.NTABFT;
  ic.NDES = d.NDES;
  ic.IDPRIT = d.IDPRIT;
  ic.IFORM = d.IFORM;
  ic.NSTAC = B.NSTAC;
  ic.INDAX = d.INDAX;
  ic.IPENAL = d.IPENAL;
  ic.LIDBRZ = d.LIDBRZ;
  ic.LGNODE = d.LGNODE;

  rc.GUSM = mat.DENS;
  rc.CC = mat.SPECH;
  rc.AKT = mat.CONDUC;
  rc.EPSTR = d.EPSTR;
  rc.AMI = mat.AMI;
  rc.BETA = mat.BETA;
  rc.TETAO = mat.TETA0;
  rc.FB2 = mat.GX;
  rc.FB3 = mat.GY;
  MATPRP.GZ = mat.GZ;
  rc.PENALT = d.PENALT;
}

}  // namespace

void RDDECK(std::string& TITLE, ICONTR& ic, RCONTR& rc, std::int64_t NTOT_, std::int32_t& LMAX) {
  DeckReading d(LMAX, NTOT_);
  open_deck(TITLE, d);
  read_run_control(d);
  read_mesh(d);
  read_materials(d);
  read_counts(d);
  number_pressures_and_warn(d);
  read_loads(d);
  check_whole_deck(d);
  // The solver the command line chose takes the deck, or the deck is
  // refused here, check-only or not.
  SolverRouteDeck route;
  route.NETIP = d.NETIP, route.NDIM = d.NP2DMX, route.METOD = d.METOD, route.INDSPA = SPRSOL.INDSPA;
  route.IALE = ANCTRL.IALE, route.INDFL = d.B.INDFL, route.PENALT = d.PENALT;
  check_solver_choice(RUN_OPTIONS.solver, route, d.B.card, d.basic2_card, d.material_card);

  // 22. A check-only run ends here.
  CHKRST(d.IREST, IIZLAZ, d.ISRPS);

  carve_solution_segments(d);

  // 30. Initial state.
  INISTA(reals(d.LCORD), reals(d.LCCORD), ints(d.LNEL), reals(d.LTT1), ints(d.LINDEL), reals(d.LSILE), d.NET, d.NP,
         d.NEQF, d.NP2DMX, ic.KKORAK, rc.VVREME, d.NETIP, reals(d.LGNODE), ints(d.LID), d.T0);

  fill_control_blocks(d, ic, rc);
}

}  // namespace golt
