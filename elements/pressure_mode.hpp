// The alternating mode of recovered penalty pressures: the part of the
// element pressures that no linear field explains, which the penalty
// element's velocities leave undetermined (the checkerboard of constant
// element pressures from element to element, the pattern +, -, -, + within
// a 9-node element). Closed flows whose wall velocity jumps excite it.
#pragma once
#include <cstdint>
#include <vector>

#include "base/step_context.hpp"

namespace golt {

// `mode` and `smooth` are root mean squares over the patches looked at of
// the mode's size at the patch's places and of the patch's mean pressure;
// `largest` the elements where the mode is largest (0 when fewer), with its
// size there.
struct PressureMode {
  double mode = 0.0, smooth = 0.0;
  std::int32_t patches = 0;
  std::int32_t largest[3] = {0, 0, 0};
  double largest_size[3] = {0.0, 0.0, 0.0};
};

// Of COUNT values P at COUNT places (PLACES, DIM coordinates a place), the
// part that no linear field a + b . x explains, as the root mean square of
// what the least-squares linear field leaves at the places: a for the
// checkerboard +-a over the four centres of a parallelogram patch or the
// eight of a parallelepiped one. 0 when the places do not span the space.
double linear_misfit(const double* places, int dim, int count, const double* p);

// Gathers the patches' modes and means into a PressureMode.
class PressureModeTally {
 public:
  explicit PressureModeTally(std::int32_t NET) : size_at_(static_cast<std::size_t>(NET) + 1, 0.0) {}
  // One patch of the elements ELEMENTS (1-based): its mode and mean.
  void add(double mode, double mean, const std::int32_t* elements, int count);
  PressureMode result() const;

 private:
  std::vector<double> size_at_;  // the largest mode of a patch holding the element
  double mode2_ = 0.0, smooth2_ = 0.0;
  std::int32_t patches_ = 0;
};

// The patches of elements with one constant pressure each (PRIT(1, e))
// about every node held by exactly 2^DIM of them, their first CORNERS row
// words being their corners: the four quadrilaterals about an inner node of
// a plane mesh, the eight hexahedra about one of a spatial mesh. The
// places are the elements' corner means. Rows for which TAKES is false
// (when given) take part in no patch, nor do nodes they hold.
void node_patch_modes(const StepContext& s, int corners, int dim, bool (*takes)(const std::int32_t* row),
                      PressureModeTally& tally);

}  // namespace golt
