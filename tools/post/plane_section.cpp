// PLNOUT, STAGPP and the plane node, face and element writers (see
// plane_section.hpp).
#include "tools/post/plane_section.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "output/result_files.hpp"
#include "output/result_numbers.hpp"

namespace golt {

namespace {

// Cuts a mesh with a horizontal plane and writes the nodes, element faces and step results found
// there as one universal file. A single tolerance test, in_plane, decides membership for nodes and
// faces alike, and find_face builds on it for both the face listing and the pressure filter.
// PLNOUT validates everything, opens the file, and runs PLNNOD, PLNELM and STAGPP in that order on
// the same unit; PLNNOD must come first because it rewinds.
constexpr int PLANE_UNIT = 31;
// Must be at least 8, since PLNELM overwrites the first eight entries of such a list for 8-node
// faces.
constexpr int FACE_LIST = 10;

bool in_plane(RView2 CORD, std::int64_t N, double Z0) {
  return std::fabs(CORD(3, N) - Z0) < PLANE_TOLERANCE;
}

// Puts the four entries of `f` in their cyclic order around the face: by
// angle about their centre in the plane, starting at the first entry and
// turning towards the second when the two are adjacent.
void cyclic_order(RView2 CORD, std::int32_t* f) {
  // The plane is horizontal, so x and y alone fix the order of the corners and z can be ignored.
  double cx = 0.0, cy = 0.0;
  for (int k = 0; k < 4; ++k) {
    cx += CORD(1, f[k]) / 4.0;
    cy += CORD(2, f[k]) / 4.0;
  }
  struct Corner {
    double angle;
    std::int32_t node;
  } c[4];
  for (int k = 0; k < 4; ++k)
    c[k] = {std::atan2(CORD(2, f[k]) - cy, CORD(1, f[k]) - cx), f[k]};
  const std::int32_t first = f[0], second = f[1];
  std::sort(c, c + 4, [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
  // Ends because first is one of the four sorted corners; the copy below then rotates the order to
  // begin with it.
  int s = 0;
  while (c[s].node != first) ++s;
  for (int k = 0; k < 4; ++k) f[k] = c[(s + k) % 4].node;
  // Corners (0,0), (0,1), (1,0), (1,1) sort by angle to first, third, fourth, second. The second
  // entry is then last, and the swap gives first, second, fourth, third. When the first two are
  // diagonal, the second lands in f[2] and the anticlockwise order stays.
  if (f[3] == second) std::swap(f[1], f[3]);  // the other way round
}

// The checks of the face finder for elements IE1..IE2.
void check_faces(std::string_view routine, IView2 NEL, RView2 CORD, std::int64_t IE1,
                 std::int64_t IE2) {
  post::require_range(routine, "ELEMENTS", IE1, IE2, NEL.n2, "NET");
  for (std::int64_t IE = IE1; IE <= IE2; ++IE)
    for (std::int64_t k = 1; k < NEL.n1; ++k) post::node_of(routine, NEL, k, IE, CORD.n2, true);
}

// Stops once room entries are stored, so the count may be less than the nodes in the plane. Only
// the first four are put in cyclic order; later entries keep their order in the element row. Node
// numbers must already have passed check_faces.
std::int32_t find_face(IView2 NEL, RView2 CORD, double Z0, std::int32_t* list, std::int64_t room,
                       std::int64_t IE) {
  std::int32_t count = 0;
  // The last row of NEL holds no node number, hence the strict bound.
  for (std::int64_t k = 1; k < NEL.n1 && count < room; ++k) {
    const std::int32_t N = NEL(k, IE);
    // The zero test has to come first, because node numbers start at 1 and CORD has no column for
    // 0.
    if (N != 0 && in_plane(CORD, N, Z0)) list[count++] = N;
  }
  if (count >= 4) cyclic_order(CORD, list);
  return count;
}

bool has_face(IView2 NEL, RView2 CORD, double Z0, std::int64_t IE) {
  std::int32_t list[FACE_LIST];
  return find_face(NEL, CORD, Z0, list, FACE_LIST, IE) >= 4;
}

void check_plnelm(std::string_view routine, IView2 NEL, std::int32_t NN, std::int64_t IE1,
                  std::int64_t IE2, RView2 CORD) {
  if (NN >= 10)
    post::refuse(routine, "NODE COUNT " + std::to_string(NN) + ": PLANE FACES HAVE 4 OR 8 NODES");
  // Needed because 8-node faces are copied from the element's rows up to 8, whatever nodes lie in
  // the plane.
  if (NN >= 8) post::require_row(routine, NEL, 8);
  check_faces(routine, NEL, CORD, IE1, IE2);
}

}  // namespace

void PLNFND(IView2 NEL, RView2 CORD, double Z0, std::span<std::int32_t> LIST,
            std::int32_t& COUNT, std::int32_t IE) {
  check_faces("PLNFND", NEL, CORD, IE, IE);
  // cyclic_order always works on four entries, so a shorter list could never hold a face.
  if (LIST.size() < 4) post::refuse("PLNFND", "A FACE LIST OF FEWER THAN 4 ENTRIES");
  COUNT = find_face(NEL, CORD, Z0, LIST.data(), static_cast<std::int64_t>(LIST.size()), IE);
}

void PLNNOD(RView2 CORD, std::int32_t FIRST, std::int32_t LAST, std::int32_t IUNIT, double Z0) {
  post::require_range("PLNNOD", "NODES", FIRST, LAST, CORD.n2, "NP");
  // Anything written on the unit earlier is overwritten, so this dataset has to be the first of
  // its file.
  fio::rewind_unit(IUNIT);
  fio::write_fmt(IUNIT, "(I6)", {-1});
  fio::write_fmt(IUNIT, "(I6)", {15});
  std::vector<fio::Item> v;
  for (std::int64_t I = FIRST; I <= LAST; ++I) {
    if (!in_plane(CORD, I, Z0)) continue;
    v.assign({fio::Item(static_cast<long long>(I)), fio::Item(0), fio::Item(0), fio::Item(8),
              fio::Item(CORD(1, I)), fio::Item(CORD(2, I)), fio::Item(CORD(3, I))});
    resnum::write_line(IUNIT, "(4I10,3E13.5)", "(4I10,3E13.5E3)", v);
  }
  post::delimiter(IUNIT);
}

void PLNELM(IView2 NEL, std::int32_t NN, std::int32_t FIRST, std::int32_t LAST,
            std::int32_t IUNIT, double Z0, RView2 CORD) {
  check_plnelm("PLNELM", NEL, NN, FIRST, LAST, CORD);
  const int count = NN >= 8 ? 8 : 4;
  post::delimiter(IUNIT);
  fio::write_fmt(IUNIT, "(I6)", {71});
  std::int32_t list[FACE_LIST];
  for (std::int64_t IE = FIRST; IE <= LAST; ++IE) {
    if (find_face(NEL, CORD, Z0, list, FACE_LIST, IE) < 4) continue;
    // Here find_face served only as the test for a face: its list is replaced by the element's own
    // eight nodes in the fixed order, not by the nodes found in the plane.
    if (count == 8)
      for (int k = 0; k < 8; ++k) list[k] = NEL(post::EIGHT_NODE_ORDER[k], IE);
    post::face_element(IUNIT, IE, count, list);
  }
  post::delimiter(IUNIT);
}

void STAGPP(const post::StepResults& s, std::int32_t IAN, std::int32_t IUNIT, std::int32_t IND,
            IView2 NEL, RView2 CORD, std::int32_t N1, std::int32_t N2, std::int32_t IE1,
            std::int32_t IE2, std::int32_t NVAL, double Z0) {
  if (NVAL < 1 || NVAL > 6)
    post::refuse("STAGPP", "NVAL = " + std::to_string(NVAL) + ", 1 TO 6 DEGREES OF FREEDOM");
  post::require_range("STAGPP", "NODES", N1, N2, CORD.n2, "NP");
  // The same range is tested against both arrays, since each node is located through CORD and its
  // values are read from GNODE.
  post::require_range("STAGPP", "NODES", N1, N2, s.GNODE.n3, "NP");
  // Element records are written only above this PENALT, so below it the element range and
  // pressures are not checked.
  if (s.PENALT > 1.0) {
    check_faces("STAGPP", NEL, CORD, IE1, IE2);
    post::require_pressures("STAGPP", s, IE1, IE2);
  }
  debug_name("STAGP1");
  std::vector<fio::Item> v;
  v.reserve(6);
  post::nodal_header(IUNIT, s, IAN, IND, 0, post::result_code(IND), 2, s.TIME);
  for (std::int64_t I = N1; I <= N2; ++I) {
    if (!in_plane(CORD, I, Z0)) continue;
    v.assign({fio::Item(s.GNODE(2, 1, I)), fio::Item(s.GNODE(2, 2, I))});
    post::node_values(IUNIT, I, v);
  }
  post::delimiter(IUNIT);

  // The filter passes only elements with a face in the plane, the same condition PLNELM uses, so
  // pressures refer to elements listed there.
  post::pressure_dataset(IUNIT, s, IE1, IE2,
                         [&](std::int64_t IE) { return has_face(NEL, CORD, Z0, IE); });

  post::nodal_header(IUNIT, s, IAN, IND, 3, 8, 6, IAN > 1 ? s.TIME : 0.0);
  for (std::int64_t I = N1; I <= N2; ++I) {
    if (!in_plane(CORD, I, Z0)) continue;
    v.clear();
    // NVAL = 3 writes the three velocities followed by three zeros; the record has six values
    // whatever NVAL is.
    for (int k = 1; k <= 6; ++k) v.emplace_back(k <= NVAL ? s.GNODE(2, k, I) : 0.0);
    post::node_values(IUNIT, I, v);
  }
  post::delimiter(IUNIT);
}

void PLNOUT(const post::StepResults& s, IView2 NEL, RView2 CORD, std::int32_t NVAL) {
  const auto NP = static_cast<std::int32_t>(CORD.n2);
  const auto NET = static_cast<std::int32_t>(NEL.n2);
  if (NVAL < 1 || NVAL > 6)
    post::refuse("PLNOUT", "NVAL = " + std::to_string(NVAL) + ", 1 TO 6 DEGREES OF FREEDOM");
  post::require_range("PLNOUT", "NODES", 1, NP, s.GNODE.n3, "NP");
  // This and the pressure check come before the file is opened, so a refused mesh or result set
  // does not leave a partly written file.
  check_faces("PLNOUT", NEL, CORD, 1, NET);
  post::require_pressures("PLNOUT", s, 1, NET);
  post::open_file("PLNOUT", PLANE_UNIT, "PLANE" + DIGIT4(s.KKORAK) + ".UNV");
  PLNNOD(CORD, 1, NP, PLANE_UNIT, 0.0);
  // A node count of 4 is passed whatever NEL holds, so faces are written with the four ordered
  // corners.
  PLNELM(NEL, 4, 1, NET, PLANE_UNIT, 0.0, CORD);
  // The first 1 selects a static analysis, the second the velocities.
  STAGPP(s, 1, PLANE_UNIT, 1, NEL, CORD, 1, NP, 1, NET, NVAL, 0.0);
  fio::close_unit(PLANE_UNIT);
}

}  // namespace golt
