// An all-to-all exchange over MPI_COMM_WORLD for the solver bridges built
// against MPI (golt-mpi's): each process sends every other a run of values
// and receives theirs, in rank order. Only files compiled against a real
// MPI include it; goltcore never does.
#pragma once
#include <mpi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace golt {

// Counts and displacements of an all-to-all exchange of COUNTS (to each
// process), the counts each process receives coming back in RECEIVED.
struct Exchange {
  std::vector<int> send, send_at, receive, receive_at;
  std::int64_t received = 0;
  explicit Exchange(const std::vector<int>& counts) : send(counts) {
    const int p = static_cast<int>(counts.size());
    send_at.assign(p, 0), receive.assign(p, 0), receive_at.assign(p, 0);
    MPI_Alltoall(send.data(), 1, MPI_INT, receive.data(), 1, MPI_INT, MPI_COMM_WORLD);
    std::int64_t a = 0, b = 0;
    for (int r = 0; r < p; ++r) {
      send_at[r] = static_cast<int>(a), a += send[r];
      receive_at[r] = static_cast<int>(b), b += receive[r];
    }
    received = b;
  }
  template <class T>
  std::vector<T> move(const std::vector<T>& out, MPI_Datatype type) const {
    std::vector<T> in(static_cast<std::size_t>(std::max<std::int64_t>(received, 1)));
    MPI_Alltoallv(out.data(), send.data(), send_at.data(), type, in.data(), receive.data(), receive_at.data(), type,
                  MPI_COMM_WORLD);
    in.resize(static_cast<std::size_t>(received));
    return in;
  }
};

}  // namespace golt
