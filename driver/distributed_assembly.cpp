// An element loop's call shared between golt-mpi's processes
// (distributed_assembly.hpp).
#include "driver/distributed_assembly.hpp"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/process_group.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

namespace {

// The segments of the step context, each by its place in the work array.
#define GOLT_STEP_SEGMENTS(X)                                                                                  \
  X(DT) X(NKORP) X(ID) X(CORD) X(NEL) X(NZAD) X(ZADVR) X(TABF) X(ITFMAX) X(NGPSIL) X(MAXA) X(MHT) X(TT1) X(TT10) \
  X(CCORD) X(INDEL) X(SILE) X(IDBRZ) X(GNODE) X(IDKOD) X(VMESH) X(CORDO) X(PRIT) X(EXCST) X(UPREV2) X(CORDO2)   \
  X(XMLUMP) X(LEXIM) X(LALEA) X(LALEB) X(SKE) X(SHEAR) X(AU) X(AL) X(R)
#define GOLT_COUNT_SEGMENT(name) +1
constexpr int SEGMENTS = 0 GOLT_STEP_SEGMENTS(GOLT_COUNT_SEGMENT);

// The common records a loop reads, by their bytes.
struct Records {
  ANCTRL_t anctrl;
  TIMSCH_t timsch;
  INDFLB_t indflb;
  MATPRP_t matprp;
  SOLFLG_t solflg;
  SPRSOL_t sprsol;
  SEGPAR_t segpar;
  OUTLET_t outlet;
  WALMOT_t walmot;
  SIDDER_t sidder;
  DEBUGF_t debugf;
  LANGUG_t langug;
  INPFOR_t inpfor;
};
static_assert(std::is_trivially_copyable_v<Records>, "the common records travel as bytes");

// The most processes a call is shared between (more run it whole on the
// host).
constexpr int MAX_SHARES = 256;

// What the workers need besides the work array: where its used part ends,
// where the control blocks and the segments lie (byte offsets, -1 for
// none), the step context's words, the iteration state and the records.
struct Call {
  std::int32_t loop = 0;
  // The first element of each process's share, from 1 (first[P] = NET + 1).
  std::int32_t first[MAX_SHARES + 1] = {};
  std::int64_t words = 0;
  std::int64_t ic = 0, rc = 0;
  std::int64_t segment[SEGMENTS] = {};
  std::int32_t IPER = 0, LFREE = 0, LSTEPEND = 0, LMAX0 = 0;
  std::int64_t NTOT = 0;
  bool unseen_motion = false;
  RunStep step;
  IterationState it;
  Records records;
};
static_assert(std::is_trivially_copyable_v<Call>, "the call travels as bytes");

// The step context's own words, either way between it and the call.
template <class From, class To>
void copy_step_words(const From& from, To& to) {
  to.IPER = from.IPER, to.LFREE = from.LFREE, to.LSTEPEND = from.LSTEPEND, to.LMAX0 = from.LMAX0;
  to.NTOT = from.NTOT;
  to.unseen_motion = from.unseen_motion;
  to.step = from.step;
}

std::int64_t offset_in(const std::int32_t* base, std::int64_t words, const void* p) {
  if (p == nullptr) return -1;
  const std::int64_t at = static_cast<const char*>(p) - reinterpret_cast<const char*>(base);
  return at >= 0 && at < 4 * words ? at : -2;
}

template <class T>
T* at_offset(std::int32_t* base, std::int64_t at) {
  return at < 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(base) + at);
}

