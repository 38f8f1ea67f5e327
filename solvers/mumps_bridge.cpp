// The MUMPS bridge: the assembled system of the sparse path, read back from
// "sparse.bin" in centralised assembled coordinate form, analysed,
// factorised and solved by sequential MUMPS (double precision), for one
// dense right-hand side per iteration.
//
// The instance MUMPAR is set up with the library's defaults (JOB = -1) and
// then quietened: no error, diagnostic or global-information stream and no
// printing; the estimated working space is raised by 250% (by 50% first on
// several processes); the ordering is PORD (SCOTCH on several processes,
// where the library has it). Every failure path tears the
// instance down before it stops the run, so nothing outlives a stop.
//
// The analysis depends on the pattern alone (order N, NZ and the IRN, JCN
// of the entries in their order) as long as MUMPS chose no numerical column
// permutation (INFOG(23) = 0 or 1, the scaling then being computed in the
// factorisation): the Newton iterations of a step and the steps of a run
// mostly assemble the same pattern again. MUMKIL therefore keeps such an
// instance with its analysis instead of terminating it. The analysed IRN
// and JCN stay in the bridge's arrays, and the next MUMRDM compares every
// record it reads with the entry it overwrites (O(NZ), no copy, far cheaper
// than an analysis); when N, NZ and every row and column are the same,
// MUMFAC only factorises the new values. The factors are those a fresh
// analysis would give, to the bit. A matrix put into the arrays by other
// means than MUMRDM (sparse_extract, the earlier route) is analysed, since
// nothing compared it. Any other pattern, a value-dependent analysis, a
// failure or the end of the run (release_sparse_path_memory) terminates the
// instance; a new pattern is analysed on a new instance, exactly as the
// first one was.
//
// IRN, JCN, A and RHS are the bridge's own arrays. The instance points to
// them only between MUMINI and MUMKIL, but their storage is kept from one
// iteration to the next (it grows when an iteration needs more) and given
// back by release_sparse_path_memory() at the end of a run: every iteration
// of a run needs the same sizes again.
//
// The process is prepared once, on the first MUMINI, before MUMPS starts:
// one thread whatever the libraries could start (BLAS, OpenMP), and freed
// heap memory kept for reuse instead of being unmapped, so that the work
// arrays MUMPS allocates and releases are not faulted in afresh each time.
// A worker of the parallel build gives those pages back whenever its
// instance ends (release_freed_heap).
//
// The file is built twice. Against the sequential library (`golt`) the MPI
// stub is started on the first MUMINI. Against the parallel library
// (GOLT_MPI, `golt-mpi`) MPI is started in main before anything else; rank
// 0, the host, runs the program and holds the right-hand side and the
// solution (centralised, as the sequential build holds them), and every
// other rank serves MUMPS in serve_solver: before each call into MUMPS the
// host broadcasts the job with its control parameters, and the workers make
// the same call on instances of their own. On one process the flow systems
// reach MUMPS through "sparse.bin" as in golt; on several, MUMPS takes the
// matrix as every process's own entries (distributed assembled input,
// ICNTL(18) = 3) and no file is written: each process takes the entries of
// its own Sparse Assembler store into its arrays (take_own_entries, on the
// host's order), and while the host's store alone holds entries the host
// gives every worker a block of contiguous rows of them. The comparison
// with the analysed pattern is then each process's over its own entries,
// and the analysis is reused where every process found its pattern
// unchanged. The solid model's solve and the bridge's other callers, which
// fill the arrays themselves, stay centralised. Every decision
// (reuse the analysis, keep the factors, stop) is taken on the host alone;
// an error on any rank comes back to every rank from MUMPS itself (INFOG),
// and the host stops the run as the sequential build does. A rank that
// cannot run the solver at all (its BLAS buffer does not fit: see
// take_blas_buffer) says so to every rank when the instance is set up, and
// the host stops the run there. Between orders a worker sleeps
// (broadcast_order). At the end of
// the run, a stop included, the host terminates the instance (collectively)
// and tells the workers to end before MPI_Finalize.
#include "solvers/mumps_bridge.hpp"

#include <dlfcn.h>
#include <malloc.h>
#include <mpi.h>
#include <sched.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "solvers/krylov_bridge.hpp"
#include "solvers/mapped_block.hpp"
#ifdef GOLT_MPI
#include "solvers/mpi_exchange.hpp"
#endif
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

