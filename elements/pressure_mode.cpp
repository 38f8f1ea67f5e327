// The alternating mode of recovered penalty pressures (see pressure_mode.hpp).
#include "elements/pressure_mode.hpp"

#include <algorithm>
#include <cmath>

namespace golt {

// Fits a + b . x by least squares and returns the root mean square of the residuals. It also
// returns 0 for input it cannot fit, so 0 alone does not prove a linear field.
double linear_misfit(const double* places, int dim, int count, const double* p) {
  constexpr int MAX_DIM = 3, MAX_COUNT = 8;
  // A linear field has dim + 1 coefficients, so that many values in general position are matched
  // exactly and leave no residual. The upper limits keep the fixed arrays in bounds.
  if (dim < 1 || dim > MAX_DIM || count <= dim + 1 || count > MAX_COUNT) return 0.0;
  // The places about their mean, scaled to the patch's size.
  double centre[MAX_DIM] = {}, size = 0.0;
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < dim; ++i) centre[i] += places[dim * k + i] / count;
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < dim; ++i) size = std::max(size, std::fabs(places[dim * k + i] - centre[i]));
  if (!(size > 0.0)) return 0.0;
  // Centred and scaled columns lie within -1..1, so the pivot threshold below does not depend on
  // the mesh's units or position.
  double A[MAX_COUNT][MAX_DIM + 1];
  for (int k = 0; k < count; ++k) {
    A[k][0] = 1.0;
    for (int i = 0; i < dim; ++i) A[k][i + 1] = (places[dim * k + i] - centre[i]) / size;
  }
  // The normal equations of the least-squares linear field, by Cholesky.
  const int n = dim + 1;
  double M[MAX_DIM + 1][MAX_DIM + 1] = {}, c[MAX_DIM + 1] = {};
  for (int k = 0; k < count; ++k)
    for (int i = 0; i < n; ++i) {
      c[i] += A[k][i] * p[k];
      for (int j = 0; j < n; ++j) M[i][j] += A[k][i] * A[k][j];
    }
  for (int j = 0; j < n; ++j) {
    // The pivot is what remains of column j's squared length once the earlier columns are taken
    // out; near zero, the column depends on them.
    double d = M[j][j];
    for (int q = 0; q < j; ++q) d -= M[j][q] * M[j][q];
    // Places that (nearly) do not span the space.
    if (!(d > 1e-12 * count)) return 0.0;
    M[j][j] = std::sqrt(d);
    for (int i = j + 1; i < n; ++i) {
      double v = M[i][j];
      for (int q = 0; q < j; ++q) v -= M[i][q] * M[j][q];
      M[i][j] = v / M[j][j];
    }
  }
  // Forward substitution with the lower factor, then back substitution with its transpose, read as
  // M[q][i]; c ends as the coefficients.
  for (int i = 0; i < n; ++i) {
    for (int q = 0; q < i; ++q) c[i] -= M[i][q] * c[q];
    c[i] /= M[i][i];
  }
  for (int i = n - 1; i >= 0; --i) {
    for (int q = i + 1; q < n; ++q) c[i] -= M[q][i] * c[q];
    c[i] /= M[i][i];
  }
  double r2 = 0.0;
  for (int k = 0; k < count; ++k) {
    double fit = 0.0;
    for (int i = 0; i < n; ++i) fit += A[k][i] * c[i];
    r2 += (p[k] - fit) * (p[k] - fit);
  }
  // Values 3, 1, 1, 3 at (0,0), (1,0), (0,1), (1,1) fit the constant 2, leaving residuals of size
  // 1, so the result is sqrt(4 / 4) = 1.
  return std::sqrt(r2 / count);
}

void PressureModeTally::add(double mode, double mean, const std::int32_t* elements, int count) {
  mode2_ += mode * mode;
  smooth2_ += mean * mean;
  ++patches_;
  for (int k = 0; k < count; ++k) {
    // Element numbers index directly, slot 0 staying unused; they must lie in 1..NET, as nothing
    // checks them here.
    double& z = size_at_[static_cast<std::size_t>(elements[k])];
    z = std::max(z, mode);
  }
}

