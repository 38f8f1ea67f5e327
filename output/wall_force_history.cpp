// The wall-force history: the bodies found once before the first step, the
// file and its header, and one row a converged step (output/wall_force_history.hpp).
#include "output/wall_force_history.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "driver/command_line.hpp"
#include "driver/deck_checks.hpp"
#include "driver/restart_file.hpp"
#include "base/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "elements/element_topology.hpp"
#include "output/result_files.hpp"

namespace golt {

namespace {

constexpr int HISTORY_UNIT = 73;
constexpr double FOUR_PI_SQUARED = 39.47841760435743;   // 4 pi^2

// State that open_wall_force_history sets up once and write_wall_force_history uses at each step.
// The body numbers, the component counts and the sizes of the sums belong together: they must
// match the header already in the file.
struct History {
  // Set only after the file has been opened, so a refused or unrequested history makes the row
  // writer return at once.
  bool active = false;
  std::int32_t NETIP = 0, components = 0, count = 0;
  bool axisymmetric = false;
  int moments = 0;                  // moment components per body: 0, 1 (plane Mz) or 3
  double about[3] = {0.0, 0.0, 0.0};
  std::vector<std::int32_t> body;   // by node - 1
  // Body b (from 1) has its component k (from 0) at (b - 1) * components + k.
  std::vector<double> sums;         // components per body, refilled each step
  std::vector<double> moment_sums;  // moments per body
  std::string row;
};
History history;

// Root of a node's set, with nodes counted from 0; a root is its own parent. Each step of the walk
// points a node at its grandparent, which shortens the path for later calls.
std::int32_t find(std::vector<std::int32_t>& parent, std::int32_t n) {
  while (parent[n] != n) {
    parent[n] = parent[parent[n]];
    n = parent[n];
  }
  return n;
}

// The rows of an earlier history file a continued run keeps: those of
// steps up to BEFORE, when the file's header is HEADER (the same bodies).
struct ContinuedRows {
  bool found = false, same_bodies = false;
  std::string header;
  std::vector<std::string> kept;
  std::int64_t dropped = 0;
  long long last_step = 0;  // the last kept row's step (0: none kept)
};
// Reads the old file into memory, and so must run before the file is opened for replacement. A
// file that cannot be opened or has no first line counts as not found; one with a different header
// returns no rows at all.
ContinuedRows rows_up_to(const std::string& path, const std::string& header, std::int32_t before) {
  ContinuedRows r;
  std::ifstream in(path, std::ios::binary);
  if (!in || !std::getline(in, r.header)) return r;
  r.found = true;
  r.same_bodies = r.header == header;
  if (!r.same_bodies) return r;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    char* end = nullptr;
    const long long step = std::strtoll(line.c_str(), &end, 10);
    // A row stays only if it starts with a number followed directly by a comma and that step is
    // not past the limit. With before = 40, a row "40,..." is kept, while "41,..." or a line
    // without a leading step number is counted as dropped.
    if (end != line.c_str() && *end == ',' && step <= before) {
      r.kept.push_back(line);
      r.last_step = std::max(r.last_step, step);
    } else
      ++r.dropped;
  }
  return r;
}

std::string e_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.5E", v);
  return b;
}

}  // namespace

