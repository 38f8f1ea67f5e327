// Stream-function quadrilateral kernel FUNQ2P: shape functions, Jacobian and
// the gradient (BS) and strain-rate (BB) operators of one point.
#include "elements/kernels/quad2d_stream.hpp"

#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "elements/kernels/quad2d.hpp"

namespace golt {

namespace {

inline double dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
}

}  // namespace

void FUNQ2P(Quad2pPoint& p) {
  const int n = p.NNOD;
  if (n < 1 || n > MAX_PLANE_NODES) {
    fatal(" FUNQ2P: ELEMENT " + std::to_string(p.IEL) + " HAS " + std::to_string(n) +
          " NODES; THE STREAM-FUNCTION KERNEL SERVES 1 TO 9");
  }
  double hr[MAX_PLANE_NODES], hs[MAX_PLANE_NODES];
  quad_shape(p.R, p.S, n, QuadSet::Serendip8, p.H, hr, hs);

  const double j11 = dot(hr, p.X, n), j12 = dot(hr, p.Y, n);
  const double j21 = dot(hs, p.X, n), j22 = dot(hs, p.Y, n);
  const double det = j11 * j22 - j12 * j21;
  p.DET = det;
  if (det < 0.0) {
    fio::write_free(6, {"DETERMINANT LESS THEN ZERO!!!"});
    fio::write_free(6, {"FOR ELEMENT NUMBER ", p.IEL});
    stop_run(EXIT_FATAL);
  }
  // A collapsed element (det J = 0, e.g. at the node where a quadrilateral is
  // degenerated to a triangle) gets zero derivatives instead of infinities.
  if (det != 0.0) {
    for (int i = 0; i < n; ++i) {
      p.DNX[i] = (j22 * hr[i] - j12 * hs[i]) / det;
      p.DNY[i] = (j11 * hs[i] - j21 * hr[i]) / det;
    }
  } else {
    for (int i = 0; i < n; ++i) p.DNX[i] = p.DNY[i] = 0.0;
  }

  const int ncol = 3 * n;
  for (int j = 0; j < ncol; ++j) {
    p.BS[2 * j] = p.BS[2 * j + 1] = 0.0;
    p.BB[3 * j] = p.BB[3 * j + 1] = p.BB[3 * j + 2] = 0.0;
  }
  for (int i = 0; i < n; ++i) {
    const int c1 = 3 * i, c2 = 3 * i + 1, c3 = 3 * i + 2;  // 0-based columns 3i-2, 3i-1, 3i
    p.BS[2 * c1] = p.DNX[i];
    p.BS[2 * c1 + 1] = p.DNY[i];
    p.BS[2 * c2] = -p.H[i];
    p.BS[2 * c3 + 1] = -p.H[i];
    p.BB[3 * c2] = -p.DNX[i];
    p.BB[3 * c2 + 2] = -p.DNY[i];
    p.BB[3 * c3 + 1] = -p.DNY[i];
    p.BB[3 * c3 + 2] = -p.DNX[i];
  }
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < ncol; ++j) p.BBT[27 * k + j] = p.BB[3 * j + k];
}

}  // namespace golt