namespace {

#ifndef GOLT_MPI
// The sequential library takes the host-wide communicator of its stub.
constexpr MUMPS_INT USE_COMM_WORLD = -987654;
#endif

constexpr MUMPS_INT JOB_INIT = -1;
constexpr MUMPS_INT JOB_ANALYSE = 1;
constexpr MUMPS_INT JOB_FACTORISE = 2;
constexpr MUMPS_INT JOB_SOLVE = 3;
constexpr MUMPS_INT JOB_END = -2;

constexpr const char* SOLVER_ERROR = "ERROR IN SOLVER EXECUTION - STOPPING CALCULATION";

// ICNTL(7) = 4: the PORD ordering. The solver this program is specified
// against is a sequential MUMPS whose ordering is PORD; a MUMPS built with
// further orderings would otherwise choose one by itself (ICNTL(7) = 7), and
// the choice made by such a build partitions in several threads, is slower
// here and does not give the same factors from one run to the next. Of the
// orderings Debian's plain parallel MUMPS has (PORD and the AMD family),
// PORD gives the fewest factors by far (golt-mpi on several processes takes
// SCOTCH where the library has it: ORDERING_SCOTCH). The 16^3 cavity of 10-node cells (112,724 unknowns) on 4
// processes, 5 Newton iterations: PORD 3656 MB allocated in all (INFOG(19))
// and 67-71 s of CPU a process; AMF (ICNTL(7) = 2) 5551 MB and 109-116 s;
// AMD (0) and QAMD (6) 7987 MB and 179-215 s. Its analysis, serial on the
// host, takes longer (8.4 s against 4.3 to 5.7 s for the two analyses, on a
// loaded machine), which the factorisations repay several times over.
constexpr MUMPS_INT ORDERING_PORD = 4;
// ICNTL(7) = 0: approximate minimum degree, for the one pattern PORD cannot
// order (see pattern_is_complete).
constexpr MUMPS_INT ORDERING_AMD = 0;
#ifdef GOLT_MUMPS_SCOTCH
// ICNTL(7) = 3: SCOTCH, on several processes where the library has it
// (Debian's libmumps-ptscotch; the plain build has PORD and the AMD family
// alone, and neither has METIS). The entries are every process's own there
// (take_own_entries), and the analysis stays MUMPS's sequential one on the
// host (ICNTL(28) = 1). Measured on the cavity of 10-node cells, 4
// processes, 5 Newton iterations (two analyses), bench/mpi_cavity_bench.cpp
// on 8 cores shared with other work (load 13 to 15), wall s, the two
// analyses s, the factorisations s, MB allocated by MUMPS in all
// (INFOG(19)), peak of rank 0 MB, peak of all ranks MB:
//   16^3 (112,724 unknowns)
//     PORD, the matrix on the host     56.8-79.1  4.1-4.5  43.8-64.7  3656  1247       3888-3940
//     PORD                             53.5-56.4  4.2-5.0  40.1-41.3  3178-3215  1177-1348  3841-3934
//     SCOTCH                           44.2       7.0      30.1       2709  1086       3668
//     PT-SCOTCH (ICNTL(28) = 2)        39.2-42.8  3.0-3.4  29.6-30.9  3073-3265  1122-1162  3778-3917
//   20^3 (216,024 unknowns; load 20 to 23)
//     PORD                             235.5      9.4      196.2      8704       2903       9490
//     SCOTCH                           183.0      16.0     148.4      7286-7607  2619-2984  8269-8843
//     PT-SCOTCH (ICNTL(28) = 2)        186.3      8.1      159.9      8066       2742       8996
//   12^3, the operations the analysis forecast for the second pattern
//   (RINFOG(1)): PORD 1.03e11, SCOTCH 7.2e10, PT-SCOTCH 8.6e10, AMF 1.6e11.
// SCOTCH needs the fewest operations and the least memory, and its
// factorisations repay its slower analysis, the more the larger the mesh;
// the parallel analysis (ICNTL(28) = 2 with PT-SCOTCH, ICNTL(29) = 1)
// analyses fastest but factorises more, in more memory. The sequential
// analysis gathers the pattern on the host: once the processes assemble
// their own entries, the parallel one keeps any process from holding it
// whole (ParMETIS, ICNTL(29) = 2, is not in the library: INFO(1)
// = -38). METIS asked for (ICNTL(7) = 5) orders with SCOTCH (INFOG(7) = 3).
constexpr MUMPS_INT ORDERING_SCOTCH = 3;
#endif

// `live`: the instance is in use by an iteration (MUMINI to MUMKIL).
// `exists`: the instance is set up (JOB = -1 done, JOB = -2 not yet), in use
// or kept between iterations with its analysis.
bool live = false;
bool exists = false;
std::int64_t analyses = 0;
std::int64_t factorisations = 0;
// The instance is kept with its factors by mumps_keep_factors.
bool factors_kept = false;

// The analysis the instance holds. `analysed`: the instance has been
// analysed (a further analysis takes a new instance); `reusable`: that
// analysis succeeded and used no values; `in_arrays`: IRN and JCN (the
// first nz entries) still hold the pattern analysed, of order n.
struct Analysis {
  bool analysed = false;
  bool reusable = false;
  bool in_arrays = false;
  bool distributed = false;  // made from every process's own entries
  std::int64_t n = 0;
  std::int64_t nz = 0;
};
Analysis analysis;

// Of the current iteration: MUMRDM loaded exactly the analysed pattern;
// MUMFAC factorised.
bool loaded_analysed_pattern = false;
bool factorised = false;

// Storage of IRN, JCN, A (nz_room entries) and RHS (n_room), kept between
// iterations.
struct KeptArrays {
  MUMPS_INT* irn = nullptr;
  MUMPS_INT* jcn = nullptr;
  double* a = nullptr;
  double* rhs = nullptr;
  std::int64_t nz_room = 0;
  std::int64_t n_room = 0;
  // Entries the arrays hold from the last take of this process's own
  // entries (take_own_entries); -1 once something else filled them.
  std::int64_t count = -1;
};
KeptArrays kept;

// The entries of the iteration are every process's own (ICNTL(18) = 3):
// MUMPS takes the first `share` entries of this process's arrays, and the
// host holds the right-hand side and the solution alone, as before.
bool input_distributed = false;
std::int64_t share = 0;
// The last take found every process's arrays holding the very pattern it
// took.
bool taken_unchanged = false;

void say(const char* text) { fio::write_free(fio::CONSOLE_OUT, {text}); }

// Asks a library that may run in several threads for one, when the process
// holds it (the serial builds have no such entry point).
void one_thread(const char* entry) {
  using SetThreads = void (*)(int);
  if (void* f = dlsym(RTLD_DEFAULT, entry)) reinterpret_cast<SetThreads>(f)(1);
}

// Once per process, before the first call into MUMPS: one thread, and the
// heap keeps what is freed (large blocks come from the heap, not from maps
// of their own, and the heap's top is not given back), so that the same
// sizes allocated again in the next iteration reuse pages already present.
void prepare_process() {
  one_thread("openblas_set_num_threads");
  one_thread("omp_set_num_threads");
  one_thread("goto_set_num_threads");
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
}

// OpenBLAS maps a work buffer of 128 MB on the first call that needs one
// (the factorisation's first dgemm) and, when the map fails, tries it again
// without end: a process under an address-space limit (ulimit -v) that
// holds MUMPS's own arrays but not that buffer spun there for ever, deaf to
// SIGTERM, and the other processes waited for it. The buffer is taken
// before the process's first call into MUMPS instead, once a map of its
// size has shown that it fits; every later call reuses it (one thread, one
// buffer). Where it does not fit, the process says so (blas_short) and the
// solver does not start. Other BLAS libraries have no such buffer.
constexpr std::size_t BLAS_BUFFER_BYTES = std::size_t{128} << 20;
constexpr std::size_t BLAS_BUFFER_PROBE = BLAS_BUFFER_BYTES + (std::size_t{8} << 20);
bool blas_short = false;

void take_blas_buffer() {
  static bool taken = false;
  if (taken) return;
  taken = true;
  using Alloc = void* (*)(int);
  using Free = void (*)(void*);
  const auto alloc = reinterpret_cast<Alloc>(dlsym(RTLD_DEFAULT, "blas_memory_alloc"));
  const auto give_back = reinterpret_cast<Free>(dlsym(RTLD_DEFAULT, "blas_memory_free"));
  if (alloc == nullptr || give_back == nullptr) return;
  void* probe = mmap(nullptr, BLAS_BUFFER_PROBE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (probe == MAP_FAILED) {
    blas_short = true;
    return;
  }
  munmap(probe, BLAS_BUFFER_PROBE);
  give_back(alloc(0));
}

// The message of a process whose BLAS buffer does not fit.
void say_blas_short(int rank) {
  say(("*** THE BLAS WORK BUFFER OF " + std::to_string(BLAS_BUFFER_BYTES >> 20) +
       " MB DOES NOT FIT IN THE ADDRESS SPACE LEFT TO " +
       (solver_process_count() > 1 ? "PROCESS " + std::to_string(rank) : std::string("THE PROCESS")) +
       " (ulimit -v)")
          .c_str());
}

#ifndef GOLT_MPI
bool mpi_started = false;

void finalize_mpi() { MPI_Finalize(); }

// Starts the MPI stub once per process; it is shut down at exit.
void start_mpi() {
  if (mpi_started) return;
  prepare_process();
  int argc = 0;
  char** argv = nullptr;
  MPI_Init(&argc, &argv);
  mpi_started = true;
  std::atexit(finalize_mpi);
}

// One process: MUMPS's own report of a failure.
MUMPS_INT status_info1(const DMUMPS_STRUC_C& id) { return id.info[0]; }
MUMPS_INT status_info2(const DMUMPS_STRUC_C& id) { return id.info[1]; }

void call_mumps(DMUMPS_STRUC_C& id) { dmumps_c(&id); }
void send_order(const DMUMPS_STRUC_C&, MUMPS_INT) {}

// -1 when the process can run the solver, else its rank (0).
int first_process_short() { return blas_short ? 0 : -1; }

MUMPS_INT communicator() { return USE_COMM_WORLD; }

MUMPS_INT working_space_margin() { return 250; }
bool more_working_space(DMUMPS_STRUC_C&) { return false; }
#else
// MPI was started in main (solver_processes_start).
void start_mpi() {}

// Several processes: INFO is each process's own (on the host -1 when the
// error arose on another rank); INFOG holds the error wherever it arose,
// the same on every rank.
MUMPS_INT status_info1(const DMUMPS_STRUC_C& id) { return id.infog[0]; }
MUMPS_INT status_info2(const DMUMPS_STRUC_C& id) { return id.infog[1]; }

MUMPS_INT communicator() { return static_cast<MUMPS_INT>(MPI_Comm_c2f(MPI_COMM_WORLD)); }

// What the host sends the workers before every collective call: the job
// (or one of the bridge's own orders) and the control parameters the call
// runs with.
constexpr MUMPS_INT ORDER_END_SERVING = 1000;
constexpr MUMPS_INT ORDER_GATHER_SHARES = 1001;
// A solve of the Krylov route (krylov_bridge.cpp), which holds the rest of
// its exchange.
constexpr MUMPS_INT ORDER_KRYLOV_SOLVE = 1002;
// Every process takes its own entries for the coming analysis and
// factorisation (take_own_entries).
constexpr MUMPS_INT ORDER_TAKE_ENTRIES = 1003;
// An element loop's call shared between the processes (the server set by
// set_assembly_server holds its exchange).
constexpr MUMPS_INT ORDER_ASSEMBLE = 1004;
// Every process counts the distinct positions of the entries it holds
// (count_distinct_positions).
constexpr MUMPS_INT ORDER_COUNT_POSITIONS = 1005;
void (*assembly_server)() = nullptr;
struct Order {
  MUMPS_INT job = 0;
  MUMPS_INT icntl[60] = {};
  double cntl[15] = {};
};

int world_rank = 0;
int world_size = 1;

// The working space MUMPS is given beyond its analysis estimate: 250% on
// one process (as golt); on several, whose estimate is each process's own,
// 50%, which on the 10-node cavity of 8^3 cubes at 4 processes allocates
// 177 MB in all where 250% allocates 424 MB. A factorisation that finds it
// short (INFO(1) -8, -9, -14, -15, -17, -20) runs again with 250%: its
// factors are the same. Less than 50% saves memory only while no process
// runs short, and MUMPS's dynamic scheduling of the work decides that anew
// in every run: on the 16^3 cavity 20% allocated 2922 MB in all at 4
// processes against 3656 MB at 50% (35%: 3289 MB), but at 8 processes two
// runs of four ran short in one factorisation and repeated it at 250%:
// their workers peaked at up to 815 MB, against 413 MB in the other two and
// 510 MB at 50% (six runs, none short).
constexpr MUMPS_INT PARALLEL_MARGIN = 50;
constexpr MUMPS_INT FULL_MARGIN = 250;

MUMPS_INT working_space_margin() { return world_size > 1 ? PARALLEL_MARGIN : FULL_MARGIN; }

bool more_working_space(DMUMPS_STRUC_C& id) {
  const MUMPS_INT info1 = status_info1(id);
  const bool short_of_space =
      info1 == -8 || info1 == -9 || info1 == -14 || info1 == -15 || info1 == -17 || info1 == -20;
  if (!short_of_space || id.icntl[13] >= FULL_MARGIN) return false;
  id.icntl[13] = FULL_MARGIN;
  return true;
}

// The orders travel by a non-blocking broadcast, on both sides (a blocking
// broadcast does not match a non-blocking one). The host waits for its
// own, which ends as soon as the order is sent. A worker waits between
// orders for as long as the host reads the deck, assembles, writes the
// output or runs MUMPS's analysis alone: MPI_Bcast spins on its core all
// that time (OpenMPI's progress engine), the core rank 0 needs on a machine
// with fewer cores than processes. The worker tests the broadcast instead:
// for the first millisecond after each test it yields the CPU between tests
// (the orders of one iteration follow each other within microseconds, and
// an order that waits for a sleeper costs the run its sleep: the segregated
// passes of the prisms' oblique Couette flow, 1327 factorisations, took 2
// to 4 s longer at a load of 19 with sleeps from the first test on), then
// sleeps between tests, 50 us at first, twice as long each time up to 1 ms,
// so that an idle worker wakes a thousand times a second at most.
constexpr long YIELDING_NS = 1'000'000;
constexpr long FIRST_PAUSE_NS = 50'000;
constexpr long LONGEST_PAUSE_NS = 1'000'000;

long elapsed_ns(const timespec& since) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (now.tv_sec - since.tv_sec) * 1'000'000'000L + (now.tv_nsec - since.tv_nsec);
}

void broadcast_order(Order& order, bool host) {
  MPI_Request request;
  MPI_Ibcast(&order, sizeof order, MPI_BYTE, 0, MPI_COMM_WORLD, &request);
  if (host) {
    MPI_Wait(&request, MPI_STATUS_IGNORE);
    return;
  }
  timespec since;
  clock_gettime(CLOCK_MONOTONIC, &since);
  int arrived = 0;
  MPI_Test(&request, &arrived, MPI_STATUS_IGNORE);
  for (long pause = FIRST_PAUSE_NS; !arrived;) {
    if (elapsed_ns(since) < YIELDING_NS) {
      sched_yield();
    } else {
      const timespec t{0, pause};
      nanosleep(&t, nullptr);
      pause = std::min(2 * pause, LONGEST_PAUSE_NS);
    }
    MPI_Test(&request, &arrived, MPI_STATUS_IGNORE);
  }
}

void send_order(const DMUMPS_STRUC_C& id, MUMPS_INT job) {
  if (world_size <= 1) return;
  // Inside a collective call MUMPS may end every process itself (MPI_ABORT
  // where its parallel layer cannot allocate a buffer), and a signal to
  // mpirun kills the ranks wherever they are: what rank 0 wrote before the
  // call is on disk first, so that the listing and the graphics file hold it
  // whole rather than cut at a block.
  fio::flush_all();
  Order order;
  order.job = job;
  std::memcpy(order.icntl, id.icntl, sizeof order.icntl);
  std::memcpy(order.cntl, id.cntl, sizeof order.cntl);
  broadcast_order(order, true);
}

void call_mumps(DMUMPS_STRUC_C& id) {
  send_order(id, id.job);
  dmumps_c(&id);
}

// Collective, with every JOB = -1 order: -1 when every process can run the
// solver, else the lowest rank that cannot.
int first_process_short() {
  int mine = blas_short ? world_rank : std::numeric_limits<int>::max(), first = mine;
  if (world_size > 1) MPI_Allreduce(&mine, &first, 1, MPI_INT, MPI_MIN, MPI_COMM_WORLD);
  return first == std::numeric_limits<int>::max() ? -1 : first;
}

#endif

// This process's share of the last factorisation.
MumpsShare own_share(const DMUMPS_STRUC_C& id) {
  MumpsShare s;
  s.factor_entries = id.info[8] < 0 ? -static_cast<double>(id.info[8]) * 1.0e6 : static_cast<double>(id.info[8]);
  s.estimated_mb = id.info[14];
  s.allocated_mb = id.info[15];
  return s;
}

// True when every equation couples with every other in the pattern of A +
// A^T (a single element, a system of one or two equations). PORD ends the
// process on such a graph instead of ordering it; any order is as good as
// another there. A pattern with fewer entries than pairs of equations is
// not complete, so only small or dense systems are looked at closely.
// With every process's own entries the host looks at its arrays when they
// hold every entry; otherwise a pattern that may be complete is taken for
// one.
bool pattern_is_complete(const DMUMPS_STRUC_C& id) {
  const std::int64_t n = id.n, nz = id.nnz;
  if (n <= 1) return true;
  if (n * (n - 1) / 2 > nz) return false;
  if (input_distributed && kept.count != nz) return true;
  const MUMPS_INT* irn = input_distributed ? kept.irn : id.irn;
  const MUMPS_INT* jcn = input_distributed ? kept.jcn : id.jcn;
  std::vector<char> pair(static_cast<std::size_t>(n * n), 0);
  std::int64_t pairs = 0;
  for (std::int64_t k = 0; k < nz; ++k) {
    std::int64_t i = irn[k], j = jcn[k];
    if (i == j || i < 1 || j < 1 || i > n || j > n) continue;
    if (i > j) std::swap(i, j);
    char& seen = pair[static_cast<std::size_t>((i - 1) * n + (j - 1))];
    pairs += seen == 0;
    seen = 1;
  }
  return pairs == n * (n - 1) / 2;
}

// Makes `p` hold at least `count` entries of T; the contents are not kept.
template <class T>
void reserve(T*& p, std::int64_t have, std::int64_t count) {
  if (p != nullptr && count <= have) return;
  p = static_cast<T*>(remap_block(p, static_cast<std::size_t>(have) * sizeof(T),
                                  static_cast<std::size_t>(count) * sizeof(T), false));
}

template <class T>
void release(T*& p, std::int64_t have) {
  unmap_block(p, static_cast<std::size_t>(have) * sizeof(T));
  p = nullptr;
}

// The instance lets go of the arrays; their storage stays for the next
// iteration.
void detach_arrays() {
  MUMPAR.irn = nullptr;
  MUMPAR.jcn = nullptr;
  MUMPAR.a = nullptr;
  MUMPAR.rhs = nullptr;
  MUMPAR.irn_loc = nullptr;
  MUMPAR.jcn_loc = nullptr;
  MUMPAR.a_loc = nullptr;
}

// Points `id` to the arrays: the centralised matrix and the right-hand side
// (the host's), and where the entries are every process's own, this
// process's share of them.
void point_to_arrays(DMUMPS_STRUC_C& id) {
  id.irn = kept.irn;
  id.jcn = kept.jcn;
  id.a = kept.a;
  id.rhs = kept.rhs;
  id.nnz_loc = input_distributed ? share : 0;
  id.irn_loc = input_distributed ? kept.irn : nullptr;
  id.jcn_loc = input_distributed ? kept.jcn : nullptr;
  id.a_loc = input_distributed ? kept.a : nullptr;
}

// Makes IRN, JCN and A hold at least `entries`; false when they had to grow
// (their contents are then gone).
bool room_for_entries(std::int64_t entries) {
  const std::int64_t room = std::max<std::int64_t>(entries, 1);
  if (room <= kept.nz_room) return true;
  reserve(kept.irn, kept.nz_room, room);
  reserve(kept.jcn, kept.nz_room, room);
  reserve(kept.a, kept.nz_room, room);
  kept.nz_room = room;
  return false;
}

#ifdef GOLT_MPI
// While the host's store holds every entry and the workers' none (the
// element loops run on the host), the host gives each worker a block of
// contiguous rows, about a P-th of the entries, and keeps the first block
// itself: the entries sit in ascending key order, so each block is a run of
// the arrays and the host's own is their beginning. A worker compares the
// block it receives with the one its arrays hold (`previous` entries):
// `unchanged` stays true only when it is the very same pattern. The host's
// arrays keep every entry (they are the blocks' source, and the next take
// compares them whole).
void spread_row_blocks(std::int64_t previous, bool& unchanged) {
  std::vector<int> counts(static_cast<std::size_t>(world_size), 0), starts(counts.size(), 0);
  if (world_rank == 0) {
    const std::int64_t n = kept.count;
    std::int64_t from = 0;
    for (int p = 0; p < world_size; ++p) {
      std::int64_t to = p + 1 == world_size ? n : std::max(from, n * (p + 1) / world_size);
      while (to > 0 && to < n && kept.irn[to] == kept.irn[to - 1]) ++to;  // whole rows
      starts[static_cast<std::size_t>(p)] = static_cast<int>(from);
      counts[static_cast<std::size_t>(p)] = static_cast<int>(to - from);
      from = to;
    }
  }
  int mine = 0;
  MPI_Scatter(counts.data(), 1, MPI_INT, &mine, 1, MPI_INT, 0, MPI_COMM_WORLD);
  if (world_rank == 0) {
    MPI_Scatterv(kept.irn, counts.data(), starts.data(), MPI_INT, MPI_IN_PLACE, 0, MPI_INT, 0, MPI_COMM_WORLD);
    MPI_Scatterv(kept.jcn, counts.data(), starts.data(), MPI_INT, MPI_IN_PLACE, 0, MPI_INT, 0, MPI_COMM_WORLD);
    MPI_Scatterv(kept.a, counts.data(), starts.data(), MPI_DOUBLE, MPI_IN_PLACE, 0, MPI_DOUBLE, 0, MPI_COMM_WORLD);
    share = mine;
    return;
  }
  static std::vector<MUMPS_INT> rows, columns;
  rows.resize(static_cast<std::size_t>(mine));
  columns.resize(static_cast<std::size_t>(mine));
  // The worker's own store was empty: the block decides.
  unchanged = room_for_entries(mine) && mine == previous;
  MPI_Scatterv(nullptr, nullptr, nullptr, MPI_INT, rows.data(), mine, MPI_INT, 0, MPI_COMM_WORLD);
  MPI_Scatterv(nullptr, nullptr, nullptr, MPI_INT, columns.data(), mine, MPI_INT, 0, MPI_COMM_WORLD);
  MPI_Scatterv(nullptr, nullptr, nullptr, MPI_DOUBLE, kept.a, mine, MPI_DOUBLE, 0, MPI_COMM_WORLD);
  unchanged = unchanged && std::equal(rows.begin(), rows.end(), kept.irn) &&
              std::equal(columns.begin(), columns.end(), kept.jcn);
  std::copy(rows.begin(), rows.end(), kept.irn);
  std::copy(columns.begin(), columns.end(), kept.jcn);
  kept.count = mine;
  share = mine;
}
#endif

// Every process (collective in golt-mpi: the host orders it, the workers
// serve it): the entries of this process's own Sparse Assembler store go to
// its arrays (the store is left as it is), compared with those the arrays
// held; while the host alone holds entries, it spreads them over the
// processes (spread_row_blocks). Returns the entries over all processes;
// taken_unchanged tells whether every process's arrays held that very
// pattern before.
std::int64_t take_own_entries() {
  std::int32_t own = 0;
  sparse_count(own);
  const std::int64_t previous = kept.count;
  bool unchanged = room_for_entries(own) && own == previous;
  std::int32_t written = 0;
  if (own > 0) unchanged = sparse_extract_over(written, kept.irn, kept.jcn, kept.a) && unchanged;
  kept.count = own;
  share = own;
  input_distributed = true;
  std::int64_t total = own;
#ifdef GOLT_MPI
  if (world_size > 1) {
    // The entries over all processes, and those of the workers alone.
    long long mine[2] = {own, world_rank == 0 ? 0 : own}, sums[2] = {0, 0};
    MPI_Allreduce(mine, sums, 2, MPI_LONG_LONG, MPI_SUM, MPI_COMM_WORLD);
    total = sums[0];
    if (sums[1] == 0) spread_row_blocks(previous, unchanged);
    int here = unchanged ? 1 : 0, everywhere = 0;
    MPI_Allreduce(&here, &everywhere, 1, MPI_INT, MPI_LAND, MPI_COMM_WORLD);
    unchanged = everywhere != 0;
  }
#endif
  taken_unchanged = unchanged;
  return total;
}

// Terminates the instance (when it was set up), forgets its analysis and
// lets go of the arrays.
void tear_down() {
  if (exists) {
    MUMPAR.job = JOB_END;
    call_mumps(MUMPAR);
  }
  exists = false;
  live = false;
  factors_kept = false;
  analysis = Analysis{};
  detach_arrays();
}

[[noreturn]] void solver_failure(const DMUMPS_STRUC_C* id = nullptr);

// Sets `id` up afresh (JOB = -1) with the library's defaults for an
// unsymmetric system on the host. A process that cannot run the solver
// (take_blas_buffer) stops the run before any process sets it up.
void initialise(DMUMPS_STRUC_C& id) {
  id = DMUMPS_STRUC_C{};
  id.comm_fortran = communicator();
  id.job = JOB_INIT;
  id.sym = 0;
  id.par = 1;
  take_blas_buffer();
  send_order(id, JOB_INIT);
  if (const int rank = first_process_short(); rank >= 0) {
    say_blas_short(rank);
    solver_failure();
  }
  dmumps_c(&id);
  exists = true;
}

void quieten(DMUMPS_STRUC_C& id) {
  id.icntl[0] = -1;   // ICNTL(1): no error message stream
  id.icntl[1] = -1;   // ICNTL(2): no diagnostic stream
  id.icntl[2] = -1;   // ICNTL(3): no global information stream
  id.icntl[3] = 0;    // ICNTL(4): no printing
  // ICNTL(18): every process's own entries (3) or the host's matrix (0).
  id.icntl[17] = input_distributed ? 3 : 0;
  // ICNTL(7): PORD (see ORDERING_PORD), or SCOTCH for every process's own
  // entries where the library has it, but AMD for a complete pattern.
  id.icntl[6] = ORDERING_PORD;
#ifdef GOLT_MUMPS_SCOTCH
  if (input_distributed) id.icntl[6] = ORDERING_SCOTCH;
#endif
  if (pattern_is_complete(id)) id.icntl[6] = ORDERING_AMD;
  id.icntl[13] = working_space_margin(); // ICNTL(14): % added to the working space estimate
}

// Notes the analysis just made of the pattern in the arrays. It serves
// again when it used no values: INFOG(23), the column permutation MUMPS
// applied, is 0 (none) or 1 (from the pattern); the others weigh the
// entries, and the scaling that goes with them is computed in the analysis
// too.
void note_analysis(const DMUMPS_STRUC_C& id) {
  analysis.analysed = true;
  analysis.reusable = status_info1(id) == 0 && (id.infog[22] == 0 || id.infog[22] == 1);
  analysis.in_arrays = true;
  analysis.distributed = input_distributed;
  analysis.n = id.n;
  analysis.nz = id.nnz;
}

// The phase of a job, in the words of the report.
const char* phase_of(MUMPS_INT job) {
  switch (job) {
    case JOB_ANALYSE: return "ANALYSIS";
    case JOB_FACTORISE: return "FACTORISATION";
    case JOB_SOLVE: return "SOLUTION";
    default: return "SET-UP";
  }
}

// A size in INFO(2): entries, or millions of them where it is negative.
double entries_of(MUMPS_INT info2) { return info2 < 0 ? -1.0e6 * info2 : static_cast<double>(info2); }

// The lines that follow the solver's error: MUMPS's INFO(1) and INFO(2),
// the phase and the process (on several processes INFOG holds the error
// wherever it arose, and the host's own INFO(1) is -1 with the rank in
// INFO(2) when it arose on another), and what to do about its kind.
std::string failure_detail(const DMUMPS_STRUC_C& id) {
  const MUMPS_INT info1 = status_info1(id), info2 = status_info2(id);
  const int rank = solver_process_count() > 1 && id.info[0] == -1 ? static_cast<int>(id.info[1]) : 0;
  const std::string process =
      solver_process_count() > 1 ? "PROCESS " + std::to_string(rank) : std::string("THE PROCESS");
  char head[240];
  std::snprintf(head, sizeof head,
                "     THE SPARSE SOLVER (MUMPS) FAILED IN ITS %s (JOB = %d)%s: INFO(1) = %d, INFO(2) = %d",
                phase_of(id.job), static_cast<int>(id.job),
                solver_process_count() > 1 ? (" ON " + process).c_str() : "", static_cast<int>(info1),
                static_cast<int>(info2));
  std::string advice;
  char b[400];
  // The checks of a singular system (docs/DECKS.md, sections 9.5 and 11.3).
  const std::string singular_checks =
      "CHECK THE CODES (A FREE DEGREE OF FREEDOM THAT NO ELEMENT GIVES A TERM: SECTION 11.3) AND THE UNITS (WORK OUT "
      "RE = RHO U L / MU FROM THE DECK'S OWN VALUES AS THE ECHO GIVES THEM), RAMP THE DRIVING VALUES OVER STEADY "
      "STEPS OR TAKE A SMALLER DT, AND REFINE THE MESH (docs/DECKS.md, SECTION 9.5)";
  switch (info1) {
    case -6:
    case -10:
      advice = std::string(info1 == -6 ? "THE MATRIX IS SINGULAR IN ITS STRUCTURE"
                                       : "THE MATRIX IS NUMERICALLY SINGULAR") +
               ": " + singular_checks;
      break;
    case -5:
    case -7:
    case -13:
      std::snprintf(b, sizeof b,
                    "%s COULD NOT ALLOCATE %.4G ENTRIES (%.4G MB AT 8 BYTES AN ENTRY): GIVE IT MORE MEMORY (ITS "
                    "ulimit -v, THE MACHINE'S FREE MEMORY)%s",
                    process.c_str(), entries_of(info2), entries_of(info2) * 8.0 / (1024.0 * 1024.0),
                    solver_process_count() > 1 ? ", OR RUN ON MORE PROCESSES TO SHARE THE FACTORS" : "");
      advice = b;
      break;
    case -8:
    case -9:
    case -11:
    case -12:
    case -14:
    case -15:
    case -17:
    case -20: {
      char by[80] = "";
      if (info1 == -9 && info2 != 0)
        std::snprintf(by, sizeof by, " BY %.4G ENTRIES (%.4G MB)", entries_of(info2),
                      entries_of(info2) * 8.0 / (1024.0 * 1024.0));
      std::snprintf(b, sizeof b,
                    "THE WORKING SPACE OF %s (ITS ANALYSIS ESTIMATE WITH %d %% ADDED) WAS TOO SMALL%s: PIVOTS DELAYED FAR "
                    "PAST THE ESTIMATE ARE THE MARK OF A MATRIX NEAR SINGULAR; ",
                    process.c_str(), static_cast<int>(id.icntl[13]), by);
      advice = b + singular_checks;
      break;
    }
    default:
      advice = info1 > 0 ? "A WARNING OF THE SOLVER, WHICH THE RUN DOES NOT TRUST: " + singular_checks
                         : "AN ERROR IN THE CALL OF THE SOLVER ITSELF: REPORT IT WITH THE DECK";
      break;
  }
  return std::string(head) + "\n     " + advice;
}

[[noreturn]] void solver_failure(const DMUMPS_STRUC_C* id) {
  // What MUMPS reported, before the instance ends.
  const std::string detail = id != nullptr ? failure_detail(*id) : std::string();
  say("Killing solver...");
  tear_down();
  fatal(detail.empty() ? std::string(SOLVER_ERROR) : std::string(SOLVER_ERROR) + "\n" + detail);
}

// INFO(1) of a matrix singular in its structure (-6) or numerically (-10).
constexpr MUMPS_INT SINGULAR_STRUCTURE = -6;
constexpr MUMPS_INT SINGULAR_VALUES = -10;

MumpsFailure last_failure;

// A failure of the analysis or the factorisation: a singular matrix goes
// back to a caller that asked for it, torn down; any other stops the run.
void failed(const DMUMPS_STRUC_C& id, bool* singular) {
  const MUMPS_INT info1 = status_info1(id);
  if (singular == nullptr || (info1 != SINGULAR_STRUCTURE && info1 != SINGULAR_VALUES)) solver_failure(&id);
  last_failure = MumpsFailure{static_cast<int>(info1), static_cast<int>(status_info2(id))};
  *singular = true;
  say("Killing solver...");
  tear_down();
}

}  // namespace

