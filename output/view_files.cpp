// View files in the parsed Gmsh view format.
//
// A file holds one view:
//    View "name" {
//   SS(x1,y1,z1,...,x4,y4,z4){v1,...,v4};
//   ...
//   };
// with one item per element. Every number is written in 13 columns in
// exponent form (0.12345E+01); the item's kind follows the element: SS/VS
// tetrahedron, SI prism, SH/VH hexahedron, with its corners in gmsh's order
// of a positive volume (view_cell).
#include "output/view_files.hpp"

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/tet_volume.hpp"
#include "output/result_files.hpp"
#include "output/result_numbers.hpp"

namespace golt {

namespace {

constexpr int UNIT_VIEW = 14;
constexpr int UNIT_TEMPERATURE = 15;
constexpr int UNIT_SHEAR = 19;

// The view element of row `el`, its corners in gmsh's order, so that every
// record has a positive volume there (a tetrahedron's first three corners
// counter-clockwise seen from the fourth, a prism's and a hexahedron's first
// face counter-clockwise seen from the other): the 4- and 5-node rows stand
// as they are; the 10- and 11-node rows (corner 4 at the origin of their
// kernel) run the other way round, corners 2 and 3 exchanged; bricks put
// nodes 1-4 on the face gmsh takes second, so words 5-8 come first; a prism
// (an 8-node row whose fourth word repeats the third) is taken either way
// round by the cell loops, so its turn is read from the coordinates CORD.
ViewCell view_cell(const std::int32_t* el, std::int32_t NDIM, const double* CORD) {
  ViewCell c;
  auto set = [&c](char kind, std::initializer_list<int> slots) {
    c.kind = kind;
    c.n = 0;
    for (int s : slots) c.slot[c.n++] = s;
  };
  if (NDIM == 10 || NDIM == 11) set('S', {1, 3, 2, 4});
  if (NDIM == 8 || NDIM == 20 || NDIM == 21) {
    if (NDIM == 8 && el[4] == 0) return c;  // a tetrahedron in a brick's row
    if (el[3] == el[2]) {
      auto at = [&](int w) { return CORD + 3 * (static_cast<std::int64_t>(el[w - 1]) - 1); };
      if (tet_volume6(at(1), at(2), at(3), at(5)) < 0.0) set('I', {1, 3, 2, 5, 7, 6});
      else set('I', {1, 2, 3, 5, 6, 7});
      return c;
    }
    set('H', {5, 6, 7, 8, 1, 2, 3, 4});
  }
  return c;
}

inline const std::int32_t* row_of(const std::int32_t* NEL, std::int32_t NDIM, std::int64_t I) {
  return NEL + (static_cast<std::int64_t>(NDIM) + 1) * (I - 1);
}
inline double cur(const double* GNODE, int k, std::int64_t N) {
  return GNODE[12 * (N - 1) + 2 * (k - 1) + 1];
}
inline double speed(const double* GNODE, std::int64_t N) {
  const double u = cur(GNODE, 1, N), v = cur(GNODE, 2, N), w = cur(GNODE, 3, N);
  return std::sqrt(u * u + v * v + w * w);
}

// A scalar view: the nodal value `f(N)` at every corner.
template <class F>
void scalar_view(int unit, const std::string& path, const char* view, const std::int32_t* NEL,
                 std::int32_t NET, std::int32_t NDIM, const double* CORD, F&& f) {
  ViewFile file(unit, path, view);
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = row_of(NEL, NDIM, I);
    file.item(view_cell(el, NDIM, CORD), el, CORD, 1,
              [&](int, std::int32_t N) { file.values().emplace_back(f(N)); });
  }
}

std::string step_name(const char* base, std::int32_t K) { return view_file_name(base, K); }

}  // namespace

std::string view_file_name(std::string_view base, std::int32_t K) {
  return std::string(base) + " " + DIGIT4(K) + ".pos";
}

std::string view_item_format(int n, int nc, bool wide) {
  const std::string e = wide ? "E13.5E3" : "E13.5";
  const int ncoord = 3 * n, nval = n * nc;
  return "(A,'('," + std::to_string(ncoord - 1) + "(" + e + ",','),"  + e + ",'){'," +
         (nval > 1 ? std::to_string(nval - 1) + "(" + e + ",',')," : std::string()) + e + ",'};')";
}

