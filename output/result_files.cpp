// Per-step result files: universal datasets 55/57 or a VTK legacy grid.
//
// Universal part (IBOUND = 0): seven datasets per step, each with five ID
// records, record 6 (model type, analysis type, data characteristic,
// specific data type, data type, values per node), record 7 (number of
// integers, number of reals, the integers), record 8 (the time), then the
// data. Record 6 always announces the values that follow a node:
//   velocities        3-vector (characteristic 2), double precision (type 4)
//   element pressures 6 values per element node (characteristic 4)
//   temperature, nodal pressure         scalars
//   wall shear stress, wall forces      3-vectors (plane forces padded with 0)
//   mesh displacement 6 values (characteristic 3: 3 translations, 3 zeros)
// Dataset 57 lists for every element as many nodes as dataset 71 of the same
// file lists for it: in the penalty form the element's own pressure at each
// (a plane element's recovered field there, plane_recovered_pressure).
//
// VTK part (IBOUND not 0): POINTS, CELLS, CELL_TYPES, then POINT_DATA with
// the 3-vectors Velocities, ShearStress, Displacements (plane problems with
// a zero third component) and the scalars ElPotential (the fifth degree of
// freedom) and Pressures, all as doubles in exponent form.
//
// Both formats carry the same nodal pressure (result_pressures: in the
// mixed form the mid-side, edge and centre nodes take the mean of their
// element's corners) and the same wall shear, SHEAR as the caller hands it
// over (plane runs fill their mid-side wall nodes first,
// plane_midside_wall_shear).
//
// A result part that a stop cuts short is removed (step file) or cut back to
// the end of the previous step (graphics file): see PartialResult.
#include "output/result_files.hpp"

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "elements/kernels/tet_volume.hpp"
#include "elements/plane/pres2d.hpp"
#include "elements/spatial/wall_faces.hpp"
#include "output/graphics_file.hpp"
#include "output/result_numbers.hpp"