// Marks the held nodes, joins them with a union-find over the boundary faces, then numbers the
// sets in node order. Held nodes that no such face reaches are gathered afterwards into one extra
// body, which is why that body has the highest number.
std::vector<std::int32_t> wall_bodies(std::int32_t NETIP, std::int32_t NDIM, std::int32_t NET,
                                      const std::int32_t* NEL, std::int32_t NP, const std::int32_t* IDKOD,
                                      std::int32_t& count, bool& rest) {
  const int velocities = NETIP == 2 ? 2 : 3;
  std::vector<char> held(static_cast<std::size_t>(NP), 0);
  // One nonzero code among a node's velocity codes is enough to hold it. The codes lie six to a
  // node, and those after the velocities are not looked at here.
  for (std::int64_t n = 0; n < NP; ++n)
    for (int k = 0; k < velocities; ++k) held[n] = held[n] || IDKOD[6 * n + k] != 0;

  // Union of the nodes of every boundary side or face whose nodes are all held.
  std::vector<std::int32_t> parent(static_cast<std::size_t>(NP));
  std::iota(parent.begin(), parent.end(), 0);
  std::vector<char> on_face(static_cast<std::size_t>(NP), 0);
  FaceIndex index;
  index.build(NETIP, NDIM, NET, NEL);
  std::int32_t nodes[MAX_FACE_NODES + 4];
  index.for_each_face([&](const FaceHolder* first, std::size_t holders) {
    // A face with more than one holder lies between elements and is not part of the boundary.
    if (holders != 1) return;
    const int m = row_face_nodes(NETIP, NDIM, index.row(first->element), first->face, nodes);
    if (m == 0) return;
    // One free node rules out the whole face, so nothing is joined through it. The range test
    // comes first because the node number indexes held.
    for (int i = 0; i < m; ++i)
      if (nodes[i] < 1 || nodes[i] > NP || !held[nodes[i] - 1]) return;
    for (int i = 0; i < m; ++i) {
      on_face[nodes[i] - 1] = 1;
      const std::int32_t a = find(parent, nodes[0] - 1), b = find(parent, nodes[i] - 1);
      // The larger root is hung under the smaller, so the root of a set is its lowest node:
      // joining roots 7 and 3 sets parent[7] = 3.
      if (a != b) parent[std::max(a, b)] = std::min(a, b);
    }
  });

  std::vector<std::int32_t> body(static_cast<std::size_t>(NP), 0);
  // Body number already given to each root, 0 while it has none.
  std::vector<std::int32_t> of_root(static_cast<std::size_t>(NP), 0);
  count = 0;
  rest = false;
  // Going up through the nodes numbers the bodies by their lowest node. With the sets {2, 5} and
  // {3, 4}, node 2 opens body 1 and node 3 opens body 2; nodes 4 and 5 then find their root's
  // number.
  for (std::int32_t n = 0; n < NP; ++n) {
    if (!on_face[n]) continue;
    std::int32_t& b = of_root[find(parent, n)];
    if (b == 0) b = ++count;
    body[n] = b;
  }
  for (std::int32_t n = 0; n < NP; ++n)
    if (held[n] && !on_face[n]) {
      // The count grows only at the first such node, so all later ones get the same last number.
      if (!rest) ++count;
      rest = true;
      body[n] = count;
    }
  return body;
}

