// Checks of the deck as a whole (see deck_checks.hpp).
#include "driver/deck_checks.hpp"

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "driver/control_cards.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "base/run_clock.hpp"
#include "elements/element_topology.hpp"
#include "output/flow_index.hpp"
#include "solvers/krylov_bridge.hpp"

namespace golt {

namespace {

bool undetermined_level = false;
bool level_by_records = false;
bool numbered_last = false;

void warn(std::int32_t IOUT, const std::vector<std::string>& lines) { warn_console_and_listing(IOUT, lines); }

bool tetrahedra(std::int32_t NETIP, std::int32_t NP2DMX) {
  return NETIP == 3 && (NP2DMX == 4 || NP2DMX == 5 || NP2DMX == 10 || NP2DMX == 11);
}

}  // namespace

void warn_console_and_listing(std::int32_t IOUT, const std::vector<std::string>& lines) {
  for (const std::string& l : lines) fio::write_fmt(fio::CONSOLE_OUT, "(A)", {std::string_view(l)});
  if (IOUT == 0 || !fio::is_open(IOUT)) return;
  for (const std::string& l : lines) fio::write_fmt(IOUT, "(A)", {std::string_view(l)});
}

bool wall_motion_moves_mesh(std::int32_t NETIP, std::int32_t MODMOT, std::int32_t NSTAC) {
  if (NSTAC != 0 || MODMOT == 0) return false;
  if (NETIP == 3) return true;
  // The pulsating inflow row (MODMOT = 1 with WMP30 = 1) writes velocities
  // only: its mesh stays.
  if (NETIP == 2 && MODMOT == 1 && WALMOT.WMP30 == 1) return false;
  return NETIP == 2 && (MODMOT == 1 || MODMOT == 2 || MODMOT == 5 || MODMOT == 11);
}

void check_mesh_motion(const fio::CardImage& BASIC1, std::int32_t NETIP, std::int32_t NP2DMX,
                       std::int32_t MODMOT, std::int32_t NSTAC, std::int32_t IALE, std::int32_t METOD,
                       double PENALT, std::int32_t IOUT) {
  const bool moves = wall_motion_moves_mesh(NETIP, MODMOT, NSTAC);
  const bool tets = tetrahedra(NETIP, NP2DMX);
  // The cell loop cuts its prism and tetrahedron rows into tetrahedra,
  // through the tetrahedral element, which has no such term either.
  const bool cells = select_element_loop(NETIP, METOD, IALE, PENALT, NP2DMX) == ElementLoop::WEDS3D;
  const std::string motion = "MODMOT=" + std::to_string(MODMOT) + " IN A TRANSIENT RUN";
  if (IALE == 1 && cells && moves)
    fio::deck_error(BASIC1, "BASIC-DATA-1", "IALE",
                    "value 1 (convection relative to the mesh velocity) on the rows of the cell loop WEDS3D (8-node "
                    "rows, METOD = 4) whose mesh moves (MODMOT = " + std::to_string(MODMOT) +
                        " in a transient run): the loop cuts its rows into tetrahedra, whose element has no "
                        "convection relative to the mesh, so the run would be that of IALE = 0; set IALE = 0 (its "
                        "results lack that convection) or use 8-node hexahedra, whose loops take it (IALE = 1 with "
                        "METOD = 1, or IALE = 2)");
  if (IALE == 1 && tets && moves)
    fio::deck_error(BASIC1, "BASIC-DATA-1", "IALE",
                    "value 1 (convection relative to the mesh velocity) on " + std::to_string(NP2DMX) +
                        "-node tetrahedra whose mesh moves (MODMOT = " + std::to_string(MODMOT) +
                        " in a transient run): the tetrahedral loops have no convection relative to the "
                        "mesh, so the run would be that of IALE = 0; set IALE = 0 (its results lack that "
                        "convection) or use 8-node hexahedra, whose loop takes IALE = 1");
  if (IALE == 1 && tets)
    warn(IOUT, {" *** WARNING: IALE=1 HAS NO EFFECT ON TETRAHEDRA: THEIR LOOPS HAVE NO CONVECTION RELATIVE TO",
                "     THE MESH, AND THIS MESH DOES NOT MOVE; THE RUN IS THAT OF IALE=0"});
  if (IALE == 0 && moves) {
    // The explicit-implicit step takes IALE = 1 only (IALE = 2 is refused).
    const std::string way = NETIP == 2 && METOD != 2 ? "SET IALE=1 OR IALE=2"
                            : tets     ? "TETRAHEDRA HAVE NO SUCH TERM; 8-NODE HEXAHEDRA TAKE IT WITH IALE=1"
                            : cells    ? "THE CELL LOOP WEDS3D HAS NO SUCH TERM; 8-NODE HEXAHEDRA TAKE IT (IALE=1 "
                                         "WITH METOD=1, OR IALE=2)"
                                       : "SET IALE=1";
    warn(IOUT, {" *** WARNING: THE MESH MOVES (" + motion + "), BUT IALE=0: THE RESULTS LACK THE CONVECTION",
                "     RELATIVE TO THE MESH (THE MESH VELOCITY IS NOT SUBTRACTED FROM THE FLUID VELOCITY); " + way});
  }
}

void for_each_pressure_node(std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET, const std::int32_t* NEL,
                            std::int32_t NP, const std::function<bool(std::int32_t)>& visit) {
  const bool tets = NETIP == 3 && (NP2DMX == 4 || NP2DMX == 5 || NP2DMX == 10 || NP2DMX == 11);
  const int corners = NETIP == 2 || tets ? 4 : NP2DMX;
  const std::int64_t row_words = NP2DMX + 1;
  auto valid = [&](std::int32_t n) { return n >= 1 && n <= NP; };
  for (std::int32_t e = 0; e < NET; ++e) {
    const std::int32_t* row = NEL + row_words * e;
    for (int c = 0; c < corners; ++c) {
      const std::int32_t p = tets && valid(row[NP2DMX]) ? row[NP2DMX] : row[c];
      if (valid(p) && !visit(p)) return;
    }
  }
}

bool pressure_prescribed(std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET, const std::int32_t* NEL,
                         std::int32_t NP, const std::int32_t* IDKOD) {
  bool prescribed = false;
  for_each_pressure_node(NETIP, NP2DMX, NET, NEL, NP, [&](std::int32_t p) {
    prescribed = IDKOD[6 * static_cast<std::int64_t>(p - 1) + 3] != 0;
    return !prescribed;
  });
  return prescribed;
}

bool pressure_level_undetermined(const FaceIndex& FACES, std::int32_t NET, std::int32_t NP,
                                 const std::int32_t* IDKOD, std::int32_t NUMST, double PENALT, std::int32_t INDFL,
                                 const std::int32_t* NGPSIL, bool* RECORDS) {
  if (RECORDS) *RECORDS = false;
  const std::int32_t NETIP = FACES.NETIP(), NP2DMX = FACES.NDIM();
  const bool quads = NETIP == 2 && NP2DMX == 9;
  const bool tets = NETIP == 3 && (NP2DMX == 5 || NP2DMX == 10);
  if (!(quads || tets) || PENALT >= 1.0 || INDFL == 2 || NET < 1) return false;
  // Without the records a deck that has some is not judged.
  if (NUMST > 0 && NGPSIL == nullptr) return false;
  auto code = [&](std::int32_t n, int k) { return IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };
  const int dims = quads ? 2 : 3;
  auto valid = [&](std::int32_t n) { return n >= 1 && n <= NP; };

  // A prescribed pressure at a node that carries one fixes the level.
  bool flow = false;
  for (std::int32_t n = 1; n <= NP && !flow; ++n)
    for (int k = 1; k <= dims; ++k) flow = flow || code(n, k) == 0;
  if (!flow) return false;
  if (pressure_prescribed(NETIP, NP2DMX, NET, FACES.row(1), NP, IDKOD)) return false;

  // The tetrahedral faces under a traction record (their face index keys).
  std::vector<std::array<std::int32_t, 4>> recorded;
  if (tets)
    for (std::int32_t r = 0; r < NUMST; ++r)
      recorded.push_back(FaceIndex::key_of(NGPSIL + 8 * static_cast<std::int64_t>(r) + 1, 3));
  std::sort(recorded.begin(), recorded.end());
  // Boundary sides (faces), those of one element only, with a free velocity
  // at a node on them (the mid-side node of a 9-node side, the edge nodes
  // of a 10-node face): one without a record fixes the level.
  bool open_under_records = false, fixed_by_open_face = false;
  FACES.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (count != 1 || fixed_by_open_face) return;
    std::int32_t nodes[MAX_FACE_NODES];
    const int nn = row_face_nodes(NETIP, NP2DMX, FACES.row(h->element), h->face, nodes);
    bool open = false;
    for (int i = 0; i < nn; ++i)
      if (valid(nodes[i]))
        for (int k = 1; k <= dims; ++k) open = open || code(nodes[i], k) == 0;
    if (!open) return;
    if (std::binary_search(recorded.begin(), recorded.end(), h->key)) open_under_records = true;
    else fixed_by_open_face = true;
  });
  if (fixed_by_open_face) return false;
  if (RECORDS) *RECORDS = open_under_records;
  return true;
}