namespace golt {

void resnum::write_line(int unit, std::string_view fmt, std::string_view fmt_wide,
                        std::vector<fio::Item>& items) {
  bool wide = false;
  for (auto& it : items) {
    if (it.kind != fio::Item::Kind::Real) continue;
    it.r = fit(it.r);
    if (std::fabs(it.r) >= HUGE_VALUE) wide = true;
  }
  fio::write_fmt(unit, wide ? fmt_wide : fmt, items);
}

namespace {
std::vector<std::string> files_of_run;
}

void note_result_file(const std::string& name) {
  if (std::find(files_of_run.begin(), files_of_run.end(), name) == files_of_run.end())
    files_of_run.push_back(name);
}
const std::vector<std::string>& result_files_of_run() { return files_of_run; }
void reset_result_files_of_run() { files_of_run.clear(); }

void write_result_file_list(std::int32_t IUNIT) {
  fio::write_fmt(IUNIT, "(/,6X,A,/,6X,A,/)",
                 {std::string("F I L E S   W R I T T E N   B Y   T H I S   R U N"), std::string(51, '-')});
  const std::string graphics = fio::unit_path(59);
  if (!graphics.empty()) fio::write_fmt(IUNIT, "(8X,A,A)", {graphics, std::string("  (GRAPHICS FILE)")});
  for (const std::string& f : files_of_run) fio::write_fmt(IUNIT, "(8X,A)", {f});
  if (files_of_run.empty()) fio::write_fmt(IUNIT, "(8X,A)", {std::string("NO RESULT FILES")});
  fio::write_fmt(IUNIT, "(/,8X,A,/,8X,A)",
                 {std::string("OTHER GOLTnnnn AND VIEW FILES IN THIS DIRECTORY ARE NOT FROM THIS RUN"),
                  std::string("(THE STEP FILES OF A DIRECTORY ARE SHARED BY ALL ITS RUNS)")});
}

std::string DIGIT4(std::int32_t n) {
  const long long v = n < 0 ? -static_cast<long long>(n) : n;
  std::string s = std::to_string(v);
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return s;
}

bool is_fixed_unit(std::int64_t unit) {
  return unit == 99 || unit == 142 || unit == 777 || unit == 987 || unit == 988;
}

std::int32_t series_unit(std::int32_t BASE, std::int32_t K) {
  const std::int64_t u = static_cast<std::int64_t>(BASE) + K;
  if (is_fixed_unit(u)) return 1'000'000'000 + K;
  return static_cast<std::int32_t>(u);
}

std::int32_t step_file_unit(std::int32_t K) { return series_unit(100, K); }

namespace {

using Items = std::vector<fio::Item>;

// Row I (1-based) of NEL(NDIM+1, NET).
inline const std::int32_t* row_of(const std::int32_t* NEL, std::int32_t NDIM, std::int64_t I) {
  return NEL + (static_cast<std::int64_t>(NDIM) + 1) * (I - 1);
}

void delimiter(int unit) { fio::write_fmt(unit, "(I6)", {-1}); }

// --- VTK cells -------------------------------------------------------------

void set_cell(VtkCell& c, int type, std::initializer_list<int> slots) {
  c.type = type;
  c.n = 0;
  for (int s : slots) c.slot[c.n++] = s;
}

// Prism of the element-row words a, b, c (one end) over d, e, f (the
// other): VTK wants the first triangle turned away from the second (right-
// hand rule), the opposite of its tetrahedron. The cell loops take a prism
// either way round, so its turn is read from the coordinates X(3, NP) and
// the triangles' second and third corners are exchanged where it is VTK's
// wrong one. Without coordinates the words stand as they are.
void set_wedge(VtkCell& c, const std::int32_t* el, const double* X, int a, int b, int cc, int d, int e,
               int f) {
  if (el != nullptr && X != nullptr) {
    auto at = [&](int w) { return X + 3 * (static_cast<std::int64_t>(el[w - 1]) - 1); };
    if (tet_volume6(at(a), at(b), at(cc), at(d)) > 0.0) {
      std::swap(b, cc);
      std::swap(e, f);
    }
  }
  set_cell(c, 13, {a, b, cc, d, e, f});
}

// The VTK cell of element row `el`; false for a kind without one. VTK wants
// the first face of a hexahedron turned towards the second (right-hand rule)
// and a tetrahedron's first three corners turned towards the fourth: the
// hexahedron rows put nodes 1-4 the other way round, and the 10- and 11-node
// rows (corner 4 at the origin of their kernel) their corners too, so the
// slots mirror them (the two faces exchanged; corners 2 and 3 exchanged with
// their edges) and every cell the input accepts has a positive VTK volume.
// Prisms are turned by their coordinates X (set_wedge).
}  // namespace

bool vtk_cell(std::int32_t NETIP, std::int32_t NNODE, const std::int32_t* el, VtkCell& c,
              const double* X) {
  if (NETIP == 2) {
    if (NNODE >= 4 && NNODE <= 7) set_cell(c, 9, {1, 2, 3, 4});
    else if (NNODE == 8) set_cell(c, 23, {1, 2, 3, 4, 5, 6, 7, 8});
    else if (NNODE == 9) set_cell(c, 28, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    else return false;
    return true;
  }
  if (NETIP != 3) return false;
  switch (NNODE) {
    case 4:
    case 5: set_cell(c, 10, {1, 2, 3, 4}); return true;
    case 6:
      // A tetrahedron row of a cell table has 0 in words 5 and 6.
      if (el != nullptr && el[4] == 0) set_cell(c, 10, {1, 2, 3, 4});
      else set_wedge(c, el, X, 1, 2, 3, 4, 5, 6);
      return true;
    case 8:
      if (el == nullptr || (el[4] != 0 && el[2] != el[3]))
        set_cell(c, 12, {5, 6, 7, 8, 1, 2, 3, 4});
      else if (el[4] == 0)
        set_cell(c, 10, {1, 2, 3, 4});
      else
        set_wedge(c, el, X, 1, 2, 3, 5, 6, 7);
      return true;
    case 10:
    case 11: set_cell(c, 24, {1, 3, 2, 4, 7, 6, 5, 8, 10, 9}); return true;
    case 20:
    case 21:
      set_cell(c, 25, {5, 6, 7, 8, 1, 2, 3, 4, 13, 14, 15, 16, 9, 10, 11, 12, 17, 18, 19, 20});
      return true;
    default: return false;
  }
}

namespace {


std::string no_vtk_cell_message(std::int32_t NETIP, std::int32_t NNODE) {
  return std::string("VTK RESULT FILE (IBOUND NOT 0): NO VTK CELL FOR ") +
         (NETIP == 2 ? "PLANE" : NETIP == 3 ? "SPATIAL" : "NETIP=" + std::to_string(NETIP)) +
         " ELEMENTS OF " + std::to_string(NNODE) + " NODES (NP2DMX); CHOOSE IBOUND = 0";
}

void append_int(std::string& s, long long v) {
  char b[24];
  auto r = std::to_chars(b, b + sizeof b, v);
  s.append(b, r.ptr);
}

// --- universal result datasets ----------------------------------------------

std::string i10(long long v) { return fio::format_lines("(I10)", {v}).front(); }

using unv::date_block;
using unv::id_records;

void header_records(int unit, std::initializer_list<fio::Item> rec6,
                    std::initializer_list<fio::Item> rec7, std::string_view time_fmt,
                    std::string_view time_fmt_wide, double TIME, Items& buf) {
  fio::write_fmt(unit, "(6I10)", rec6);
  fio::write_fmt(unit, "(8I10)", rec7);
  buf.assign(1, fio::Item(TIME));
  resnum::write_line(unit, time_fmt, time_fmt_wide, buf);
}

// Words of element row `el` listed by dataset 71 of the same file, in its
// order, into words[]; their count.
int listed_words(std::int32_t NETIP, std::int32_t NDIM, const std::int32_t* el, int* words) {
  if (NETIP == 2) {
    static constexpr int quad8[8] = {1, 5, 2, 6, 3, 7, 4, 8};
    const int m = NDIM < 8 ? 4 : 8;
    for (int j = 0; j < m; ++j) words[j] = m == 4 ? j + 1 : quad8[j];
    return m;
  }
  return spatial_element_words(el, NDIM, NDIM, words);
}

void node_line(int unit, std::int64_t N) { fio::write_fmt(unit, "(I10)", {static_cast<long long>(N)}); }

void write_unv_results(const double* GNODE, const std::string& TITLE, double TIME, std::int32_t K,
                       std::int32_t IAN, std::int32_t NP, int unit, std::int32_t IQ,
                       std::int32_t NET, const std::int32_t* NEL, const double* PRIT,
                       const double* CCORD, const double* CORD, std::int32_t NDIM,
                       std::int32_t NETIP, double PENALT, std::int32_t IDPRIT, std::int32_t ISRPS,
                       const double* SILE, const double* SHEAR, const std::vector<double>& P) {
  Items buf;
  buf.reserve(8);
  const int KA = IAN <= 1 ? 1 : 4;
  auto rec7_R = [&](void) {
    if (IAN <= 1) fio::write_fmt(unit, "(8I10)", {1, 1, K});
    else fio::write_fmt(unit, "(8I10)", {2, 1, K, K});
  };
  auto cur = [&](int k, std::int64_t N) { return GNODE[12 * (N - 1) + 2 * (k - 1) + 1]; };
  const int lang = (ISRPS == 0 || ISRPS == 1) ? ISRPS : -1;
  const int ncomp = NETIP >= 3 ? 3 : std::max(NETIP, 0);

  // 1: velocities.
  {
    int Q = 0;
    std::string label;
    if (IQ == 0) { Q = 8; label = lang == 1 ? "NODAL TRANSLATIONS AND ROTATIONS" : "CVORNE TRANSLACIJE I ROTACIJE"; }
    else if (IQ == 1) { Q = 11; label = lang == 1 ? "NODAL VELOCITIES AND ANGLE VELOCITIES" : "CVORNE BRZINE I UGAONE BRZINE"; }
    else if (IQ == 2) { Q = 12; label = lang == 1 ? "NODAL ACCELERATIONS AND ANGLE ACCELERATIONS" : "CVORNA UBRZANJA I UGAONA UBRZANJA"; }
    std::vector<std::string> ids;
    if (lang >= 0) {
      if (Q != 0) ids.push_back(label);
      for (auto& l : date_block(lang, K)) ids.push_back(l);
    }
    delimiter(unit);
    fio::write_fmt(unit, "(I6)", {55});
    id_records(unit, TITLE, ids);
    fio::write_fmt(unit, "(6I10)", {1, KA, 2, Q, 4, 3});
    rec7_R();
    buf.assign(1, fio::Item(TIME));
    resnum::write_line(unit, "(1PE13.5)", "(1PE13.5E3)", buf);
    for (std::int64_t N = 1; N <= NP; ++N) {
      node_line(unit, N);
      buf.clear();
      for (int k = 1; k <= 3; ++k) buf.emplace_back(k <= ncomp ? cur(k, N) : 0.0);
      resnum::write_line(unit, "(1P6E20.12)", "(1P6E20.12E3)", buf);
    }
    delimiter(unit);
  }

  // 2: fluid pressures at element nodes.
  {
    delimiter(unit);
    fio::write_fmt(unit, "(I6)", {57});
    id_records(unit, TITLE, {"PRITISCI U FLUIDU", "DATUM I VREME", "PRAZNA", "SLUCAJ OPTERECENJA:" + i10(K)});
    header_records(unit, {1, 1, 4, 20, 2, 6}, {1, 1, K}, "(1PE13.2)", "(1PE13.2E3)", TIME, buf);
    auto group = [&](std::int64_t I, std::initializer_list<double> values) {
      fio::write_fmt(unit, "(4I10)", {static_cast<long long>(I), 1, static_cast<int>(values.size()), 6});
      for (double v : values) {
        buf.assign({fio::Item(v), fio::Item(0.0), fio::Item(0.0), fio::Item(0.0), fio::Item(0.0),
                    fio::Item(0.0)});
        resnum::write_line(unit, "(1P6E13.5)", "(1P6E13.5E3)", buf);
      }
    };
    auto prit = [&](int j, std::int64_t I) {
      return j <= IDPRIT ? PRIT[(j - 1) + static_cast<std::int64_t>(IDPRIT) * (I - 1)] : 0.0;
    };
    int words[20];
    for (std::int64_t I = 1; I <= NET; ++I) {
      const std::int32_t* el = row_of(NEL, NDIM, I);
      auto p = [&](int j) { return cur(4, el[j - 1]); };
      if (PENALT <= 1.0) {
        if (NETIP == 2) {
          if (NDIM == 9)
            group(I, {p(1), (p(1) + p(2)) / 2, p(2), (p(2) + p(3)) / 2, p(3), (p(3) + p(4)) / 2, p(4),
                      (p(1) + p(4)) / 2});
          else
            group(I, {p(1), p(2), p(3), p(4)});
        } else if (NETIP == 3) {
          // The element-node pressures of the mixed form: the nodal pressure
          // every format carries, at the nodes dataset 71 lists.
          const int m = listed_words(NETIP, NDIM, el, words);
          fio::write_fmt(unit, "(4I10)", {static_cast<long long>(I), 1, m, 6});
          for (int j = 0; j < m; ++j) {
            const std::int64_t N = el[words[j] - 1];
            buf.assign({fio::Item(N >= 1 && N <= NP ? P[N - 1] : 0.0), fio::Item(0.0), fio::Item(0.0),
                        fio::Item(0.0), fio::Item(0.0), fio::Item(0.0)});
            resnum::write_line(unit, "(1P6E13.5)", "(1P6E13.5E3)", buf);
          }
        }
      } else if (NETIP == 2 && NDIM == 9 && IDPRIT >= plane_recovery_points(NDIM)) {
        // The element's recovered pressure field at the nodes dataset 71
        // lists (corners and mid-sides), from which NODPRS averages the
        // nodal pressure.
        double X[9], Y[9], q[9];
        for (int j = 0; j < 9; ++j) {
          const std::int64_t N = el[j];
          X[j] = N >= 1 && N <= NP ? CCORD[3 * (N - 1)] : 0.0;
          Y[j] = N >= 1 && N <= NP ? CCORD[3 * (N - 1) + 1] : 0.0;
        }
        plane_recovered_pressure(PRIT + static_cast<std::int64_t>(IDPRIT) * (I - 1), X, Y, 9, q);
        group(I, {q[0], q[4], q[1], q[5], q[2], q[6], q[3], q[7]});
      } else {
        const int m = listed_words(NETIP, NDIM, el, words);
        fio::write_fmt(unit, "(4I10)", {static_cast<long long>(I), 1, m, 6});
        for (int r = 0; r < m; ++r) {
          buf.assign({fio::Item(prit(1, I)), fio::Item(0.0), fio::Item(0.0), fio::Item(0.0),
                      fio::Item(0.0), fio::Item(0.0)});
          resnum::write_line(unit, "(1P6E13.5)", "(1P6E13.5E3)", buf);
        }
      }
    }
    delimiter(unit);
  }

  // 3-6: scalar and vector nodal datasets with the short English ID lines.
  auto nodal = [&](const char* label, int model, int characteristic, int specific, int ndv,
                   auto&& values, const char* fmt, const char* fmt_wide) {
    delimiter(unit);
    fio::write_fmt(unit, "(I6)", {55});
    std::vector<std::string> ids{label};
    for (auto& l : date_block(2, K)) ids.push_back(l);
    id_records(unit, TITLE, ids);
    header_records(unit, {model, 1, characteristic, specific, 2, ndv}, {1, 1, K}, "(1PE13.2)",
                   "(1PE13.2E3)", TIME, buf);
    for (std::int64_t N = 1; N <= NP; ++N) {
      node_line(unit, N);
      buf.clear();
      values(N, buf);
      resnum::write_line(unit, fmt, fmt_wide, buf);
    }
    delimiter(unit);
  };
  nodal(" NODAL TEMPERATURE", 2, 1, 5, 1,
        [&](std::int64_t N, Items& b) { b.emplace_back(cur(5, N)); }, "(1PE13.2)", "(1PE13.2E3)");
  nodal(" SHEAR STRESSES", 2, 2, 12, 3,
        [&](std::int64_t N, Items& b) {
          for (int k = 0; k < 3; ++k) b.emplace_back(SHEAR[3 * (N - 1) + k]);
        },
        "(1P6E13.5)", "(1P6E13.5E3)");
  nodal(" PRESSURES AT NODES", 2, 1, 13, 1,
        [&](std::int64_t N, Items& b) { b.emplace_back(P[N - 1]); }, "(1P6E13.5)", "(1P6E13.5E3)");
  nodal(" WALL FORCES AT NODES", 2, 2, 123, 3,
        [&](std::int64_t N, Items& b) {
          for (int k = 0; k < 3; ++k)
            b.emplace_back(k < ncomp ? SILE[static_cast<std::int64_t>(NETIP) * (N - 1) + k] : 0.0);
        },
        "(1P6E13.5)", "(1P6E13.5E3)");

  // 7: mesh displacement.
  {
    std::vector<std::string> ids;
    if (lang >= 0) {
      if (IQ == 1) ids.push_back(lang == 1 ? "NODAL TRANSLATIONS AND ROTATIONS" : "CVORNE TRANSLACIJE I ROTACIJE");
      for (auto& l : date_block(lang, K)) ids.push_back(l);
    }
    delimiter(unit);
    fio::write_fmt(unit, "(I6)", {55});
    id_records(unit, TITLE, ids);
    fio::write_fmt(unit, "(6I10)", {1, KA, 3, 8, 2, 6});
    rec7_R();
    buf.assign(1, fio::Item(TIME));
    resnum::write_line(unit, "(1PE13.5)", "(1PE13.5E3)", buf);
    for (std::int64_t N = 1; N <= NP; ++N) {
      node_line(unit, N);
      buf.clear();
      for (int k = 0; k < 6; ++k)
        buf.emplace_back(k < ncomp ? CCORD[3 * (N - 1) + k] - CORD[3 * (N - 1) + k] : 0.0);
      resnum::write_line(unit, "(1P6E13.5)", "(1P6E13.5E3)", buf);
    }
    delimiter(unit);
  }
}

// --- values at the mid-side and centre nodes of quadratic elements --------------

// A node of an element that is no corner, with the corners (1-based words
// of the element row) whose mean a linear field takes there.
struct MidNode {
  int slot;
  int n;
  int corner[8];
};

// Plane 8- and 9-node quadrilaterals: mid-sides 5 (1-2), 6 (2-3), 7 (3-4),
// 8 (4-1), centre 9.
constexpr MidNode PLANE_MID[] = {{5, 2, {1, 2}}, {6, 2, {2, 3}}, {7, 2, {3, 4}}, {8, 2, {4, 1}},
                                 {9, 4, {1, 2, 3, 4}}};
// Tetrahedra: edge nodes 5 (1-2), 6 (2-3), 7 (3-1), 8 (1-4), 9 (2-4),
// 10 (3-4), centre 11; the 5-node cell's centre is node 5.
constexpr MidNode TET_MID[] = {{5, 2, {1, 2}}, {6, 2, {2, 3}}, {7, 2, {3, 1}}, {8, 2, {1, 4}},
                               {9, 2, {2, 4}}, {10, 2, {3, 4}}, {11, 4, {1, 2, 3, 4}}};
constexpr MidNode TET5_MID[] = {{5, 4, {1, 2, 3, 4}}};
// Hexahedra: mid-sides 9-12 of the face 1-4, 13-16 of the face 5-8, 17-20
// between the two, centre 21.
constexpr MidNode HEX_MID[] = {{9, 2, {1, 2}},   {10, 2, {2, 3}}, {11, 2, {3, 4}}, {12, 2, {4, 1}},
                               {13, 2, {5, 6}},  {14, 2, {6, 7}}, {15, 2, {7, 8}}, {16, 2, {8, 5}},
                               {17, 2, {1, 5}},  {18, 2, {2, 6}}, {19, 2, {3, 7}}, {20, 2, {4, 8}},
                               {21, 8, {1, 2, 3, 4, 5, 6, 7, 8}}};

struct MidTable {
  const MidNode* node = nullptr;
  int count = 0;
  int corners = 0;
};

MidTable mid_nodes(std::int32_t NETIP, std::int32_t NDIM) {
  if (NETIP == 2 && (NDIM == 8 || NDIM == 9)) return {PLANE_MID, NDIM - 4, 4};
  if (NETIP == 3 && NDIM == 5) return {TET5_MID, 1, 4};
  if (NETIP == 3 && (NDIM == 10 || NDIM == 11)) return {TET_MID, NDIM - 4, 4};
  if (NETIP == 3 && (NDIM == 20 || NDIM == 21)) return {HEX_MID, NDIM - 8, 8};
  return {};
}

// Rows of the element table with the nodes of a MidNode table: for every
// element row `el` and every node `mn` of `t` that is no corner of any
// element and whose corners are all nodes, f(el, mn, N, c) with the node N
// and its corners c[0..mn.n-1].
template <class F>
void for_each_mid_node(const MidTable& t, std::int32_t NP, std::int32_t NET, const std::int32_t* NEL,
                       std::int32_t NDIM, F&& f) {
  auto node_of = [&](const std::int32_t* el, int slot) -> std::int64_t {
    const std::int64_t n = el[slot - 1];
    return n >= 1 && n <= NP ? n : 0;
  };
  std::vector<char> corner(static_cast<std::size_t>(NP) + 1, 0);
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = row_of(NEL, NDIM, I);
    for (int j = 1; j <= t.corners; ++j) corner[node_of(el, j)] = 1;
  }
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = row_of(NEL, NDIM, I);
    for (int m = 0; m < t.count; ++m) {
      const MidNode& mn = t.node[m];
      const std::int64_t N = node_of(el, mn.slot);
      if (N == 0 || corner[N]) continue;
      std::int64_t c[8];
      bool complete = true;
      for (int j = 0; j < mn.n; ++j) complete = complete && (c[j] = node_of(el, mn.corner[j])) != 0;
      if (complete) f(el, mn, N, c);
    }
  }
}

}  // namespace

