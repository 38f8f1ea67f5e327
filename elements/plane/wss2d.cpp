// WSS2D: wall shear quantity of plane elements (see wss2d.hpp).
#include "elements/plane/wss2d.hpp"

#include <initializer_list>

#include "driver/common_records.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

void wss2d_add_side_point(double* SHEAR, double mu, double w, std::int32_t a, std::int32_t b,
                          const std::int32_t* INDEL) {
  const double f = 0.5 * w * mu;
  for (const std::int32_t n : {a, b}) {
    const double d = static_cast<double>(INDEL[n - 1]);
    SHEAR[3 * (n - 1)] -= f * SIDDER.DUDN / d;
    SHEAR[3 * (n - 1) + 1] -= f * SIDDER.DVDN / d;
  }
}

void WSS2D(const std::int32_t* NEL_row, const std::int32_t* ID, Quad2dPoint& q, double* SHEAR,
           const std::int32_t* INDEL, std::int32_t NGAUSS, const WallRule& RULE) {
  const std::int32_t order = q.PENALT <= 1.0 ? NGAUSS : NGAUSS - 1;
  if (order < 1 || order > PLANE_GAUSS_MAX_ORDER) return;

  bool wall[4];
  for (int k = 0; k < 4; ++k) {
    const std::int64_t n = NEL_row[k];
    wall[k] = ID[6 * (n - 1)] == 0 && ID[6 * (n - 1) + 1] == 0;
  }
  // Sides in the order {1,4} (r = +1), {2,3} (r = -1), {1,2} (s = +1),
  // {3,4} (s = -1): corner pair and the fixed coordinate.
  struct Side { int a, b; bool along_s; double fixed; };
  static constexpr Side sides[4] = {{0, 3, true, 1.0}, {1, 2, true, -1.0},
                                    {0, 1, false, 1.0}, {2, 3, false, -1.0}};
  bool any = false;
  bool on[4];
  for (int k = 0; k < 4; ++k) {
    on[k] = wall[sides[k].a] && wall[sides[k].b] &&
            !plane_side_flows(NEL_row, q.NNOD, sides[k].a, sides[k].b, RULE);
    any = any || on[k];
  }
  if (!any) return;

  q.KSIDE = 1;
  for (int i = 1; i <= order; ++i) {
    const double t = plane_gauss_point(order, i);
    const double w = plane_gauss_weight(order, i);
    for (int k = 0; k < 4; ++k) {
      if (!on[k]) continue;
      const Side& sd = sides[k];
      q.R = sd.along_s ? sd.fixed : t;
      q.S = sd.along_s ? t : sd.fixed;
      FUNQ2D(q);
      wss2d_add_side_point(SHEAR, q.AMI, w, NEL_row[sd.a], NEL_row[sd.b], INDEL);
    }
  }
}

}  // namespace golt