// The host's description of the call; false where something the loop
// reads lies outside the work array's used part.
bool describe(const StepContext& s, const IterationState& it, ElementLoop loop, Call& c) {
  const std::int32_t* base = workar().base;
  c.loop = static_cast<std::int32_t>(loop);
  c.words = static_cast<std::int64_t>(s.LSTEPEND) - 1;
  c.ic = offset_in(base, c.words, s.ic);
  c.rc = offset_in(base, c.words, s.rc);
  bool inside = c.ic >= 0 && c.rc >= 0;
  int k = 0;
#define GOLT_OFFSET_SEGMENT(name)                       \
  c.segment[k] = offset_in(base, c.words, s.name);      \
  inside = inside && c.segment[k] != -2;                \
  ++k;
  GOLT_STEP_SEGMENTS(GOLT_OFFSET_SEGMENT)
  copy_step_words(s, c);
  c.it = it;
  c.records = Records{ANCTRL, TIMSCH, INDFLB, MATPRP, SOLFLG, SPRSOL, SEGPAR, OUTLET, WALMOT, SIDDER, DEBUGF, LANGUG, INPFOR};
  return inside;
}

// A worker's step context and records from the host's description.
StepContext step_of(const Call& c) {
  std::int32_t* base = workar().base;
  StepContext s;
  s.ic = at_offset<ICONTR>(base, c.ic);
  s.rc = at_offset<RCONTR>(base, c.rc);
  int k = 0;
#define GOLT_PLACE_SEGMENT(name)                                                       \
  s.name = at_offset<std::remove_pointer_t<decltype(s.name)>>(base, c.segment[k]);    \
  ++k;
  GOLT_STEP_SEGMENTS(GOLT_PLACE_SEGMENT)
  copy_step_words(c, s);
  const Records& r = c.records;
  ANCTRL = r.anctrl, TIMSCH = r.timsch, INDFLB = r.indflb, MATPRP = r.matprp, SOLFLG = r.solflg;
  SPRSOL = r.sprsol, SEGPAR = r.segpar, OUTLET = r.outlet, WALMOT = r.walmot, SIDDER = r.sidder;
  DEBUGF = r.debugf, LANGUG = r.langug, INPFOR = r.inpfor;
  return s;
}

// The equations of element E: those its nodes' five words of ID number.
std::int64_t element_equations(const StepContext& s, std::int32_t e) {
  const std::int32_t NDIM = s.ic->NDIM;
  const std::int32_t* row = s.NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
  std::int64_t equations = 0;
  for (int i = 0; i < NDIM; ++i)
    for (int k = 0; k < 5; ++k) equations += s.ID[6 * (static_cast<std::int64_t>(row[i]) - 1) + k] > 0 ? 1 : 0;
  return equations;
}

// The shares: contiguous ranges of the element numbering of about equal
// work. An element weighs its matrix's order squared (the forming of its
// blocks) and the square of its equations (its adds into the store):
// ranges of equal counts took 0.35-0.44 s an iteration in the middle of the
// 16^3 cavity against 0.25 s by its lid, whose prescribed velocities have
// no equations.
void share_elements(const StepContext& s, int p, std::int32_t* first) {
  const ICONTR& ic = *s.ic;
  const std::int32_t NET = ic.NET;
  const double fixed = static_cast<double>(ic.NDES) * ic.NDES;
  std::vector<double> upto(static_cast<std::size_t>(NET) + 1, 0.0);
  for (std::int32_t e = 1; e <= NET; ++e) {
    const double equations = static_cast<double>(element_equations(s, e));
    upto[e] = upto[e - 1] + fixed + equations * equations;
  }
  first[0] = 1;
  std::int32_t e = 1;
  for (int r = 1; r < p; ++r) {
    const double goal = upto[NET] * r / p;
    while (e < NET && upto[e] < goal) ++e;
    // Every share keeps one element at least.
    first[r] = std::clamp<std::int32_t>(e, first[r - 1] + 1, NET - (p - r) + 1);
    e = first[r];
  }
  first[p] = NET + 1;
}

