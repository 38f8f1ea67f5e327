// ACTFIB and ACTFB2 (see the header).
#include "solid/muscle/active_fibre.hpp"

#include "elements/spatial/matrix_products.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/elastic_matrix.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/frame_routines.hpp"

namespace golt {

namespace {

// Adds the active stress along the deformed fibre at one point to the element stiffness and load.
// fibre_of interpolates the fibre and carries it with the gradient; ACTFIB turns its stretch and
// direction into the stress SIGA and the tangent DA, then integrates both. KINPNT.GRDDEF_ and
// HOLZMT.NNOEL must be set beforehand, and the file-scope arrays are shared between ACTFIB calls,
// so calls must not overlap.
double SIGA[6], DA[36], PV[6];

int fibre_of(const double* FIBN, const double* G, const double* H, int nnode, double* n, double& lambda) {
  double f0[3], a[3];
  if (!frame::unit_direction(FIBN, H, nnode, f0)) return FRAME_ZERO_FIBRE;
  frame::carry(G, f0, a);
  lambda = frame::length(a);
  if (lambda == 0.0) return FRAME_ZERO_FIBRE;
  for (int i = 0; i < 3; ++i) n[i] = a[i] / lambda;
  return FRAME_OK;
}

}  // namespace

int ACTFB2(const double* FIBN, const double* G, const double* H, double* n, double& lambda) {
  return fibre_of(FIBN, G, H, HOLZMT.NNOEL, n, lambda);
}

int ACTFIB(const double* RG, double* FA, double* KA, const double* BCUR, const double* H,
           const std::int32_t* lm2, const double* FIBN, double WDET, std::int32_t NNODE, std::int32_t MODE) {
  for (double& v : SIGA) v = 0.0;
  for (double& v : DA) v = 0.0;
  double n[3], lambda = 0.0;
  const int fault = fibre_of(FIBN, KINPNT.GRDDEF_, H, HOLZMT.NNOEL, n, lambda);
  if (fault != FRAME_OK) return fault;
  KINPNT.ALAMDAF3D = lambda;
  PV[0] = n[0] * n[0], PV[1] = n[1] * n[1], PV[2] = n[2] * n[2];
  PV[3] = n[0] * n[1], PV[4] = n[1] * n[2], PV[5] = n[0] * n[2];
  // With ACTA = 2, ACTB = 3 and lambda = 1.1, s = -5.3; a fibre along axis 1 then gives SIGA[0] =
  // -5.3 and DA[0] = 3.
  const double s = -(SOLACT.ACTB * lambda + SOLACT.ACTA);
  for (int m = 0; m < 6; ++m) SIGA[m] = s * PV[m];
  for (int l = 0; l < 6; ++l)
    for (int m = 0; m < 6; ++m) DA[m + 6 * l] = SOLACT.ACTB * PV[m] * PV[l];
  const std::int32_t nd = 3 * NNODE;
  INTEGK(KA, BCUR, DA, lm2, WDET, nd, 6, 6);
  INTEGF(RG, FA, BCUR, SIGA, lm2, MODE == 16 ? -WDET : WDET, nd, 6);
  return FRAME_OK;
}

}  // namespace golt