void warn_pressure_level(std::int32_t IOUT, bool RECORDS) {
  if (RECORDS) {
    warn(IOUT, {" *** WARNING: THE PRESSURE LEVEL IS UNDETERMINED: THE MIXED FORM PRESCRIBES NO PRESSURE, AND EVERY",
                "     OPEN FACE (A BOUNDARY FACE WITH A FREE VELOCITY) CARRIES A SURFACE-TRACTION-CARD, WHICH LOADS IT",
                "     WITH THE TRACTION OF THE CURRENT STATE IN PLACE OF THE NATURAL CONDITION MU DU/DN - P N = 0 AND SO",
                "     FIXES NO PRESSURE: THE PRESSURE IS FIXED ONLY UP TO A CONSTANT AND THE ITERATIONS MAY NOT CONVERGE:",
                "     PRESCRIBE THE PRESSURE AT THE CORNER NODES OF THE RECORD FACES (CODE 4 = 1, THE END PRESSURES),",
                "     OR LEAVE THE OPEN FACES WITHOUT RECORDS (A RECORD FACE WITH NO PRESSURE IMPOSES NO CONDITION)"});
    return;
  }
  warn(IOUT, {" *** WARNING: THE PRESSURE LEVEL IS UNDETERMINED: THE MIXED FORM PRESCRIBES NO PRESSURE, AND EVERY",
              "     BOUNDARY NODE HAS ITS VELOCITIES PRESCRIBED, SO THE PRESSURE IS FIXED ONLY UP TO A CONSTANT",
              "     AND THE ITERATIONS MAY NOT CONVERGE: PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE)"});
}

void set_pressure_level_undetermined(bool undetermined, bool RECORDS) {
  undetermined_level = undetermined;
  level_by_records = undetermined && RECORDS;
  krylov_pressure_level_free(undetermined);
}

bool pressure_level_is_undetermined() { return undetermined_level; }

void write_pressure_level_reminder(std::int32_t IOUT) {
  const std::string_view line =
      level_by_records
          ? " THE PRESSURE LEVEL IS UNDETERMINED (NO PRESSURE PRESCRIBED, EVERY OPEN FACE UNDER A "
            "SURFACE-TRACTION-CARD): PRESCRIBE THE PRESSURE AT THE CORNER NODES OF THE RECORD FACES, OR LEAVE THE "
            "OPEN FACES WITHOUT RECORDS"
          : " THE PRESSURE LEVEL IS UNDETERMINED (NO PRESSURE PRESCRIBED, EVERY BOUNDARY VELOCITY PRESCRIBED): "
            "PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE)";
  for (const std::int32_t unit : {IOUT, fio::CONSOLE_OUT}) fio::write_fmt(unit, "(A)", {line});
}

void set_pressures_numbered_last(bool last) { numbered_last = last; }

bool pressures_numbered_last() { return numbered_last; }

// ---- materials --------------------------------------------------------------

MaterialLookup material_lookup(std::int32_t NETIP, std::int32_t METOD, std::int32_t IALE, double PENALT,
                               std::int32_t NP2DMX) {
  if (NETIP == 2) return MaterialLookup::All;
  if (NETIP != 3) return MaterialLookup::None;
  const ElementLoop loop = select_element_loop(NETIP, METOD, IALE, PENALT, NP2DMX);
  if (loop == ElementLoop::HEXA3D) return MaterialLookup::All;
  if (loop == ElementLoop::TETR3D && (NP2DMX == 4 || NP2DMX == 5)) return MaterialLookup::Heat;
  return MaterialLookup::None;
}

namespace {

// The material whose conductivity element e (0-based) has in the run: its
// word where the loop looks it up and the word names one, else the last
// (whose values the loop holds for elements that name none; the materials
// then agree in them, or check_material_values has refused the deck).
std::int32_t heat_material(const InputMesh& m, MaterialLookup lookup, std::int32_t e) {
  const std::int32_t NMATT = MATPRP.NMATT;
  const std::int32_t word = m.NEL[static_cast<std::int64_t>(m.NP2DMX + 1) * e + m.NP2DMX];
  return lookup != MaterialLookup::None && word >= 1 && word <= NMATT ? word : NMATT;
}

long line_at(const std::vector<long>* lines, std::int32_t i) {
  return lines && i >= 0 && static_cast<std::size_t>(i) < lines->size() ? (*lines)[static_cast<std::size_t>(i)] : 0;
}

}  // namespace