ViewFile::ViewFile(int unit, const std::string& path, const char* view) : unit_(unit) {
  fio::OpenSpec how;
  how.path = path;
  how.status = fio::Status::Replace;
  std::string err;
  if (!fio::open_unit(unit, how, &err))
    fatal("CANNOT OPEN THE VIEW FILE " + path + (err.empty() ? "" : ": " + err));
  note_result_file(path);
  fio::write_record(unit, std::string(" View \"") + view + "\" {");
  items_.reserve(1 + 3 * 8 + 3 * 8);
}

ViewFile::~ViewFile() {
  fio::write_record(unit_, "};");
  fio::close_unit(unit_);
}

void ViewFile::write_item() {
  const int key = cell_n_ * 4 + nc_;
  auto& f = formats_[key % 64];
  if (f.first.empty()) f = {view_item_format(cell_n_, nc_, false), view_item_format(cell_n_, nc_, true)};
  resnum::write_line(unit_, f.first, f.second, items_);
}

void POSVVL(const double* GNODE, std::int32_t /*NP*/, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* /*ID*/, std::int32_t KKORAK) {
  ViewFile file(UNIT_VIEW, step_name("VectorVelocity", KKORAK), "VectorVelocity");
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = row_of(NEL, NDIM, I);
    file.item(view_cell(el, NDIM, CORD), el, CORD, 3, [&](int, std::int32_t N) {
      for (int k = 1; k <= 3; ++k) file.values().emplace_back(cur(GNODE, k, N));
    });
  }
}

void POSEVT(const double* GNODE, std::int32_t /*NP*/, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* /*ID*/, std::int32_t KKORAK) {
  // A tetrahedron carries the mean of its corner speeds at all four corners;
  // prisms and hexahedra carry the corner speeds themselves.
  ViewFile file(UNIT_VIEW, step_name("EffectiveVelocity", KKORAK), "EffectiveVelocityTube");
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = row_of(NEL, NDIM, I);
    const ViewCell c = view_cell(el, NDIM, CORD);
    double mean = 0.0;
    if (c.kind == 'S') {
      for (int j = 0; j < 4; ++j) mean += speed(GNODE, el[c.slot[j] - 1]);
      mean /= 4.0;
    }
    file.item(c, el, CORD, 1, [&](int, std::int32_t N) {
      file.values().emplace_back(c.kind == 'S' ? mean : speed(GNODE, N));
    });
  }
}

void POSPRT(const double* GNODE, std::int32_t /*NP*/, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, std::int32_t KKORAK) {
  scalar_view(UNIT_VIEW, step_name("Pressure", KKORAK), "PressureTube", NEL, NET, NDIM, CORD,
              [&](std::int32_t N) { return cur(GNODE, 4, N); });
}

void POSTMP(const double* GNODE, std::int32_t /*NP*/, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, std::int32_t KKORAK) {
  scalar_view(UNIT_TEMPERATURE, step_name("Temperature", KKORAK), "Temperature", NEL, NET, NDIM,
              CORD, [&](std::int32_t N) { return cur(GNODE, 5, N); });
}

void POSSHR(const double* SHEAR, std::int32_t /*NP*/, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* /*ID*/, std::int32_t KKORAK) {
  scalar_view(UNIT_SHEAR, step_name("ShearStress", KKORAK), "ShearStress", NEL, NET, NDIM, CORD,
              [&](std::int32_t N) {
                const double* s = SHEAR + 3 * (static_cast<std::int64_t>(N) - 1);
                return std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
              });
}

void POSEFV(const double* GNODE, std::int32_t /*NP*/, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD) {
  scalar_view(UNIT_VIEW, "EffectiveVelocity.pos", "EffectiveVelocity", NEL, NET, NDIM, CORD,
              [&](std::int32_t N) { return speed(GNODE, N); });
}

void POSOUT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, double /*PENALT*/, const std::int32_t* ID,
            const double* SHEAR, const double* /*SILE*/, std::int32_t KKORAK) {
  switch (NDIM) {
    case 4:
    case 5: POSVVL(GNODE, NP, NEL, NET, NDIM, CORD, ID, KKORAK); break;
    case 8:
    case 10:
    case 11: POSEVT(GNODE, NP, NEL, NET, NDIM, CORD, ID, KKORAK); break;
    case 21: POSEFV(GNODE, NP, NEL, NET, NDIM, CORD); break;
    default: return;
  }
  POSPRT(GNODE, NP, NEL, NET, NDIM, CORD, KKORAK);
  if (NDIM == 10) return;
  POSTMP(GNODE, NP, NEL, NET, NDIM, CORD, KKORAK);
  POSSHR(SHEAR, NP, NEL, NET, NDIM, CORD, ID, KKORAK);
}

}  // namespace golt