// Checks whether the run can keep a history, finds the bodies, builds the header, reads the rows
// to keep, and only then replaces the file. The refusals come before the file is touched, so a
// refused run leaves an older history as it was.
std::string open_wall_force_history(const ICONTR& ic, const RCONTR& rc) {
  // Clears what an earlier call left, so that each early return below leaves the history inactive.
  history = History{};
  if (!RUN_OPTIONS.wall_force_history) return {};
  const std::string what = "THE WALL-FORCE HISTORY (--wall-forces) ";
  if (INDFLB.INDFL == 2) return what + "NEEDS A FLOW: THIS RUN SOLVES HEAT ONLY (INDFL=2), SO IT HAS NO WALL FORCES";
  if (ic.NETIP == 3) {
    // The forces depend on the element loop the run will use, so the same selection is made here
    // and its table entry is asked for a force routine.
    const ElementLoop loop = select_element_loop(ic.NETIP, ANCTRL.METOD, ANCTRL.IALE, rc.PENALT, ic.NDIM);
    if (element_loop_entry(loop).forces == nullptr)
      return what + "NEEDS THE NODAL WALL FORCES, WHICH THE SPATIAL LOOP " + element_loop_name(loop) +
             " DOES NOT FORM (THE COUPLED SPATIAL LOOPS TETR3D, HEXA3D AND ELAL3D FORM THEM; THE SEGREGATED "
             "PASSES SEGR3D AND WEDS3D, THE PRISMS OF WEDG3D AND THE EXPLICIT-IMPLICIT STEP EXIM3D DO NOT): "
             "SOLVE WITH METOD=1, OR FOR THE FORCES ON A SPATIAL WALL INTEGRATE ShearStress AND Pressures OF THE "
             "RESULT FILES";
  } else if (ic.NETIP != 2 || family_services().plane_forces == nullptr) {
    return what + "NEEDS THE NODAL WALL FORCES, WHICH THIS RUN DOES NOT FORM";
  }
  if (RUN_OPTIONS.wall_force_moment && ic.NETIP == 2 && ic.INDAX == 1)
    return what + "WITH --wall-forces-moment: AN AXISYMMETRIC RUN HAS NO MOMENT ABOUT A POINT (ITS RINGS' "
                  "FORCES HAVE NONE ABOUT THE AXIS, AND THE MOMENT IN THE MERIDIAN PLANE IS NO FORCE OF THE BODY)";
  if (RUN_OPTIONS.wall_force_moment && ic.NETIP == 3 && RUN_OPTIONS.moment_coordinates != 3)
    return what + "WITH --wall-forces-moment: A SPATIAL RUN TAKES THE POINT'S THREE COORDINATES X,Y,Z";
  const std::int32_t NP = ic.NPT;
  const std::int32_t* NEL = ints(ic.LNEL);
  const std::int32_t* IDKOD = ints(INDFLB.LIDKOD);
  bool rest = false;
  history.body = wall_bodies(ic.NETIP, ic.NDIM, ic.NET, NEL, NP, IDKOD, history.count, rest);
  if (history.count == 0) return what + "FINDS NO BODY: NO NODE HAS A PRESCRIBED VELOCITY";

  static const char* const AXES[3] = {"Fx_", "Fy_", "Fz_"};
  const std::int32_t components = ic.NETIP == 2 ? 2 : 3;
  std::string header = "step,time";
  for (std::int32_t b = 1; b <= history.count; ++b)
    for (int k = 0; k < components; ++k) header.append(",").append(AXES[k]).append(std::to_string(b));
  // The moments after every body's force (Mz alone in the plane).
  static const char* const MOMENTS[3] = {"Mx_", "My_", "Mz_"};
  const int moments = RUN_OPTIONS.wall_force_moment ? (ic.NETIP == 2 ? 1 : 3) : 0;
  // Starts at 3 - moments, so one moment gives Mz alone and three give Mx, My, Mz. A plane run
  // with two bodies and moments has the columns step,time,Fx_1,Fy_1,Fx_2,Fy_2,Mz_1,Mz_2.
  for (std::int32_t b = 1; b <= history.count; ++b)
    for (int k = 3 - moments; k < 3; ++k) header.append(",").append(MOMENTS[k]).append(std::to_string(b));

  // A continued run goes on with the history of the run it continues: the
  // rows of the file up to the restart file's step stay, the rows of later
  // steps (of a run since, or of this one run before) go.
  const std::string path = wall_force_history_path();
  const std::int32_t before = run_continues() ? run_clock_at_input(ints(ic.LNTABF), ic.NPER).steps : 0;
  // Has to precede open_unit, whose Replace status discards the old contents. A run that starts
  // afresh has before = 0 and keeps nothing.
  const ContinuedRows earlier = before > 0 ? rows_up_to(path, header, before) : ContinuedRows{};
  std::string error;
  if (!fio::open_unit(HISTORY_UNIT, fio::OpenSpec{path, fio::Status::Replace}, &error))
    return what + "CANNOT CREATE FILE " + path + " (" + error + ")";
  history.active = true;
  history.NETIP = ic.NETIP;
  history.components = ic.NETIP == 2 ? 2 : 3;
  history.axisymmetric = ic.NETIP == 2 && ic.INDAX == 1;
  history.sums.assign(static_cast<std::size_t>(history.count * history.components), 0.0);
  if (RUN_OPTIONS.wall_force_moment) {
    history.moments = ic.NETIP == 2 ? 1 : 3;
    std::copy_n(RUN_OPTIONS.moment_about, 3, history.about);
  }
  history.moment_sums.assign(static_cast<std::size_t>(history.count * history.moments), 0.0);
  // 25 is the longest form of one value: comma, sign, digit, point, 16 decimals and a four- or
  // five-character exponent. This is only a starting capacity; the moments, which it leaves out,
  // let the string grow.
  history.row.reserve(static_cast<std::size_t>(32 + 25 * history.count * history.components));

  fio::write_fmt(HISTORY_UNIT, "(A)", {header});
  // The kept rows go back as the text they were read as, so their numbers are not rounded again.
  for (const std::string& row : earlier.kept) fio::write_fmt(HISTORY_UNIT, "(A)", {row});
  fio::flush_unit(HISTORY_UNIT);
  note_result_file(path);

  // The bodies in the listing: nodes, first node, extent.
  const double* CORD = reals(ic.LCORD);
  const int IIZLAZ = ic.IIZLAZ;
  const std::string title = "W A L L - F O R C E   H I S T O R Y";
  fio::write_fmt(IIZLAZ, "(/,6X,A,/,6X,A)", {title, std::string(title.size(), '-')});
  fio::write_fmt(IIZLAZ, "(/,8X,A)",
                 {"FILE " + path + ": ONE ROW A STEP, step,time AND THE FORCE ON EACH BODY (COMMA-SEPARATED)"});
  if (before > 0 && earlier.found && earlier.same_bodies)
    fio::write_fmt(IIZLAZ, "(8X,A)",
                   {"THE RUN CONTINUES FROM STEP " + std::to_string(before) + ": THE FILE KEEPS ITS " +
                    std::to_string(earlier.kept.size()) + " ROWS OF STEPS UP TO " + std::to_string(before) +
                    (earlier.dropped > 0 ? ", " + std::to_string(earlier.dropped) + " ROWS OF LATER STEPS ARE DROPPED"
                                         : std::string()) +
                    ", AND THIS RUN'S ROWS FOLLOW"});
  // Rows of the steps between the file's last and the restart file's step
  // (a continuation that ran without --wall-forces) cannot be made again.
  if (before > 0 && earlier.found && earlier.same_bodies && earlier.last_step < before)
    warn_console_and_listing(
        IIZLAZ, {" *** WARNING: THE WALL-FORCE HISTORY " + path + " (--wall-forces) ENDS AT STEP " +
                     std::to_string(earlier.last_step) + ", BEFORE STEP " + std::to_string(before) +
                     " OF THE RESTART FILE",
                 "     THIS RUN CONTINUES: THE ROWS OF STEPS " + std::to_string(earlier.last_step + 1) + " TO " +
                     std::to_string(before) + " ARE MISSING FROM IT (A RUN BETWEEN THEM WITHOUT --wall-forces)"});
  if (before > 0 && !earlier.found)
    fio::write_fmt(IIZLAZ, "(8X,A)",
                   {"THE RUN CONTINUES FROM STEP " + std::to_string(before) +
                    ": NO HISTORY OF THE EARLIER STEPS IN THIS FILE, ITS ROWS BEGIN AT STEP " + std::to_string(before + 1)});
  // rows_up_to stopped at the header in this case, so no old row was written back and the new file
  // starts with its header alone.
  if (before > 0 && earlier.found && !earlier.same_bodies)
    warn_console_and_listing(
        IIZLAZ, {" *** WARNING: THE WALL-FORCE HISTORY " + path + " (--wall-forces) OF THE RUN THIS RUN CONTINUES HAS OTHER",
                 "     COLUMNS THAN THIS RUN'S (OTHER BODIES: \"" + earlier.header.substr(0, 60) +
                     (earlier.header.size() > 60 ? "...\"" : "\"") + "): IT IS REPLACED BY A NEW FILE, FROM STEP " +
                     std::to_string(before + 1)});
  if (history.moments > 0) {
    std::string about = "THEN THE MOMENT OF EACH BODY'S FORCE ABOUT THE POINT (" + e_text(history.about[0]) +
                        ", " + e_text(history.about[1]);
    if (history.moments == 3) about += ", " + e_text(history.about[2]);
    fio::write_fmt(IIZLAZ, "(8X,A)", {about + (history.moments == 1 ? "), ITS Z COMPONENT" : ")")});
  }
  if (history.axisymmetric)
    fio::write_fmt(IIZLAZ, "(8X,A)",
                   {std::string("AXISYMMETRIC: THE SUMS OF 4 PI**2 R TIMES THE NODAL FORCES, Fy THE AXIAL FORCE")});
  for (std::int32_t b = 1; b <= history.count; ++b) {
    std::int64_t nodes = 0, first = 0;
    // Starts inverted, so the body's first node sets both ends of the range.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300};
    for (std::int64_t n = 1; n <= NP; ++n) {
      if (history.body[n - 1] != b) continue;
      // Nodes are visited in rising order, so the first match is the body's lowest node.
      if (nodes++ == 0) first = n;
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], CORD[3 * (n - 1) + k]);
        hi[k] = std::max(hi[k], CORD[3 * (n - 1) + k]);
      }
    }
    std::string line = "BODY " + std::to_string(b) + ": " + std::to_string(nodes) + " NODES FROM NODE " +
                       std::to_string(first);
    static const char* const NAMES[3] = {", X ", ", Y ", ", Z "};
    for (int k = 0; k < history.components; ++k) line += NAMES[k] + e_text(lo[k]) + " .. " + e_text(hi[k]);
    if (rest && b == history.count) line += " (PRESCRIBED VELOCITIES ON NO BOUNDARY SIDE OR FACE HELD IN FULL)";
    fio::write_fmt(IIZLAZ, "(8X,A)", {line});
  }
  fio::write_fmt(IIZLAZ, "(/)");
  return {};
}