// Before a process's first store of the run: the entries expected in each
// row of its share's store, so that the store lays its rows out at once
// instead of growing them. An equation's row takes every equation of the
// elements of the share around its node (the equations a node's five words
// of ID number), counted once each.
void expect_share_rows(const StepContext& s, std::int32_t NEQ, std::int32_t first, std::int32_t last) {
  if (sparse_has_layout() || NEQ < 1 || first > last) return;
  const ICONTR& ic = *s.ic;
  const std::int32_t NDIM = ic.NDIM, NPT = ic.NPT;
  auto element = [&](std::int32_t e) { return s.NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1); };
  auto node_ok = [&](std::int32_t node) { return node >= 1 && node <= NPT; };
  // The share's elements around each node.
  std::vector<std::int64_t> start(static_cast<std::size_t>(NPT) + 2, 0);
  for (std::int32_t e = first; e <= last; ++e)
    for (int i = 0; i < NDIM; ++i)
      if (const std::int32_t node = element(e)[i]; node_ok(node)) ++start[static_cast<std::size_t>(node) + 1];
  for (std::size_t a = 1; a < start.size(); ++a) start[a] += start[a - 1];
  std::vector<std::int32_t> around(static_cast<std::size_t>(start.back()));
  std::vector<std::int64_t> fill(start.begin(), start.end() - 1);
  for (std::int32_t e = first; e <= last; ++e)
    for (int i = 0; i < NDIM; ++i)
      if (const std::int32_t node = element(e)[i]; node_ok(node)) around[fill[static_cast<std::size_t>(node)]++] = e;
  // The element entries the share adds: each element's equations squared.
  std::int64_t adds = 0;
  for (std::int32_t e = first; e <= last; ++e) {
    const std::int64_t m = element_equations(s, e);
    adds += m * m;
  }
  std::vector<std::int32_t> seen(static_cast<std::size_t>(NEQ) + 1, 0);
  std::vector<std::uint32_t> lengths(static_cast<std::size_t>(NEQ), 0);
  auto equation = [&](std::int32_t node, int k) {
    const std::int32_t q = s.ID[6 * (static_cast<std::int64_t>(node) - 1) + k];
    return q >= 1 && q <= NEQ ? q : 0;
  };
  for (std::int32_t a = 1; a <= NPT; ++a) {
    std::uint32_t count = 0;
    for (std::int64_t k = start[a]; k < start[static_cast<std::size_t>(a) + 1]; ++k)
      for (int i = 0; i < NDIM; ++i)
        if (const std::int32_t b = element(around[k])[i]; node_ok(b))
          for (int w = 0; w < 5; ++w)
            if (const std::int32_t q = equation(b, w); q != 0 && seen[q] != a) seen[q] = a, ++count;
    for (int w = 0; w < 5; ++w)
      if (const std::int32_t q = equation(a, w); q != 0) lengths[static_cast<std::size_t>(q) - 1] = count;
  }
  sparse_expect_rows(NEQ, lengths.data(), last - first + 1, ic.NDES, adds);
}

