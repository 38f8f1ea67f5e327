// The shell mesh generator SHELLG (see shell_mesh.hpp).
#include "tools/mesh/shell_mesh.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/mesh/written_fields.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

// The six faces: the positions whose wall flags are multiplied, and the
// positions written, in order.
struct ShellFace {
  int test[4];
  int written[4];
};
constexpr ShellFace SHELL_FACES[6] = {
    {{1, 4, 8, 5}, {8, 4, 1, 5}}, {{2, 3, 6, 7}, {7, 3, 2, 6}}, {{1, 5, 2, 6}, {6, 2, 1, 5}},
    {{4, 8, 3, 7}, {7, 3, 4, 8}}, {{1, 4, 2, 3}, {3, 2, 1, 4}}, {{5, 8, 6, 7}, {7, 6, 5, 8}}};

// The 32-bit value of 0.0001.
constexpr double ON_PLANE = 9.999999747378752E-05;

}  // namespace

void SHELLG(const RView2& CORD, const IView2& NEL, std::int32_t NDIM, std::int32_t NP, std::int32_t NET,
            const IView2& ID, const IView2& NZAD, std::int32_t /*UNUSED8*/, std::int32_t NUMZAD) {
  static constexpr const char* R = "SHELLG";
  static constexpr int UNIT = 49;
  require_count(R, "NDIM", NDIM, 8, "the faces read eight corners a row");
  require_count(R, "the number of nodes NP", NP, 0, "it cannot be negative");
  require_count(R, "the number of elements NET", NET, 0, "it cannot be negative");
  require_count(R, "the number of prescribed values NUMZAD", NUMZAD, 0, "it cannot be negative");
  require_view(R, "CORD", CORD, 3, NP);
  require_view(R, "ID", ID, 3, NP);
  require_view(R, "NEL", NEL, NDIM, NET);
  require_nodes_in_range(R, NEL, NDIM, NET, NP);
  require_view(R, "NZAD", NZAD, 1, NUMZAD);

  // Wall nodes: three velocities fixed and no prescribed value (a record
  // naming a node outside 1..NP names no wall node).
  std::vector<char> wall(static_cast<std::size_t>(NP) + 1, 0);
  for (std::int32_t n = 1; n <= NP; ++n) wall[static_cast<std::size_t>(n)] = ID(1, n) == 0 && ID(2, n) == 0 && ID(3, n) == 0;
  for (std::int32_t j = 1; j <= NUMZAD; ++j)
    if (NZAD(1, j) >= 1 && NZAD(1, j) <= NP) wall[static_cast<std::size_t>(NZAD(1, j))] = 0;

  // The records are formed first, so that a value too wide for its field is
  // refused before the file is touched.
  std::vector<std::string> nodes, elements;
  for (std::int32_t n = 1; n <= NP; ++n) {
    if (!wall[static_cast<std::size_t>(n)]) continue;
    const std::int32_t c = std::fabs(CORD(3, n)) < ON_PLANE;
    std::vector<std::string> l = fio::format_lines(
        "(I5,1X,6I2,2X,3F10.7,I10)", {n, 0, 0, c, c, c, 0, CORD(1, n), CORD(2, n), CORD(3, n), c});
    if (l.front().find('*') != std::string::npos)
      refuse_mesh(R, "wall node " + std::to_string(n) + " (" + std::to_string(CORD(1, n)) + ", " +
                         std::to_string(CORD(2, n)) + ", " + std::to_string(CORD(3, n)) +
                         ") does not fit the shell node card: its number needs at most five digits, "
                         "its coordinates -9.9999999 ... 99.9999999 (F10.7)");
    nodes.push_back(std::move(l.front()));
  }
  std::int32_t shells = 0;
  for (std::int32_t e = 1; e <= NET; ++e)
    for (const ShellFace& f : SHELL_FACES) {
      bool all = true;
      for (int m : f.test) all = all && wall[static_cast<std::size_t>(NEL(m, e))];
      if (!all) continue;
      ++shells;
      elements.push_back(fio::format_lines("(5I5,F10.4,I5,2F10.4)", {shells, 1, 0, 0, 0, 0.05, 0, 0.0, 0.0})
                             .front());
      elements.push_back(fio::format_lines("(4I5)", {NEL(f.written[0], e), NEL(f.written[1], e),
                                                     NEL(f.written[2], e), NEL(f.written[3], e)})
                             .front());
      if (elements.end()[-2].find('*') != std::string::npos)
        refuse_mesh(R, "shell element " + std::to_string(shells) +
                           " does not fit its card: its number needs at most five digits");
    }

  // The shell program reads F10.7: the layout stays, and the console says
  // when it moves a wall node by more than 1e-3 of its shortest edge or
  // joins two.
  const WrittenNodes cells(CORD, &NEL, NDIM, NP, NET);
  std::vector<std::int32_t> walls;
  for (std::int32_t n = 1; n <= NP; ++n)
    if (wall[static_cast<std::size_t>(n)]) walls.push_back(n);
  open_tool_file(R, UNIT, "SHELL.DAT");
  report_fixed_field(R, "SHELL.DAT", cells.W, walls, cells.size, "F10.7");
  fio::write_free(UNIT, {"C NODES"});
  for (const std::string& l : nodes) fio::write_record(UNIT, l);
  fio::write_free(UNIT, {"C TOTAL NODES ", static_cast<std::int64_t>(nodes.size())});
  fio::write_free(UNIT, {"C ELEMENTS"});
  for (const std::string& l : elements) fio::write_record(UNIT, l);
  fio::write_free(UNIT, {"C TOTAL ELEMENTS ", shells});
  fio::close_unit(UNIT);
}

}  // namespace golt
