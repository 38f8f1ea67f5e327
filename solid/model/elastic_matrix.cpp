// ELAS6 and INTEGK.
//
// INTEGK forms DB = B(., i)^T D once per row with an equation and reuses it
// for every column of that row, so one point costs ND (NS^2 + (ND+1)/2 NS)
// multiplications and nothing is allocated.
#include "solid/model/elastic_matrix.hpp"

#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"

namespace golt {

void ELAS6(double* D, double E, double NU) {
  for (int k = 0; k < 36; ++k) D[k] = 0.0;
  const double d11 = E * (1.0 - NU) / ((1.0 + NU) * (1.0 - 2.0 * NU));
  const double d12 = NU * d11 / (1.0 - NU);
  const double g = d11 * (1.0 - 2.0 * NU) / (2.0 * (1.0 - NU));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i + 6 * j] = (i == j) ? d11 : d12;
  for (int i = 3; i < 6; ++i) D[i + 6 * i] = g;
}

void INTEGK(double* SP, const double* B, const double* D, const std::int32_t* LM, double W,
            std::int32_t ND, std::int32_t NS, std::int32_t LD) {
  debug_name("INTEGK");
  constexpr int MAXNS = 6;
  if (NS > MAXNS || NS > LD)
    fatal("INTEGK: " + std::to_string(NS) + " STRAIN COMPONENTS WITH LEADING DIMENSION " +
          std::to_string(LD) + "; AT MOST 6 ARE INTEGRATED");
  const std::int64_t nd = ND, ld = LD;
  double db[MAXNS];
  double* sp = SP;  // packed row i starts here
  for (std::int64_t i = 0; i < nd; ++i) {
    const std::int64_t len = nd - i;
    if (LM[i] == 0) {
      sp += len;
      continue;
    }
    const double* bi = B + i * ld;
    for (int m = 0; m < NS; ++m) {
      const double* dm = D + m * ld;
      double s = 0.0;
      for (int k = 0; k < NS; ++k) s += bi[k] * dm[k];
      db[m] = s;
    }
    for (std::int64_t j = i; j < nd; ++j) {
      if (LM[j] == 0) continue;
      const double* bj = B + j * ld;
      double s = 0.0;
      for (int m = 0; m < NS; ++m) s += db[m] * bj[m];
      sp[j - i] += W * s;
    }
    sp += len;
  }
}

}  // namespace golt
