// The restart file (see restart_file.hpp): its table of records, the writer
// and the reader with the checks that recognise the mesh and the kind of run.
#include "driver/restart_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "base/common_records.hpp"
#include "driver/console_dialogue.hpp"
#include "driver/deck_checks.hpp"
#include "driver/initial_state.hpp"
#include "driver/iteration_steps.hpp"
#include "elements/loop/outlets.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "output/flow_index.hpp"
#include "output/result_files.hpp"

namespace golt {

namespace {

namespace fs = std::filesystem;

constexpr char MAGIC[8] = {'G', 'O', 'L', 'T', 'R', 'S', 'T', 'F'};
// Layout 2 adds the record ORIGIN (what wrote the file); files of layout 1
// are still read, without it.
constexpr std::uint32_t VERSION = 2, OLDEST_VERSION = 1;
constexpr std::uint32_t ORDER_TAG = 0x01020304u;
constexpr std::size_t NAME_LENGTH = 16;
// Coordinates of the deck and of the file that differ by less than this
// part of the mesh's extent are the same mesh written with other digits.
constexpr double COORDINATE_ROUNDING = 1.0e-6;

struct Header {
  char magic[8];
  std::uint32_t version, order;
  std::int32_t NP, NET, NDIM, NETIP, INDAX, INDFL, IDPRIT, unused;
  std::uint64_t elements_sum, coordinates_sum;
  std::uint32_t records, unused2;
  std::uint64_t header_sum;  // of the bytes before it
};
struct RecordHead {
  char name[NAME_LENGTH];
  std::uint64_t size, sum;
};

// FNV-1a, 64 bits.
std::uint64_t checksum(const void* p, std::size_t n) {
  const unsigned char* b = static_cast<const unsigned char*>(p);
  std::uint64_t h = 1469598103934665603ull;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// Where the state lies: the input segments from the control block, the
// step segments once a step has carved them (null before).
struct Place {
  ICONTR* ic = nullptr;
  double* GNODE = nullptr;
  double* CCORD = nullptr;
  const double* CORD = nullptr;
  const std::int32_t* NEL = nullptr;
  double* VMESH = nullptr;
  double* CORDO = nullptr;
  double* PRIT = nullptr;
  double* EXCST = nullptr;
  std::int32_t K = 0;
  double TIME = 0.0;
};

Place place_of(ICONTR& ic) {
  Place p;
  p.ic = &ic;
  p.GNODE = reals(ic.LGNODE);
  p.CCORD = reals(ic.LCCORD);
  p.CORD = reals(ic.LCORD);
  p.NEL = ints(ic.LNEL);
  return p;
}

// When a record is taken: compared with the deck before the first step,
// taken before the first step, or taken when the first step has carved its
// segments (and checked for its size before the first step).
enum class When { check, input, step };

struct RestartRecord {
  const char* name;
  When when;
  bool optional;  // files without it are read, the state then from rest
  std::function<void(RestartOut&)> save;
  // Takes the record (a null segment: its size only is checked); the empty
  // text when taken, otherwise what differs.
  std::function<std::string(RestartIn&)> load;
};

std::string count_text(std::uint64_t n) { return std::to_string(n); }

// Where value I of a record's reals lies, for its messages ("NODE 3,
// COMPONENT 2").
using Locate = std::function<std::string(std::size_t)>;
Locate per_item(std::size_t per, const char* item, const char* part) {
  return [per, item, part](std::size_t i) {
    std::string w = std::string(item) + " " + std::to_string(i / per + 1);
    if (per > 1) w += ", " + std::string(part) + " " + std::to_string(i % per + 1);
    return w;
  };
}
// GNODE(2,6,NP): the previous and the current value of each degree of freedom.
std::string gnode_place(std::size_t i) {
  return "NODE " + std::to_string(i / 12 + 1) + ", DEGREE OF FREEDOM " + std::to_string(i % 12 / 2 + 1) + ", ITS " +
         (i % 2 == 0 ? "PREVIOUS" : "CURRENT") + " VALUE";
}

// A record's real that no run writes: one that is not finite, or whose
// products overflow (a state that large stops its run before it is kept).
// The empty text when X fits.
std::string unfit_real(const char* record, double x, const std::string& where) {
  if (std::isfinite(x) && std::fabs(x) < OVERFLOWING_VALUE) return {};
  char value[40];
  if (std::isnan(x))
    std::snprintf(value, sizeof value, "NaN");
  else if (std::isinf(x))
    std::snprintf(value, sizeof value, "%sINFINITY", x < 0 ? "-" : "");
  else
    std::snprintf(value, sizeof value, "%.6E", x);
  return "ITS RECORD " + std::string(record) + " HOLDS " + value + (where.empty() ? "" : " (" + where + ")") +
         (std::isfinite(x) ? ", A VALUE WHOSE PRODUCTS OVERFLOW THE LARGEST REAL" : ", NOT A FINITE NUMBER") +
         ", WHICH NO RUN KEEPS: THE FILE WAS DAMAGED OR CHANGED AFTER IT WAS WRITTEN";
}
// The first unfit real of N held at BYTES (not aligned), or the empty text.
std::string unfit_reals(const char* record, const char* bytes, std::size_t n, const Locate& where) {
  for (std::size_t i = 0; i < n; ++i) {
    double x;
    std::memcpy(&x, bytes + i * sizeof x, sizeof x);
    if (std::string why = unfit_real(record, x, ""); !why.empty()) return unfit_real(record, x, where(i));
  }
  return {};
}

template <class T>
RestartRecord array_record(const char* name, When when, T* p, std::int64_t n, Locate where) {
  const std::size_t count = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
  return {name, when, false, [p, count](RestartOut& out) { out.put_array(p, count); },
          [p, count, name, where](RestartIn& in) -> std::string {
            const std::uint64_t held = in.get<std::uint64_t>();
            if (!in.ok || held * sizeof(T) != in.bytes.size() - in.at) return "ITS RECORD " + std::string(name) + " IS CUT SHORT";
            if (held != count)
              return "ITS RECORD " + std::string(name) + " HOLDS " + count_text(held) + " VALUES WHERE THIS DECK HAS " +
                     count_text(count);
            // Its values are checked as the deck's are, also where the
            // step has not carved its segment yet.
            if constexpr (std::is_floating_point_v<T>)
              if (std::string why = unfit_reals(name, in.bytes.data() + in.at, count, where); !why.empty()) return why;
            if (p != nullptr && count) std::memcpy(p, in.bytes.data() + in.at, count * sizeof(T));
            in.at += count * sizeof(T);
            return {};
          }};
}

// The largest step number a run from step K reaches over the periods of
// NKORP (a negative count lowers the numbers of the steps after it).
std::int64_t last_step_number(std::int64_t K, const std::int32_t* NKORP, std::int32_t NPER) {
  std::int64_t last = K;
  for (std::int32_t i = 0; i < NPER; ++i) {
    K += NKORP[i];
    if (NKORP[i] > 0) last = std::max(last, K);
  }
  return last;
}

// A run whose steps advance a time by DT > 0 (the deck refuses DT <= 0
// there): a transient run, the explicit-implicit method, INDFL = 20.
bool run_steps_in_time(const ICONTR& ic) {
  return ic.NSTAC == 0 || ANCTRL.METOD == 2 || INDFLB.INDFL == 20;
}

// What wrote the file: the deck (its name as given and its absolute path),
// its heading, digests of its material values and of the control values
// that shape its problem, the time of writing, and its listing (path,
// device and inode: a later run's listing of the same name is another file,
// since a listing is replaced by renaming a new one into place).
struct Origin {
  std::string deck, deck_path, heading, listing;
  std::uint64_t materials = 0, controls = 0;
  std::int64_t written = 0;  // seconds since 1970 (UTC)
  std::uint64_t listing_device = 0, listing_inode = 0;
};

std::string trimmed(const std::string& t) {
  const std::size_t e = t.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : t.substr(0, e + 1);
}

std::string absolute_path(const std::string& path) {
  if (path.empty()) return {};
  std::error_code ec;
  const fs::path a = fs::absolute(path, ec);
  return ec ? path : a.lexically_normal().string();
}

// The digests (FNV-1a over the values' bytes): the materials (density,
// viscosity, conductivity, specific heat of each material, the body
// accelerations, buoyancy and the reference values of the control block)
// and the controls (NSTAC and the time scheme, METOD, IALE, IPENAL, PENALT,
// the wall motion MODMOT).
std::uint64_t material_digest(const RCONTR& rc) {
  RestartOut out;
  out.put(MATPRP.NMATT);
  const std::size_t n = static_cast<std::size_t>(std::clamp(MATPRP.NMATT, 0, MAX_MATERIALS));
  for (const double* a : {MATPRP.DENS, MATPRP.AMIMAT, MATPRP.CONDUC, MATPRP.SPECH})
    for (std::size_t i = 0; i < n; ++i) out.put(a[i]);
  out.put(MATPRP.GZ);
  for (const double v : {rc.GUSM, rc.CC, rc.AKT, rc.AMI, rc.BETA, rc.TETAO, rc.FB2, rc.FB3}) out.put(v);
  return checksum(out.bytes.data(), out.bytes.size());
}
std::uint64_t control_digest(const ICONTR& ic, const RCONTR& rc) {
  RestartOut out;
  for (const std::int32_t v : {ic.NSTAC, TIMSCH.ISCHEM, ANCTRL.METOD, ANCTRL.IALE, ic.IPENAL, WALMOT.MODMOT}) out.put(v);
  out.put(rc.PENALT);
  return checksum(out.bytes.data(), out.bytes.size());
}

// This run's deck, heading and digests, taken after input (before a step
// or a continued file changes a control value, as the radial expansion's
// NSTAC), and the time and listing of each writing.
Origin& run_origin() {
  static Origin o;
  return o;
}
void note_run_origin(const ICONTR& ic, const RCONTR& rc) {
  Origin& o = run_origin();
  o = Origin{};
  o.deck = deck_path_of_run();
  o.deck_path = absolute_path(o.deck);
  std::string title;
  UNPTIT(ints(LHEAD_WORD + 4), title);
  o.heading = trimmed(title);
  o.materials = material_digest(rc);
  o.controls = control_digest(ic, rc);
}
Origin origin_at_writing(const ICONTR& ic) {
  Origin o = run_origin();
  o.written = static_cast<std::int64_t>(std::time(nullptr));
  if (fio::is_open(ic.IIZLAZ)) {
    o.listing = absolute_path(fio::unit_path(ic.IIZLAZ));
    struct stat st {};
    if (!o.listing.empty() && ::stat(o.listing.c_str(), &st) == 0) {
      o.listing_device = static_cast<std::uint64_t>(st.st_dev);
      o.listing_inode = static_cast<std::uint64_t>(st.st_ino);
    }
  }
  return o;
}

void put_text(RestartOut& out, const std::string& t) { out.put_array(t.data(), t.size()); }
std::string get_text(RestartIn& in) {
  const std::vector<char> v = in.get_vector<char>();
  return std::string(v.begin(), v.end());
}

// The origin of the file a continued run read (none: a file of layout 1).
struct ReadOrigin {
  bool held = false;
  Origin origin;
};
ReadOrigin& read_origin() {
  static ReadOrigin r;
  return r;
}

// The one list of what the file carries. A later carried state is one row
// more: `array_record` for a stretch of the work array (taken before the
// first step when it is an input segment, When::step when the step carves
// it), or a row with its own save and load pair; mark it optional when the
// files written before it should still be read.
std::vector<RestartRecord> restart_records(Place& p) {
  ICONTR& ic = *p.ic;
  const std::int64_t NP = ic.NPT;
  std::vector<RestartRecord> rows;
  // The step and the time the period loop reached.
  rows.push_back({"STEP", When::input, false,
                  [&p](RestartOut& out) {
                    out.put(p.K);
                    out.put(p.TIME);
                    out.put(start_time_offset());
                  },
                  [&ic](RestartIn& in) -> std::string {
                    const std::int32_t K = in.get<std::int32_t>();
                    const double T = in.get<double>(), offset = in.get<double>();
                    if (!in.complete()) return "ITS RECORD STEP IS CUT SHORT";
                    if (K < 1) return "ITS RECORD STEP HOLDS NO FINISHED STEP (STEP " + std::to_string(K) + ")";
                    for (const auto& [value, what] : {std::pair{T, "ITS TIME"}, std::pair{offset, "ITS START TIME"}})
                      if (std::string why = unfit_real("STEP", value, what); !why.empty()) return why;
                    // The start time of "INITIAL.UNV" is at least 0, and so is
                    // the time of a run whose steps add a DT above 0.
                    if (offset < 0.0 || (T < 0.0 && run_steps_in_time(ic))) {
                      char text[200];
                      std::snprintf(text, sizeof text, "ITS RECORD STEP HOLDS THE %s %.6E, BELOW 0",
                                    offset < 0.0 ? "START TIME" : "TIME", offset < 0.0 ? offset : T);
                      return text;
                    }
                    const std::int64_t last = last_step_number(K, ints(ic.LNTABF), ic.NPER);
                    if (last > std::numeric_limits<std::int32_t>::max())
                      return "ITS RECORD STEP HOLDS STEP " + std::to_string(K) + ", AND THE STEPS OF THIS DECK'S PERIODS " +
                             "WOULD NUMBER PAST THE LARGEST STEP NUMBER " +
                             std::to_string(std::numeric_limits<std::int32_t>::max());
                    RSTFIL.K0 = K;
                    RSTFIL.TIME0 = T;
                    RSTFIL.TIME_OFFSET = offset;
                    return {};
                  }});
  // What wrote the file (layout 2 on; a file of layout 1 is read without it).
  rows.push_back({"ORIGIN", When::input, true,
                  [&ic](RestartOut& out) {
                    const Origin o = origin_at_writing(ic);
                    for (const std::string* t : {&o.deck, &o.deck_path, &o.heading, &o.listing}) put_text(out, *t);
                    out.put(o.materials);
                    out.put(o.controls);
                    out.put(o.written);
                    out.put(o.listing_device);
                    out.put(o.listing_inode);
                  },
                  [](RestartIn& in) -> std::string {
                    Origin o;
                    for (std::string* t : {&o.deck, &o.deck_path, &o.heading, &o.listing}) *t = get_text(in);
                    o.materials = in.get<std::uint64_t>();
                    o.controls = in.get<std::uint64_t>();
                    o.written = in.get<std::int64_t>();
                    o.listing_device = in.get<std::uint64_t>();
                    o.listing_inode = in.get<std::uint64_t>();
                    if (!in.complete()) return "ITS RECORD ORIGIN IS CUT SHORT";
                    read_origin() = {true, std::move(o)};
                    return {};
                  }});
  // The mesh as input: the nodes of every element word for word (its
  // material word may change, as the materials may), the coordinates
  // within rounding.
  const std::int64_t nel_words = static_cast<std::int64_t>(ic.NDIM + 1) * ic.NET;
  rows.push_back({"NEL", When::check, false,
                  [&p, nel_words](RestartOut& out) { out.put_array(p.NEL, static_cast<std::size_t>(nel_words)); },
                  [&p, nel_words, &ic](RestartIn& in) -> std::string {
                    const std::vector<std::int32_t> v = in.get_vector<std::int32_t>();
                    if (!in.complete()) return "ITS RECORD NEL IS CUT SHORT";
                    if (static_cast<std::int64_t>(v.size()) != nel_words)
                      return "ITS ELEMENT TABLE HOLDS " + count_text(v.size()) + " WORDS WHERE THIS DECK'S HOLDS " +
                             count_text(nel_words);
                    for (std::int64_t i = 0; i < nel_words; ++i)
                      if (v[i] != p.NEL[i] && i % (ic.NDIM + 1) != ic.NDIM) {
                        const std::int64_t e = i / (ic.NDIM + 1) + 1, w = i % (ic.NDIM + 1) + 1;
                        return "ELEMENT " + std::to_string(e) + " DIFFERS IN WORD " + std::to_string(w) + " (" +
                               std::to_string(v[i]) + " IN THE FILE, " + std::to_string(p.NEL[i]) + " IN THE DECK)";
                      }
                    return {};
                  }});
  rows.push_back({"CORD", When::check, false,
                  [&p, NP](RestartOut& out) { out.put_array(p.CORD, static_cast<std::size_t>(3 * NP)); },
                  [&p, NP](RestartIn& in) -> std::string {
                    const std::vector<double> v = in.get_vector<double>();
                    if (!in.complete()) return "ITS RECORD CORD IS CUT SHORT";
                    if (static_cast<std::int64_t>(v.size()) != 3 * NP) return "ITS COORDINATES ARE NOT OF " + count_text(NP) + " NODES";
                    double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL}, hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
                    for (std::int64_t n = 0; n < NP; ++n)
                      for (int k = 0; k < 3; ++k) {
                        lo[k] = std::min(lo[k], p.CORD[3 * n + k]);
                        hi[k] = std::max(hi[k], p.CORD[3 * n + k]);
                      }
                    double extent = 0.0;
                    for (int k = 0; k < 3; ++k) extent = std::max(extent, hi[k] - lo[k]);
                    const double tolerance = COORDINATE_ROUNDING * extent;
                    for (std::int64_t n = 0; n < NP; ++n) {
                      double d = 0.0;
                      for (int k = 0; k < 3; ++k) d = std::max(d, std::fabs(v[3 * n + k] - p.CORD[3 * n + k]));
                      if (!(d <= tolerance)) {
                        char text[300];
                        std::snprintf(text, sizeof text,
                                      "NODE %lld LIES %.6E APART FROM ITS PLACE IN THE FILE (AT %.6E %.6E %.6E THERE), "
                                      "MORE THAN THE ROUNDING OF %.1E OF THE MESH'S EXTENT",
                                      static_cast<long long>(n + 1), d, v[3 * n], v[3 * n + 1], v[3 * n + 2],
                                      COORDINATE_ROUNDING);
                        return text;
                      }
                    }
                    return {};
                  }});
  // Every degree of freedom of every node, previous and current values.
  rows.push_back(array_record("GNODE", When::input, p.GNODE, 12 * NP, gnode_place));
  // The current coordinates (moved by a moving mesh), those of the start
  // of the last step, and the mesh velocity.
  const Locate node_component = per_item(3, "NODE", "COMPONENT");
  rows.push_back(array_record("CCORD", When::input, p.CCORD, 3 * NP, node_component));
  rows.push_back(array_record("CORDO", When::step, p.CORDO, 3 * NP, node_component));
  rows.push_back(array_record("VMESH", When::step, p.VMESH, 3 * NP, node_component));
  // The element pressures and the excitation model's state.
  rows.push_back(array_record("PRIT", When::step, p.PRIT, static_cast<std::int64_t>(ic.NET) * ic.IDPRIT,
                              per_item(static_cast<std::size_t>(std::max(ic.IDPRIT, 1)), "ELEMENT", "PRESSURE")));
  rows.push_back(array_record("EXCST", When::step, p.EXCST, 3 * NP, node_component));
  // The lumped outlet model's values.
  rows.push_back({"OUTLET", When::input, false,
                  [](RestartOut& out) {
                    out.put(OUTLET.OUTPRV);
                    out.put(OUTLET.OUTVAL);
                  },
                  [](RestartIn& in) -> std::string {
                    const double a = in.get<double>(), b = in.get<double>();
                    if (!in.complete()) return "ITS RECORD OUTLET IS CUT SHORT";
                    for (const auto& [value, what] : {std::pair{a, "ITS PREVIOUS VALUE"}, std::pair{b, "ITS VALUE"}})
                      if (std::string why = unfit_real("OUTLET", value, what); !why.empty()) return why;
                    OUTLET.OUTPRV = a;
                    OUTLET.OUTVAL = b;
                    return {};
                  }});
  // The flow index's reference pressure, taken at step 1.
  rows.push_back({"FLOW-INDEX", When::input, false, [](RestartOut& out) { out.put(flow_index_reference_pressure()); },
                  [](RestartIn& in) -> std::string {
                    const double p0 = in.get<double>();
                    if (!in.complete()) return "ITS RECORD FLOW-INDEX IS CUT SHORT";
                    if (std::string why = unfit_real("FLOW-INDEX", p0, "ITS REFERENCE PRESSURE"); !why.empty()) return why;
                    set_flow_index_reference_pressure(p0);
                    return {};
                  }});
  // The BDF2 history (NSTAC = 2): how many transient steps lie behind the
  // previous values, and the step that ended on them. The state two steps
  // back is formed again at the first continued step from the previous
  // values the GNODE record holds (loop::advance_time_history), so it needs
  // no record. A file of a backward-Euler run holds no history: a BDF2 run
  // continued from it starts with a backward-Euler step.
  rows.push_back({"TIME-SCHEME", When::input, true,
                  [](RestartOut& out) {
                    out.put(TIMSCH.NHIST);
                    out.put(TIMSCH.DTPREV);
                  },
                  [](RestartIn& in) -> std::string {
                    const std::int32_t n = in.get<std::int32_t>();
                    const double dt = in.get<double>();
                    if (!in.complete()) return "ITS RECORD TIME-SCHEME IS CUT SHORT";
                    if (n < 0 || n > 2)
                      return "ITS RECORD TIME-SCHEME COUNTS " + std::to_string(n) +
                             " STEPS OF HISTORY, WHERE A RUN KEEPS 0 TO 2";
                    if (std::string why = unfit_real("TIME-SCHEME", dt, "ITS PREVIOUS DT"); !why.empty()) return why;
                    if (n > 0 && !(dt > 0.0)) {
                      char text[160];
                      std::snprintf(text, sizeof text,
                                    "ITS RECORD TIME-SCHEME HOLDS THE PREVIOUS DT %.6E OF A TRANSIENT STEP, NOT ABOVE 0", dt);
                      return text;
                    }
                    TIMSCH.NHIST = n;
                    TIMSCH.DTPREV = dt;
                    return {};
                  }});
  // The radial expansion of the plane wall motion (MODMOT = 2) solves its
  // step 1 steady and the steps from step 2 on transient: it sets NSTAC in
  // its first iteration of those steps, so that the set-up of step 2 (the
  // previous values of the prescribed entries, the BDF2 history) sees the
  // NSTAC = 1 of step 1. A run that continues it starts from the NSTAC its
  // last step left, not from its deck's. Files without the record, or of
  // another motion, leave the deck's; the files of runs of another motion
  // carry none.
  if (ic.NETIP == 2 && WALMOT.MODMOT == 2)
    rows.push_back({"MOTION-NSTAC", When::input, true,
                  [&ic](RestartOut& out) {
                    out.put<std::int32_t>(ic.NETIP == 2 ? WALMOT.MODMOT : 0);
                    out.put(ic.NSTAC);
                  },
                  [&ic](RestartIn& in) -> std::string {
                    const std::int32_t model = in.get<std::int32_t>(), nstac = in.get<std::int32_t>();
                    if (!in.complete()) return "ITS RECORD MOTION-NSTAC IS CUT SHORT";
                    if (model == 2 && nstac != 0 && nstac != 1)
                      return "ITS RECORD MOTION-NSTAC HOLDS NSTAC = " + std::to_string(nstac) + ", WHERE A RUN KEEPS 0 OR 1";
                    if (model == 2) ic.NSTAC = nstac;
                    return {};
                  }});
  // The outlets' RCR state (decks with outlets only): the capacitor
  // pressures of the last two steps and the steps behind them.
  if (!outlets::all().empty())
    rows.push_back({"OUTLETS", When::input, false,
                    [](RestartOut& out) {
                      out.put<std::uint64_t>(outlets::all().size());
                      for (const outlets::Outlet& o : outlets::all()) {
                        out.put(o.Pc);
                        out.put(o.Pc_prev);
                        out.put(o.steps_done);
                      }
                    },
                    [](RestartIn& in) -> std::string {
                      const std::uint64_t n = in.get<std::uint64_t>();
                      if (!in.ok) return "ITS RECORD OUTLETS IS CUT SHORT";
                      if (n != outlets::all().size())
                        return "ITS RECORD OUTLETS HOLDS " + count_text(n) + " OUTLETS WHERE THIS DECK HAS " +
                               count_text(outlets::all().size());
                      std::size_t k = 0;
                      for (outlets::Outlet& o : outlets::all()) {
                        ++k;
                        const double pc = in.get<double>(), pc_prev = in.get<double>();
                        const std::int32_t steps = in.get<std::int32_t>();
                        if (!in.ok) return "ITS RECORD OUTLETS IS CUT SHORT";
                        // Checked as the deck's own values are: finite, in range.
                        for (const double x : {pc, pc_prev})
                          if (std::string why = unfit_real("OUTLETS", x, "OUTLET " + std::to_string(k)); !why.empty())
                            return why;
                        if (steps < 0)
                          return "ITS RECORD OUTLETS HOLDS " + std::to_string(steps) + " STEPS OF OUTLET " +
                                 std::to_string(k) + ", A NEGATIVE COUNT";
                        o.Pc = pc, o.Pc_prev = pc_prev, o.steps_done = steps;
                      }
                      return in.complete() ? std::string() : "ITS RECORD OUTLETS IS CUT SHORT";
                    }});
  // What the stops watch from step to step.
  rows.push_back({"SEGREGATED-STOP", When::input, false, [](RestartOut& out) { save_segregated_history(out); },
                  [](RestartIn& in) -> std::string {
                    return load_segregated_history(in, RSTFIL.K0) && in.complete() ? std::string()
                                                                                  : "ITS RECORD SEGREGATED-STOP IS CUT SHORT";
                  }});
  rows.push_back({"EXPLICIT-WATCH", When::input, false, [](RestartOut& out) { save_explicit_watch(out); },
                  [NP](RestartIn& in) -> std::string {
                    return load_explicit_watch(in, NP) && in.complete() ? std::string()
                                                                        : "ITS RECORD EXPLICIT-WATCH IS CUT SHORT";
                  }});
  return rows;
}

// The step segments noted at the last step, and the file of the
// continued run's step segments until its first step takes them.
struct Kept {
  Place place;
  bool noted = false;
  std::int32_t written_K = -1;
  std::map<std::string, std::string> pending;  // record name -> bytes
};
Kept& kept() {
  static Kept k;
  return k;
}

[[noreturn]] void refuse(const std::string& what) {
  fatal(std::string("*** RESTART FILE ") + RESTART_FILE + " (IREST = 3 ON THE RESTART-CARD): " + what +
            ". CONTINUE WITH A DECK OF THE MESH AND KIND OF RUN THAT WROTE THE FILE (A RUN WITH IREST = 2 OR 3 "
            "KEEPS IT IN THE WORKING DIRECTORY), OR START FROM REST WITH IREST = 1 OR 2",
        EXIT_INPUT);
}

const char* kind_text(std::int32_t INDFL) {
  switch (INDFL) {
    case 0: return "FLOW WITH HEAT";
    case 1: return "FLOW ONLY";
    case 2: return "HEAT ONLY";
    case 20: return "FLOW ONLY, VELOCITY NUMBERING";
    default: return "UNKNOWN";
  }
}

Header header_of(const ICONTR& ic, const Place& p, std::uint32_t records) {
  Header h{};
  std::memcpy(h.magic, MAGIC, sizeof MAGIC);
  h.version = VERSION;
  h.order = ORDER_TAG;
  h.NP = ic.NPT;
  h.NET = ic.NET;
  h.NDIM = ic.NDIM;
  h.NETIP = ic.NETIP;
  h.INDAX = ic.INDAX;
  h.INDFL = INDFLB.INDFL;
  h.IDPRIT = ic.IDPRIT;
  h.elements_sum = checksum(p.NEL, sizeof(std::int32_t) * static_cast<std::size_t>(ic.NDIM + 1) * ic.NET);
  h.coordinates_sum = checksum(p.CORD, sizeof(double) * 3 * static_cast<std::size_t>(ic.NPT));
  h.records = records;
  h.header_sum = checksum(&h, offsetof(Header, header_sum));
  return h;
}

void write_file(std::int32_t K) {
  Kept& k = kept();
  if (!k.noted || k.written_K == K) return;
  std::vector<RestartRecord> rows = restart_records(k.place);
  std::string file;
  const Header h = header_of(*k.place.ic, k.place, static_cast<std::uint32_t>(rows.size()));
  file.append(reinterpret_cast<const char*>(&h), sizeof h);
  for (const RestartRecord& r : rows) {
    RestartOut out;
    r.save(out);
    RecordHead rh{};
    std::memcpy(rh.name, r.name, std::min(std::strlen(r.name), NAME_LENGTH));
    rh.size = out.bytes.size();
    rh.sum = checksum(out.bytes.data(), out.bytes.size());
    file.append(reinterpret_cast<const char*>(&rh), sizeof rh);
    file += out.bytes;
  }
  // A temporary beside the file, renamed into place when it is complete.
  // The reason is the errno of the call that failed, taken at once.
  int error = 0;
  auto failed = [&error](bool ok) {
    if (!ok && error == 0) error = errno != 0 ? errno : EIO;
    return !ok;
  };
  errno = 0;
  std::FILE* f = std::fopen(RESTART_FILE_PART, "wb");
  if (!failed(f != nullptr)) {
    failed(std::fwrite(file.data(), 1, file.size(), f) == file.size());
    if (error == 0) failed(std::fflush(f) == 0 && fsync(fileno(f)) == 0);
    failed(std::fclose(f) == 0);
  }
  if (error == 0) failed(std::rename(RESTART_FILE_PART, RESTART_FILE) == 0);
  if (error != 0) {
    std::remove(RESTART_FILE_PART);
    fatal(std::string("*** CANNOT WRITE THE RESTART FILE ") + RESTART_FILE + " AT STEP " + std::to_string(K) + " (" +
          std::strerror(error) + "): THE FILE OF THE LAST PRINTED STEP, IF ANY, IS KEPT");
  }
  k.written_K = K;
  note_result_file(std::string(RESTART_FILE) + "  (RESTART FILE, KEPT AT EVERY PRINTED STEP AND AT THE END)");
}

// The step record of the restart file, read without a check of the deck
// (read_restart_file does those): false when the file or its record
// cannot be read.
bool peek_restart_step(std::int32_t& K, double& T, double& offset, const std::int32_t* NKORP, std::int32_t NPER) {
  std::string file, why;
  if (!fio::read_regular_file(RESTART_FILE, file, why)) return false;
  Header h{};
  if (file.size() < sizeof h) return false;
  std::memcpy(&h, file.data(), sizeof h);
  if (std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0 || h.order != ORDER_TAG || h.version < OLDEST_VERSION ||
      h.version > VERSION ||
      h.header_sum != checksum(&h, offsetof(Header, header_sum)))
    return false;
  std::size_t at = sizeof h;
  for (std::uint32_t r = 0; r < h.records; ++r) {
    RecordHead rh{};
    if (file.size() - at < sizeof rh) return false;
    std::memcpy(&rh, file.data() + at, sizeof rh);
    at += sizeof rh;
    if (rh.size > file.size() - at) return false;
    const std::string_view bytes(file.data() + at, rh.size);
    at += rh.size;
    if (std::string(rh.name, strnlen(rh.name, NAME_LENGTH)) != "STEP") continue;
    if (checksum(bytes.data(), bytes.size()) != rh.sum) return false;
    RestartIn in{bytes};
    K = in.get<std::int32_t>();
    T = in.get<double>();
    offset = in.get<double>();
    return in.complete() && K >= 1 && std::isfinite(T) && std::isfinite(offset) &&
           last_step_number(K, NKORP, NPER) <= std::numeric_limits<std::int32_t>::max();
  }
  return false;
}

// "ITS STEP 20, T = 1.000000E+00" of the file read (the time with the
// start time of an "INITIAL.UNV" the earlier run started from).
std::string step_and_time() {
  char text[80];
  std::snprintf(text, sizeof text, "ITS STEP %d, T = %.6E", RSTFIL.K0,
                RSTFIL.TIME_OFFSET != 0.0 ? RSTFIL.TIME0 + RSTFIL.TIME_OFFSET : RSTFIL.TIME0);
  return text;
}

std::string utc_text(std::int64_t seconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  char text[40] = "AT AN UNKNOWN TIME";
  if (gmtime_r(&t, &tm) != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
  return text;
}

std::string deck_text(const Origin& o) {
  return (o.deck.empty() ? std::string("(UNNAMED)") : o.deck) + " (HEADING \"" + o.heading + "\")";
}

// A file written by a deck other than this run's: another deck file, another
// heading, or other material or control values. The run goes on (a deck may
// change its materials and drives across a restart, section 4.21 of the
// deck reference), saying so, and naming both.
void warn_of_another_deck(const Origin& file, std::int32_t IOUT) {
  const Origin& run = run_origin();
  std::vector<std::string> differ;
  if (file.deck_path != run.deck_path) differ.push_back("ITS DECK FILE");
  if (file.heading != run.heading) differ.push_back("ITS HEADING");
  if (file.materials != run.materials) differ.push_back("ITS MATERIAL VALUES");
  if (file.controls != run.controls) differ.push_back("ITS CONTROL VALUES (NSTAC, METOD, IALE, IPENAL, PENALT, MODMOT)");
  if (differ.empty()) return;
  std::string what;
  for (std::size_t i = 0; i < differ.size(); ++i) what += (i == 0 ? "" : ", ") + differ[i];
  warn_console_and_listing(
      IOUT, {" *** WARNING: THE RESTART FILE " + std::string(RESTART_FILE) +
                 " WAS WRITTEN BY ANOTHER DECK THAN THIS RUN'S; WHAT DIFFERS: " + what,
             "     THE FILE: " + step_and_time() + ", WRITTEN " + utc_text(file.written) + " BY THE DECK " + deck_text(file),
             "     THIS RUN: THE DECK " + deck_text(run),
             "     THE RUN CONTINUES FROM THE FILE'S STATE; THE FILE IS ONE PER DIRECTORY, KEPT BY THE LAST RUN THERE WITH "
             "IREST = 2 OR 3: IF IT IS NOT THE STATE MEANT, START FROM REST WITH IREST = 1 OR 2"});
}

// The listings (regular files whose name ends ".lst") of the working
// directory when the run began, before its own listing replaced one; those
// newer than the restart file are kept open, so that the one this run's
// listing replaces is still read as it was.
struct SeenListing {
  std::string name, path;
  std::int64_t modified_ns = 0;
  std::uint64_t device = 0, inode = 0;
  std::shared_ptr<std::FILE> file;
};
std::vector<SeenListing>& listings_at_start() {
  static std::vector<SeenListing> seen;
  return seen;
}

std::int64_t modified_ns(const struct stat& st) {
  return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Whether the listing open on F is that of a run that made a step: it
// holds the memory report of its first step (a check-only run and a deck
// refused at input end before it). Read up to the report, which follows
// the echo.
bool listing_of_a_run_with_steps(std::FILE* f) {
  static constexpr std::string_view REPORT = "D A T A   F O R   M E M O R Y   O C C U P A T I O N";
  if (f == nullptr || std::fseek(f, 0, SEEK_SET) != 0) return false;
  std::string window;
  char buffer[1 << 16];
  bool found = false;
  for (std::size_t n; !found && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) {
    window.append(buffer, n);
    found = window.find(REPORT) != std::string::npos;
    if (window.size() > REPORT.size()) window.erase(0, window.size() - REPORT.size());
  }
  return found;
}

// A listing of the directory newer than the file and not the listing of the
// run that wrote it, of a run that made steps, is that of a later run that
// kept no file of its own (it stopped before its first printed step, or
// ran with IREST = 1): this run continues from the state of the run before
// it. Said with the newest such listing.
void warn_of_a_later_run(const Origin& file, std::int32_t IOUT) {
  struct stat st {};
  if (::stat(RESTART_FILE, &st) != 0) return;
  const std::int64_t kept_at = modified_ns(st);
  const SeenListing* later = nullptr;
  for (const SeenListing& l : listings_at_start()) {
    if (l.modified_ns <= kept_at) continue;
    if (l.path == file.listing && l.device == file.listing_device && l.inode == file.listing_inode) continue;
    if (later != nullptr && l.modified_ns <= later->modified_ns) continue;
    if (listing_of_a_run_with_steps(l.file.get())) later = &l;
  }
  if (later == nullptr) return;
  warn_console_and_listing(
      IOUT, {" *** WARNING: THE RESTART FILE " + std::string(RESTART_FILE) + " (" + step_and_time() + ", WRITTEN " +
                 utc_text(file.written) + " BY THE DECK " + deck_text(file) + ")",
             "     IS OLDER THAN THE LISTING " + later->name + " OF A LATER RUN IN THIS DIRECTORY (WRITTEN " +
                 utc_text(later->modified_ns / 1000000000) + "), WHICH KEPT NO RESTART FILE OF ITS OWN",
             "     (IT STOPPED BEFORE ITS FIRST PRINTED STEP, OR RAN WITH IREST = 1): THIS RUN CONTINUES FROM THE "
             "STATE OF THE RUN BEFORE IT; THE FILE IS ONE PER DIRECTORY, KEPT BY THE LAST RUN THERE WITH IREST = 2 OR 3"});
}

}  // namespace

void note_listings_at_start() {
  std::vector<SeenListing>& seen = listings_at_start();
  seen.clear();
  struct stat kept {};
  if (::stat(RESTART_FILE, &kept) != 0) return;
  std::error_code ec;
  for (fs::directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".lst") != 0) continue;
    struct stat st {};
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode) || modified_ns(st) <= modified_ns(kept)) continue;
    std::shared_ptr<std::FILE> file(std::fopen(it->path().c_str(), "rb"), [](std::FILE* f) {
      if (f != nullptr) std::fclose(f);
    });
    seen.push_back({name, absolute_path(name), modified_ns(st), static_cast<std::uint64_t>(st.st_dev),
                    static_cast<std::uint64_t>(st.st_ino), std::move(file)});
  }
}

