// Arguments of the post-processing routines: the checks that refuse counts,
// ranges and element rows which do not fit the arrays a caller hands over,
// with a message naming the routine, instead of reading past them; and the
// opening of their files.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "base/platform/units.hpp"
#include "base/work_array.hpp"

namespace golt::post {

// Stops the run (EXIT_INPUT) with "ROUTINE: problem".
[[noreturn]] void refuse(std::string_view routine, const std::string& problem);
// Refuses FIRST..LAST (nothing when LAST < FIRST) outside 1..SIZE; WHAT
// names the items ("NODES", "ELEMENTS") and EXTENT the array's count ("NP").
void require_range(std::string_view routine, std::string_view what, std::int64_t first,
                   std::int64_t last, std::int64_t size, std::string_view extent);
// Node K of element IE: NEL(K, IE), refused unless it lies in 1..NP. With
// `zero_allowed` a 0 (no node in that place of the row) is returned as 0.
std::int64_t node_of(std::string_view routine, IView2 NEL, std::int64_t K, std::int64_t IE,
                     std::int64_t NP, bool zero_allowed = false);

// Rows NEL(1..K, IE) must exist: refuses a row shorter than K nodes.
void require_row(std::string_view routine, IView2 NEL, std::int64_t K);

// Elements 1..NET must be rows of NEL naming nodes 1..NP in their places
// 1..K: refuses the first that does not.
void require_elements(std::string_view routine, IView2 NEL, std::int64_t K, std::int64_t NET,
                      std::int64_t NP);

[[noreturn]] void extent_refused(std::string_view routine, std::string_view name, std::int64_t n1,
                                 std::int64_t n2, std::int64_t rows, std::int64_t cols);
// An array of the mesh must have at least ROWS rows and COLS columns: refuses
// NAME (ROWS, COLS) handed over smaller.
template <class View>
void require_extent(std::string_view routine, std::string_view name, const View& v,
                    std::int64_t rows, std::int64_t cols) {
  if (v.n1 >= rows && v.n2 >= cols) return;
  extent_refused(routine, name, v.n1, v.n2, rows, cols);
}

// The node records GNODE (2, 6, NP) of NP nodes at least.
void require_gnode(std::string_view routine, RView3 GNODE, std::int64_t NP);

// Opens NAME on UNIT with the default status (an existing file is opened at
// its start and cut there by the first record written: nothing of its
// earlier contents stays once anything is written) or with STATUS; a file
// that cannot be opened is refused.
void open_file(std::string_view routine, std::int32_t unit, const std::string& name,
               fio::Form form = fio::Form::Formatted, fio::Status status = fio::Status::Unknown);

}  // namespace golt::post