// The nodal pressure of every result format, NP values. Pressure is an
// unknown of the corners only in the mixed form (PENALT <= 1): a viewer that
// interpolates the nodal values would draw zeros between the corners, so the
// mid-side, edge and centre nodes get the value the element's pressure takes
// there, the mean of its corners, as dataset 57 of the plane elements does.
// Corner values, and every value of the penalty form, are the node records'.
std::vector<double> result_pressures(const double* GNODE, std::int32_t NP, std::int32_t NET,
                                     const std::int32_t* NEL, std::int32_t NDIM, std::int32_t NETIP,
                                     double PENALT) {
  std::vector<double> p(static_cast<std::size_t>(std::max<std::int32_t>(NP, 0)));
  auto pressure = [&](std::int64_t N) { return GNODE[12 * (N - 1) + 7]; };
  for (std::int64_t N = 1; N <= NP; ++N) p[N - 1] = pressure(N);
  if (!(PENALT <= 1.0)) return p;
  for_each_mid_node(mid_nodes(NETIP, NDIM), NP, NET, NEL, NDIM,
                    [&](const std::int32_t*, const MidNode& mn, std::int64_t N, const std::int64_t* c) {
                      double sum = 0.0;
                      for (int j = 0; j < mn.n; ++j) sum += pressure(c[j]);
                      p[N - 1] = sum / mn.n;
                    });
  return p;
}

