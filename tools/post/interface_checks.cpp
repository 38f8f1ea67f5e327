// HDRINT, WRCHEK and WRCHKF (see interface_checks.hpp).
#include "tools/post/interface_checks.hpp"

#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

// Writes fixed-column lists of interface nodes and picks three words out of an integer control
// block. Both list writers replace their file through open_list, which calls fatal if opening
// fails, then write one line per node and close the unit; they differ in array layout.
void open_list(std::int32_t unit, const char* name) {
  fio::OpenSpec how;
  how.path = name;
  how.status = fio::Status::Replace;
  std::string error;
  if (!fio::open_unit(unit, how, &error)) fatal(std::string("CANNOT OPEN ") + name + ": " + error);
}

}  // namespace

void HDRINT(const std::int32_t* IH, std::int32_t& I1, std::int32_t& I2, std::int32_t& I3) {
  I1 = IH[2];
  I2 = IH[3];
  I3 = IH[29];
}

void WRCHEK(std::int32_t IUNIT, const double* X, const std::int32_t* IDT, std::int32_t N) {
  open_list(IUNIT, "CHECK");
  // Widened so that offsets such as 5 * n are formed in 64 bits. With n = 100, the z of i = 4 is
  // X[204].
  const std::int64_t n = N;
  for (std::int64_t i = 0; i < n; ++i)
    fio::write_fmt(IUNIT, "(I5,1X,6I5,3F10.3)",
                   {static_cast<long long>(i + 1), IDT[i], IDT[n + i], IDT[2 * n + i], IDT[3 * n + i],
                    IDT[4 * n + i], IDT[5 * n + i], X[i], X[n + i], X[2 * n + i]});
  fio::close_unit(IUNIT);
}

void WRCHKF(std::int32_t IUNIT, const double* X, const std::int32_t* IDT, std::int32_t N) {
  open_list(IUNIT, "CHECKF");
  for (std::int64_t i = 0; i < N; ++i) {
    // The stride is six although five codes are printed: i = 2 starts at IDT[12].
    const std::int32_t* id = IDT + 6 * i;
    const double* x = X + 3 * i;
    fio::write_fmt(IUNIT, "(I5,1X,5I5,3F10.3)",
                   {static_cast<long long>(i + 1), id[0], id[1], id[2], id[3], id[4], x[0], x[1], x[2]});
  }
  fio::close_unit(IUNIT);
}

}  // namespace golt