void check_material_values(const InputMesh& m, MaterialLookup lookup, const char* LOOP,
                           const std::vector<MaterialCards>& cards, bool FLOW, bool HEAT) {
  const std::int32_t NMATT = std::min<std::int32_t>(MATPRP.NMATT, static_cast<std::int32_t>(cards.size()));
  if (NMATT <= 1) return;
  const MaterialCards& last = cards[static_cast<std::size_t>(NMATT - 1)];
  const std::string loop = std::string("the loop ") + LOOP;
  // One value: the first material whose value differs from the last one's
  // is refused at its card.
  auto same = [&](const char* card, const char* field, long MaterialCards::*line, auto value, const std::string& who,
                  const char* what) {
    const double v_last = value(NMATT);
    for (std::int32_t k = 1; k < NMATT; ++k) {
      const double v = value(k);
      if (v == v_last) continue;
      const MaterialCards& c = cards[static_cast<std::size_t>(k - 1)];
      fio::deck_error(c.*line, card,
                      std::string("field ") + field + ": value " + real_text(v) + " of material " +
                          std::to_string(k) + " differs from the " + real_text(v_last) + " of material " +
                          std::to_string(NMATT) + " (deck line " + std::to_string(last.*line) +
                          "), the last one: " + who + " takes " + what +
                          " of the last material for every element, so material " + std::to_string(k) +
                          "'s would not be used; give every material the same " + field +
                          ", or write the deck with one material (NMATT = 1)");
    }
  };
  auto table = [](const double* t) { return [t](std::int32_t k) { return t[k - 1]; }; };
  auto fluid = [&](double MaterialCards::*f) {
    return [&cards, f](std::int32_t k) { return cards[static_cast<std::size_t>(k - 1)].*f; };
  };
  if (lookup != MaterialLookup::All) {
    if (FLOW || HEAT)
      same("DENSITY-CARD", "DENS", &MaterialCards::density, table(MATPRP.DENS), loop, "the density and the viscosity");
    if (FLOW)
      same("FLUID-CARD", "AMI", &MaterialCards::fluid, table(MATPRP.AMIMAT), loop, "the density and the viscosity");
  }
  // 5-node tetrahedra in the mixed form: the word after the nodes is the
  // node whose pressure every pressure slot of the element takes, so it
  // cannot name a material as well; the elements take the last material's
  // conductivity and specific heat.
  if (lookup == MaterialLookup::Heat && FLOW && m.PENALT < 1.0) {
    for (std::int32_t e = 0; e < m.NET; ++e) {
      const std::int32_t word = m.NEL[static_cast<std::int64_t>(m.NP2DMX + 1) * e + m.NP2DMX];
      if (word < 1 || word > NMATT) continue;
      fio::deck_error(line_at(m.element_lines, e + 1), "ELEMENT-CARD",
                      "field FIELD " + std::to_string(m.NP2DMX + 2) + ": value " + std::to_string(word) +
                          " of element " + std::to_string(e + 1) + ": the word after the nodes of " +
                          std::to_string(m.NP2DMX) + "-node tetrahedra is the node whose pressure every pressure "
                          "slot of the element takes (the mixed form), so as material " + std::to_string(word) +
                          " it would also give the element the pressure of node " + std::to_string(word) +
                          " in place of its corners' own; leave it blank (0): the loop " + LOOP +
                          " then takes the conductivity and the specific heat of the last material for every "
                          "element, so give the materials the same ones, or write the deck with one material "
                          "(NMATT = 1)");
    }
    lookup = MaterialLookup::None;
  }
  if (HEAT && lookup == MaterialLookup::Heat) {
    // The word after the nodes picks the conductivity and specific heat; an
    // element whose word names no material keeps those of the element
    // before it.
    bool differ = false;
    for (std::int32_t k = 1; k < NMATT; ++k)
      differ = differ || MATPRP.CONDUC[k - 1] != MATPRP.CONDUC[NMATT - 1] ||
               MATPRP.SPECH[k - 1] != MATPRP.SPECH[NMATT - 1];
    for (std::int32_t e = 0; e < m.NET && differ; ++e) {
      const std::int32_t word = m.NEL[static_cast<std::int64_t>(m.NP2DMX + 1) * e + m.NP2DMX];
      if (word >= 1 && word <= NMATT) continue;
      fio::deck_error(line_at(m.element_lines, e + 1), "ELEMENT-CARD",
                      "field FIELD " + std::to_string(m.NP2DMX + 2) + ": value " + std::to_string(word) + " of element " +
                          std::to_string(e + 1) + " names no material 1.." + std::to_string(NMATT) +
                          ", and the materials differ in conductivity or specific heat: " + loop +
                          " would give the element those of the element before it; give the element its "
                          "material (the word is its pressure node as well)");
    }
  } else if (HEAT && lookup == MaterialLookup::None) {
    same("CONDUCTION-CARD", "CONDUC", &MaterialCards::conduction, table(MATPRP.CONDUC), loop,
         "the conductivity and the specific heat");
    same("SPECIFIC-HEAT-CARD", "SPECH", &MaterialCards::specific_heat, table(MATPRP.SPECH), loop,
         "the conductivity and the specific heat");
  }
  if (FLOW) {
    const std::string every = "every element loop";
    const char* what = "the body force and the buoyancy values (GX, GY, GZ, BETA, TETA0)";
    same("FLUID-CARD", "GX", &MaterialCards::fluid, fluid(&MaterialCards::GX), every, what);
    same("FLUID-CARD", "GY", &MaterialCards::fluid, fluid(&MaterialCards::GY), every, what);
    if (m.NETIP == 3) same("FLUID-CARD", "GZ", &MaterialCards::fluid, fluid(&MaterialCards::GZ), every, what);
    // The buoyancy values scale the body force only.
    if (last.GX != 0.0 || last.GY != 0.0 || (m.NETIP == 3 && last.GZ != 0.0)) {
      same("FLUID-CARD", "BETA", &MaterialCards::fluid, fluid(&MaterialCards::BETA), every, what);
      same("FLUID-CARD", "TETA0", &MaterialCards::fluid, fluid(&MaterialCards::TETA0), every, what);
    }
  }
}

// ---- nodes of no element -------------------------------------------------------

std::vector<char> nodes_held(const std::int32_t* NEL, std::int64_t NDIM, std::int64_t NET, std::int64_t NP) {
  std::vector<char> held(static_cast<std::size_t>(std::max<std::int64_t>(NP, 0)) + 1, 0);
  for (std::int64_t e = 0; e < NET; ++e)
    for (std::int64_t w = 0; w < NDIM; ++w) {
      const std::int32_t n = NEL[(NDIM + 1) * e + w];
      if (n >= 1 && n <= NP) held[static_cast<std::size_t>(n)] = 1;
    }
  return held;
}

void check_orphan_nodes(const InputMesh& m, std::int32_t INDFL) {
  const std::int32_t NP = m.NP;
  if (NP < 1 || m.NET < 1) return;
  const std::vector<char> held = nodes_held(m.NEL, m.NP2DMX, m.NET, NP);
  static constexpr const char* WHAT[5] = {"x velocity", "y velocity", "z velocity", "pressure", "temperature"};
  std::int32_t count = 0, first = 0, first_k = 0;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (held[static_cast<std::size_t>(n)]) continue;
    for (int k = 1; k <= 5; ++k) {
      if (k == 4 || (k == 5 && INDFL == 20) || (k == 3 && m.NETIP != 3)) continue;
      if (m.IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)] != 0) continue;
      if (first == 0) first = n, first_k = k;
      ++count;
      break;
    }
  }
  if (first == 0) return;
  const std::string k = std::to_string(first_k);
  fio::deck_error(line_at(m.node_lines, first), "NODE-CARD",
                  "field CODE " + k + ": node " + std::to_string(first) + " has a free " + WHAT[first_k - 1] +
                      " (code " + k + " = 0), but no element holds it, so no element gives it a term (no viscous, "
                      "time or conduction term, steady or transient) and its equation is singular; fix its codes "
                      "(code " + k + " = 1), or give the node an element" +
                      (count > 1 ? " (" + std::to_string(count) + " nodes in all have this fault)" : ""));
}

