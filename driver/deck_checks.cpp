// Checks of the deck as a whole (see deck_checks.hpp).
#include "driver/deck_checks.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "driver/platform/format.hpp"
#include "driver/platform/units.hpp"

namespace golt {

namespace {

bool undetermined_level = false;

void warn(std::int32_t IOUT, const std::vector<std::string>& lines) {
  for (const std::int32_t unit : {fio::CONSOLE_OUT, IOUT})
    for (const std::string& l : lines) fio::write_fmt(unit, "(A)", {std::string_view(l)});
}

bool tetrahedra(std::int32_t NETIP, std::int32_t NP2DMX) {
  return NETIP == 3 && (NP2DMX == 4 || NP2DMX == 5 || NP2DMX == 10 || NP2DMX == 11);
}

}  // namespace

bool wall_motion_moves_mesh(std::int32_t NETIP, std::int32_t MODMOT, std::int32_t NSTAC) {
  if (NSTAC != 0 || MODMOT == 0) return false;
  if (NETIP == 3) return true;
  return NETIP == 2 && (MODMOT == 1 || MODMOT == 2 || MODMOT == 5 || MODMOT == 11);
}

void check_mesh_motion(const fio::CardImage& BASIC1, std::int32_t NETIP, std::int32_t NP2DMX,
                       std::int32_t MODMOT, std::int32_t NSTAC, std::int32_t IALE, std::int32_t IOUT) {
  const bool moves = wall_motion_moves_mesh(NETIP, MODMOT, NSTAC);
  const bool tets = tetrahedra(NETIP, NP2DMX);
  const std::string motion = "MODMOT=" + std::to_string(MODMOT) + " IN A TRANSIENT RUN";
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
    const std::string way = NETIP == 2 ? "SET IALE=1 OR IALE=2"
                            : tets     ? "TETRAHEDRA HAVE NO SUCH TERM; 8-NODE HEXAHEDRA TAKE IT WITH IALE=1"
                                       : "SET IALE=1";
    warn(IOUT, {" *** WARNING: THE MESH MOVES (" + motion + "), BUT IALE=0: THE RESULTS LACK THE CONVECTION",
                "     RELATIVE TO THE MESH (THE MESH VELOCITY IS NOT SUBTRACTED FROM THE FLUID VELOCITY); " + way});
  }
}

bool pressure_level_undetermined(std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET,
                                 const std::int32_t* NEL, std::int32_t NP, const std::int32_t* IDKOD,
                                 std::int32_t NUMST, double PENALT, std::int32_t INDFL) {
  const bool quads = NETIP == 2 && NP2DMX == 9;
  const bool tets = NETIP == 3 && (NP2DMX == 5 || NP2DMX == 10);
  if (!(quads || tets) || PENALT >= 1.0 || INDFL == 2 || NUMST > 0 || NET < 1) return false;
  auto code = [&](std::int32_t n, int k) { return IDKOD[6 * static_cast<std::int64_t>(n - 1) + (k - 1)]; };
  const int dims = quads ? 2 : 3;
  const std::int64_t row_words = NP2DMX + 1;
  auto valid = [&](std::int32_t n) { return n >= 1 && n <= NP; };

  // A prescribed pressure at a node that carries one fixes the level: the
  // corners, or the node of a tetrahedron's word after its nodes.
  bool flow = false;
  for (std::int32_t n = 1; n <= NP && !flow; ++n)
    for (int k = 1; k <= dims; ++k) flow = flow || code(n, k) == 0;
  if (!flow) return false;
  for (std::int32_t e = 0; e < NET; ++e) {
    const std::int32_t* row = NEL + row_words * e;
    for (int c = 0; c < 4; ++c) {
      const std::int32_t p = tets && valid(row[NP2DMX]) ? row[NP2DMX] : row[c];
      if (valid(p) && code(p, 4) != 0) return false;
    }
  }

  // Boundary sides (faces): those of one element only, with the nodes on
  // them (the mid-side node of a 9-node side, the edge nodes of a 10-node
  // face).
  using Key = std::array<std::int32_t, 3>;
  std::vector<std::pair<Key, std::array<std::int32_t, 6>>> sides;
  sides.reserve(static_cast<std::size_t>(NET) * 4);
  static constexpr int QUAD_SIDES[4][3] = {{0, 1, 4}, {1, 2, 5}, {2, 3, 6}, {3, 0, 7}};
  static constexpr int TET_FACES[4][6] = {{0, 1, 2, 4, 5, 6}, {0, 1, 3, 4, 7, 8},
                                          {1, 2, 3, 5, 8, 9}, {0, 2, 3, 6, 7, 9}};
  for (std::int32_t e = 0; e < NET; ++e) {
    const std::int32_t* row = NEL + row_words * e;
    for (int q = 0; q < 4; ++q) {
      std::array<std::int32_t, 6> nodes{};
      Key key{};
      if (quads) {
        for (int i = 0; i < 3; ++i) nodes[static_cast<std::size_t>(i)] = row[QUAD_SIDES[q][i]];
        key = {std::min(nodes[0], nodes[1]), std::max(nodes[0], nodes[1]), 0};
      } else {
        const int count = NP2DMX == 10 ? 6 : 3;
        for (int i = 0; i < count; ++i) nodes[static_cast<std::size_t>(i)] = row[TET_FACES[q][i]];
        key = {nodes[0], nodes[1], nodes[2]};
        std::sort(key.begin(), key.end());
      }
      sides.push_back({key, nodes});
    }
  }
  std::sort(sides.begin(), sides.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t i = 0; i < sides.size();) {
    std::size_t j = i + 1;
    while (j < sides.size() && sides[j].first == sides[i].first) ++j;
    if (j - i == 1)
      for (const std::int32_t n : sides[i].second)
        if (valid(n))
          for (int k = 1; k <= dims; ++k)
            if (code(n, k) == 0) return false;   // a boundary velocity is free
    i = j;
  }
  return true;
}

void warn_pressure_level(std::int32_t IOUT) {
  warn(IOUT, {" *** WARNING: THE PRESSURE LEVEL IS UNDETERMINED: THE MIXED FORM PRESCRIBES NO PRESSURE, AND EVERY",
              "     BOUNDARY NODE HAS ITS VELOCITIES PRESCRIBED, SO THE PRESSURE IS FIXED ONLY UP TO A CONSTANT",
              "     AND THE ITERATIONS MAY NOT CONVERGE: PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE)"});
}

void set_pressure_level_undetermined(bool undetermined) { undetermined_level = undetermined; }

bool pressure_level_is_undetermined() { return undetermined_level; }

void write_pressure_level_reminder(std::int32_t IOUT) {
  static constexpr std::string_view line =
      " THE PRESSURE LEVEL IS UNDETERMINED (NO PRESSURE PRESCRIBED, EVERY BOUNDARY VELOCITY PRESCRIBED): "
      "PRESCRIBE ONE PRESSURE (CODE 4 = 1 AT ONE CORNER NODE)";
  for (const std::int32_t unit : {IOUT, fio::CONSOLE_OUT}) fio::write_fmt(unit, "(A)", {line});
}

}  // namespace golt
