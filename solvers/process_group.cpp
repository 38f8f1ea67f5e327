// The processes of the run (process_group.hpp): built into each solver
// bridge, against MPI in golt-mpi (GOLT_MPI), trivially in golt.
#include "solvers/process_group.hpp"

#ifdef GOLT_MPI
#include <mpi.h>

#include <algorithm>
#endif

namespace golt {

#ifndef GOLT_MPI
// With a single process, rank 0 is the host and its own data is already the result, so the
// broadcast and the host sum leave the buffer as it is and the gathers return a copy of their
// argument.
int group_rank() { return 0; }
int group_size() { return 1; }
void group_broadcast(void*, std::int64_t) {}
void group_sum_on_host(double*, std::int64_t) {}
std::int64_t group_sum(std::int64_t count) { return count; }
std::vector<double> group_gather_on_host(const std::vector<double>& mine) { return mine; }
std::vector<std::string> group_gather_texts_on_host(const std::string& mine) { return {mine}; }
#else
namespace {
// The largest piece one call carries (MPI counts are int).
constexpr std::int64_t PIECE = std::int64_t{1} << 30;
}  // namespace

int group_rank() {
  int r = 0;
  MPI_Comm_rank(MPI_COMM_WORLD, &r);
  return r;
}

int group_size() {
  int p = 1;
  MPI_Comm_size(MPI_COMM_WORLD, &p);
  return p;
}

// Every process must pass the same byte count, since it sets how many MPI_Bcast calls each one
// makes; 2.5 * 2^30 bytes go as two full pieces and a half one, and zero bytes make no call.
void group_broadcast(void* data, std::int64_t bytes) {
  char* at = static_cast<char*>(data);
  for (std::int64_t done = 0; done < bytes; done += PIECE)
    MPI_Bcast(at + done, static_cast<int>(std::min(PIECE, bytes - done)), MPI_BYTE, 0, MPI_COMM_WORLD);
}

void group_sum_on_host(double* values, std::int64_t n) {
  const bool host = group_rank() == 0;
  // PIECE is in bytes and a double takes 8, so one call reduces at most 2^27 values.
  for (std::int64_t done = 0; done < n; done += PIECE / 8) {
    const int count = static_cast<int>(std::min(PIECE / 8, n - done));
    // MPI_IN_PLACE is allowed on the root alone: the host's values are both its contribution and
    // the result. Elsewhere MPI ignores the receive buffer, which is why those values stay
    // unchanged.
    MPI_Reduce(host ? MPI_IN_PLACE : values + done, values + done, count, MPI_DOUBLE, MPI_SUM, 0, MPI_COMM_WORLD);
  }
}

std::int64_t group_sum(std::int64_t count) {
  std::int64_t sum = 0;
  MPI_Allreduce(&count, &sum, 1, MPI_INT64_T, MPI_SUM, MPI_COMM_WORLD);
  return sum;
}

std::vector<double> group_gather_on_host(const std::vector<double>& mine) {
  const int p = group_size(), me = group_rank();
  int count = static_cast<int>(mine.size());
  std::vector<int> counts(me == 0 ? p : 0), displs(me == 0 ? p : 0);
  // The host needs the lengths first, to size the receive buffer and place each rank's run.
  MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  std::vector<double> all;
  if (me == 0) {
    std::int64_t total = 0;
    // Counts 3, 0, 2 give displacements 0, 3, 3 and a total of 5.
    for (int r = 0; r < p; ++r) displs[r] = static_cast<int>(total), total += counts[r];
    all.resize(static_cast<std::size_t>(total));
  }
  MPI_Gatherv(mine.data(), count, MPI_DOUBLE, all.data(), counts.data(), displs.data(), MPI_DOUBLE, 0,
              MPI_COMM_WORLD);
  return all;
}

std::vector<std::string> group_gather_texts_on_host(const std::string& mine) {
  const int p = group_size(), me = group_rank();
  int count = static_cast<int>(mine.size());
  std::vector<int> counts(me == 0 ? p : 0), displs(me == 0 ? p : 0);
  MPI_Gather(&count, 1, MPI_INT, counts.data(), 1, MPI_INT, 0, MPI_COMM_WORLD);
  std::string all;
  if (me == 0) {
    std::int64_t total = 0;
    for (int r = 0; r < p; ++r) displs[r] = static_cast<int>(total), total += counts[r];
    all.resize(static_cast<std::size_t>(total));
  }
  MPI_Gatherv(mine.data(), count, MPI_CHAR, all.data(), counts.data(), displs.data(), MPI_CHAR, 0, MPI_COMM_WORLD);
  std::vector<std::string> texts;
  // A rank with an empty text still gets its entry, so the index remains the rank.
  for (int r = 0; me == 0 && r < p; ++r) texts.push_back(all.substr(static_cast<std::size_t>(displs[r]), counts[r]));
  return texts;
}
#endif

}  // namespace golt
