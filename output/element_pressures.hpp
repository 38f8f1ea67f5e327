// PRELPR, the element pressure table of penalty runs, and NODPRS, the nodal
// pressures averaged from the element pressures: at each node the mean of
// its elements' pressures there (a plane element's recovered field at the
// node, plane_recovered_pressure; a spatial element's first pressure).
// CCORD, the current coordinates, place the plane fields.
#pragma once
#include <cstdint>

namespace golt {

void PRELPR(const double* PRIT, std::int32_t NET, std::int32_t NETIP, std::int32_t IIZLAZ,
            std::int32_t NGAUSS, std::int32_t IDPRIT, double PENALT);
void NODPRS(double* GNODE, std::int32_t* INDEL, std::int32_t NP, const double* TT1,
            const std::int32_t* ID, std::int32_t NDIM, double PENALT, const double* PRIT,
            std::int32_t IDPRIT, const std::int32_t* NEL, std::int32_t NET, std::int32_t NETIP,
            const double* CCORD, std::int32_t IIZLAZ);

}  // namespace golt