RunClock run_clock_at_input(const std::int32_t* NKORP, std::int32_t NPER) {
  RunClock c;
  if (run_continues()) {
    std::int32_t K = 0;
    double T = 0.0, offset = 0.0;
    if (peek_restart_step(K, T, offset, NKORP, NPER)) c.before = T, c.offset = offset, c.steps = K;
  } else if (INIUNV.INITUN == 1) {
    double start = 0.0;
    if (peek_initial_start_time(start)) c.offset = start;
  }
  return c;
}

void reset_restart_state() {
  RSTFIL = {};
  kept() = Kept{};
  run_origin() = Origin{};
  read_origin() = ReadOrigin{};
  listings_at_start().clear();
}

void read_restart_file(ICONTR& ic, const RCONTR& rc) {
  // A run that keeps the file replaces it: what stands under its name must
  // be a file (a directory there would fail the first printed step).
  if (restart_file_kept() && !run_continues())
    if (const std::string kind = fio::not_regular_kind(RESTART_FILE); !kind.empty())
      fatal(std::string("*** THE RESTART FILE ") + RESTART_FILE + " (IREST = 2 ON THE RESTART-CARD) CANNOT BE KEPT: " +
                RESTART_FILE + " IN THE WORKING DIRECTORY IS " + kind +
                ". REMOVE OR RENAME IT, OR RUN IN ANOTHER DIRECTORY",
            EXIT_INPUT);
  if (restart_file_kept()) note_run_origin(ic, rc);
  if (!run_continues()) {
    listings_at_start().clear();
    return;
  }
  Kept& k = kept();
  k.pending.clear();
  read_origin() = ReadOrigin{};
  std::string file, why;
  if (!fio::read_regular_file(RESTART_FILE, file, why)) refuse(why);

  Header h{};
  if (file.size() < sizeof h) refuse("IT IS SHORTER THAN ITS HEADER (" + std::to_string(file.size()) + " BYTES)");
  std::memcpy(&h, file.data(), sizeof h);
  if (std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0) refuse("IT IS NOT A RESTART FILE OF THIS PROGRAM");
  if (h.order != ORDER_TAG) refuse("IT WAS WRITTEN ON A MACHINE OF ANOTHER BYTE ORDER");
  if (h.header_sum != checksum(&h, offsetof(Header, header_sum))) refuse("ITS HEADER IS CORRUPT (CHECKSUM)");
  if (h.version < OLDEST_VERSION || h.version > VERSION)
    refuse("IT IS OF LAYOUT VERSION " + std::to_string(h.version) + ", THIS PROGRAM READS VERSIONS " +
           std::to_string(OLDEST_VERSION) + " TO " + std::to_string(VERSION));
  // The kind of run, then the mesh.
  if (h.NETIP != ic.NETIP)
    refuse(std::string("IT IS FROM A ") + (h.NETIP == 3 ? "SPATIAL" : "PLANE") + " RUN AND THIS DECK IS " +
           (ic.NETIP == 3 ? "SPATIAL" : "PLANE"));
  if (h.INDAX != ic.INDAX)
    refuse(std::string(h.INDAX == 1 ? "IT IS FROM AN AXISYMMETRIC" : "IT IS FROM A PLANE") + " RUN AND THIS DECK IS " +
           (ic.INDAX == 1 ? "AXISYMMETRIC" : "PLANE"));
  if (h.INDFL != INDFLB.INDFL)
    refuse("IT IS FROM A RUN OF INDFL = " + std::to_string(h.INDFL) + " (" + kind_text(h.INDFL) +
           ") AND THIS DECK HAS INDFL = " + std::to_string(INDFLB.INDFL) + " (" + kind_text(INDFLB.INDFL) + ")");
  if (h.NP != ic.NPT)
    refuse("IT IS OF A MESH OF " + std::to_string(h.NP) + " NODES AND THIS DECK HAS " + std::to_string(ic.NPT));
  if (h.NET != ic.NET || h.NDIM != ic.NDIM)
    refuse("IT IS OF A MESH OF " + std::to_string(h.NET) + " ELEMENTS OF " + std::to_string(h.NDIM) +
           " NODES AND THIS DECK HAS " + std::to_string(ic.NET) + " OF " + std::to_string(ic.NDIM));
  if (h.IDPRIT != ic.IDPRIT)
    refuse("ITS ELEMENTS KEEP " + std::to_string(h.IDPRIT) + " PRESSURES EACH AND THIS DECK'S " +
           std::to_string(ic.IDPRIT));

  // Every record, its size and checksum, before anything is taken.
  std::map<std::string, std::string_view> records;
  std::size_t at = sizeof h;
  for (std::uint32_t r = 0; r < h.records; ++r) {
    RecordHead rh{};
    if (file.size() - at < sizeof rh) refuse("IT IS CUT SHORT (" + std::to_string(file.size()) + " BYTES)");
    std::memcpy(&rh, file.data() + at, sizeof rh);
    at += sizeof rh;
    const std::string name(rh.name, strnlen(rh.name, NAME_LENGTH));
    if (rh.size > file.size() - at) refuse("IT IS CUT SHORT IN ITS RECORD " + name);
    const std::string_view bytes(file.data() + at, rh.size);
    if (checksum(bytes.data(), bytes.size()) != rh.sum) refuse("ITS RECORD " + name + " IS CORRUPT (CHECKSUM)");
    records[name] = bytes;
    at += rh.size;
  }
  if (at != file.size()) refuse("IT HOLDS " + std::to_string(file.size() - at) + " BYTES BEYOND ITS LAST RECORD");

  Place p = place_of(ic);
  const bool same_coordinates =
      h.coordinates_sum == checksum(p.CORD, sizeof(double) * 3 * static_cast<std::size_t>(ic.NPT));
  std::vector<RestartRecord> rows = restart_records(p);
  for (const When when : {When::check, When::input, When::step})
    for (const RestartRecord& row : rows) {
      if (row.when != when) continue;
      if (when == When::check && std::string(row.name) == "CORD" && same_coordinates) continue;
      const auto found = records.find(row.name);
      if (found == records.end()) {
        if (row.optional) continue;
        refuse(std::string("IT HOLDS NO RECORD ") + row.name);
      }
      RestartIn in{found->second};
      const std::string why = row.load(in);
      if (!why.empty()) refuse(why);
      if (when == When::step) k.pending[row.name] = std::string(found->second);
    }
  if (h.version >= 2 && !read_origin().held) refuse("IT HOLDS NO RECORD ORIGIN");
  // Where the run goes on from, on the listing and the console, and what
  // wrote the file.
  const ReadOrigin& from = read_origin();
  const std::string text = " THE RUN CONTINUES FROM THE RESTART FILE " + std::string(RESTART_FILE) + ": " +
                           step_and_time() +
                           (from.held ? ", WRITTEN " + utc_text(from.origin.written) + " BY THE DECK " + deck_text(from.origin)
                                      : std::string(" (A FILE OF LAYOUT 1, WHICH DOES NOT NAME THE DECK THAT WROTE IT)"));
  fio::write_fmt(fio::CONSOLE_OUT, "(A)", {std::string_view(text)});
  if (fio::is_open(ic.IIZLAZ)) fio::write_fmt(ic.IIZLAZ, "(/,A)", {std::string_view(text)});
  if (!from.held) return;
  warn_of_another_deck(from.origin, ic.IIZLAZ);
  warn_of_a_later_run(from.origin, ic.IIZLAZ);
  listings_at_start().clear();
}

void take_step_segments(StepContext& s, std::int32_t K, double TIME) {
  Kept& k = kept();
  if (!restart_file_kept()) return;
  k.place = place_of(*s.ic);
  k.place.VMESH = s.VMESH;
  k.place.CORDO = s.CORDO;
  k.place.PRIT = s.PRIT;
  k.place.EXCST = s.EXCST;
  k.place.K = K;
  k.place.TIME = TIME;
  k.noted = true;
  if (k.pending.empty()) return;
  std::vector<RestartRecord> rows = restart_records(k.place);
  for (const RestartRecord& row : rows) {
    const auto found = k.pending.find(row.name);
    if (row.when != When::step || found == k.pending.end()) continue;
    RestartIn in{found->second};
    row.load(in);  // checked for its size before the first step
  }
  k.pending.clear();
}

void keep_restart_at_printed_step(std::int32_t K) {
  if (!restart_file_kept()) return;
  const std::int32_t NPRINT = ANCTRL.NPRINT;
  if (NPRINT <= 0 || K % NPRINT == 0) write_file(K);
}

void keep_restart_at_end() {
  if (!restart_file_kept()) return;
  write_file(kept().place.K);
}

}  // namespace golt