PressureMode PressureModeTally::result() const {
  PressureMode out;
  out.patches = patches_;
  if (patches_ == 0) return out;
  out.mode = std::sqrt(mode2_ / patches_);
  out.smooth = std::sqrt(smooth2_ / patches_);
  for (std::size_t e = 1; e < size_at_.size(); ++e) {
    const double z = size_at_[e];
    for (int k = 0; k < 3; ++k) {
      // An empty slot takes any element, even one of size 0, and a tie keeps the lower number
      // first: sizes 2, 5, 5 for elements 1, 2, 3 give the order 2, 3, 1.
      if (out.largest[k] != 0 && !(z > out.largest_size[k])) continue;
      for (int j = 2; j > k; --j) out.largest[j] = out.largest[j - 1], out.largest_size[j] = out.largest_size[j - 1];
      out.largest[k] = static_cast<std::int32_t>(e), out.largest_size[k] = z;
      break;
    }
  }
  return out;
}

void node_patch_modes(const StepContext& s, int corners, int dim, bool (*takes)(const std::int32_t* row),
                      PressureModeTally& tally) {
  constexpr int MAX_PATCH = 8;
  const ICONTR& ic = *s.ic;
  const int patch = 1 << dim;
  if (patch > MAX_PATCH || !s.PRIT || !s.CCORD || ic.NET <= 0) return;
  const std::int64_t row = ic.NDIM + 1, NP = ic.NPT;
  auto row_of = [&](std::int32_t e) { return s.NEL + row * (e - 1); };
  auto coord = [&](std::int32_t n, int k) { return s.CCORD[3 * static_cast<std::int64_t>(n - 1) + k]; };
  // The elements about each node, from the corner words; a node that a row
  // of another kind holds is marked by a count beyond any patch.
  std::vector<std::int32_t> start(static_cast<std::size_t>(NP) + 2, 0), at;
  // Counts go one slot up, so that the running sum turns start[n] into the first position of node
  // n and start[n + 1] into its end.
  for (std::int32_t e = 1; e <= ic.NET; ++e) {
    const bool taken = !takes || takes(row_of(e));
    for (int a = 0; a < corners; ++a) start[static_cast<std::size_t>(row_of(e)[a]) + 1] += taken ? 1 : MAX_PATCH + 1;
  }
  for (std::int64_t n = 1; n <= NP + 1; ++n) start[static_cast<std::size_t>(n)] += start[static_cast<std::size_t>(n - 1)];
  // The marks of excluded rows also reserve slots; these stay 0 and are not read, since such a
  // node's range is longer than a patch.
  at.assign(static_cast<std::size_t>(start[static_cast<std::size_t>(NP) + 1]), 0);
  // The copy advances as elements are placed, while start keeps the range bounds needed below.
  std::vector<std::int32_t> fill(start.begin(), start.end());
  for (std::int32_t e = 1; e <= ic.NET; ++e)
    if (!takes || takes(row_of(e)))
      for (int a = 0; a < corners; ++a) at[static_cast<std::size_t>(fill[static_cast<std::size_t>(row_of(e)[a])]++)] = e;
  for (std::int64_t n = 1; n <= NP; ++n) {
    const std::int32_t b = start[static_cast<std::size_t>(n)], c = start[static_cast<std::size_t>(n) + 1];
    // Nodes on the boundary, with irregular connectivity or touching an excluded row fail this
    // test.
    if (c - b != patch) continue;
    double places[3 * MAX_PATCH], p[MAX_PATCH], mean = 0.0;
    const std::int32_t* elements = at.data() + b;
    for (int k = 0; k < patch; ++k) {
      const std::int32_t e = elements[k];
      for (int i = 0; i < dim; ++i) {
        double x = 0.0;
        for (int a = 0; a < corners; ++a) x += coord(row_of(e)[a], i);
        places[dim * k + i] = x / corners;
      }
      p[k] = s.PRIT[static_cast<std::int64_t>(ic.IDPRIT) * (e - 1)];
      mean += p[k] / patch;
    }
    // (The least-squares misfit does not depend on the order of the places.)
    tally.add(linear_misfit(places, dim, patch, p), mean, elements, patch);
  }
}

}  // namespace golt