// ---- steady heat --------------------------------------------------------------

void check_steady_heat(const InputMesh& m, MaterialLookup lookup, const std::vector<MaterialCards>& cards,
                       std::int32_t INDFL) {
  const std::int32_t NP = m.NP, NMATT = MATPRP.NMATT;
  if (NMATT < 1 || cards.size() < static_cast<std::size_t>(NMATT)) return;
  auto code5 = [&](std::int32_t n) { return m.IDKOD[6 * static_cast<std::int64_t>(n - 1) + 4]; };
  bool free_t = false;
  for (std::int32_t n = 1; n <= NP && !free_t; ++n) free_t = code5(n) == 0;
  if (!free_t) return;
  const std::int64_t row_words = m.NP2DMX + 1;
  auto valid = [&](std::int32_t n) { return n >= 1 && n <= NP; };

  // The parts of the mesh that elements of nonzero conductivity join.
  std::vector<std::int32_t> parent(static_cast<std::size_t>(NP) + 1);
  for (std::int32_t n = 0; n <= NP; ++n) parent[static_cast<std::size_t>(n)] = n;
  auto root = [&](std::int32_t n) {
    while (parent[static_cast<std::size_t>(n)] != n) {
      parent[static_cast<std::size_t>(n)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(n)])];
      n = parent[static_cast<std::size_t>(n)];
    }
    return n;
  };
  std::vector<char> conducting(static_cast<std::size_t>(NP) + 1, 0), held(static_cast<std::size_t>(NP) + 1, 0);
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* row = m.NEL + row_words * e;
    const bool k = MATPRP.CONDUC[heat_material(m, lookup, e) - 1] > 0.0;
    std::int32_t first = 0;
    for (int w = 0; w < m.NP2DMX; ++w) {
      const std::int32_t n = row[w];
      if (!valid(n)) continue;
      held[static_cast<std::size_t>(n)] = 1;
      if (!k) continue;
      conducting[static_cast<std::size_t>(n)] = 1;
      if (first == 0) first = n;
      else parent[static_cast<std::size_t>(root(n))] = root(first);
    }
  }
  const char* steady = "in a steady run (NSTAC = 1) ";
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (code5(n) != 0 || conducting[static_cast<std::size_t>(n)]) continue;
    const std::string node = "node " + std::to_string(n) + " has a free temperature (code 5 = 0)";
    if (!held[static_cast<std::size_t>(n)]) continue;   // refused by check_orphan_nodes
    std::int32_t e0 = 0;
    for (std::int32_t e = 0; e < m.NET && e0 == 0; ++e)
      for (int w = 0; w < m.NP2DMX; ++w)
        if (m.NEL[row_words * e + w] == n) e0 = e + 1;
    const std::int32_t mat = heat_material(m, lookup, e0 - 1);
    const std::string which = lookup == MaterialLookup::None
                                  ? "the loop takes the conductivity of material " + std::to_string(mat) +
                                        " for every element"
                                  : "element " + std::to_string(e0) + ", which holds it, is of material " +
                                        std::to_string(mat);
    fio::deck_error(cards[static_cast<std::size_t>(mat - 1)].conduction, "CONDUCTION-CARD",
                    "field CONDUC: value 0 of material " + std::to_string(mat) + ": " + node +
                        " and lies in no element of nonzero conductivity (" + which + "): " + steady +
                        "its temperature equation has no terms and the system is singular; give material " +
                        std::to_string(mat) + " a conductivity, or prescribe the temperature of node " +
                        std::to_string(n) + " (code 5 = 1)");
  }

  // Each part needs a fixed temperature to fix its level.
  std::vector<char> fixed(static_cast<std::size_t>(NP) + 1, 0);
  bool any_fixed = false;
  for (std::int32_t n = 1; n <= NP; ++n)
    if (code5(n) != 0 && conducting[static_cast<std::size_t>(n)]) {
      fixed[static_cast<std::size_t>(root(n))] = 1;
      any_fixed = true;
    }
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (code5(n) != 0 || fixed[static_cast<std::size_t>(root(n))]) continue;
    const std::string where = any_fixed ? "no node joined to it through elements of nonzero conductivity"
                                        : "no node of the deck";
    fio::deck_error(line_at(m.node_lines, n), "NODE-CARD",
                    "field CODE 5: node " + std::to_string(n) + " has a free temperature (code 5 = 0), and " +
                        where + " has its temperature fixed: " + steady +
                        "the temperature is then fixed only up to a constant (a side heat flux does not fix "
                        "it) and its equations are singular; prescribe the temperature of one node (code 5 = 1, "
                        "its value on a PRESCRIBED-VALUE-CARD of degree of freedom 5)" +
                        (INDFL == 0 ? ", or solve the flow alone (INDFL = 1)" : "") +
                        ", or run it transient (NSTAC = 0)");
  }
}

// ---- traction records ---------------------------------------------------------

bool flow_index_written(std::int32_t NKORP1, std::int32_t NPRINT) {
  return NKORP1 > 1 && (NPRINT == 0 || NKORP1 % NPRINT == 0);
}

namespace {

constexpr std::string_view TRACTION_CARD = "SURFACE-TRACTION-CARD";

// The records of a deck with what the checks of one record look up: the
// nodes of its face (side) on its element and their codes, the plane (line)
// of its face, and the records that touch it.
class TractionRecords {
 public:
  TractionRecords(const std::int32_t* NGPSIL, std::int32_t NUMST, std::int32_t NETIP, std::int32_t NP2DMX,
                  const std::vector<long>& LINES, const FaceIndex* FACES, const std::int32_t* IDKOD,
                  const double* CORD)
      : plane(NETIP == 2), NGPSIL_(NGPSIL), NUMST_(NUMST), NETIP_(NETIP), NP2DMX_(NP2DMX), LINES_(LINES),
        FACES_(FACES), IDKOD_(IDKOD), CORD_(CORD) {}

  const bool plane;

  const std::int32_t* rec(std::int32_t i) const { return NGPSIL_ + 8 * static_cast<std::int64_t>(i); }
  long line(std::int32_t i) const { return line_at(&LINES_, i); }