// Every process: its share of the call and what follows it (see the
// header). The host returns normally only when every share did.
void run_share_and_collect(StepContext& s, IterationState& it, const ElementLoopEntry& entry, const Call& c) {
  const int me = group_rank();
  const bool host = me == 0;
  loop::ElementShare share;
  share.first = c.first[me];
  share.last = c.first[me + 1] - 1;
  std::exception_ptr stopped;
  std::string message;
  // The share is the same elements in the same order in every iteration:
  // its store keeps its layout from one iteration to the next and replays
  // the adds.
  struct KeptLayout {
    KeptLayout() { sparse_keep_layout(true); }
    ~KeptLayout() { sparse_keep_layout(false); }
  };
  try {
    expect_share_rows(s, it.NEQ, share.first, share.last);
    const KeptLayout kept;
    entry.share(s, it, share);
  } catch (const RunStop& stop) {
    stopped = std::current_exception();
    message = last_fatal_message();
    if (message.empty()) message = "*** THE RUN STOPPED IN THE ELEMENT LOOP ON PROCESS " + std::to_string(me);
  } catch (const std::exception& e) {
    stopped = std::current_exception();
    message = "*** FATAL ERROR ON PROCESS " + std::to_string(me) + ": " + e.what();
  }
  // A stop in any share stops the run, with the first share's message.
  if (group_sum(stopped ? 1 : 0) > 0) {
    const std::vector<std::string> texts = group_gather_texts_on_host(stopped ? message : std::string());
    if (!host) {
      sparse_kill();
      return;
    }
    if (stopped) std::rethrow_exception(stopped);
    for (const std::string& text : texts)
      if (!text.empty()) fatal(text);
  }
  group_sum_on_host(s.R, it.NEQ);
  double totals[loop::SHARE_TOTALS] = {};
  for (int k = 0; k < loop::SHARE_TOTALS; ++k) {
    const std::vector<double> terms = group_gather_on_host(share.terms[k]);
    for (const double t : terms) totals[k] += t;
  }
  // The stores' entries and the first value of each that is not finite.
  std::int32_t nz = 0;
  sparse_count(nz);
  std::vector<double> bad;
  std::int32_t row = 0, column = 0;
  double value = 0.0;
  if (sparse_first_non_finite(row, column, value)) bad = {static_cast<double>(row), static_cast<double>(column), value};
  const std::vector<double> all_bad = group_gather_on_host(bad);
  const std::int64_t entries = group_sum(nz);
  if (!host) return;
  SharedStores& stores = shared_stores();
  stores = SharedStores{};
  stores.pending = true;
  stores.entries = entries;
  for (std::size_t k = 0; k + 2 < all_bad.size(); k += 3) {
    const NonFiniteEntry f{static_cast<std::int64_t>(all_bad[k]), static_cast<std::int64_t>(all_bad[k + 1]),
                           all_bad[k + 2]};
    const NonFiniteEntry& g = stores.non_finite;
    if (!g.found() || f.row < g.row || (f.row == g.row && f.column < g.column)) stores.non_finite = f;
  }
  entry.share_end(s, it, totals);
}

// A worker, on the host's order.
void serve_share() {
  static Call c;
  group_broadcast(&c, sizeof c);
  group_broadcast(workar().base, 4 * c.words);
  StepContext s = step_of(c);
  IterationState it = c.it;
  // The host's right-hand side before the call is counted once, on the host.
  CLEAR(s.R, it.NEQ);
  run_share_and_collect(s, it, element_loop_entry(static_cast<ElementLoop>(c.loop)), c);
}

[[maybe_unused]] const bool server_set = (set_assembly_server(serve_share), true);

}  // namespace

bool run_shared_call(StepContext& s, IterationState& it, ElementLoop loop, bool mesh_moves, bool outlets) {
  const ElementLoopEntry& entry = element_loop_entry(loop);
  const int p = group_size();
  if (p < 2 || flow_route() != SystemRoute::Sparse) return false;
  if (entry.share == nullptr || entry.share_end == nullptr) return false;
  const ICONTR& ic = *s.ic;
  if (ic.NETIP != 3 || ANCTRL.METOD != 1 || ANCTRL.IALE != 0 || WALMOT.MODMOT != 0 || FSIFIL.NPAIR != 0) return false;
  if (mesh_moves || outlets || ic.NET < p || p > MAX_SHARES || it.NEQ < 1) return false;
  static Call c;
  if (!describe(s, it, loop, c)) return false;
  share_elements(s, p, c.first);
  // The first shared call of the run says so, on the console and in the
  // listing.
  static bool said = false;
  if (!said) {
    said = true;
    const std::string line = std::string("THE ELEMENT LOOP ") + element_loop_name(loop) + " RUNS ON " +
                             std::to_string(p) + " PROCESSES, EACH ON ITS SHARE OF THE ELEMENTS";
    for (const int unit : {static_cast<int>(ic.IIZLAZ), fio::CONSOLE_OUT}) fio::write_free(unit, {line});
  }
  send_assembly_order();
  group_broadcast(&c, sizeof c);
  group_broadcast(workar().base, 4 * c.words);
  run_share_and_collect(s, it, entry, c);
  return true;
}

}  // namespace golt
