// Quadrilateral kernel of the stream-function computation of plane results.
//
// At one point (r, s) of the parent square FUNQ2P returns the shape
// functions, the Jacobian determinant and the global derivatives, and the
// operators that couple a nodal triple (psi, u, v) of every node:
//   BS (2 x 3N): BS . q = grad psi - (u, v),
//   BB (3 x 3N): BB . q = -(du/dx, dv/dy, du/dy + dv/dx),
// with BBT the transpose of BB (leading dimension 27). Nodes and parent
// square as in the flow kernel; unlike it, the 8-node element is the
// serendipity element. A negative determinant ends the run.
#pragma once
#include <cstdint>

namespace golt {

// One point of the stream-function kernel; argument numbers in brackets.
struct Quad2pPoint {
  // Inputs.
  double R = 0.0;              // [1]
  double S = 0.0;              // [2]
  const double* X = nullptr;   // [5] node x coordinates
  const double* Y = nullptr;   // [6] node y coordinates
  std::int32_t NNOD = 4;       // [9] nodes, 4 to 9
  std::int32_t IEL = 0;        // [10] element number (message)

  // Outputs.
  double DET = 0.0;            // [4] Jacobian determinant
  double BB[3 * 27] = {};      // [7] (3, 3*NNOD) column-major: BB(k, j) = BB[3(j-1) + k-1]
  double BBT[27 * 3] = {};     // [8] (27, 3): BBT(j, k) = BBT[27(k-1) + j-1] = BB(k, j)
  double DNX[9] = {};          // [11] dH/dx
  double DNY[9] = {};          // [12] dH/dy
  double H[9] = {};            // [13] shape functions (4 written for NNOD <= 4, else 9)
  double BS[2 * 27] = {};      // [14] (2, 3*NNOD) column-major
};

// Evaluates the kernel at (p.R, p.S). det J < 0 writes two console lines and
// stops the run; det J = 0 gives zero global derivatives.
void FUNQ2P(Quad2pPoint& p);

}  // namespace golt
