// STAGPC, BIFCUT and their writers (see section_files.hpp).
#include "tools/post/section_files.hpp"

#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "output/result_files.hpp"
#include "output/result_numbers.hpp"
#include "tools/post/frame_results.hpp"

namespace golt {

namespace {

// The checks of FACFRM, with the routine that asks for the frame.
void frame(std::string_view routine, IView2 NEL, std::int64_t IE, RView2 CORD, post::Vec3& D,
           post::Vec3& N) {
  // The element number and row length are settled before node_of reads the row, and node_of in
  // turn vouches for each column of CORD used below.
  post::require_range(routine, "ELEMENTS", IE, IE, NEL.n2, "NET");
  post::require_row(routine, NEL, 3);
  post::Vec3 P[3];
  for (int k = 0; k < 3; ++k) {
    const std::int64_t n = post::node_of(routine, NEL, k + 1, IE, CORD.n2);
    P[k] = {CORD(1, n), CORD(2, n), CORD(3, n)};
  }
  const post::Vec3 a{P[1][0] - P[0][0], P[1][1] - P[0][1], P[1][2] - P[0][2]};  // P2 - P1
  const post::Vec3 b{P[2][0] - P[0][0], P[2][1] - P[0][1], P[2][2] - P[0][2]};  // P3 - P1
  // This is b x a, and the order fixes the sign of the section's horizontal axis. With P1 =
  // (0,0,0), P2 = (1,0,0) and P3 = (0,0,1) it gives (0,1,0), so u = N2 x - N1 y equals x and grows
  // from P1 towards P2. With a x b the section would come out mirrored.
  const post::Vec3 c{b[1] * a[2] - b[2] * a[1], b[2] * a[0] - b[0] * a[2], b[0] * a[1] - b[1] * a[0]};
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  const double lb = std::sqrt(b[0] * b[0] + b[1] * b[1] + b[2] * b[2]);
  // lc equals la times lb times the sine of the angle between the edges, so the test below
  // compares that sine with 1.0e-12 and does not depend on the size of the mesh. Written as
  // negated comparisons, it also refuses NaN coordinates.
  const double lc = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
  // Collinear nodes (within rounding) give no normal.
  if (!(la > 0.0) || !(lc > 1.0e-12 * la * lb))
    post::refuse(routine, "REFERENCE ELEMENT " + std::to_string(IE) +
                              ": ITS NODES 1, 2, 3 SPAN NO PLANE (NO SECTION FRAME)");
  for (int k = 0; k < 3; ++k) {
    D[k] = a[k] / la;
    N[k] = c[k] / lc;
  }
}

// Shared by CUTRES and by prepare, so a section's faces are checked before its file is opened by
// the same rules that apply when they are written.
void check_cutres(std::string_view routine, IView2 NEL, std::int32_t NN, std::int64_t IE1,
                  std::int64_t IE2) {
  if (NN >= 10)
    post::refuse(routine, "NODE COUNT " + std::to_string(NN) + ": SECTION FACES HAVE 4 OR 8 NODES");
  post::require_row(routine, NEL, NN < 8 ? 4 : 8);
  post::require_range(routine, "ELEMENTS", IE1, IE2, NEL.n2, "NET");
}

// The node range of a section and its frame, checked before any file is opened.
struct Section {
  // The caller sets the four range ends, and prepare fills D and N from the reference element.
  std::int64_t N1, N2, IE1, IE2;
  post::Vec3 D, N;
};

// ref is the element whose first three nodes define the frame for the whole section: STAGPC passes
// the section's last element, BIFCUT its first.
void prepare(std::string_view routine, IView2 NEL, RView2 CORD, Section& sec, std::int64_t ref) {
  post::require_range(routine, "NODES", sec.N1, sec.N2, CORD.n2, "NP");
  check_cutres(routine, NEL, 4, sec.IE1, sec.IE2);
  frame(routine, NEL, ref, CORD, sec.D, sec.N);
}

void write_geometry(RView2 CORD, IView2 NEL, const Section& sec, std::int32_t unit) {
  // TGRAFP has to come first because it rewinds the unit; CUTRES continues where the unit stands.
  // In the reverse order the nodes would be written over the faces.
  TGRAFP(CORD, static_cast<std::int32_t>(sec.N1), static_cast<std::int32_t>(sec.N2), unit, sec.N);
  CUTRES(NEL, 4, static_cast<std::int32_t>(sec.IE1), static_cast<std::int32_t>(sec.IE2), unit);
}

}  // namespace

std::int32_t section_unit(std::int32_t p) { return series_unit(65, p); }

std::int32_t section_node_count(std::int32_t p, std::int32_t ISECT) {
  if (ISECT != 1 || p <= 10) return 66;
  return p == 11 ? 71 : 72;
}

// With ISECT = 1 section 11 still starts on the 66-node pattern, at 661, because the ten sections
// before it have 66 nodes each. Its 71 nodes end at 731, so section 12 starts at 660 + 71 + 0 + 1
// = 732 and section 13 at 804. The figures must stay in step with section_node_count.
std::int64_t section_first_node(std::int32_t p, std::int32_t ISECT) {
  const std::int64_t before = p - 1;
  if (ISECT != 1 || p <= 11) return 66 * before + 1;
  return 660 + 71 + 72 * (before - 11) + 1;
}

void FACFRM(IView2 NEL, std::int32_t IE, RView2 CORD, post::Vec3& D, post::Vec3& N) {
  frame("FACFRM", NEL, IE, CORD, D, N);
}

// With DIR as the section normal, the first result is the position along the section and the
// second the distance along the normal. For DIR = (0,1,0) a node at x = 3, y = 5 gives (3, 5).
// DIR[2] is not used.
void ROTCRD(std::int32_t I, RView2 CORD, const post::Vec3& DIR, std::array<double, 2>& OUT) {
  post::require_range("ROTCRD", "NODES", I, I, CORD.n2, "NP");
  const double x = CORD(1, I), y = CORD(2, I);
  OUT = {DIR[1] * x - DIR[0] * y, DIR[0] * x + DIR[1] * y};
}

void TGRAFP(RView2 CORD, std::int32_t N1, std::int32_t N2, std::int32_t IUNIT,
            const post::Vec3& DIR) {
  post::require_range("TGRAFP", "NODES", N1, N2, CORD.n2, "NP");
  debug_name("TGRAFC");
  // The dataset starts at the beginning of the file, so anything written to the unit earlier is
  // replaced.
  fio::rewind_unit(IUNIT);
  fio::write_fmt(IUNIT, "(I6)", {-1});
  fio::write_fmt(IUNIT, "(I6)", {15});
  std::vector<fio::Item> v;
  std::array<double, 2> uv;
  for (std::int64_t I = N1; I <= N2; ++I) {
    ROTCRD(static_cast<std::int32_t>(I), CORD, DIR, uv);
    // Only uv[0] is kept; the distance along the normal is dropped and 0.0 stands as third
    // coordinate, which lays the section flat in its own plane.
    v.assign({fio::Item(static_cast<long long>(I)), fio::Item(0), fio::Item(0), fio::Item(8),
              fio::Item(uv[0]), fio::Item(CORD(3, I)), fio::Item(0.0)});
    resnum::write_line(IUNIT, "(4I10,3E13.5)", "(4I10,3E13.5E3)", v);
  }
  post::delimiter(IUNIT);
}

void CUTRES(IView2 NEL, std::int32_t NN, std::int32_t IE1, std::int32_t IE2, std::int32_t IUNIT) {
  check_cutres("CUTRES", NEL, NN, IE1, IE2);
  const int count = NN >= 8 ? 8 : 4;
  // There is no rewind here, so the faces follow whatever the unit already holds, such as the
  // nodes from TGRAFP.
  post::delimiter(IUNIT);
  fio::write_fmt(IUNIT, "(I6)", {71});
  std::int32_t nodes[8];
  for (std::int64_t IE = IE1; IE <= IE2; ++IE) {
    // An 8-node row lists the corners in places 1 to 4 and the mid-side nodes in 5 to 8, while the
    // dataset goes round the edge, so place 5 is written between corners 1 and 2. A 4-node face is
    // taken in row order.
    for (int k = 0; k < count; ++k) nodes[k] = NEL(count == 8 ? post::EIGHT_NODE_ORDER[k] : k + 1, IE);
    post::face_element(IUNIT, IE, count, nodes);
  }
  post::delimiter(IUNIT);
}

void STAGPC(const post::StepResults& s, IView2 NEL, RView2 CORD, std::int32_t NSECT,
            std::int32_t& NNSECT, std::int32_t NESECT, std::int32_t ISECT) {
  // Without sections nothing is written and NNSECT keeps the caller's value.
  if (NSECT <= 0) return;
  if (NESECT < 1) post::refuse("STAGPC", "NO ELEMENTS IN A SECTION (NESECT = " + std::to_string(NESECT) + ")");
  // Section p by the layered numbering, its ranges and frame checked.
  auto section = [&](std::int32_t p) {
    Section sec;
    sec.N1 = section_first_node(p, ISECT);
    sec.N2 = sec.N1 + section_node_count(p, ISECT) - 1;
    // The cast comes before the product, so a large section number times NESECT is formed in 64
    // bits. With NESECT = 50, section 2 owns elements 51 to 100.
    sec.IE1 = static_cast<std::int64_t>(p - 1) * NESECT + 1;
    sec.IE2 = static_cast<std::int64_t>(p) * NESECT;
    prepare("STAGPC", NEL, CORD, sec, sec.IE2);
    // The results come in an array of their own, so the nodes that fit CORD must be checked
    // against GNODE as well.
    post::require_range("STAGPC", "NODES", sec.N1, sec.N2, s.GNODE.n3, "NP");
    post::require_pressures("STAGPC", s, sec.IE1, sec.IE2);
    return sec;
  };
  // A first pass whose results are thrown away: a fault in the last section stops the run before
  // the first file exists.
  for (std::int32_t p = 1; p <= NSECT; ++p) section(p);  // refuse before any file is written
  for (std::int32_t p = 1; p <= NSECT; ++p) {
    const Section sec = section(p);
    const std::int32_t unit = section_unit(p);
    std::string name = "S";
    name += DIGIT4(s.KKORAK);
    name += 'C';
    name += DIGIT4(p);
    name += ".UNV";
    post::open_file("STAGPC", unit, name);
    // Set again in each round, so the caller is left with the count of the last section, which
    // with ISECT = 1 can differ from the earlier ones.
    NNSECT = section_node_count(p, ISECT);
    write_geometry(CORD, NEL, sec, unit);
    // The results follow the geometry on the same unit, in the same frame.
    STAGPU(s, 1, unit, 1, static_cast<std::int32_t>(sec.N1), static_cast<std::int32_t>(sec.N2),
           static_cast<std::int32_t>(sec.IE1), static_cast<std::int32_t>(sec.IE2), sec.N, sec.D);
    fio::close_unit(unit);
  }
}

void BIFCUT(IView2 NEL, RView2 CORD) {
  struct Branch {
    std::int32_t unit;
    char letter;
    std::int64_t N1, IE1;
  };
  static constexpr Branch branches[3] = {{31, 'A', 661, 501}, {32, 'B', 1321, 1001}, {33, 'C', 1981, 1501}};
  // All three sections are prepared before the second loop opens a file, so a mesh too small for
  // the third branch leaves no file for the first two.
  Section sec[3];
  for (int b = 0; b < 3; ++b) {
    sec[b].N1 = branches[b].N1;
    // Both ends are included, so adding 65 gives 66 nodes and adding 49 gives 50 elements.
    sec[b].N2 = branches[b].N1 + 65;
    sec[b].IE1 = branches[b].IE1;
    sec[b].IE2 = branches[b].IE1 + 49;
    prepare("BIFCUT", NEL, CORD, sec[b], sec[b].IE1);
  }
  // The names: the first seven characters of the root "BIFURCAT", a point
  // and the branch letter.
  const std::string root = std::string("BIFURCAT").substr(0, 7);
  for (int b = 0; b < 3; ++b) {
    post::open_file("BIFCUT", branches[b].unit, root + "." + branches[b].letter);
    // The units are not closed here, so that is left to the caller, unlike in STAGPC.
    write_geometry(CORD, NEL, sec[b], branches[b].unit);
  }
}

}  // namespace golt
