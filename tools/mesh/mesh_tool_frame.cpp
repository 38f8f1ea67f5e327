// Refusals, file opening and the end of the run shared by the mesh tools
// (see mesh_tool_frame.hpp).
#include "tools/mesh/mesh_tool_frame.hpp"

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

// Checks the arguments of the mesh tools and opens and closes their files; a failed check ends the
// run instead of returning an error, so the code after it may rely on what was checked. The checks
// build a message and hand it to refuse_mesh, while a file that cannot be opened stops with a
// different exit code.
void refuse_mesh(std::string_view routine, const std::string& what) {
  fatal("*** " + std::string(routine) + ": " + what, EXIT_INPUT);
}

void require_count(std::string_view routine, std::string_view what, std::int64_t have,
                   std::int64_t need, std::string_view why) {
  if (have < need)
    refuse_mesh(routine, std::string(what) + " is " + std::to_string(have) + "; " + std::string(why));
}

void require_nodes_in_range(std::string_view routine, const IView2& NEL, std::int64_t entries,
                            std::int64_t columns, std::int64_t NP) {
  // NEL is indexed here without a look at its extents, so the caller must have checked them; with
  // no columns nothing is read.
  for (std::int64_t e = 1; e <= columns; ++e)
    for (std::int64_t k = 1; k <= entries; ++k) {
      const std::int32_t n = NEL(k, e);
      if (n < 1 || n > NP)
        refuse_mesh(routine, "entry " + std::to_string(k) + " of element " + std::to_string(e) +
                                 " is node " + std::to_string(n) + ", outside 1.." +
                                 std::to_string(NP));
    }
}

void require_records(std::string_view routine, const IView2& NZAD, std::int64_t NUMZAD, std::int64_t NP,
                     std::int64_t rows) {
  // The sign comes first because require_view passes any extent that is not positive.
  require_count(routine, "the number of prescribed values NUMZAD", NUMZAD, 0, "it cannot be negative");
  // ROWS must be at least 1, since the loop below reads row 1.
  require_view(routine, "NZAD", NZAD, rows, NUMZAD);
  for (std::int64_t j = 1; j <= NUMZAD; ++j)
    if (NZAD(1, j) < 1 || NZAD(1, j) > NP)
      refuse_mesh(routine, "prescribed value " + std::to_string(j) + " names node " + std::to_string(NZAD(1, j)) +
                               ", outside 1.." + std::to_string(NP));
}

void open_tool_file(std::string_view routine, int unit, const std::string& name) {
  fio::OpenSpec how;
  how.path = name;
  how.status = fio::Status::Unknown;
  std::string error;
  if (!fio::open_unit(unit, how, &error))
    fatal("*** " + std::string(routine) + ": " + error, EXIT_FATAL);
}

void end_tool_run(int unit, bool keep_open) {
  if (keep_open)
    fio::flush_unit(unit);
  else
    fio::close_unit(unit);
  stop_run(EXIT_NORMAL);
}

}  // namespace golt
