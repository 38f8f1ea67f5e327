// What the parallel benchmarks read of the machine and of their runs: the
// load average over the last minute (/proc/loadavg), which goes with every
// figure taken on a machine that may be shared, and each rank's peak
// resident set and CPU time from /usr/bin/time's lines.
#pragma once
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace golt::bench {

inline double load_average() {
  double l = 0.0;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &l) != 1) l = 0.0;
    std::fclose(f);
  }
  return l;
}

// The lines "RANK r KB USER SYSTEM" that each rank's
// `/usr/bin/time -a -o FILE -f "RANK ${OMPI_COMM_WORLD_RANK:-0} %M %U %S"`
// appends: the peak in MB by rank, and the CPU seconds of them all added
// to cpu_s.
inline void rank_figures(const std::string& file, std::vector<double>& peak_mb, double& cpu_s) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    int r = -1;
    double kb = 0, user = 0, system = 0;
    if (!(words >> word >> r >> kb >> user >> system) || word != "RANK" || r < 0) continue;
    if (peak_mb.size() <= static_cast<std::size_t>(r)) peak_mb.resize(static_cast<std::size_t>(r) + 1, 0.0);
    peak_mb[static_cast<std::size_t>(r)] = kb / 1024.0;
    cpu_s += user + system;
  }
}

}  // namespace golt::bench
