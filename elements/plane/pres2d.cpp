// PRES2D: penalty pressures at the reduced points of plane elements.
#include "elements/plane/pres2d.hpp"

#include <string>

#include "driver/common_records.hpp"
#include "driver/platform/stop.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/plane_element.hpp"

namespace golt {

void PRES2D(StepContext& s, IterationState& it) {
  if (DEBUGF.IDEBUG > 0) debug_name("PRES2D");
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  const int N = ic.NDIM;
  // Only 4- and 9-node elements carry plane flow (the input refuses other
  // kinds); for anything else there are no pressures to recover.
  if (N != 4 && N != 9) return;
  // Recovery points: order 1 (4 nodes) or 2 (otherwise) in each direction.
  const int order = N == 4 ? 1 : 2;
  const int points = order * order;
  if (ic.IDPRIT < points)
    fatal(" PRES2D: ROOM FOR " + std::to_string(ic.IDPRIT) + " PRESSURES PER ELEMENT, " +
          std::to_string(points) + " NEEDED");

  static plane::ElementValues ev;
  Quad2dPoint q;
  q.UE = ev.UC;
  q.X = ev.X;
  q.Y = ev.Y;
  q.NNOD = N;
  q.AMI = rc.AMI;
  q.PENALT = rc.PENALT;
  q.INDAX = ic.INDAX;
  q.AKT = rc.AKT;
  q.GUSM = rc.GUSM;
  q.IUPW = it.upwind;
  q.IIZLAZ = ic.IIZLAZ;
  q.KSIDE = 1;
  const QuadRefPoint* rule = quad_rule_points(N, order);
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    plane::gather_element(s, e, N, false, false, ev);
    q.IEL = e;
    double* prit = s.PRIT + static_cast<std::int64_t>(ic.IDPRIT) * (e - 1);
    for (int k = 0; k < points; ++k) {
      FUNQ2D(q, rule[k]);
      prit[k] = q.PS;
    }
  }
}

}  // namespace golt