namespace {

void write_vtk_results(const double* GNODE, std::int32_t NP, int unit, const double* CCORD,
                       const double* CORD, std::int32_t NETIP, const double* SHEAR,
                       const std::vector<double>& P) {
  Items buf;
  buf.reserve(3);
  const int ncomp = NETIP >= 3 ? 3 : std::max(NETIP, 0);
  auto cur = [&](int k, std::int64_t N) { return GNODE[12 * (N - 1) + 2 * (k - 1) + 1]; };
  fio::write_fmt(unit, "(A,I0)", {"POINT_DATA ", static_cast<long long>(NP)});
  auto vectors = [&](const char* name, auto&& value) {
    fio::write_record(unit, std::string("VECTORS ") + name + " double");
    for (std::int64_t N = 1; N <= NP; ++N) {
      buf.clear();
      for (int k = 1; k <= 3; ++k) buf.emplace_back(value(k, N));
      resnum::write_line(unit, "(1P3E17.8)", "(1P3E17.8E3)", buf);
    }
  };
  auto scalars = [&](const char* name, auto&& value) {
    fio::write_record(unit, std::string("SCALARS ") + name + " double 1");
    fio::write_record(unit, "LOOKUP_TABLE default");
    for (std::int64_t N = 1; N <= NP; ++N) {
      buf.assign(1, fio::Item(value(N)));
      resnum::write_line(unit, "(1PE17.8)", "(1PE17.8E3)", buf);
    }
  };
  vectors("Velocities", [&](int k, std::int64_t N) { return k <= ncomp ? cur(k, N) : 0.0; });
  scalars("ElPotential", [&](std::int64_t N) { return cur(5, N); });
  vectors("ShearStress", [&](int k, std::int64_t N) { return SHEAR[3 * (N - 1) + k - 1]; });
  scalars("Pressures", [&](std::int64_t N) { return P[N - 1]; });
  vectors("Displacements", [&](int k, std::int64_t N) {
    return k <= ncomp ? CCORD[3 * (N - 1) + k - 1] - CORD[3 * (N - 1) + k - 1] : 0.0;
  });
}

// The result part being written on `unit`: unless complete() is called, a
// stop cuts the file back to where the part began (a step file, which began
// empty, is removed), so that no reader meets a half-written result. While the
// part is written, a second signal, which ends the process at once, does the
// same through the signal handler. complete() flushes the part, so that it is
// whole on disk however the run ends later.
class PartialResult {
 public:
  PartialResult(int unit, bool step_file) : unit_(unit), step_file_(step_file) {
    fio::flush_unit(unit);
    path_ = fio::unit_path(unit);
    const int fd = fio::unit_descriptor(unit);
    if (fd >= 0 && !step_file) keep_ = ::lseek(fd, 0, SEEK_CUR);
    if (keep_ < 0) keep_ = 0;
    if (fd >= 0) handle_ = guard_file(path_, fd, keep_, step_file);
  }
  PartialResult(const PartialResult&) = delete;
  PartialResult& operator=(const PartialResult&) = delete;
  void complete() {
    fio::flush_unit(unit_);
    release_file_guard(handle_);
    done_ = true;
  }
  ~PartialResult() {
    if (done_) return;
    release_file_guard(handle_);
    try {
      fio::close_unit(unit_, step_file_);
    } catch (...) {
    }
    if (path_.empty()) return;
    if (step_file_) std::remove(path_.c_str());
    else (void)::truncate(path_.c_str(), keep_);
  }