  // The nodes of record R's face (side) on its element, as the face index
  // holds them (the mid-side and edge nodes too); 0 where the index has
  // no such face of the element (the record readers refuse those).
  int face_nodes(const std::int32_t* r) {
    if (FACES_ == nullptr || IDKOD_ == nullptr || FACES_->NETIP() != NETIP_) return 0;
    const int corners = plane ? 2 : (r[4] != 0 ? 4 : 3);
    const FaceHolder* h = nullptr;
    const std::size_t count = FACES_->holders_of(FaceIndex::key_of(r + 1, corners), h);
    for (std::size_t k = 0; k < count; ++k)
      if (h[k].element == r[0]) return row_face_nodes(NETIP_, NP2DMX_, FACES_->row(r[0]), h[k].face, on_face_);
    return 0;
  }
  // True when every node of the face has the codes of CODES fixed (bit
  // k - 1 for code k).
  bool all_fixed(int nn, unsigned codes) const {
    for (int j = 0; j < nn; ++j)
      for (int k = 1; k <= 5; ++k)
        if ((codes >> (k - 1) & 1u) != 0 && IDKOD_[6 * static_cast<std::int64_t>(on_face_[j] - 1) + (k - 1)] == 0)
          return false;
    return nn > 0;
  }
  // A record of fixed values at a rim of a loaded surface is kept: one
  // that shares an edge (plane: a corner) with a record that acts, a code
  // of CODES free at a node of its face, in the same plane (line), as the
  // corner triangles of a duct's end under records whose three corners all
  // lie on the walls.
  bool piece_of_loaded_surface(std::int32_t i, unsigned codes) {
    if (CORD_ == nullptr) return true;   // not judged without the coordinates
    if (by_corner_.empty()) {
      for (std::int32_t j = 0; j < NUMST_; ++j)
        for (int w = 1; w <= corners_of(rec(j)); ++w) by_corner_.push_back({rec(j)[w], j});
      std::sort(by_corner_.begin(), by_corner_.end());
    }
    const std::int32_t* r = rec(i);
    double n0[3];
    normal(r, n0);
    const double l0 = std::sqrt(n0[0] * n0[0] + n0[1] * n0[1] + n0[2] * n0[2]);
    std::vector<std::int32_t> near;
    for (int w = 1; w <= corners_of(r); ++w)
      for (auto it = std::lower_bound(by_corner_.begin(), by_corner_.end(), std::make_pair(r[w], std::int32_t{0}));
           it != by_corner_.end() && it->first == r[w]; ++it)
        if (it->second != i) near.push_back(it->second);
    std::sort(near.begin(), near.end());
    for (std::size_t k = 0; k < near.size();) {
      std::size_t m = k;
      while (m < near.size() && near[m] == near[k]) ++m;
      const std::int32_t j = near[k];
      const bool touching = static_cast<int>(m - k) >= (plane ? 1 : 2);
      k = m;
      if (!touching) continue;
      const int nn = face_nodes(rec(j));
      if (nn == 0 || all_fixed(nn, codes)) continue;
      double n1[3];
      normal(rec(j), n1);
      const double l1 = std::sqrt(n1[0] * n1[0] + n1[1] * n1[1] + n1[2] * n1[2]);
      const double dot = n0[0] * n1[0] + n0[1] * n1[1] + n0[2] * n1[2];
      if (l0 > 0.0 && l1 > 0.0 && std::fabs(dot) >= 0.99 * l0 * l1) return true;
    }
    face_nodes(r);   // the face of record I back in on_face
    return false;
  }
  // The nodes of the face last looked up, for a message.
  std::string listed(int nn) const {
    std::string s;
    for (int j = 0; j < nn; ++j) s.append(j ? " " : "").append(std::to_string(on_face_[j]));
    return s;
  }

 private:
  const std::int32_t* NGPSIL_;
  std::int32_t NUMST_, NETIP_, NP2DMX_;
  const std::vector<long>& LINES_;
  const FaceIndex* FACES_;
  const std::int32_t* IDKOD_;
  const double* CORD_;
  std::int32_t on_face_[MAX_FACE_NODES];
  std::vector<std::pair<std::int32_t, std::int32_t>> by_corner_;   // (corner node, record)

  int corners_of(const std::int32_t* r) const { return plane ? 2 : (r[4] != 0 ? 4 : 3); }
  void normal(const std::int32_t* r, double* n) const {
    auto x = [&](std::int32_t node, int c) { return CORD_[3 * static_cast<std::int64_t>(node - 1) + c]; };
    if (plane) {
      n[0] = x(r[2], 0) - x(r[1], 0), n[1] = x(r[2], 1) - x(r[1], 1), n[2] = 0.0;
      return;
    }
    const int c = corners_of(r);
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = x(r[c == 4 ? 3 : 2], k) - x(r[1], k);
      b[k] = x(r[c == 4 ? 4 : 3], k) - x(r[c == 4 ? 2 : 1], k);
    }
    n[0] = a[1] * b[2] - a[2] * b[1], n[1] = a[2] * b[0] - a[0] * b[2], n[2] = a[0] * b[1] - a[1] * b[0];
  }
};

// Whether the flow index, which takes its face area from the records,
// reads them, and why it does not either: it is not written, or the input
// leaves it undefined where it is (the reason its listing gives).
struct FlowIndexReading {
  bool read = false;
  std::string unread;
};
FlowIndexReading flow_index_reading(const std::int32_t* NGPSIL, std::int32_t NUMST, std::int32_t NKORP1,
                                    std::int32_t NPRINT, const double* CORD, std::int32_t NP, const double* TABF,
                                    const std::int32_t* ITFMAX, std::int32_t NTABFT) {
  const bool written = flow_index_written(NKORP1, NPRINT);
  const char* undefined =
      written ? flow_index_input(TABF, ITFMAX, NTABFT, NGPSIL, CORD, CORD != nullptr ? NP : 0, NUMST, NKORP1).why
              : nullptr;
  FlowIndexReading index;
  index.read = written && undefined == nullptr;
  index.unread =
      "the flow index, which takes its face area from the records, " +
      (written ? std::string("is written but undefined on this deck (its listing would say \"") +
                     (undefined != nullptr ? undefined : "") + "\")"
               : "is not written either (" +
                     (NKORP1 <= 1 ? "the first period has " + std::to_string(std::max(NKORP1, 0)) +
                                        (NKORP1 == 1 ? " step" : " steps")
                                  : "NPRINT = " + std::to_string(NPRINT) + " skips step NKORP(1) = " +
                                        std::to_string(NKORP1)) +
                     ")");
  return index;
}

// A face (side) loaded twice: the records' faces by their face index keys.
void refuse_faces_loaded_twice(const TractionRecords& t, std::int32_t NUMST) {
  const bool plane = t.plane;
  std::vector<std::pair<std::array<std::int32_t, 4>, std::int32_t>> faces;
  faces.reserve(static_cast<std::size_t>(NUMST));
  for (std::int32_t i = 0; i < NUMST; ++i) faces.push_back({FaceIndex::key_of(t.rec(i) + 1, plane ? 2 : 4), i});
  std::sort(faces.begin(), faces.end());
  for (std::size_t j = 1; j < faces.size(); ++j) {
    if (faces[j].first != faces[j - 1].first) continue;
    const std::int32_t first = faces[j - 1].second, second = faces[j].second;
    const std::int32_t* r = t.rec(second);
    std::string nodes = std::to_string(r[1]);
    for (int w = 2; w <= (plane ? 2 : 4); ++w)
      if (w < 4 || r[w] != 0) nodes.append(" ").append(std::to_string(r[w]));
    const char* what = plane ? "side" : "face";
    fio::deck_error(t.line(second), TRACTION_CARD,
                    std::string("the ") + what + " of nodes " + nodes + " of element " + std::to_string(r[0]) +
                        " has a record already (deck line " + std::to_string(t.line(first)) +
                        "): a second one would load it twice; give each " + what + " one record");
  }
}

