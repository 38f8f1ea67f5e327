// Argument checks and file opening of the post-processing routines (see
// post_arguments.hpp).
#include "tools/post/post_arguments.hpp"

#include "driver/platform/stop.hpp"

namespace golt::post {

void refuse(std::string_view routine, const std::string& problem) {
  fatal(std::string(routine) + ": " + problem, EXIT_INPUT);
}

void require_range(std::string_view routine, std::string_view what, std::int64_t first,
                   std::int64_t last, std::int64_t size, std::string_view extent) {
  if (last < first || (first >= 1 && last <= size)) return;
  refuse(routine, std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last) +
                      " OUTSIDE 1-" + std::to_string(size) + " (" + std::string(extent) + ")");
}

std::int64_t node_of(std::string_view routine, IView2 NEL, std::int64_t K, std::int64_t IE,
                     std::int64_t NP, bool zero_allowed) {
  const std::int64_t N = NEL(K, IE);
  if ((N >= 1 && N <= NP) || (zero_allowed && N == 0)) return N;
  refuse(routine, "ELEMENT " + std::to_string(IE) + " NAMES NODE " + std::to_string(N) +
                      " IN PLACE " + std::to_string(K) + ", OUTSIDE 1-" + std::to_string(NP) +
                      " (NP)");
}

void require_row(std::string_view routine, IView2 NEL, std::int64_t K) {
  if (NEL.n1 - 1 >= K) return;
  refuse(routine, "ELEMENT ROWS OF " + std::to_string(NEL.n1 - 1) + " NODES (NDIM), " +
                      std::to_string(K) + " NEEDED");
}

void open_file(std::string_view routine, std::int32_t unit, const std::string& name,
               fio::Form form) {
  fio::OpenSpec how;
  how.path = name;
  how.status = fio::Status::Unknown;
  how.form = form;
  std::string err;
  if (!fio::open_unit(unit, how, &err))
    refuse(routine, "CANNOT OPEN " + name + (err.empty() ? "" : ": " + err));
}

}  // namespace golt::post