// Adds up the nodal forces by body, and the moments if asked for, then writes them as one row in
// the header's column order. It relies on SILE and CCORD holding the converged step's values when
// it is called.
void write_wall_force_history(const StepContext& s) {
  History& h = history;
  if (!h.active || !fio::is_open(HISTORY_UNIT)) return;
  const std::int32_t NP = s.ic->NPT;
  std::fill(h.sums.begin(), h.sums.end(), 0.0);
  std::fill(h.moment_sums.begin(), h.moment_sums.end(), 0.0);
  for (std::int64_t n = 0; n < NP; ++n) {
    const std::int32_t b = h.body[n];
    if (b == 0) continue;
    // In an axisymmetric run x is the radius, taken at the node's current place, so a node on the
    // axis adds nothing.
    const double w = h.axisymmetric ? FOUR_PI_SQUARED * s.CCORD[3 * n] : 1.0;
    const double* F = s.SILE + h.NETIP * n;
    for (int k = 0; k < h.components; ++k) h.sums[(b - 1) * h.components + k] += w * F[k];
    if (h.moments == 0) continue;
    // (x - x0) x F at the node's current place.
    double r[3] = {0.0, 0.0, 0.0}, f[3] = {0.0, 0.0, 0.0};
    // In the plane the z parts of r and f stay 0, and the third value of the given point is not
    // used.
    for (int k = 0; k < h.components; ++k) {
      r[k] = s.CCORD[3 * n + k] - h.about[k];
      f[k] = F[k];
    }
    double* m = h.moment_sums.data() + (b - 1) * h.moments;
    if (h.moments == 3) {
      m[0] += r[1] * f[2] - r[2] * f[1];
      m[1] += r[2] * f[0] - r[0] * f[2];
    }
    // The last slot is Mz in both layouts: m[0] with one moment, m[2] with three. For r = (2, 0)
    // and f = (0, 3) it gains 6. The weight w is left out because moments are refused for
    // axisymmetric runs, so it is 1 here.
    m[h.moments - 1] += r[0] * f[1] - r[1] * f[0];
  }
  char b[40];
  std::snprintf(b, sizeof b, "%d,%.16e", s.ic->KKORAK, s.rc->VVREME);
  h.row = b;
  // All forces come before all moments, as in the header; swapping the two would put values under
  // the wrong names.
  for (const std::vector<double>* part : {&h.sums, &h.moment_sums})
    for (double v : *part) {
      std::snprintf(b, sizeof b, ",%.16e", v);
      h.row += b;
    }
  fio::write_fmt(HISTORY_UNIT, "(A)", {h.row});
  fio::flush_unit(HISTORY_UNIT);
}

}  // namespace golt