bool mumps_instance_live() { return live; }

MumpsFailure mumps_failure_info() { return last_failure; }

bool mumps_instance_kept() { return exists; }

std::int64_t mumps_analysis_count() { return analyses; }

std::int64_t mumps_factorisation_count() { return factorisations; }

bool mumps_factors_kept() { return factors_kept; }

namespace {
// MUMINI, for the host's matrix to come (`own_entries` false) or for the
// entries every process has just taken.
void start_instance(std::int32_t N, std::int32_t NZ, bool own_entries) {
  say("Initializing solver...");
  // An instance left over from an interrupted iteration goes first; one
  // kept by the last MUMKIL with its analysis serves again.
  if (live) tear_down();
  start_mpi();
  if (!exists) initialise(MUMPAR);
  live = true;
  factors_kept = false;  // the factors of this iteration replace them
  factorised = false;
  input_distributed = own_entries;
  MUMPAR.n = N;
  MUMPAR.nz = NZ;
  MUMPAR.nnz = NZ;
  const std::int64_t nz = std::max<std::int32_t>(NZ, 1), n = std::max<std::int32_t>(N, 1);
  if (own_entries) {
    // The analysis serves again when every process took the pattern it
    // analysed.
    analysis.in_arrays = analysis.in_arrays && analysis.distributed && taken_unchanged;
    loaded_analysed_pattern =
        analysis.reusable && analysis.in_arrays && analysis.n == MUMPAR.n && analysis.nz == NZ;
  } else {
    loaded_analysed_pattern = false;
    analysis.in_arrays = analysis.in_arrays && !analysis.distributed;
    kept.count = -1;  // the caller fills the arrays
    if (!room_for_entries(nz)) analysis.in_arrays = false;  // new storage: the contents go
  }
  if (n > kept.n_room) {
    reserve(kept.rhs, kept.n_room, n);
    kept.n_room = n;
  }
  point_to_arrays(MUMPAR);
}
}  // namespace