// The side heat flux of the coupled plane loop ELEM2D: record I. Without a
// free temperature the record still gives the flow index its face, where
// that index is formed: written at step NKORP(1) of a first period of more
// than one step, when that step is printed, and defined by the records and
// time function 1.
void check_heat_flux_record(TractionRecords& t, std::int32_t i, bool HEAT, std::int32_t INDFL,
                            const FlowIndexReading& index) {
  const std::int32_t* r = t.rec(i);
  if (!HEAT && !index.read)
    fio::deck_error(t.line(i), TRACTION_CARD,
                    "field FIELD 4: value " + std::to_string(r[3]) +
                        ": the loop ELEM2D takes a plane record as a heat flux into its side (field 4 the "
                        "time function of the flux), and the deck has no free temperature (" +
                        (INDFL == 1 || INDFL == 20 ? "INDFL = " + std::to_string(INDFL) + ": flow only"
                                                   : std::string("every code 5 is 1")) +
                        "); " + index.unread + ", so the record would do nothing; an open side needs no record (the natural "
                        "condition holds there): remove it, or solve the heat (INDFL = 0, code 5 = 0)");
  // A flux into a side whose temperatures are all fixed enters no
  // equation.
  if (HEAT && !index.read) {
    const int nn = t.face_nodes(r);
    if (t.all_fixed(nn, 1u << 4) && !t.piece_of_loaded_surface(i, 1u << 4))
      fio::deck_error(t.line(i), TRACTION_CARD,
                      "field FIELD 4: value " + std::to_string(r[3]) +
                          ": the loop ELEM2D takes a plane record as a heat flux into its side (field 4 the "
                          "time function of the flux), and every node of the side (nodes " + t.listed(nn) +
                          ") has its temperature fixed (code 5 = 1), so the flux enters no equation; " +
                          index.unread +
                          ", so the record would do nothing: remove it, or free the temperatures of the "
                          "side (code 5 = 0) where a heat flux is to enter");
  }
  if (r[4] != 0)
    fio::deck_error(t.line(i), TRACTION_CARD,
                    "field FIELD 5: value " + std::to_string(r[4]) +
                        ": the loop ELEM2D reads fields 1-4 of a plane record (the element, the two corners "
                        "of its side, the time function of the heat flux into it) and no direction flags "
                        "(only the moving-mesh and segregated loops, IALE = 2 or METOD = 4, read them), so "
                        "this value would not be used and field 4 would be read as a time function; leave "
                        "field 5 blank");
}

// The direction flags of record I: 0 or 1 (plane: 3 in field 4 too)
// where the loop reads them, 1 on tetrahedra, which read none.
void check_direction_flags(const TractionRecords& t, std::int32_t i, ElementLoop loop, bool plane_flags,
                           bool tets) {
  const std::int32_t* r = t.rec(i);
  if (plane_flags) {
    for (int w = 3; w <= 4; ++w) {
      const std::int32_t v = r[w];
      if (v == 0 || v == 1 || (w == 3 && v == 3)) continue;
      fio::deck_error(t.line(i), TRACTION_CARD,
                      "field FIELD " + std::to_string(w + 1) + ": value " + std::to_string(v) + " is not a " +
                          (w == 3 ? "x" : "y") + " direction flag: the loop " + element_loop_name(loop) +
                          " takes 0 (no traction in that direction) or 1 (the traction of the current state)" +
                          (w == 3 ? ", or 3 in field 4 (the side evaluated, not loaded)" : ""));
    }
  } else if (!t.plane) {
    for (int w = 5; w <= 7; ++w) {
      const std::int32_t v = r[w];
      const char axis = static_cast<char>('x' + (w - 5));
      if (tets && v != 1)
        fio::deck_error(t.line(i), TRACTION_CARD,
                        "field FIELD " + std::to_string(w + 1) + ": value " + std::to_string(v) + " of the " +
                            axis + " direction flag: the tetrahedral loops read no direction flags, they load "
                            "the face with the traction of the current state in every direction; write 1 in "
                            "fields 6-8 (a spatial record is a traction on the velocities of its face, never a "
                            "heat flux: the spatial groups have no wall heat-flux record, a wall's heat is set "
                            "by its prescribed temperatures)");
      if (v != 0 && v != 1)
        fio::deck_error(t.line(i), TRACTION_CARD,
                        "field FIELD " + std::to_string(w + 1) + ": value " + std::to_string(v) + " of the " +
                            axis + " direction flag is neither 0 (no traction in that direction) nor 1 (traction)");
    }
  }
}

// What the loop of the run makes of the records.
struct TractionLoop {
  ElementLoop loop;
  bool tets;                 // the tetrahedral loops: every direction loaded
  bool plane_flags;          // ELAL2D and SEGR2D read the plane flags
  bool moving_hexahedra;     // ELAL3D
  bool explicit_hexahedra;   // EXIM3D
};

