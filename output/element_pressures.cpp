// Element and nodal pressures of a penalty run.
//
// PRELPR lists the element pressures (plane: the (G-1)^2 pressure points of
// the Gauss order G; spatial: the first point) when the run has no prescribed
// wall motion and a positive penalty factor. NODPRS, for a penalty factor
// above 1, sets every node's current pressure to the mean over the elements
// that contain it of each element's pressure there (0 for a node no element
// names): a plane element's recovered field at the node (plane_recovered_
// pressure: the four points of a 9-node element extrapolated, the one value
// of a 4-node element), a spatial element's first pressure.
#include "output/element_pressures.hpp"

#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "elements/kernels/quad2d.hpp"
#include "elements/plane/pres2d.hpp"

namespace golt {

void PRELPR(const double* PRIT, std::int32_t NET, std::int32_t NETIP, std::int32_t IIZLAZ,
            std::int32_t NGAUSS, std::int32_t IDPRIT, double PENALT) {
  if (WALMOT.MODMOT != 0 || !(PENALT > 0.0)) return;
  fio::write_fmt(IIZLAZ, "(1X,'   ELEMENT   ','  PRESSURE  ')");
  if (NET < 1) return;
  if (NETIP == 2) {
    const std::int32_t np = (NGAUSS - 1) * (NGAUSS - 1);
    std::vector<fio::Item> line;
    for (std::int64_t i = 1; i <= NET; ++i) {
      line.clear();
      line.emplace_back(static_cast<long long>(i));
      for (std::int32_t j = 0; j < np && j < IDPRIT; ++j) line.emplace_back(PRIT[(i - 1) * IDPRIT + j]);
      fio::write_fmt(IIZLAZ, "(I10,4D13.5:/,(10X,4D13.5))", line);
    }
  } else if (NETIP == 3) {
    for (std::int64_t i = 1; i <= NET; ++i)
      fio::write_fmt(IIZLAZ, "(I10,D13.5)", {static_cast<long long>(i), PRIT[(i - 1) * IDPRIT]});
  }
}

void NODPRS(double* GNODE, std::int32_t* INDEL, std::int32_t NP, const double* /*TT1*/,
            const std::int32_t* /*ID*/, std::int32_t NDIM, double PENALT, const double* PRIT,
            std::int32_t IDPRIT, const std::int32_t* NEL, std::int32_t NET, std::int32_t NETIP,
            const double* CCORD, std::int32_t /*IIZLAZ*/) {
  if (!(PENALT > 1.0)) return;
  auto p = [GNODE](std::int64_t n) -> double& { return GNODE[1 + 2 * (3 + 6 * (n - 1))]; };
  for (std::int64_t n = 1; n <= NP; ++n) {
    p(n) = 0.0;
    INDEL[n - 1] = 0;
  }
  // The nodes of an element row: a word 0 (the words after a tetrahedron's
  // corners in a cell table) names no node, and a word repeating an earlier
  // one of the row (a prism's collapsed corners) names its node once.
  const std::int64_t ld = NDIM + 1;
  auto node_of = [&](std::int64_t i, std::int64_t j) -> std::int32_t {
    const std::int32_t* row = NEL + i * ld;
    const std::int32_t n = row[j];
    if (n < 1 || n > NP) return 0;
    for (std::int64_t k = 0; k < j; ++k)
      if (row[k] == n) return 0;
    return n;
  };
  for (std::int64_t i = 0; i < NET; ++i)
    for (std::int64_t j = 0; j < NDIM; ++j)
      if (const std::int32_t n = node_of(i, j)) INDEL[n - 1] += 1;
  // A plane element's pressure at its nodes is its recovered field there
  // (as many points as the recovery gives it); any other element's is its
  // first value at every node.
  const bool field = NETIP == 2 && CCORD && NDIM <= MAX_PLANE_NODES &&
                     IDPRIT >= plane_recovery_points(NDIM);
  double X[MAX_PLANE_NODES], Y[MAX_PLANE_NODES], at[MAX_PLANE_NODES];
  for (std::int64_t i = 0; i < NET; ++i) {
    const double* prit = PRIT + i * IDPRIT;
    if (field) {
      const std::int32_t* row = NEL + i * ld;
      for (std::int64_t j = 0; j < NDIM; ++j) {
        const std::int64_t n = row[j] >= 1 && row[j] <= NP ? row[j] : 0;
        X[j] = n ? CCORD[3 * (n - 1)] : 0.0;
        Y[j] = n ? CCORD[3 * (n - 1) + 1] : 0.0;
      }
      plane_recovered_pressure(prit, X, Y, NDIM, at);
    }
    for (std::int64_t j = 0; j < NDIM; ++j)
      if (const std::int32_t n = node_of(i, j)) p(n) += (field ? at[j] : prit[0]) / INDEL[n - 1];
  }
}

}  // namespace golt