void MUMINI(const std::int32_t& N, const std::int32_t& NZ) { start_instance(N, NZ, false); }

bool mumps_takes_own_entries() { return solver_process_count() > 1; }

std::int64_t mumps_take_own_entries() {
#ifdef GOLT_MPI
  send_order(MUMPAR, ORDER_TAKE_ENTRIES);
#endif
  return take_own_entries();
}

void mumps_start_with_own_entries(const std::int32_t& N, const std::int32_t& NZ) { start_instance(N, NZ, true); }

void MUMRDM(const std::int32_t& NZ) {
  if (!live || MUMPAR.irn == nullptr || NZ > MUMPAR.nz) {
    tear_down();
    fatal("SOLVER NOT SET UP FOR " + std::to_string(NZ) + " MATRIX ENTRIES - STOPPING CALCULATION");
  }
  fio::OpenSpec how;
  how.path = SPARSE_FILE;
  how.status = fio::Status::Old;
  how.access = fio::Access::Stream;
  how.form = fio::Form::Unformatted;
  std::string error;
  if (!fio::open_unit(MUMPS_MATRIX_UNIT, how, &error)) {
    tear_down();
    fatal("CANNOT OPEN " + std::string(SPARSE_FILE) + " ON UNIT " + std::to_string(MUMPS_MATRIX_UNIT) +
          (error.empty() ? std::string() : ": " + error));
  }
  // One 16-byte record per entry: int32 row, int32 column, float64 value.
  // While the records match the analysed pattern left in IRN and JCN, each
  // is compared with the entry it replaces.
  bool same = analysis.reusable && analysis.in_arrays && analysis.n == MUMPAR.n && analysis.nz == NZ &&
              MUMPAR.nnz == NZ;
  constexpr std::int64_t CHUNK = 4096;
  unsigned char buffer[CHUNK * 16];
  std::int64_t k = 0;
  const std::int64_t total = NZ;
  while (k < total) {
    const std::int64_t want = std::min(CHUNK, total - k);
    const std::size_t got = fio::read_stream(MUMPS_MATRIX_UNIT, buffer, static_cast<std::size_t>(want) * 16);
    const std::int64_t records = static_cast<std::int64_t>(got / 16);
    for (std::int64_t r = 0; r < records; ++r) {
      const unsigned char* p = buffer + r * 16;
      MUMPS_INT row, column;
      std::memcpy(&row, p, 4);
      std::memcpy(&column, p + 4, 4);
      same = same && MUMPAR.irn[k + r] == row && MUMPAR.jcn[k + r] == column;
      MUMPAR.irn[k + r] = row;
      MUMPAR.jcn[k + r] = column;
      std::memcpy(&MUMPAR.a[k + r], p + 8, 8);
    }
    k += records;
    if (records < want) {
      fio::close_unit(MUMPS_MATRIX_UNIT);
      tear_down();
      fatal("END OF FILE ON UNIT " + std::to_string(MUMPS_MATRIX_UNIT) + " (" + SPARSE_FILE + "): " +
            std::to_string(k) + " OF " + std::to_string(total) + " RECORDS READ - STOPPING CALCULATION");
    }
  }
  fio::close_unit(MUMPS_MATRIX_UNIT);
  analysis.in_arrays = same;
  loaded_analysed_pattern = same;
}