// A record that does nothing: a traction whose flags load no direction, or
// only components that are fixed on every node of its face (side), unless
// the flow index reads it or it is a piece of a loaded surface.
void refuse_idle_traction(TractionRecords& t, std::int32_t i, const TractionLoop& l, std::int32_t INDFL,
                          const FlowIndexReading& index) {
  const bool plane = t.plane;
  const std::int32_t* r = t.rec(i);
  const bool tets = l.tets, moving_hexahedra = l.moving_hexahedra;
  // A traction on a face (side) whose velocities are all fixed enters no
  // equation; a plane side evaluated without a load (word 4 = 3) is kept.
  // Of the spatial loops the tetrahedral ones and ELAL3D load faces with
  // tractions (HEXA3D and WEDS3D refuse records before the first step).
  const bool traction = plane ? l.plane_flags && r[3] != 3 : tets || moving_hexahedra;
  // The components a record loads (bit k - 1 for component k): those its
  // flags name where the loop reads them, every one on tetrahedra. One
  // that loads x alone on a side whose u is fixed throughout does nothing
  // either, whatever v is.
  const int dims = plane ? 2 : 3;
  const int flag0 = plane ? 3 : 5;  // the word of the x flag
  unsigned loaded = 0;
  for (int c = 0; c < dims; ++c)
    if (tets || r[flag0 + c] == 1) loaded |= 1u << c;
  if (moving_hexahedra && INDFL == 2) loaded = 0;
  const bool loads = loaded != 0;
  std::string flags;
  for (int c = 0; c < dims; ++c) flags += (c ? ", " : "") + std::to_string(r[flag0 + c]);
  // Flags (0, 0) load no direction at all, whatever the side's codes: the
  // record does nothing unless the flow index reads it, and is refused as
  // a record that loads only fixed components is. So are the spatial
  // records of ELAL3D whose flags are all 0, or that a heat-only run
  // loads with nothing, and those of EXIM3D whose field 7 is 0.
  if (traction && !loads && !index.read && plane)
    fio::deck_error(t.line(i), TRACTION_CARD,
                    "field FIELD 4: value 0: the record's direction flags (0, 0) in fields 4 and 5 load no "
                    "direction (the loop " + std::string(element_loop_name(l.loop)) +
                        " loads a side with the traction of the current state only in the directions whose flag "
                        "is 1), so the traction enters no equation; " + index.unread +
                        ", so the record would do nothing: remove it, or write 1 in field 4 (x) or field 5 (y) "
                        "where a traction is to act (3 in field 4: the side evaluated, not loaded)");
  if (moving_hexahedra && !loads && !index.read && INDFL == 2)
    fio::deck_error(t.line(i), TRACTION_CARD,
                    "field FIELD 6: value " + std::to_string(r[5]) +
                        ": the loop ELAL3D loads a face with the traction of the current state on its velocities "
                        "(a spatial record is a traction, never a heat flux: the spatial groups have no wall "
                        "heat-flux record, a wall's heat is set by its prescribed temperatures), and this run "
                        "solves heat only (INDFL = 2), so the traction enters no equation; " + index.unread +
                        ", so the record would do nothing: remove it");
  if (moving_hexahedra && !loads && !index.read)
    fio::deck_error(t.line(i), TRACTION_CARD,
                    "field FIELD 6: value 0: the record's direction flags (0, 0, 0) in fields 6-8 load no "
                    "direction (the loop ELAL3D loads a face with the traction of the current state only in the "
                    "directions whose flag is 1), so the traction enters no equation; " + index.unread +
                        ", so the record would do nothing: remove it, or write 1 in field 6 (x), field 7 (y) or "
                        "field 8 (z) where a traction is to act");
  if (l.explicit_hexahedra && r[6] == 0 && !index.read)
    fio::deck_error(t.line(i), TRACTION_CARD,
                    "field FIELD 7: value 0: the explicit-implicit step EXIM3D reads field 7 (the y flag) of a "
                    "spatial record alone, for the face term of its pressure equation, and no other field "
                    "(fields 6 and 8 are not read), so with 0 in field 7 the record enters no equation; " +
                        index.unread + ", so the record would do nothing: remove it, or write 1 in field 7");
  if (traction && loads && !index.read) {
    const int nn = t.face_nodes(r);
    if (t.all_fixed(nn, loaded) && !t.piece_of_loaded_surface(i, loaded)) {
      const char* what = plane ? "side" : "face";
      static constexpr const char* AXIS[3] = {"x", "y", "z"};
      std::string named, numbers;
      int count = 0;
      for (int c = 0; c < dims; ++c) {
        if ((loaded >> c & 1u) == 0) continue;
        named += count ? " and " + std::string(AXIS[c]) : std::string(AXIS[c]);
        numbers += count ? " and " + std::to_string(c + 1) : std::to_string(c + 1);
        ++count;
      }
      const std::string codes =
          count == dims ? std::string("its velocities fixed (codes ") + (plane ? "1-2" : "1-3") + " = 1)"
          : count == 1  ? "its " + named + " velocity fixed (code " + numbers +
                             " = 1), the only direction the record's flags (" + flags + ") load"
                        : "its " + named + " velocities fixed (codes " + numbers +
                              " = 1), the only directions the record's flags (" + flags + ") load";
      fio::deck_error(t.line(i), TRACTION_CARD,
                      "field ELEMENT: value " + std::to_string(r[0]) + ": a " + (plane ? "plane" : "spatial") +
                          " record loads its " + what + " with the traction of the current state, and every "
                          "node of the " + what + " (nodes " + t.listed(nn) + ") has " + codes +
                          ", so the traction enters no equation; " +
                          index.unread + ", so the record would do nothing" +
                          (plane ? std::string()
                                 : std::string(" (a spatial record is a traction, never a heat flux: the spatial "
                                               "groups have no wall heat-flux record, a wall's heat is set by its "
                                               "prescribed temperatures)")) +
                          ": remove it, or free the velocities of the " + what + " where a traction is to act");
    }
  }
}

}  // namespace

void check_traction_records(const std::int32_t* NGPSIL, std::int32_t NUMST, std::int32_t NETIP,
                            std::int32_t NP2DMX, std::int32_t METOD, std::int32_t IALE, double PENALT,
                            const std::vector<long>& LINES, bool HEAT, std::int32_t INDFL,
                            std::int32_t NKORP1, std::int32_t NPRINT, const FaceIndex* FACES,
                            const std::int32_t* IDKOD, const double* CORD, std::int32_t NP,
                            const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT) {
  if (NUMST <= 0 || (NETIP != 2 && NETIP != 3)) return;
  const bool plane = NETIP == 2;
  const FlowIndexReading index = flow_index_reading(NGPSIL, NUMST, NKORP1, NPRINT, CORD, NP, TABF, ITFMAX, NTABFT);
  TractionRecords t(NGPSIL, NUMST, NETIP, NP2DMX, LINES, FACES, IDKOD, CORD);
  refuse_faces_loaded_twice(t, NUMST);

  TractionLoop l;
  l.tets = !plane && (NP2DMX == 4 || NP2DMX == 5 || NP2DMX == 10 || NP2DMX == 11);
  l.loop = select_element_loop(NETIP, METOD, IALE, PENALT, NP2DMX);
  l.plane_flags = plane && (l.loop == ElementLoop::ELAL2D || l.loop == ElementLoop::SEGR2D);
  // The loops of hexahedra that read records: ELAL3D loads a face with the
  // traction of the current state in the directions whose flag (fields 6-8)
  // is 1, in a run with flow (a heat-only run loads no face); EXIM3D reads
  // field 7 alone, a face term of its pressure equation.
  l.moving_hexahedra = !plane && l.loop == ElementLoop::ELAL3D;
  l.explicit_hexahedra = !plane && l.loop == ElementLoop::EXIM3D;
  for (std::int32_t i = 0; i < NUMST; ++i) {
    if (plane && l.loop == ElementLoop::ELEM2D) check_heat_flux_record(t, i, HEAT, INDFL, index);
    check_direction_flags(t, i, l.loop, l.plane_flags, l.tets);
    refuse_idle_traction(t, i, l, INDFL, index);
  }
}

// ---- time functions -----------------------------------------------------------

