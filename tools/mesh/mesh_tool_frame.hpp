// What every mesh tool does around its own work.
//
// The mesh tools write deck fragments from the arrays of a problem held in
// memory and usually end the run. Many of them assume a fixed layout of their
// target mesh (so many nodes a cross-section, so many hexahedra a layer, eight
// corners a row). Each states what it needs before it touches anything: a mesh
// or a work array that does not fit is refused with a message that names the
// routine and what is missing, and the run stops with EXIT_INPUT before any
// file is opened, so that an existing fragment is not truncated. A routine
// that ends the run calls end_tool_run once its file is complete on disk.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/work_array.hpp"

namespace golt {

// Stops the run (EXIT_INPUT) with "*** ROUTINE: what".
[[noreturn]] void refuse_mesh(std::string_view routine, const std::string& what);

// Refuses unless HAVE >= NEED; the message reads "<what> is <have>; <why>".
void require_count(std::string_view routine, std::string_view what, std::int64_t have,
                   std::int64_t need, std::string_view why);

// Refuses unless the view holds at least ROWS rows and COLS columns (its
// extents n1 and n2); NAME is the array's name in the message.
template <class T>
void require_view(std::string_view routine, std::string_view name, const View2<T>& v,
                  std::int64_t rows, std::int64_t cols);
// The same for a three-index array (node records GNODE(2, slots, NP)).
template <class T>
void require_view(std::string_view routine, std::string_view name, const View3<T>& v, std::int64_t d1,
                  std::int64_t d2, std::int64_t d3);
// The same for a one-index array.
template <class T>
void require_span(std::string_view routine, std::string_view name, std::span<T> v,
                  std::int64_t size);

// Refuses unless entries 1..ENTRIES of columns 1..COLUMNS of NEL are node
// numbers 1..NP.
void require_nodes_in_range(std::string_view routine, const IView2& NEL, std::int64_t entries,
                            std::int64_t columns, std::int64_t NP);

// Refuses unless NZAD holds ROWS x NUMZAD entries (NUMZAD >= 0) and the node
// of every record (row 1) is one of 1..NP.
void require_records(std::string_view routine, const IView2& NZAD, std::int64_t NUMZAD, std::int64_t NP,
                     std::int64_t rows = 3);

// Opens NAME on UNIT with the default status: a missing file is created, an
// existing one is written over from its start and ends where the writing ends.
void open_tool_file(std::string_view routine, int unit, const std::string& name);

// Ends the run once the file on UNIT is complete on disk: the unit is closed,
// or only flushed when KEEP_OPEN (as the routines that leave their file open
// do); then stop_run(EXIT_NORMAL).
[[noreturn]] void end_tool_run(int unit, bool keep_open = false);

// The deck's constraint code of a degree of freedom from its equation number:
// 1 (fixed) where ID is 0, else 0 (free).
inline std::int32_t fixed_code(std::int32_t id) { return id == 0 ? 1 : 0; }

// ---- inline definitions ------------------------------------------------------

template <class T>
void require_view(std::string_view routine, std::string_view name, const View2<T>& v,
                  std::int64_t rows, std::int64_t cols) {
  // An array of no rows or no columns holds nothing to read.
  if (rows > 0 && cols > 0 && (v.n1 < rows || v.n2 < cols || v.p == nullptr))
    refuse_mesh(routine, std::string(name) + " holds " + std::to_string(v.n1) + " x " +
                             std::to_string(v.n2) + " entries; it needs " + std::to_string(rows) +
                             " x " + std::to_string(cols));
}

template <class T>
void require_view(std::string_view routine, std::string_view name, const View3<T>& v, std::int64_t d1,
                  std::int64_t d2, std::int64_t d3) {
  if (d1 > 0 && d2 > 0 && d3 > 0 && (v.n1 < d1 || v.n2 < d2 || v.n3 < d3 || v.p == nullptr))
    refuse_mesh(routine, std::string(name) + " holds " + std::to_string(v.n1) + " x " + std::to_string(v.n2) +
                             " x " + std::to_string(v.n3) + " entries; it needs " + std::to_string(d1) + " x " +
                             std::to_string(d2) + " x " + std::to_string(d3));
}

template <class T>
void require_span(std::string_view routine, std::string_view name, std::span<T> v,
                  std::int64_t size) {
  if (static_cast<std::int64_t>(v.size()) < size)
    refuse_mesh(routine, std::string(name) + " holds " + std::to_string(v.size()) +
                             " entries; it needs " + std::to_string(size));
}

}  // namespace golt