void MUMFAC(DMUMPS_STRUC_C& instance, bool* SINGULAR) {
  if (SINGULAR) *SINGULAR = false;
  say("Starting analysis...");
  if (!loaded_analysed_pattern) {
    // A new pattern is analysed on a new instance, as the first one was.
    if (analysis.analysed) {
      const DMUMPS_STRUC_C given = instance;
      instance.job = JOB_END;
      call_mumps(instance);
      exists = false;
      initialise(instance);
      instance.n = given.n;
      instance.nz = given.nz;
      instance.nnz = given.nnz;
      instance.irn = given.irn;
      instance.jcn = given.jcn;
      instance.a = given.a;
      instance.rhs = given.rhs;
      instance.nnz_loc = given.nnz_loc;
      instance.irn_loc = given.irn_loc;
      instance.jcn_loc = given.jcn_loc;
      instance.a_loc = given.a_loc;
    }
    quieten(instance);
    instance.job = JOB_ANALYSE;
    call_mumps(instance);
    ++analyses;
    note_analysis(instance);
    // An error or a warning of the analysis is as fatal as one of the
    // factorisation; a failed analysis leaves nothing to factorise.
    if (status_info1(instance) != 0) {
      failed(instance, SINGULAR);
      return;
    }
  }
  say("Starting factorization...");
  instance.job = JOB_FACTORISE;
  call_mumps(instance);
  ++factorisations;
  if (more_working_space(instance)) {
    instance.job = JOB_FACTORISE;
    call_mumps(instance);
    ++factorisations;
  }
  if (status_info1(instance) != 0) {
    failed(instance, SINGULAR);
    return;
  }
  factorised = true;
}