 private:
  int unit_;
  bool step_file_;
  std::string path_;
  off_t keep_ = 0;
  int handle_ = -1;
  bool done_ = false;
};

}  // namespace

std::vector<std::string> unv::date_block(int lang, std::int32_t K) {
  const std::string k = i10(K);
  if (lang == 1) return {"DATE AND TIME", "EMPTY", "LOAD CASE         :" + k};
  if (lang == 0) return {"DATUM I VREME", "PRAZNA", "SLUCAJ OPTERECENJA:" + k};
  if (lang == 2) return {" DATE", " EMPTY", " LOAD CASE" + k};
  return {};
}

void unv::id_records(int unit, std::string_view TITLE, const std::vector<std::string>& lines) {
  std::string t(TITLE.substr(0, std::min<std::size_t>(80, TITLE.size())));
  t.resize(80, ' ');
  fio::write_record(unit, t);
  int n = 1;
  for (const auto& l : lines) {
    if (n == 5) break;
    fio::write_record(unit, l);
    ++n;
  }
  for (; n < 5; ++n) fio::write_record(unit, "");
}

std::string result_files_input_error(std::int32_t IBOUND, std::int32_t NETIP, std::int32_t NDIM) {
  if (IBOUND == 0) return {};
  VtkCell c;
  if (vtk_cell(NETIP, NDIM, nullptr, c)) return {};
  return no_vtk_cell_message(NETIP, NDIM);
}

