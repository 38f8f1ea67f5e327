// The moving-mesh correction of one integration point (see alecor.hpp).
#include "elements/spatial/alecor.hpp"

namespace golt {

void ALECOR(double* OUT, const double* D, const std::int32_t* NEL, std::int32_t N,
            const double* GNODE, const double* VM, const double* VX, const double* UE,
            const double* h, std::int32_t NPP, std::int32_t NDIM, double rho, double W,
            const double* psi, double DT, std::int32_t IEL, const double* F, const double* UO,
            double VISC) {
  const int nd = NDIM;
  // Point quantities (row = component, column = derivative direction).
  double A[3][3] = {}, B[3][3] = {}, C[3][3] = {};
  double V1[3] = {}, V2[3] = {}, W3[3] = {};
  double PP = 0.0;
  const std::int32_t* row = NEL + static_cast<std::int64_t>(N + 1) * (IEL - 1);
  for (int i = 0; i < N; ++i) {
    const std::int64_t n = row[i] - 1;
    if (i < NPP) PP += h[i] * UE[nd * N + i];
    const double* vm = VM + 3 * n;
    const double* d = D + 3 * i;
    for (int m = 0; m < nd; ++m) {
      const double ue = UE[m * N + i], du = ue - UO[m * N + i];
      for (int j = 0; j < nd; ++j) {
        A[m][j] += DT * vm[m] * d[j];
        B[m][j] += ue * d[j];
        C[m][j] += du * d[j];
      }
      const double vx = VX ? VX[3 * n + m] : 0.0;
      V1[m] += (GNODE[1 + 2 * (m + 6 * n)] - vm[m]) * h[i];
      V2[m] += vm[m] * h[i];
      W3[m] += (vm[m] - vx) * h[i];
    }
  }
  double tr = 0.0;
  for (int n = 0; n < nd; ++n) tr += A[n][n];

  // BA = B A; the node-independent parts of the relative-velocity term (S)
  // and of the pressure-node term (Q).
  double BA[3][3] = {};
  for (int l = 0; l < nd; ++l)
    for (int m = 0; m < nd; ++m)
      for (int n = 0; n < nd; ++n) BA[l][m] += B[l][n] * A[n][m];
  double S[3] = {}, Q[3] = {};
  for (int l = 0; l < nd; ++l) {
    for (int m = 0; m < nd; ++m)
      S[l] += (tr * B[l][m] - BA[l][m]) * V1[m] - W3[m] * B[l][m] - C[l][m] * V2[m];
    Q[l] = tr * B[l][l] - BA[l][l];
  }

  const double rW = rho * W;
  for (int k = 0; k < N; ++k) {
    const double* d = D + 3 * k;
    double dA[3] = {}, Bd[3] = {}, BAd[3] = {}, BAtd[3] = {};
    for (int l = 0; l < nd; ++l)
      for (int n = 0; n < nd; ++n) dA[l] += d[n] * A[n][l];  // (A^T grad h_k)_l
    for (int l = 0; l < nd; ++l)
      for (int m = 0; m < nd; ++m) {
        Bd[l] += B[l][m] * d[m];
        BAd[l] += BA[l][m] * d[m];
        BAtd[l] += B[l][m] * dA[m];
      }
    for (int l = 0; l < nd; ++l) {
      double& o = OUT[k + l * N];
      o += h[k] * tr * rW * F[l];                      // volume change x factor
      o += h[k] * rW * S[l];                           // relative velocity
      o += W * PP * (dA[l] - tr * d[l]);               // pressure on the moving volume
      o += VISC * W * (tr * Bd[l] - BAd[l] - BAtd[l]); // velocity gradient on it
      if (k < NPP) o += VISC * W * psi[k] * Q[l];      // pressure nodes
    }
  }
}

}  // namespace golt
