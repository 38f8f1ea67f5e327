// The MUMPS bridge: the assembled system of the sparse path, read back from
// "sparse.bin" in centralised assembled coordinate form, analysed,
// factorised and solved by sequential MUMPS (double precision) within one
// iteration, for one dense right-hand side.
//
// The instance MUMPAR is set up with the library's defaults (JOB = -1) and
// then quietened: no error, diagnostic or global-information stream and no
// printing; the estimated working space is raised by 250%. IRN, JCN, A and
// RHS are the bridge's own arrays. Every failure path tears the instance
// down before it stops the run, so nothing outlives a stop.
#include "solvers/mumps_bridge.hpp"

#include <mpi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "driver/platform/format.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"

namespace golt {

namespace {

// The sequential library takes the host-wide communicator of its stub.
constexpr MUMPS_INT USE_COMM_WORLD = -987654;

constexpr MUMPS_INT JOB_INIT = -1;
constexpr MUMPS_INT JOB_ANALYSE = 1;
constexpr MUMPS_INT JOB_FACTORISE = 2;
constexpr MUMPS_INT JOB_SOLVE = 3;
constexpr MUMPS_INT JOB_END = -2;

constexpr const char* SOLVER_ERROR = "ERROR IN SOLVER EXECUTION - STOPPING CALCULATION";

bool live = false;
bool mpi_started = false;

void say(const char* text) { fio::write_free(fio::CONSOLE_OUT, {text}); }

void finalize_mpi() { MPI_Finalize(); }

// Starts the MPI stub once per process; it is shut down at exit.
void start_mpi() {
  if (mpi_started) return;
  int argc = 0;
  char** argv = nullptr;
  MPI_Init(&argc, &argv);
  mpi_started = true;
  std::atexit(finalize_mpi);
}

template <class T>
T* allocate(std::int64_t count) {
  auto* p = static_cast<T*>(std::malloc(static_cast<std::size_t>(std::max<std::int64_t>(count, 1)) * sizeof(T)));
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void release_arrays() {
  std::free(MUMPAR.irn);
  std::free(MUMPAR.jcn);
  std::free(MUMPAR.a);
  std::free(MUMPAR.rhs);
  MUMPAR.irn = nullptr;
  MUMPAR.jcn = nullptr;
  MUMPAR.a = nullptr;
  MUMPAR.rhs = nullptr;
}

// Terminates the instance (when it was set up) and releases the arrays.
void tear_down() {
  if (live) {
    MUMPAR.job = JOB_END;
    dmumps_c(&MUMPAR);
    live = false;
  }
  release_arrays();
}

[[noreturn]] void solver_failure() {
  say("Killing solver...");
  tear_down();
  fatal(SOLVER_ERROR);
}

}  // namespace

bool mumps_instance_live() { return live; }

void MUMINI(const std::int32_t& N, const std::int32_t& NZ) {
  say("Initializing solver...");
  // An instance left over from an interrupted iteration goes first.
  tear_down();
  start_mpi();
  MUMPAR = DMUMPS_STRUC_C{};
  MUMPAR.comm_fortran = USE_COMM_WORLD;
  MUMPAR.job = JOB_INIT;
  MUMPAR.sym = 0;
  MUMPAR.par = 1;
  dmumps_c(&MUMPAR);
  live = true;
  MUMPAR.n = N;
  MUMPAR.nz = NZ;
  MUMPAR.nnz = NZ;
  MUMPAR.irn = allocate<MUMPS_INT>(NZ);
  MUMPAR.jcn = allocate<MUMPS_INT>(NZ);
  MUMPAR.a = allocate<double>(NZ);
  MUMPAR.rhs = allocate<double>(N);
}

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
      std::memcpy(&MUMPAR.irn[k + r], p, 4);
      std::memcpy(&MUMPAR.jcn[k + r], p + 4, 4);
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
}

void MUMFAC(DMUMPS_STRUC_C& instance) {
  instance.icntl[0] = -1;   // ICNTL(1): no error message stream
  instance.icntl[1] = -1;   // ICNTL(2): no diagnostic stream
  instance.icntl[2] = -1;   // ICNTL(3): no global information stream
  instance.icntl[3] = 0;    // ICNTL(4): no printing
  instance.icntl[13] = 250; // ICNTL(14): working space estimate + 250%
  say("Starting analysis...");
  instance.job = JOB_ANALYSE;
  dmumps_c(&instance);
  // An error or a warning of the analysis is as fatal as one of the
  // factorisation; a failed analysis leaves nothing to factorise.
  if (instance.info[0] != 0) solver_failure();
  say("Starting factorization...");
  instance.job = JOB_FACTORISE;
  dmumps_c(&instance);
  if (instance.info[0] != 0) solver_failure();
}

void MUMSOL(double* X) {
  if (!live || MUMPAR.rhs == nullptr) {
    tear_down();
    fatal("SOLVER NOT SET UP FOR A SOLUTION - STOPPING CALCULATION");
  }
  const std::int64_t n = MUMPAR.n;
  std::copy(X, X + n, MUMPAR.rhs);
  MUMPAR.nrhs = 1;
  MUMPAR.lrhs = MUMPAR.n;
  MUMPAR.job = JOB_SOLVE;
  dmumps_c(&MUMPAR);
  if (MUMPAR.info[0] != 0) solver_failure();
  std::copy(MUMPAR.rhs, MUMPAR.rhs + n, X);
}

void MUMKIL() {
  say("Killing solver...");
  tear_down();
}

}  // namespace golt
