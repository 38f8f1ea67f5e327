// SOLTT1 and ELGEOI (see the header).
#include "solid/muscle/tet_kinematics.hpp"

#include <string>

#include "base/matrix_inverse.hpp"
#include "base/platform/stop.hpp"
#include "elements/spatial/matrix_products.hpp"
#include "solid/material/material_records.hpp"
#include "solid/model/element_loop_parts.hpp"

namespace golt {

namespace {

constexpr double SIXTH = 0.1666666716337204;  // 1/6 in single precision
constexpr int MAXN = 8;

double P[3 * (MAXN + 1)];
// MINV inverts in place, so JX stays intact for the product that gives GRDDEF while JXI and JRI
// become the inverses.
double JX[9], JR[9], JXI[9], JRI[9];
std::int32_t LW[3], MW[3];

}  // namespace

void SOLTT1(double R, double S, double T, const double* XCUR, const double* XREF, double* H,
            double* BCUR, std::int32_t NNODE, double& DET, double* CDER, double* H2, std::int32_t MODE,
            double* DETREF) {
  if (NNODE < 4 || NNODE > MAXN)
    fatal("SOLTT1: " + std::to_string(NNODE) + " NODES; THE TETRAHEDRAL KERNEL SERVES 4 TO 8",
          EXIT_INPUT);
  // Runs one past NNODE: H and H2 must hold NNODE + 1 entries, and P has a spare column for it.
  for (int k = 0; k <= NNODE; ++k) {
    H[k] = H2[k] = 0.0;
    P[3 * k] = P[3 * k + 1] = P[3 * k + 2] = 0.0;
  }
  H[0] = 1.0 - R - S - T, H[1] = R, H[2] = S, H[3] = T;
  H2[0] = MODE == 1 ? 1.0 : H[0], H2[1] = R, H2[2] = S, H2[3] = T;
  // Column 0 is node 1, whose shape function falls in all three directions. The derivatives of the
  // four nodes sum to zero, so a rigid translation leaves the Jacobians unchanged.
  P[0] = P[1] = P[2] = -1.0;
  P[3 * 1 + 0] = P[3 * 2 + 1] = P[3 * 3 + 2] = 1.0;
  for (int d = 0; d < 3; ++d)
    for (int i = 0; i < 3; ++i) {
      double x = 0.0, X = 0.0;
      for (int k = 0; k < NNODE; ++k) {
        x += P[d + 3 * k] * XCUR[k + 21 * i];
        X += P[d + 3 * k] * XREF[k + 8 * i];
      }
      JX[d + 3 * i] = JXI[d + 3 * i] = x;
      JR[d + 3 * i] = JRI[d + 3 * i] = X;
    }
  double detx = 0.0, detr = 0.0;
  MINV(JXI, 3, detx, LW, MW);
  MINV(JRI, 3, detr, LW, MW);
  MULTPC(JRI, JX, KINPNT.GRDDEF_, 3, 3, 3, 3, 6);
  for (int k = 0; k < NNODE; ++k) {
    for (int i = 0; i < 3; ++i) {
      double r = 0.0, c = 0.0;
      for (int d = 0; d < 3; ++d) {
        r += JRI[i + 3 * d] * P[d + 3 * k];
        c += JXI[i + 3 * d] * P[d + 3 * k];
      }
      KINPNT.DERREF(i + 1, k + 1) = r;
      CDER[i + 3 * k] = c;
    }
  }
  solidloop::strain_displacement(KINPNT.DERREF_, NNODE, KINPNT.BREF_);
  solidloop::strain_displacement(CDER, NNODE, BCUR);
  DET = detx * SIXTH;
  if (DETREF != nullptr) *DETREF = detr * SIXTH;
}

void ELGEOI(double* B, const std::int32_t* NEL, const std::int32_t* IDFE, const double* U, double* E,
            std::int32_t /*X*/, std::int32_t NROW, std::int32_t N, std::int32_t IEL, std::int32_t MODE) {
  auto b = [B](int r, int c) -> double& { return B[(r - 1) + 6 * (c - 1)]; };
  // This mode returns before NEL and IDFE are touched, so no node or component is left out of the
  // product.
  if (MODE == 3) {
    for (int m = 1; m <= 6; ++m) {
      double s = 0.0;
      for (int c = 1; c <= 3 * N; ++c) s += b(m, c) * U[c - 1];
      E[m - 1] = s;
    }
    return;
  }
  const std::int32_t* row = NEL + static_cast<std::int64_t>(NROW) * (IEL - 1);
  double g[9] = {};  // g(j, i) = d u_i / d x_j
  for (int k = 1; k <= N; ++k) {
    if (row[k - 1] == 0) continue;
    const int cx = 3 * (k - 1) + 1;
    // Rows 1, 4 and 6 of an x column hold the x, y and z derivatives of the shape function while B
    // is still linear. The last loop overwrites them, so B must be rebuilt before the next call in
    // this mode.
    const double d[3] = {b(1, cx), b(4, cx), b(6, cx)};
    for (int c = 0; c < 3; ++c) {
      if (IDFE[cx - 1 + c] == 0) continue;
      for (int j = 0; j < 3; ++j) g[j + 3 * c] += d[j] * U[cx - 1 + c];
    }
  }
  for (int q = 0; q < 9; ++q) DSPGRD.G[q] = g[q];
  const double ux = g[0], uy = g[1], uz = g[2];
  const double vx = g[3], vy = g[4], vz = g[5];
  const double wx = g[6], wy = g[7], wz = g[8];
  // Starts after the gradient is complete, since the loop above reads the columns rewritten here.
  for (int k = 1; k <= N; ++k) {
    if (row[k - 1] == 0) continue;
    const int cx = 3 * (k - 1) + 1, cy = cx + 1, cz = cx + 2;
    const double Nx = b(1, cx), Ny = b(4, cx), Nz = b(6, cx);
    // With a zero gradient this is the linear column Nx, 0, 0, Ny, 0, Nz; ux = 0.1 scales its
    // first entry to 1.1 Nx.
    const double x[6] = {(1 + ux) * Nx, uy * Ny, uz * Nz, (1 + ux) * Ny + uy * Nx, uz * Ny + uy * Nz,
                         (1 + ux) * Nz + uz * Nx};
    const double y[6] = {vx * Nx, (1 + vy) * Ny, vz * Nz, (1 + vy) * Nx + vx * Ny, (1 + vy) * Nz + vz * Ny,
                         vz * Nx + vx * Nz};
    const double z[6] = {wx * Nx, wy * Ny, (1 + wz) * Nz, wy * Nx + wx * Ny, (1 + wz) * Ny + wy * Nz,
                         (1 + wz) * Nx + wx * Nz};
    for (int r = 1; r <= 6; ++r) {
      b(r, cx) = x[r - 1];
      b(r, cy) = y[r - 1];
      b(r, cz) = z[r - 1];
    }
  }
  E[0] = ux + 0.5 * (ux * ux + vx * vx + wx * wx);
  E[1] = vy + 0.5 * (uy * uy + vy * vy + wy * wy);
  E[2] = wz + 0.5 * (uz * uz + vz * vz + wz * wz);
  // Shears are twice the tensor components, so their products carry no 0.5, unlike the normal
  // strains, where ux = 0.1 alone gives E[0] = 0.105.
  E[3] = uy + vx + ux * uy + vx * vy + wx * wy;
  E[4] = vz + wy + uy * uz + vy * vz + wy * wz;
  E[5] = uz + wx + ux * uz + vx * vz + wx * wz;
}

}  // namespace golt