void TGRAFC_VTK(const double* CCORD, std::int32_t NP, std::int32_t IUNIT) {
  fio::rewind_unit(IUNIT);
  fio::write_record(IUNIT, "# vtk DataFile Version 3.0");
  fio::write_record(IUNIT, "Example VTK");
  fio::write_record(IUNIT, "ASCII");
  fio::write_record(IUNIT, "DATASET UNSTRUCTURED_GRID");
  fio::write_fmt(IUNIT, "(A,I0,A)", {"POINTS ", static_cast<long long>(NP), " double"});
  Items buf;
  buf.reserve(3);
  for (std::int64_t N = 1; N <= NP; ++N) {
    const double* x = CCORD + 3 * (N - 1);
    buf.assign({fio::Item(x[0]), fio::Item(x[1]), fio::Item(x[2])});
    resnum::write_line(IUNIT, "(1P3E21.12)", "(1P3E21.12E3)", buf);
  }
}

void TGRELE_VTK(const std::int32_t* NEL, std::int32_t NNODE, std::int32_t NET,
                std::int32_t /*ONE*/, std::int32_t IUNIT, std::int32_t NETIP, std::int32_t NDIM,
                const double* X) {
  VtkCell c;
  if (!vtk_cell(NETIP, NNODE, nullptr, c)) fatal(no_vtk_cell_message(NETIP, NNODE), EXIT_INPUT);
  long long size = 0;
  for (std::int64_t I = 1; I <= NET; ++I) {
    vtk_cell(NETIP, NNODE, row_of(NEL, NDIM, I), c);
    size += c.n + 1;
  }
  fio::write_fmt(IUNIT, "(A,I0,1X,I0)", {"CELLS ", static_cast<long long>(NET), size});
  std::string line;
  line.reserve(256);
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = row_of(NEL, NDIM, I);
    vtk_cell(NETIP, NNODE, el, c, X);
    line.clear();
    append_int(line, c.n);
    for (int j = 0; j < c.n; ++j) {
      line += ' ';
      append_int(line, static_cast<long long>(el[c.slot[j] - 1]) - 1);
    }
    fio::write_record(IUNIT, line);
  }
  fio::write_fmt(IUNIT, "(A,I0)", {"CELL_TYPES ", static_cast<long long>(NET)});
  for (std::int64_t I = 1; I <= NET; ++I) {
    vtk_cell(NETIP, NNODE, row_of(NEL, NDIM, I), c);
    line.clear();
    append_int(line, c.type);
    fio::write_record(IUNIT, line);
  }
}

