// Argument checks and file opening of the post-processing routines (see
// post_arguments.hpp).
#include "tools/post/post_arguments.hpp"

#include "base/platform/stop.hpp"

namespace golt::post {

// Every check in these routines ends here once it fails. Because it is declared [[noreturn]],
// node_of may finish with a call to it and needs no return value after it.
void refuse(std::string_view routine, const std::string& problem) {
  fatal(std::string(routine) + ": " + problem, EXIT_INPUT);
}

void require_range(std::string_view routine, std::string_view what, std::int64_t first,
                   std::int64_t last, std::int64_t size, std::string_view extent) {
  // An empty range passes whatever its ends are, so 1-0 is accepted even for an array of size 0.
  // Otherwise first <= last holds, and testing the lower end against 1 and the upper against size
  // covers everything between: 5-7 with size 6 is refused.
  if (last < first || (first >= 1 && last <= size)) return;
  refuse(routine, std::string(what) + " " + std::to_string(first) + "-" + std::to_string(last) +
                      " OUTSIDE 1-" + std::to_string(size) + " (" + std::string(extent) + ")");
}

std::int64_t node_of(std::string_view routine, IView2 NEL, std::int64_t K, std::int64_t IE,
                     std::int64_t NP, bool zero_allowed) {
  // The row is read before anything is tested, so K and IE must already lie inside NEL. Callers
  // run require_row and require_range first; only the node number found there is judged here.
  const std::int64_t N = NEL(K, IE);
  if ((N >= 1 && N <= NP) || (zero_allowed && N == 0)) return N;
  refuse(routine, "ELEMENT " + std::to_string(IE) + " NAMES NODE " + std::to_string(N) +
                      " IN PLACE " + std::to_string(K) + ", OUTSIDE 1-" + std::to_string(NP) +
                      " (NP)");
}

void require_row(std::string_view routine, IView2 NEL, std::int64_t K) {
  // One of the n1 rows is not a node place, hence the -1: n1 = 5 gives four nodes, so K = 4 passes
  // and K = 8 is refused.
  if (NEL.n1 - 1 >= K) return;
  refuse(routine, "ELEMENT ROWS OF " + std::to_string(NEL.n1 - 1) + " NODES (NDIM), " +
                      std::to_string(K) + " NEEDED");
}

void require_elements(std::string_view routine, IView2 NEL, std::int64_t K, std::int64_t NET,
                      std::int64_t NP) {
  // The row length and element range come first because node_of reads NEL(k, IE) without testing
  // its indices.
  require_row(routine, NEL, K);
  require_range(routine, "ELEMENTS", 1, NET, NEL.n2, "NET");
  // The node numbers returned are dropped, as only the refusal matters. A 0 is refused too, since
  // zero_allowed keeps its default, and a NET of 0 or less checks no element.
  for (std::int64_t IE = 1; IE <= NET; ++IE)
    for (std::int64_t k = 1; k <= K; ++k) node_of(routine, NEL, k, IE, NP);
}

void extent_refused(std::string_view routine, std::string_view name, std::int64_t n1,
                    std::int64_t n2, std::int64_t rows, std::int64_t cols) {
  refuse(routine, std::string(name) + " HANDED OVER AS (" + std::to_string(n1) + ", " +
                      std::to_string(n2) + "), (" + std::to_string(rows) + ", " +
                      std::to_string(cols) + ") NEEDED");
}

void require_gnode(std::string_view routine, RView3 GNODE, std::int64_t NP) {
  if (GNODE.n1 >= 2 && GNODE.n2 >= 6 && GNODE.n3 >= NP) return;
  refuse(routine, "GNODE HANDED OVER AS (" + std::to_string(GNODE.n1) + ", " +
                      std::to_string(GNODE.n2) + ", " + std::to_string(GNODE.n3) + "), (2, 6, " +
                      std::to_string(NP) + ") NEEDED");
}

void open_file(std::string_view routine, std::int32_t unit, const std::string& name,
               fio::Form form, fio::Status status) {
  fio::OpenSpec how;
  how.path = name;
  how.status = status;
  how.form = form;
  std::string err;
  // The reason in err is added to the message only if one was given; otherwise the message ends
  // with the file name.
  if (!fio::open_unit(unit, how, &err))
    refuse(routine, "CANNOT OPEN " + name + (err.empty() ? "" : ": " + err));
}

}  // namespace golt::post
