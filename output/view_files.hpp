// View files of spatial results (POSOUT): one file per quantity in the
// parsed view format of the Gmsh post-processor, each holding one view whose
// items are the mesh elements, drawn on the input coordinates with the
// quantity at their corners.
//
// Every element is written as the view element of its kind: a tetrahedron
// (SS, VS) through its four corners, a prism (an 8-node row whose fourth node
// repeats the third, SI) through words 1 2 3 5 6 7, a hexahedron (SH, VH)
// through its eight corners, each with its corners in gmsh's order of a
// positive volume: 10- and 11-node rows as 1 3 2 4, bricks as words 5-8
// then 1-4, prisms as 1 3 2 5 7 6 where their coordinates want it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/platform/format.hpp"

namespace golt {

// Writes, by NDIM: 4, 5 VectorVelocity, Pressure, Temperature, ShearStress;
// 8, 11 EffectiveVelocity, Pressure, Temperature, ShearStress; 10
// EffectiveVelocity, Pressure; 21 "EffectiveVelocity.pos" (no step text,
// rewritten at every call), Pressure, Temperature, ShearStress. Any other
// NDIM writes nothing. PENALT, ID and SILE are not read.
void POSOUT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, double PENALT, const std::int32_t* ID,
            const double* SHEAR, const double* SILE, std::int32_t KKORAK);

// The writers, each one view file. GNODE(2,6,NP), NEL(NDIM+1,NET), CORD(3,NP).
void POSVVL(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* ID, std::int32_t KKORAK);
void POSEVT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* ID, std::int32_t KKORAK);
void POSPRT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, std::int32_t KKORAK);
void POSTMP(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, std::int32_t KKORAK);
void POSSHR(const double* SHEAR, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* ID, std::int32_t KKORAK);
void POSEFV(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD);

// The writer of one view file, shared with the single-view writers beside
// the result output (tools/post/).

// "BASE " + DIGIT4(K) + ".pos", the name of a per-step view file.
std::string view_file_name(std::string_view base, std::int32_t K);

// The format of one item of n corners with nc values each (1 scalar, 3
// vector); `wide` gives the three-digit exponents that keep their letter.
std::string view_item_format(int n, int nc, bool wide);

// The view element of one item: its kind letter (S tetrahedron, I prism, H
// hexahedron) and the words of the element row at its corners.
struct ViewCell {
  char kind = 'S';
  int n = 4;
  int slot[8] = {1, 2, 3, 4};
};

// One open view file: the constructor opens PATH on UNIT (an existing file
// is replaced) and writes the view line, the destructor writes "};" and
// closes the file.
class ViewFile {
 public:
  ViewFile(int unit, const std::string& path, const char* view);
  ~ViewFile();
  ViewFile(const ViewFile&) = delete;
  ViewFile& operator=(const ViewFile&) = delete;
  // One item over the corners of `c` in row `el` (CORD (3,NP)); `value(j, N)`
  // appends the nc values of corner j (node N) to values(). Values too small
  // for two exponent digits are written as 0 (resnum::write_line).
  template <class F>
  void item(const ViewCell& c, const std::int32_t* el, const double* CORD, int nc, F&& value) {
    items_.clear();
    name_[0] = nc == 3 ? 'V' : 'S';
    name_[1] = c.kind;
    items_.emplace_back(std::string_view(name_, 2));
    for (int j = 0; j < c.n; ++j) {
      const double* x = CORD + 3 * (static_cast<std::int64_t>(el[c.slot[j] - 1]) - 1);
      items_.emplace_back(x[0]);
      items_.emplace_back(x[1]);
      items_.emplace_back(x[2]);
    }
    for (int j = 0; j < c.n; ++j) value(j, el[c.slot[j] - 1]);
    cell_n_ = c.n;
    nc_ = nc;
    write_item();
  }
  std::vector<fio::Item>& values() { return items_; }

 private:
  void write_item();
  int unit_;
  char name_[2] = {'S', 'S'};
  int cell_n_ = 4, nc_ = 1;
  std::vector<fio::Item> items_;
  std::pair<std::string, std::string> formats_[64];
};

}  // namespace golt