void warn_short_time_functions(const double* TABF, const std::int32_t* ITFMAX, std::int32_t NTABFT,
                               const double* DT, const std::int32_t* NKORP, std::int32_t NPER, bool STEPPING,
                               const std::int32_t* NZAD, const double* ZADVR, std::int32_t NUMZAD,
                               const std::int32_t* NGPSIL, std::int32_t NUMST, bool FLUXES, std::int32_t IOUT,
                               double T_BEFORE, double T_OFFSET) {
  if (!STEPPING || NTABFT < 1) return;
  // The time of the last step, as the step loop sums it.
  RunClock clock;
  clock.before = T_BEFORE, clock.offset = T_OFFSET;
  RunStep end;
  if (!clock.with_periods(NKORP, DT, NPER).last(end)) return;
  const double last = clock.at(end.time);
  std::vector<char> read(static_cast<std::size_t>(NTABFT) + 1, 0);
  auto use = [&](std::int32_t kf) {
    if (kf >= 1 && kf <= NTABFT) read[static_cast<std::size_t>(kf)] = 1;
  };
  for (std::int32_t i = 0; i < NUMZAD; ++i)
    if (ZADVR[i] != 0.0) use(NZAD[3 * static_cast<std::int64_t>(i) + 2]);
  if (FLUXES)
    for (std::int32_t i = 0; i < NUMST; ++i) use(NGPSIL[8 * static_cast<std::int64_t>(i) + 3]);
  auto point = [&](int c, std::int32_t kf, std::int32_t j) {
    return TABF[(c - 1) + 2 * ((static_cast<std::int64_t>(kf) - 1) + static_cast<std::int64_t>(NTABFT) * (j - 1))];
  };
  for (std::int32_t kf = 1; kf <= NTABFT; ++kf) {
    const std::int32_t n = ITFMAX[kf - 1];
    if (!read[static_cast<std::size_t>(kf)] || n < 1) continue;
    const double t_end = point(1, kf, n);
    // A last point at the last step's time (to a relative 1e-10, as the
    // summed step times are) covers it.
    if (!(t_end < last - 1e-10 * std::fabs(last))) continue;
    char text[2][240];
    std::snprintf(text[0], sizeof text[0],
                  " *** WARNING: TIME FUNCTION %d ENDS AT T = %.4E, BEFORE THE TIME OF THE LAST STEP, T = %.4E:", kf,
                  t_end, last);
    std::snprintf(text[1], sizeof text[1],
                  "     FROM T = %.4E ON ITS LAST VALUE, %.4E, IS HELD (NOT EXTRAPOLATED); EXTEND ITS TABLE TO T = %.4E"
                  " OR BEYOND",
                  t_end, point(2, kf, n), last);
    warn(IOUT, {text[0], text[1]});
  }
}

// ---- body force ---------------------------------------------------------------

void warn_body_force_on_fixed_velocity(const std::int32_t* ID, std::int32_t NP, std::int32_t NETIP, const double* G,
                                       long FLUID_LINE, std::int32_t IOUT) {
  const int dims = NETIP == 2 ? 2 : 3;
  auto free_at = [&](std::int32_t n, int k) { return ID[6 * static_cast<std::int64_t>(n - 1) + (k - 1)] != 0; };
  bool flow = false;
  for (std::int32_t n = 1; n <= NP && !flow; ++n)
    for (int k = 1; k <= dims; ++k) flow = flow || free_at(n, k);
  if (!flow) return;
  static constexpr const char* NAME[3] = {"GX", "GY", "GZ"};
  for (int k = 1; k <= dims; ++k) {
    if (G[k - 1] == 0.0) continue;
    bool any_free = false;
    for (std::int32_t n = 1; n <= NP && !any_free; ++n) any_free = free_at(n, k);
    if (any_free) continue;
    const char axis = static_cast<char>('X' + (k - 1));
    char text[3][240];
    std::snprintf(text[0], sizeof text[0],
                  " *** WARNING: THE BODY FORCE %s = %.4E (FLUID-CARD, DECK LINE %ld) ACTS ALONG THE %c VELOCITY,"
                  " WHICH EVERY NODE HAS FIXED (CODE %d = 1):",
                  NAME[k - 1], G[k - 1], FLUID_LINE, axis, k);
    std::snprintf(text[1], sizeof text[1],
                  "     THE FORCE (AND THE BUOYANCY ALONG IT) ENTERS NO EQUATION AND DRIVES NO FLOW; FREE THE %c VELOCITY"
                  " (CODE %d = 0)",
                  axis, k);
    std::snprintf(text[2], sizeof text[2],
                  "     WHERE THE FORCE IS TO DRIVE THE FLUID (ITS WALLS AND INLETS KEEP THEIRS FIXED), OR GIVE IT ALONG A"
                  " FREE VELOCITY");
    warn(IOUT, {text[0], text[1], text[2]});
  }
}

// ---- outlet model -------------------------------------------------------------

void warn_outlet_model(std::int32_t INDOUT, std::int32_t IOUT) {
  if (INDOUT != 1) return;
  warn(IOUT, {" *** WARNING: INDOUT=1 (THE LUMPED OUTLET MODEL, COUT1-COUT3) IS READ, BUT NO ELEMENT LOOP OF A RUN",
              "     APPLIES IT: THE RESULTS ARE THOSE OF INDOUT=0; GIVE THE OUTLET ITS PRESSURE OR VELOCITIES ON",
              "     PRESCRIBED-VALUE-CARDS, OR SET INDOUT=0"});
}

void warn_print_interval(std::int32_t NPRINT, const std::int32_t* NKORP, std::int32_t NPER, std::int32_t IOUT,
                         std::int32_t before) {
  if (NPRINT == 0) return;
  const std::int64_t every = NPRINT < 0 ? -static_cast<std::int64_t>(NPRINT) : NPRINT;
  // A step whose number is a multiple of EVERY is printed (the numbers on
  // from BEFORE, a continued run's first step number less 1).
  RunClock from;
  from.steps = before;
  const RunClock clock = from.with_periods(NKORP, nullptr, NPER);
  bool printed = false;
  clock.each([&](const RunStep& step) { printed = printed || step.number % every == 0; });
  if (printed) return;
  const std::int64_t steps = clock.count();
  if (steps == 0) return;
  const std::string what = before != 0 ? "REACHES NO STEP NUMBER OF THE RUN (ITS STEPS ARE NUMBERED ON FROM STEP " +
                                             std::to_string(before) + " OF THE RESTART FILE):"
                           : every > steps ? "EXCEEDS THE " + std::to_string(steps) + (steps == 1 ? " STEP" : " STEPS") + " OF THE RUN:"
                                         : "REACHES NO STEP NUMBER OF THE RUN (A NEGATIVE NKORP LOWERS THE NUMBERS AFTER IT):";
  warn(IOUT, {" *** WARNING: NPRINT=" + std::to_string(NPRINT) + " (THE PRINTING INTERVAL OF BASIC-DATA-1) " + what,
              "     NO STEP IS PRINTED, SO NO RESULT FILE WILL BE WRITTEN; SET NPRINT TO AT MOST " +
                  std::to_string(steps) + " (0 PRINTS EVERY STEP)"});
}

void refuse_second_order_elsewhere(const fio::CardImage& BASIC1, std::int32_t METOD, std::int32_t IALE) {
  if (TIMSCH.ISCHEM != 2) return;
  static constexpr const char* takes =
      "; set NSTAC = 0 (backward Euler), or solve with METOD = 1 and IALE = 0 or 1, whose loops take NSTAC = 2";
  const char* which = METOD == 2   ? " with METOD = 2 on BASIC-DATA-2: the explicit-implicit step steps"
                      : METOD == 4 ? " with METOD = 4 on BASIC-DATA-2: the segregated passes step"
                      : IALE == 2  ? " with IALE = 2: the moving-mesh loops step"
                                   : nullptr;
  if (which == nullptr) return;
  fio::deck_error(BASIC1, "BASIC-DATA-1", "NSTAC",
                  std::string("value 2 (the second-order backward difference, BDF2)") + which +
                      " with backward Euler only" + takes);
}

}  // namespace golt