void plane_midside_wall_shear(double* SHEAR, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
                              std::int32_t NDIM, const std::int32_t* ID, const double* GNODE) {
  if (SHEAR == nullptr || ID == nullptr || NP < 1) return;
  const MidTable t = mid_nodes(2, NDIM);
  auto wall = [&](std::int64_t N) { return ID[6 * (N - 1)] == 0 && ID[6 * (N - 1) + 1] == 0; };
  const WallRule& rule = WallRule::in_force(NP, GNODE);
  for_each_mid_node(t, NP, NET, NEL, NDIM, [&](const std::int32_t* el, const MidNode& mn, std::int64_t N,
                                                const std::int64_t* c) {
    if (mn.n != 2 || !wall(c[0]) || !wall(c[1])) return;
    // A side the fluid flows through (an inlet or outlet) is no wall.
    if (plane_side_flows(el, NDIM, mn.corner[0] - 1, mn.corner[1] - 1, rule)) return;
    double* own = SHEAR + 3 * (N - 1);
    if (own[0] != 0.0 || own[1] != 0.0 || own[2] != 0.0) return;
    for (int k = 0; k < 3; ++k) own[k] = 0.5 * (SHEAR[3 * (c[0] - 1) + k] + SHEAR[3 * (c[1] - 1) + k]);
  });
}

