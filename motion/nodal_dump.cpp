// WRBDIR (see nodal_dump.hpp).
#include "motion/nodal_dump.hpp"

#include <string>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {
constexpr const char* BDIR_FILE = "BDIR";
}

// K below 1 would give record numbers before the start of the file.
void WRBDIR(const double* GNODE, std::int32_t NP, const double* X1, const double* X2, std::int32_t K) {
  if (K < 1) fatal("WRBDIR: STEP NUMBER K=" + std::to_string(K) + " IS NOT POSITIVE");
  // The path test catches unit 51 being open on another file, which would otherwise receive these
  // records.
  if (K == 1 || !fio::is_open(BDIR_UNIT) || fio::unit_path(BDIR_UNIT) != BDIR_FILE) {
    fio::OpenSpec how;
    how.path = BDIR_FILE;
    how.status = fio::Status::Replace;
    how.access = fio::Access::Direct;
    how.form = fio::Form::Unformatted;
    how.recl = BDIR_RECORD_BYTES;
    std::string error;
    if (!fio::open_unit(BDIR_UNIT, how, &error)) fatal("CANNOT OPEN BDIR ON UNIT 51: " + error);
  }
  // Records count from 1: with NP = 100, step 3 has first = 200 and fills records 201 to 300.
  const std::int64_t first = static_cast<std::int64_t>(K - 1) * NP;
  for (std::int64_t n = 0; n < NP; ++n) {
    // A node has twelve reals in GNODE; the odd 0-based offsets hold the current level.
    const double* g = GNODE + 12 * n;
    const double record[6] = {X1[3 * n] - X2[3 * n], X1[3 * n + 1] - X2[3 * n + 1], g[1], g[3], g[7], g[11]};
    fio::write_direct(BDIR_UNIT, first + n + 1, record, sizeof record);
  }
}

}  // namespace golt
