// Wall shear indices over a time interval [T0, T1] (golt
// --wall-shear-indices=T0:T1): at every wall node, from the wall shear vector
// tau the loop forms at each step (SHEAR, the ShearStress of the result
// files),
//   TAWSS = (1/T) int |tau| dt                    time-averaged wall shear
//   OSI   = 1/2 (1 - |int tau dt| / int |tau| dt)  oscillatory shear index
//   RRT   = 1 / ((1 - 2 OSI) TAWSS) = T / |int tau dt|   relative residence time
// with T = t_last - t_first, the integrals by the trapezoid rule over the
// steps taken whose times lie in [T0, T1]. At the end of the run they are
// written with the mean shear vector (1/T) int tau dt to "<deck>.wss.vtk",
// a VTK legacy file of the boundary of the mesh (the faces held by one
// element; the sides of a plane mesh), where they are 0 at nodes that carry
// no shear. RRT is unbounded where the shear has no net direction over the
// interval (OSI = 1/2: a net shear below 1e-6 of the integral of its
// magnitude) and is written 0 there.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt {

struct WallShearSpan {
  bool on = false;
  double T0 = 0.0, T1 = 0.0;
};

// Starts a run's accumulation (and forgets the last one's).
void start_wall_shear_indices(const WallShearSpan& span);
bool wall_shear_indices_on();

// The step at time T with wall shear SHEAR(3, NP): a sample when T lies in
// [T0, T1]. The mesh (the element table and the current coordinates, arrays
// that live as long as the run) is kept for the file.
void sample_wall_shear(const double* SHEAR, std::int32_t NP, double T, std::int32_t NETIP,
                       std::int32_t NDIM, std::int32_t NET, const std::int32_t* NEL, const double* CCORD);

struct WallShearIndicesFile {
  int samples = 0;                // steps within [T0, T1]
  double t_first = 0.0, t_last = 0.0;
  double tawss_max = 0.0;         // over the wall nodes
  double osi_min = 0.0, osi_max = 0.0;
  std::string error;              // why the file could not be written
};

// Writes PATH from the samples taken (nothing when fewer than two: see
// SAMPLES); returns what it wrote.
WallShearIndicesFile write_wall_shear_indices(const std::string& path);

// The indices at one node from its integrals (exposed for the tests):
// I_abs = int |tau| dt, I_vec = |int tau dt|, T the interval.
struct WallShearIndexValues {
  double tawss = 0.0, osi = 0.0, rrt = 0.0;
};
WallShearIndexValues wall_shear_index_values(double I_abs, double I_vec, double T);

void reset_wall_shear_indices();

}  // namespace golt
