// A clock for the MPI cavity benchmark (bench/mpi_cavity_bench.cpp), loaded
// into golt or golt-mpi with LD_PRELOAD: it takes the times of the calls
// into MUMPS (dmumps_c, by JOB) and of the opening and closing of
// "sparse.bin" (written by the Sparse Assembler, read back by the bridge),
// and writes one line per event to the file GOLT_JOB_CLOCK names:
//
//   job J START END        a call into MUMPS with JOB = J
//   open w|r TIME          "sparse.bin" opened for writing or reading
//   close w|r TIME         ... and closed
//
// Times are CLOCK_MONOTONIC seconds, the clock of std::chrono::steady_clock
// in the benchmark. Only the process of rank 0 (or the one process of golt)
// writes; the others pass every call straight on. Nothing of the program
// changes: each call goes to the library's own function.
#include <dlfcn.h>
#include <dmumps_c.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int log_fd = -2;  // -2: not opened yet; -1: this process writes nothing
FILE* sparse_file = nullptr;
char sparse_mode = 0;

double now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void say(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void say(const char* fmt, ...) {
  if (log_fd == -2) {
    const char* path = std::getenv("GOLT_JOB_CLOCK");
    const char* rank = std::getenv("OMPI_COMM_WORLD_RANK");
    const bool host = rank == nullptr || std::strcmp(rank, "0") == 0;
    log_fd = path != nullptr && host ? open(path, O_WRONLY | O_CREAT | O_APPEND, 0644) : -1;
  }
  if (log_fd < 0) return;
  char line[128];
  va_list args;
  va_start(args, fmt);
  const int n = std::vsnprintf(line, sizeof line, fmt, args);
  va_end(args);
  if (n > 0) (void)!write(log_fd, line, static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1);
}

bool is_sparse_file(const char* path) {
  const char* base = std::strrchr(path, '/');
  return std::strcmp(base != nullptr ? base + 1 : path, "sparse.bin") == 0;
}

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void dmumps_c(DMUMPS_STRUC_C* id) {
  static const auto real = next<void (*)(DMUMPS_STRUC_C*)>("dmumps_c");
  const int job = id->job;
  const double start = now();
  real(id);
  say("job %d %.6f %.6f\n", job, start, now());
}

FILE* fopen(const char* path, const char* mode) {
  static const auto real = next<FILE* (*)(const char*, const char*)>("fopen");
  FILE* f = real(path, mode);
  if (f != nullptr && path != nullptr && is_sparse_file(path)) {
    sparse_file = f;
    sparse_mode = std::strchr(mode, 'w') != nullptr ? 'w' : 'r';
    say("open %c %.6f\n", sparse_mode, now());
  }
  return f;
}

int fclose(FILE* f) {
  static const auto real = next<int (*)(FILE*)>("fclose");
  const bool tracked = f != nullptr && f == sparse_file;
  const int status = real(f);
  if (tracked) {
    say("close %c %.6f\n", sparse_mode, now());
    sparse_file = nullptr;
  }
  return status;
}

}  // extern "C"
