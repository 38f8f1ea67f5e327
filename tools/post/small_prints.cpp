// Fluid-force tables, vector dumps and velocity profiles (see
// small_prints.hpp).
#include "tools/post/small_prints.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "elements/plane/casson.hpp"
#include "tools/post/post_arguments.hpp"

namespace golt {

// Writes small result tables as formatted records on a unit that must already be open: the
// caller's, or ELM2DC.IOUT2D for PRIFOR. The row count comes from the view or span handed in,
// except in PRIFOR, where ELM2DC.NPFORC sets it and F is checked against it. PRPROF alone looks
// values up indirectly, reading velocities from the solution vector through the equation numbers
// in ID.
void PRFFOR(RView2 F, std::int32_t IUNIT, std::int32_t ISRPS) {
  if (ISRPS == 0) {
    fio::write_fmt(IUNIT,
                   "(///,6X,'S I L E  K O J E   S E  D O B I J A J U   P R O R A C U N O M   F L U I "
                   "D A',/,6X,/,75('-'))");
    fio::write_fmt(IUNIT, "('CVOR    SILE (FX,FY,FZ)'/)");
  } else if (ISRPS == 1) {
    fio::write_fmt(IUNIT,
                   "(///,6X,'F O R C E S  F R O M  F L U I D  C A L C U L A T I O N',/,6X,53('-'),//)");
    fio::write_fmt(IUNIT, "('NODE    FORCES (FX,FY,FZ)'/)");
  }
  std::vector<fio::Item> line;
  for (std::int64_t I = 1; I <= F.n2; ++I) {
    // Assigning one item drops the previous node's values, so one buffer serves all records.
    line.assign(1, fio::Item(static_cast<long long>(I)));
    for (std::int64_t k = 1; k <= F.n1; ++k) line.emplace_back(F(k, I));
    fio::write_fmt(IUNIT, "(I5,3(D13.5))", line);
  }
}

void PRIFOR(RView2 F) {
  const std::int32_t NPFORC = ELM2DC.NPFORC, unit = ELM2DC.IOUT2D;
  // With NPFORC zero or negative F is not examined, and the headings appear without rows.
  if (NPFORC > 0) post::require_extent("PRIFOR", "F", F, 2, NPFORC);
  fio::write_free(unit, {"INTERACTIVE FORCES FROM FLUID CALCULATION"});
  fio::write_free(unit, {"CVOR         Fx         Fy"});
  for (std::int32_t I = 1; I <= NPFORC; ++I) fio::write_fmt(unit, "(I5,2(D13.5))", {I, F(1, I), F(2, I)});
}

void WRIVEC(std::span<const std::int32_t> IA, std::int32_t IUNIT) {
  for (std::int32_t v : IA) fio::write_fmt(IUNIT, "(I10)", {v});
}

void WRRVEC(std::span<const float> RA, std::int32_t IUNIT) {
  for (float v : RA) fio::write_fmt(IUNIT, "(D13.5)", {static_cast<double>(v)});
}

void PRPROF(RView2 CORD, std::span<const double> U, IView2 ID, std::int32_t IUNIT, double TIME) {
  constexpr std::string_view R = "PRPROF";
  const std::int64_t NP = CORD.n2;
  post::require_extent(R, "ID", ID, 2, NP);
  const auto NEQ = static_cast<std::int64_t>(U.size());
  // All equation numbers are checked ahead of the first write, because value() indexes U without a
  // test of its own.
  for (std::int64_t I = 1; I <= NP; ++I)
    for (int k = 1; k <= 2; ++k)
      if (ID(k, I) < 0 || ID(k, I) > NEQ)
        post::refuse(R, "NODE " + std::to_string(I) + " NAMES EQUATION " + std::to_string(ID(k, I)) +
                            " OF A SOLUTION OF " + std::to_string(NEQ));
  // Equations count from 1 and U from 0, so ID 1 reads U[0].
  auto value = [&](int k, std::int64_t I) { return ID(k, I) == 0 ? 0.0 : U[ID(k, I) - 1]; };
  fio::write_free(IUNIT, {"TIME(S)= ", TIME});
  for (int s = 1; s <= 3; ++s) {
    fio::write_free(IUNIT, {"X/XLM= ", s});
    for (std::int64_t I = 1; I <= NP; ++I) {
      // For station 2, y = 0.00193055 is about 5e-8 away and is printed, while 0.001931 is 5e-7
      // away and is skipped. The negated test also skips a coordinate that is not a number.
      if (!(std::fabs(CORD(2, I) - PROFILE_STATION[s - 1]) < 1.0e-7)) continue;
      const double x = CORD(1, I);
      fio::write_fmt(IUNIT, "(I5,4(1PE13.5))", {static_cast<long long>(I), value(2, I), x, value(1, I), x});
    }
  }
}

}  // namespace golt
