// The restart file (see restart_file.hpp): its table of records, the writer
// and the reader with the checks that recognise the mesh and the kind of run.
#include "driver/restart_file.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

#include "base/common_records.hpp"
#include "driver/initial_state.hpp"
#include "elements/loop/outlets.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/work_array.hpp"
#include "output/flow_index.hpp"
#include "output/result_files.hpp"

namespace golt {

namespace {

constexpr char MAGIC[8] = {'G', 'O', 'L', 'T', 'R', 'S', 'T', 'F'};
constexpr std::uint32_t VERSION = 1;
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

template <class T>
RestartRecord array_record(const char* name, When when, T* p, std::int64_t n) {
  const std::size_t count = static_cast<std::size_t>(std::max<std::int64_t>(n, 0));
  return {name, when, false, [p, count](RestartOut& out) { out.put_array(p, count); },
          [p, count, name](RestartIn& in) -> std::string {
            const std::uint64_t held = in.get<std::uint64_t>();
            if (!in.ok || held * sizeof(T) != in.bytes.size() - in.at) return "ITS RECORD " + std::string(name) + " IS CUT SHORT";
            if (held != count)
              return "ITS RECORD " + std::string(name) + " HOLDS " + count_text(held) + " VALUES WHERE THIS DECK HAS " +
                     count_text(count);
            if (p != nullptr && count) std::memcpy(p, in.bytes.data() + in.at, count * sizeof(T));
            in.at += count * sizeof(T);
            return {};
          }};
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
                  [](RestartIn& in) -> std::string {
                    const std::int32_t K = in.get<std::int32_t>();
                    const double T = in.get<double>(), offset = in.get<double>();
                    if (!in.complete()) return "ITS RECORD STEP IS CUT SHORT";
                    if (K < 1 || !std::isfinite(T) || !std::isfinite(offset))
                      return "ITS RECORD STEP HOLDS NO FINISHED STEP";
                    RSTFIL.K0 = K;
                    RSTFIL.TIME0 = T;
                    RSTFIL.TIME_OFFSET = offset;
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
  rows.push_back(array_record("GNODE", When::input, p.GNODE, 12 * NP));
  // The current coordinates (moved by a moving mesh), those of the start
  // of the last step, and the mesh velocity.
  rows.push_back(array_record("CCORD", When::input, p.CCORD, 3 * NP));
  rows.push_back(array_record("CORDO", When::step, p.CORDO, 3 * NP));
  rows.push_back(array_record("VMESH", When::step, p.VMESH, 3 * NP));
  // The element pressures and the excitation model's state.
  rows.push_back(array_record("PRIT", When::step, p.PRIT, static_cast<std::int64_t>(ic.NET) * ic.IDPRIT));
  rows.push_back(array_record("EXCST", When::step, p.EXCST, 3 * NP));
  // The lumped outlet model's values.
  rows.push_back({"OUTLET", When::input, false,
                  [](RestartOut& out) {
                    out.put(OUTLET.OUTPRV);
                    out.put(OUTLET.OUTVAL);
                  },
                  [](RestartIn& in) -> std::string {
                    const double a = in.get<double>(), b = in.get<double>();
                    if (!in.complete()) return "ITS RECORD OUTLET IS CUT SHORT";
                    OUTLET.OUTPRV = a;
                    OUTLET.OUTVAL = b;
                    return {};
                  }});
  // The flow index's reference pressure, taken at step 1.
  rows.push_back({"FLOW-INDEX", When::input, false, [](RestartOut& out) { out.put(flow_index_reference_pressure()); },
                  [](RestartIn& in) -> std::string {
                    const double p0 = in.get<double>();
                    if (!in.complete()) return "ITS RECORD FLOW-INDEX IS CUT SHORT";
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
                    TIMSCH.NHIST = std::clamp<std::int32_t>(n, 0, 2);
                    TIMSCH.DTPREV = dt;
                    TIMSCH.KSHIFT = 0;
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
                    if (model == 2 && (nstac == 0 || nstac == 1)) ic.NSTAC = nstac;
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
                      for (outlets::Outlet& o : outlets::all()) {
                        o.Pc = in.get<double>();
                        o.Pc_prev = in.get<double>();
                        o.steps_done = in.get<std::int32_t>();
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
  std::FILE* f = std::fopen(RESTART_FILE_PART, "wb");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  if (ok) ok = std::fflush(f) == 0 && fsync(fileno(f)) == 0;
  if (f != nullptr) ok = std::fclose(f) == 0 && ok;
  const int error = errno;
  if (ok) ok = std::rename(RESTART_FILE_PART, RESTART_FILE) == 0;
  if (!ok) {
    std::remove(RESTART_FILE_PART);
    fatal(std::string("*** CANNOT WRITE THE RESTART FILE ") + RESTART_FILE + " AT STEP " + std::to_string(K) + " (" +
          std::strerror(error ? error : errno) + "): THE FILE OF THE LAST PRINTED STEP, IF ANY, IS KEPT");
  }
  k.written_K = K;
  note_result_file(std::string(RESTART_FILE) + "  (RESTART FILE, KEPT AT EVERY PRINTED STEP AND AT THE END)");
}

// The step record of the restart file, read without a check of the deck
// (read_restart_file does those): false when the file or its record
// cannot be read.
bool peek_restart_step(std::int32_t& K, double& T, double& offset) {
  std::FILE* f = std::fopen(RESTART_FILE, "rb");
  if (f == nullptr) return false;
  std::string file;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) file.append(buffer, n);
  std::fclose(f);
  Header h{};
  if (file.size() < sizeof h) return false;
  std::memcpy(&h, file.data(), sizeof h);
  if (std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0 || h.order != ORDER_TAG || h.version != VERSION ||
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
    return in.complete() && K >= 1 && std::isfinite(T) && std::isfinite(offset);
  }
  return false;
}

}  // namespace

RunClock run_clock_at_input() {
  RunClock c;
  if (run_continues()) {
    std::int32_t K = 0;
    double T = 0.0, offset = 0.0;
    if (peek_restart_step(K, T, offset)) c.before = T, c.offset = offset, c.steps = K;
  } else if (INIUNV.INITUN == 1) {
    double start = 0.0;
    if (peek_initial_start_time(start)) c.offset = start;
  }
  return c;
}

void reset_restart_state() {
  RSTFIL = {};
  kept() = Kept{};
}

void read_restart_file(ICONTR& ic, const RCONTR& /*rc*/) {
  if (!run_continues()) return;
  Kept& k = kept();
  k.pending.clear();
  std::FILE* f = std::fopen(RESTART_FILE, "rb");
  if (f == nullptr)
    refuse(std::string("IT CANNOT BE OPENED (") + std::strerror(errno) + ")");
  std::string file;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) file.append(buffer, n);
  std::fclose(f);

  Header h{};
  if (file.size() < sizeof h) refuse("IT IS SHORTER THAN ITS HEADER (" + std::to_string(file.size()) + " BYTES)");
  std::memcpy(&h, file.data(), sizeof h);
  if (std::memcmp(h.magic, MAGIC, sizeof MAGIC) != 0) refuse("IT IS NOT A RESTART FILE OF THIS PROGRAM");
  if (h.order != ORDER_TAG) refuse("IT WAS WRITTEN ON A MACHINE OF ANOTHER BYTE ORDER");
  if (h.header_sum != checksum(&h, offsetof(Header, header_sum))) refuse("ITS HEADER IS CORRUPT (CHECKSUM)");
  if (h.version != VERSION)
    refuse("IT IS OF LAYOUT VERSION " + std::to_string(h.version) + ", THIS PROGRAM READS VERSION " +
           std::to_string(VERSION));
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
  // Where the run goes on from, on the listing and the console.
  char text[200];
  std::snprintf(text, sizeof text, " THE RUN CONTINUES FROM THE RESTART FILE %s: ITS STEP %d, T = %.6E", RESTART_FILE,
                RSTFIL.K0, RSTFIL.TIME_OFFSET != 0.0 ? RSTFIL.TIME0 + RSTFIL.TIME_OFFSET : RSTFIL.TIME0);
  fio::write_fmt(fio::CONSOLE_OUT, "(A)", {std::string_view(text)});
  if (fio::is_open(ic.IIZLAZ)) fio::write_fmt(ic.IIZLAZ, "(/,A)", {std::string_view(text)});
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
