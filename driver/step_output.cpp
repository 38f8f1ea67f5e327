#include "driver/step_output.hpp"

#include "driver/common_records.hpp"
#include "output/element_pressures.hpp"
#include "output/nodal_tables.hpp"

namespace golt {

void write_step_pressures(StepContext& s, const IterationState& it) {
  const ICONTR& ic = *s.ic;
  const RCONTR& rc = *s.rc;
  PRELPR(s.PRIT, ic.NET, ic.NETIP, ic.IIZLAZ, it.NGAUSS, ic.IDPRIT, rc.PENALT);
  NODPRS(s.GNODE, s.INDEL, ic.NPT, s.TT1, s.ID, ic.NDIM, rc.PENALT, s.PRIT, ic.IDPRIT, s.NEL, ic.NET,
         ic.NETIP, s.CORD, ic.IIZLAZ);
}

void write_step_results(StepContext& s, const IterationState& /*it*/) {
  const ICONTR& ic = *s.ic;
  PRNODE(s.GNODE, ic.IIZLAZ, ic.IDPRIT, LANGUG.ISRPS, ic.NPT, s.SHEAR, ic.IFORM);
  const bool printed = ANCTRL.NPRINT == 0 || ic.KKORAK % ANCTRL.NPRINT == 0;
  if (!printed) return;
  // The result files of printed steps join here with the result writers.
}

}  // namespace golt