namespace {
// JOB = 3 with X as the dense right-hand side, overwritten with the solution.
void solve_in_place(double* X) {
  const std::int64_t n = MUMPAR.n;
  std::copy(X, X + n, MUMPAR.rhs);
  MUMPAR.nrhs = 1;
  MUMPAR.lrhs = MUMPAR.n;
  MUMPAR.job = JOB_SOLVE;
  call_mumps(MUMPAR);
  if (status_info1(MUMPAR) != 0) solver_failure(&MUMPAR);
  std::copy(MUMPAR.rhs, MUMPAR.rhs + n, X);
}
}  // namespace

void MUMSOL(double* X) {
  if (!live || MUMPAR.rhs == nullptr) {
    tear_down();
    fatal("SOLVER NOT SET UP FOR A SOLUTION - STOPPING CALCULATION");
  }
  solve_in_place(X);
}

void MUMKIL() {
  say("Killing solver...");
  // An instance whose analysis the next iteration may reuse stays set up;
  // it lets go of the arrays all the same.
  if (live && factorised && analysis.reusable && analysis.in_arrays) {
    live = false;
    detach_arrays();
    return;
  }
  tear_down();
}

void mumps_keep_factors() {
  if (!live || !factorised) {
    MUMKIL();
    return;
  }
  say("Killing solver...");
  live = false;
  factors_kept = true;
  detach_arrays();
}