void STAGP1(const double* GNODE, const std::string& TITLE, double TIME, std::int32_t KKORAK,
            std::int32_t IAN, std::int32_t NP, std::int32_t& IUNIT, std::int32_t IQ,
            std::int32_t NET, const std::int32_t* NEL, const double* PRIT, const double* CCORD,
            const double* CORD, std::int32_t NDIM, std::int32_t NETIP, double PENALT,
            std::int32_t IDPRIT, std::int32_t ISRPS, const double* SILE, const double* SHEAR,
            const std::int32_t* ID, std::int32_t IBOUND) {
  const std::int32_t NPRINT = ANCTRL.NPRINT;
  const bool vtk = IBOUND != 0;
  if (vtk) {
    // Refuse before any file is touched.
    const std::string e = result_files_input_error(IBOUND, NETIP, NDIM);
    if (!e.empty()) fatal(e, EXIT_INPUT);
  }
  std::optional<PartialResult> part;
  if (NPRINT != 0 || vtk) {
    IUNIT = step_file_unit(KKORAK);
    const std::string name = "GOLT" + DIGIT4(KKORAK) + (vtk ? ".vtk" : ".UNV");
    fio::OpenSpec how;
    how.path = name;
    how.status = fio::Status::Replace;
    std::string err;
    if (!fio::open_unit(IUNIT, how, &err))
      fatal("CANNOT OPEN THE RESULT FILE " + name + (err.empty() ? "" : ": " + err));
    note_result_file(name);
    part.emplace(IUNIT, true);
    // The file of the previous printed step is complete now.
    const std::int32_t interval = NPRINT > 0 ? NPRINT : 1;
    if (KKORAK > 1 && KKORAK - interval >= 1) {
      const std::int32_t prev = step_file_unit(KKORAK - interval);
      if (prev != IUNIT) fio::close_unit(prev);
    }
    std::int32_t nnode = NDIM;
    if (!vtk) {
      TGRAFC(CORD, NP, IUNIT);
      TGRBFC(CORD, NP, IUNIT, ID);
      TGRELE(NEL, nnode, NET, 1, IUNIT, NETIP, NDIM);
    } else {
      TGRAFC_VTK(CCORD, NP, IUNIT);
      TGRELE_VTK(NEL, nnode, NET, 1, IUNIT, NETIP, NDIM, CCORD);
    }
  } else {
    part.emplace(IUNIT, false);   // the results appended to the graphics file
  }
  debug_name("STAGP1");
  const std::vector<double> P = result_pressures(GNODE, NP, NET, NEL, NDIM, NETIP, PENALT);
  if (!vtk)
    write_unv_results(GNODE, TITLE, TIME, KKORAK, IAN, NP, IUNIT, IQ, NET, NEL, PRIT, CCORD, CORD,
                      NDIM, NETIP, PENALT, IDPRIT, ISRPS, SILE, SHEAR, P);
  else
    write_vtk_results(GNODE, NP, IUNIT, CCORD, CORD, NETIP, SHEAR, P);
  part->complete();
}

}  // namespace golt
