/*
 * Integrates the wall shear vector and its magnitude over the time steps that fall in a chosen
 * interval, then turns the integrals into per-node indices and writes them on the mesh boundary as
 * a VTK legacy file. One file-wide accumulator carries all state between calls: starting clears it
 * and sets the interval, each accepted step adds a trapezoid, and the writer only reads it. The
 * calls must therefore run start, sample, write. The element table and coordinates are held as
 * borrowed pointers, so they must still be alive when the file is written.
 */
#include "output/wall_shear_indices.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "elements/element_topology.hpp"
#include "elements/spatial/wall_faces.hpp"

namespace golt {

namespace {

struct Accumulation {
  WallShearSpan span;
  int samples = 0;
  double t_first = 0.0, t_last = 0.0;
  std::vector<double> last;      // tau of the last sample (3, NP)
  std::vector<double> int_abs;   // int |tau| dt (NP)
  std::vector<double> int_vec;   // int tau dt (3, NP)
  std::int32_t NP = 0, NETIP = 0, NDIM = 0, NET = 0;
  const std::int32_t* NEL = nullptr;
  const double* CCORD = nullptr;
};
Accumulation acc;

double norm3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

void start_wall_shear_indices(const WallShearSpan& span) {
  acc = {};
  acc.span = span;
}

bool wall_shear_indices_on() { return acc.span.on; }

void sample_wall_shear(const double* SHEAR, std::int32_t NP, double T, std::int32_t NETIP,
                       std::int32_t NDIM, std::int32_t NET, const std::int32_t* NEL, const double* CCORD) {
  if (!acc.span.on || SHEAR == nullptr || NP < 1) return;
  // The interval's ends are step times the user wrote: a step time that
  // sums DT to within rounding of an end is inside.
  const double tol = 1e-9 * std::max({std::fabs(acc.span.T0), std::fabs(acc.span.T1), acc.span.T1 - acc.span.T0});
  // With T0 = 1 and T1 = 2, tol is 2e-9: a step at 2.000000001 still counts, one at 2.00001 does
  // not.
  if (T < acc.span.T0 - tol || T > acc.span.T1 + tol) return;
  if (acc.samples > 0 && !(T > acc.t_last)) return;   // a repeated time adds nothing
  const std::size_t n = static_cast<std::size_t>(NP);
  if (acc.samples == 0) {
    // The first sample only sets the starting point and sizes the arrays, so later samples must
    // come with the same NP.
    acc.last.assign(SHEAR, SHEAR + 3 * n);
    acc.int_abs.assign(n, 0.0);
    acc.int_vec.assign(3 * n, 0.0);
    acc.t_first = T;
  } else {
    // Half the step, for the trapezoid rule: magnitudes 2 and 4 taken 0.1 apart add 0.05 * (2 + 4)
    // = 0.3.
    const double h = 0.5 * (T - acc.t_last);
    for (std::size_t i = 0; i < n; ++i) {
      const double* a = &acc.last[3 * i];
      const double* b = SHEAR + 3 * i;
      acc.int_abs[i] += h * (norm3(a) + norm3(b));
      // Components are summed with their sign, so shear that reverses cancels here but not in
      // int_abs; OSI measures that difference.
      for (int k = 0; k < 3; ++k) acc.int_vec[3 * i + k] += h * (a[k] + b[k]);
    }
    std::copy(SHEAR, SHEAR + 3 * n, acc.last.begin());
  }
  acc.t_last = T;
  ++acc.samples;
  acc.NP = NP, acc.NETIP = NETIP, acc.NDIM = NDIM, acc.NET = NET, acc.NEL = NEL, acc.CCORD = CCORD;
}

WallShearIndexValues wall_shear_index_values(double I_abs, double I_vec, double T) {
  WallShearIndexValues v;
  // The negated tests also catch NaN; all three indices then stay 0.
  if (!(T > 0.0) || !(I_abs > 0.0)) return v;
  v.tawss = I_abs / T;
  // I_vec can exceed I_abs by rounding, which would make OSI slightly negative without the clamp.
  // For I_abs = 4, I_vec = 1, T = 2: TAWSS = 2, OSI = 0.375, RRT = 2.
  v.osi = std::clamp(0.5 * (1.0 - I_vec / I_abs), 0.0, 0.5);
  // 1 / ((1 - 2 OSI) TAWSS) = T / I_vec; unbounded without a net shear. A
  // net shear below 1e-6 of the shear's own integral is the round-off of a
  // zero-mean oscillation summed over its steps, not a direction.
  if (I_vec > 1e-6 * I_abs) v.rrt = T / I_vec;
  return v;
}

WallShearIndicesFile write_wall_shear_indices(const std::string& path) {
  WallShearIndicesFile out;
  out.samples = acc.samples;
  out.t_first = acc.t_first, out.t_last = acc.t_last;
  // One sample spans no time. The error stays empty here, so a caller must look at samples to
  // learn that no file was written.
  if (acc.samples < 2) return out;
  const double T = acc.t_last - acc.t_first;
  const std::size_t n = static_cast<std::size_t>(acc.NP);
  std::vector<WallShearIndexValues> v(n);
  bool first_wall = true;
  for (std::size_t i = 0; i < n; ++i) {
    v[i] = wall_shear_index_values(acc.int_abs[i], norm3(&acc.int_vec[3 * i]), T);
    // Nodes without shear keep their zeros in the file but stay out of the extremes, otherwise
    // they would pull osi_min to 0.
    if (!(acc.int_abs[i] > 0.0)) continue;
    out.tawss_max = std::max(out.tawss_max, v[i].tawss);
    out.osi_min = first_wall ? v[i].osi : std::min(out.osi_min, v[i].osi);
    out.osi_max = first_wall ? v[i].osi : std::max(out.osi_max, v[i].osi);
    first_wall = false;
  }

  // The boundary of the mesh, each face by its corners in cyclic order.
  std::vector<std::int32_t> cells;   // count, then the corners
  std::vector<int> types;
  const FaceIndex& faces = boundary_face_index(acc.NETIP, acc.NDIM, acc.NET, acc.NEL);
  faces.for_each_face([&](const FaceHolder* h, std::size_t count) {
    if (count != 1) return;
    std::int32_t corners[MAX_ROW_CORNERS];
    const int c = row_face_corners(acc.NETIP, acc.NDIM, faces.row(h->element), h->face, corners);
    if (c < 2) return;
    cells.push_back(c);
    cells.insert(cells.end(), corners, corners + c);
    types.push_back(c == 2 ? 3 : c == 3 ? 5 : 9);   // line, triangle, quadrilateral
  });

  // Written beside the target and renamed at the end, so a failed write leaves an earlier file at
  // path intact.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    if (!f) {
      out.error = "CANNOT OPEN " + tmp;
      return out;
    }
    char line[160];
    f << "# vtk DataFile Version 3.0\nWall shear indices over t = ";
    std::snprintf(line, sizeof line, "%.9g to %.9g (%d steps)\nASCII\nDATASET UNSTRUCTURED_GRID\n", acc.t_first,
                  acc.t_last, acc.samples);
    f << line << "POINTS " << n << " double\n";
    for (std::size_t i = 0; i < n; ++i) {
      std::snprintf(line, sizeof line, "%.12e %.12e %.12e\n", acc.CCORD[3 * i], acc.CCORD[3 * i + 1],
                    acc.CCORD[3 * i + 2]);
      f << line;
    }
    // The second number counts every integer in the list, leading counts included: a triangle and
    // a quadrilateral give 2 and 4 + 5 = 9.
    f << "CELLS " << types.size() << " " << cells.size() << "\n";
    for (std::size_t p = 0; p < cells.size();) {
      const int c = cells[p++];
      f << c;
      // Node numbers start at 1 in the mesh and at 0 in VTK.
      for (int j = 0; j < c; ++j) f << " " << cells[p++] - 1;
      f << "\n";
    }
    f << "CELL_TYPES " << types.size() << "\n";
    for (int t : types) f << t << "\n";
    f << "POINT_DATA " << n << "\n";
    auto scalars = [&](const char* name, auto&& value) {
      f << "SCALARS " << name << " double 1\nLOOKUP_TABLE default\n";
      for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(line, sizeof line, "%.9e\n", value(i));
        f << line;
      }
    };
    scalars("TAWSS", [&](std::size_t i) { return v[i].tawss; });
    scalars("OSI", [&](std::size_t i) { return v[i].osi; });
    scalars("RRT", [&](std::size_t i) { return v[i].rrt; });
    f << "VECTORS MeanShearStress double\n";
    for (std::size_t i = 0; i < n; ++i) {
      const double* q = &acc.int_vec[3 * i];
      std::snprintf(line, sizeof line, "%.9e %.9e %.9e\n", q[0] / T, q[1] / T, q[2] / T);
      f << line;
    }
    // Pushes buffered output out so that a late failure, such as a full disk, shows in the test
    // below.
    f.flush();
    if (!f) {
      out.error = "WRITE ERROR ON " + tmp;
      std::remove(tmp.c_str());
      return out;
    }
  }
  // The stream has been closed by the end of its block before the rename.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    out.error = "CANNOT RENAME " + tmp + " TO " + path;
  }
  return out;
}

// Also clears span.on, so samples are ignored until the next start.
void reset_wall_shear_indices() { acc = {}; }

}  // namespace golt