void mumps_solve_kept(double* X) {
  if (!factors_kept || MUMPAR.n > kept.n_room) {
    tear_down();
    fatal("SOLVER HOLDS NO FACTORS FOR A SOLUTION - STOPPING CALCULATION");
  }
  // The arrays hold the matrix that was factorised; the instance sees them
  // for the solution only.
  point_to_arrays(MUMPAR);
  solve_in_place(X);
  detach_arrays();
}

// --- the processes of the solver ----------------------------------------------

#ifndef GOLT_MPI
int solver_processes_start(int&, char**&) { return 0; }
int serve_solver() { return EXIT_NORMAL; }
int solver_processes_end(int status) { return status; }
int solver_process_count() { return 1; }
void send_assembly_order() {}
std::vector<MumpsShare> mumps_process_shares() { return {own_share(MUMPAR)}; }
std::int64_t mumps_distinct_positions() { return -1; }
#else
namespace {
// True when one of OpenMPI's parameter files that the user keeps (their
// own, or the one the files variable names) sets `name`.
bool parameter_file_sets(const char* name) {
  std::vector<std::string> files;
  if (const char* list = std::getenv("OMPI_MCA_mca_param_files")) {
    for (std::string rest = list; !rest.empty();) {
      const std::size_t colon = rest.find(':');
      files.push_back(rest.substr(0, colon));
      rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    }
  } else if (const char* home = std::getenv("HOME")) {
    files.push_back(std::string(home) + "/.openmpi/mca-params.conf");
  }
  files.push_back("/etc/openmpi/openmpi-mca-params.conf");
  for (const std::string& f : files) {
    std::FILE* in = std::fopen(f.c_str(), "r");
    if (in == nullptr) continue;
    char line[1024];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, in) != nullptr) {
      const char* p = line + std::strspn(line, " \t");
      found = *p != '#' && std::strncmp(p, name, std::strlen(name)) == 0 &&
              std::strchr(" \t=", p[std::strlen(name)]) != nullptr;
    }
    std::fclose(in);
    if (found) return true;
  }
  return false;
}

// True when the ranks of this run on this machine must share the CPUs this
// process may run on: mpirun did not bind it (it binds every rank, to a core
// of its own or for more than two ranks to a socket, unless told not to or
// unless the run has more ranks than cores, when it makes its processes
// yield by itself) and the CPUs it inherited (taskset, a cpuset) are fewer
// than the ranks.
bool ranks_share_cpus() {
  if (std::getenv("OMPI_MCA_orte_bound_at_launch") != nullptr) return false;
  const char* local = std::getenv("OMPI_COMM_WORLD_LOCAL_SIZE");
  cpu_set_t cpus;
  if (local == nullptr || sched_getaffinity(0, sizeof cpus, &cpus) != 0) return false;
  return CPU_COUNT(&cpus) < std::atoi(local);
}
}  // namespace

int solver_processes_start(int& argc, char**& argv) {
  // While a process waits inside MUMPS for another (the workers during the
  // host's analysis and between the messages of a solution, the host for
  // the workers), OpenMPI polls without pause. Where ranks of the run share
  // a CPU, the poller holds it from the rank it waits for until the
  // scheduler moves it off: the start-up channel of 100 explicit-implicit
  // steps on 2 processes held to one CPU took 29 s, and 3 s when the poller
  // yields the CPU whenever nothing has arrived (mpi_yield_when_idle). On
  // CPUs of its own, shared with other work only, yielding has cost as
  // much as it saved (400 steps on 2 processes at a load of 19 on 8 cores:
  // 2.6 s without, 4.1 s with; the 8^3 cavity on 4: 10 to 15 s without, 7
  // to 8 s with): it is set only where the ranks share CPUs, and only when
  // the user does not set it (mpirun's --mca and -x pass it in the
  // environment; their parameter files are read too).
  if (std::getenv("OMPI_MCA_mpi_yield_when_idle") == nullptr && ranks_share_cpus() &&
      !parameter_file_sets("mpi_yield_when_idle"))
    setenv("OMPI_MCA_mpi_yield_when_idle", "1", 0);
  // SCOTCH orders in one thread, as every rank runs MUMPS (unless the user
  // says otherwise): with threads of its own, on 8 cores shared with other
  // work, its analyses of the 16^3 cavity took 13 to 14 s against 7 s, and
  // PT-SCOTCH's threaded ordering hung (two ranks left it, two stayed).
  setenv("SCOTCH_PTHREAD_NUMBER", "1", 0);
  MPI_Init(&argc, &argv);
  MPI_Comm_rank(MPI_COMM_WORLD, &world_rank);
  MPI_Comm_size(MPI_COMM_WORLD, &world_size);
  // Every rank runs MUMPS on one thread, with the heap kept for reuse.
  prepare_process();
  return world_rank;
}

