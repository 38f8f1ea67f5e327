// The processes of the run as the program's own code sees them: golt runs
// one, golt-mpi the ranks of MPI_COMM_WORLD, rank 0 the host. These few
// collective calls let code outside the solver bridge (which alone is built
// against MPI) share work between the processes; each is called on every
// process at once, in the same order. In golt every call is trivial.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace golt {

int group_rank();
int group_size();

// The host's BYTES bytes at DATA go to DATA on every process.
void group_broadcast(void* data, std::int64_t bytes);
// The host's VALUES(N) become the sum over every process of theirs (the
// host's first, then rank 1's, ...); the others' stay as they are.
void group_sum_on_host(double* values, std::int64_t n);
// Every process's count, summed, on every process.
std::int64_t group_sum(std::int64_t count);
// The host: every process's values, one after the other in rank order
// (the others: empty).
std::vector<double> group_gather_on_host(const std::vector<double>& mine);
// The host: every process's text, by rank (the others: empty).
std::vector<std::string> group_gather_texts_on_host(const std::string& mine);

}  // namespace golt