int solver_process_count() { return world_size; }

// A worker whose instance has just ended (JOB = -2) gives the pages of the
// heap's free blocks back to the system. The heap keeps what MUMPS frees so
// that the next factorisation of the same instance finds its arrays' pages
// present (prepare_process); an instance that ends is followed by one
// analysed anew, for a new pattern, whose arrays are sized afresh and are
// mostly larger than the holes the old ones left: the heap then grew past
// them, and the old pages stayed resident beside the new ones. On the 16^3
// cavity at 8 processes (5 Newton iterations, a second analysis at the
// second) a worker's peak was up to 935 MB where MUMPS allocated 499 MB
// (INFO(16)); given back here, the peak is MUMPS's allocation and some
// 20 MB (510 MB), for one page fault a page at the new instance's first
// factorisation. The host keeps its pages, as golt does.
void release_freed_heap() { malloc_trim(0); }

// A worker: the same calls the host makes, on an instance of its own that
// holds its own entries where the input is distributed (and no matrix where
// it is centralised on the host), until the host says the run is over. A worker writes nothing and never reads the deck.
long long count_distinct_positions();

int serve_solver() {
  DMUMPS_STRUC_C id{};
  // What a worker runs of the program's own code (its share of an element
  // loop) writes nothing: the host writes every file and the console.
  fio::mute_records(true);
  for (;;) {
    Order order;
    broadcast_order(order, false);
    if (order.job == ORDER_END_SERVING) break;
    if (order.job == ORDER_KRYLOV_SOLVE) {
      krylov_serve();
      continue;
    }
    if (order.job == ORDER_TAKE_ENTRIES) {
      // The arrays hold the entries now: the store, filled by this
      // process's share of an element loop, starts the next iteration
      // empty, as the host's does.
      take_own_entries();
      sparse_kill();
      continue;
    }
    if (order.job == ORDER_ASSEMBLE) {
      if (assembly_server != nullptr) assembly_server();
      continue;
    }
    if (order.job == ORDER_COUNT_POSITIONS) {
      count_distinct_positions();
      continue;
    }
    if (order.job == ORDER_GATHER_SHARES) {
      const MumpsShare mine = own_share(id);
      MPI_Gather(&mine, sizeof mine, MPI_BYTE, nullptr, 0, MPI_BYTE, 0, MPI_COMM_WORLD);
      continue;
    }
    if (order.job == JOB_INIT) {
      take_blas_buffer();
      if (first_process_short() >= 0) continue;  // the host stops the run
      id = DMUMPS_STRUC_C{};
      id.comm_fortran = communicator();
      id.sym = 0;
      id.par = 1;
    } else {
      std::memcpy(id.icntl, order.icntl, sizeof order.icntl);
      std::memcpy(id.cntl, order.cntl, sizeof order.cntl);
      // This process's own entries, where the instance takes them.
      input_distributed = order.icntl[17] == 3;
      point_to_arrays(id);
    }
    id.job = order.job;
    dmumps_c(&id);
    if (order.job == JOB_END) release_freed_heap();
  }
  krylov_processes_end();
  MPI_Finalize();
  return EXIT_NORMAL;
}

int solver_processes_end(int status) {
  // A stop may have left the instance set up: it ends on every rank at once.
  try {
    tear_down();
  } catch (...) {
  }
  if (world_size > 1) {
    Order order;
    order.job = ORDER_END_SERVING;
    broadcast_order(order, true);
  }
  // PETSc ends on every process, where a Krylov solve started it.
  krylov_processes_end();
  std::fflush(nullptr);
  MPI_Finalize();
  return status;
}

void send_krylov_order() { send_order(MUMPAR, ORDER_KRYLOV_SOLVE); }

void send_assembly_order() { send_order(MUMPAR, ORDER_ASSEMBLE); }

// Every process (collective): the distinct (row, column) positions of the
// entries the processes' arrays hold (the first `share` of each). Where
// each process assembled its share of an element loop the shares overlap
// at the equations that elements of two shares couple; MUMPS sums such
// entries, and the count of the matrix is that of its positions, as one
// process's store holds them. Each position goes to the process of its row
// modulo P, which counts it once.
long long count_distinct_positions() {
  const int p = world_size;
  const std::int64_t n = share;
  std::vector<int> counts(static_cast<std::size_t>(p), 0);
  for (std::int64_t k = 0; k < n; ++k) ++counts[static_cast<std::size_t>(kept.irn[k] % p)];
  const Exchange x(counts);
  std::vector<std::int64_t> keys(static_cast<std::size_t>(n));
  {
    std::vector<int> at = x.send_at;
    for (std::int64_t k = 0; k < n; ++k)
      keys[static_cast<std::size_t>(at[static_cast<std::size_t>(kept.irn[k] % p)]++)] =
          (static_cast<std::int64_t>(kept.irn[k]) << 32) | static_cast<std::uint32_t>(kept.jcn[k]);
  }
  std::vector<std::int64_t> got = x.move(keys, MPI_INT64_T);
  std::vector<std::int64_t>().swap(keys);
  std::sort(got.begin(), got.end());
  const long long mine = std::unique(got.begin(), got.end()) - got.begin();
  long long all = 0;
  MPI_Reduce(&mine, &all, 1, MPI_LONG_LONG, MPI_SUM, 0, MPI_COMM_WORLD);
  return all;
}

std::int64_t mumps_distinct_positions() {
  if (world_size <= 1 || !input_distributed) return -1;
  send_order(MUMPAR, ORDER_COUNT_POSITIONS);
  return count_distinct_positions();
}

std::vector<MumpsShare> mumps_process_shares() {
  std::vector<MumpsShare> shares(static_cast<std::size_t>(world_size));
  const MumpsShare mine = own_share(MUMPAR);
  if (world_size <= 1) {
    shares[0] = mine;
    return shares;
  }
  send_order(MUMPAR, ORDER_GATHER_SHARES);
  MPI_Gather(&mine, sizeof mine, MPI_BYTE, shares.data(), sizeof mine, MPI_BYTE, 0, MPI_COMM_WORLD);
  return shares;
}
#endif

void set_assembly_server(void (*server)()) {
#ifdef GOLT_MPI
  assembly_server = server;
#else
  (void)server;
#endif
}

void release_sparse_path_memory() {
  tear_down();
  release(kept.irn, kept.nz_room);
  release(kept.jcn, kept.nz_room);
  release(kept.a, kept.nz_room);
  release(kept.rhs, kept.n_room);
  kept = KeptArrays{};
  krylov_release();
  sparse_release();
  // What the heap kept for reuse goes back to the system.
  malloc_trim(0);
}

}  // namespace golt
