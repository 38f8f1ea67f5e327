// The Sparse Assembler: the global matrix of the sparse path, collected
// entry by entry as (row, column) -> sum of everything added there.
//
// Within one iteration an element loop starts the store (sparse_init) and
// adds every element matrix (sparse_add_element); the iteration driver then
// counts the entries (sparse_count), writes them to "sparse.bin"
// (sparse_write) and releases the store (sparse_kill). The MUMPS bridge
// (solvers/mumps_bridge.hpp) reads the file back at once.
//
// Rules every entry point keeps:
//   - values at one position are summed in call order;
//   - adding exactly 0.0 does nothing; a sum that becomes exactly 0.0
//     removes the entry (a later add there starts afresh);
//   - entries are ordered by the key row * 2^32 + column (row the high
//     half, column the low half as an unsigned 32-bit number), compared as
//     a signed 64-bit integer: by row, then by column.
//
// "sparse.bin" holds one 16-byte little-endian record per entry, ascending
// by key, no header and no framing: int32 row, int32 column, float64 value.
//
// The entry points keep the by-reference argument style of the rest of the
// program (arrays 1-based on the caller's side, passed as plain pointers).
#pragma once
#include <cstdint>
#include <vector>

namespace golt {

// Name of the file written by sparse_write, in the working directory.
inline constexpr const char* SPARSE_FILE = "sparse.bin";

// Prints "Initializing Sparse Assembler..." and makes the store empty; any
// earlier store is released. SYM != 0 makes sparse_add_element take only
// the lower triangle of each element matrix (every caller passes 0).
void sparse_init(const std::int32_t& SYM);

// Adds KE(N, N) (column-major) by the equation list LM(N): for each column
// i and row j (j >= i when SYM != 0) with LM(i) != 0 and LM(j) != 0,
// KE(j,i) goes to (row LM(j), column LM(i)).
void sparse_add_element(const std::int32_t& N, const std::int32_t* LM, const double* KE);

// Sets the value at (ROW, COL): V = 0.0 changes nothing; otherwise the entry
// takes V, created when missing.
void sparse_set(const std::int32_t& ROW, const std::int32_t& COL, const double& V);

// NZ = number of stored entries.
void sparse_count(std::int32_t& NZ);

// The first stored entry (by row, in each row in slot order) whose value is
// not finite (Inf or NaN: a sum that overflowed) goes to ROW, COL, V, and
// true; false when every value is finite. The store is left unchanged.
bool sparse_first_non_finite(std::int32_t& ROW, std::int32_t& COL, double& V);

// Entry k (k = 1..NZ, ascending key order) goes to ROWS(k), COLS(k),
// VALS(k); NZ = entries written; prints "Nonzero count: NZ". The arrays
// must hold at least sparse_count() values.
void sparse_extract(std::int32_t& NZ, std::int32_t* ROWS, std::int32_t* COLS, double* VALS);

// As sparse_extract, without the console line, over arrays that hold the
// entries of an earlier extraction: true when every (ROWS(k), COLS(k))
// written held that very row and column before (whether NZ is the earlier
// count is the caller's to compare).
bool sparse_extract_over(std::int32_t& NZ, std::int32_t* ROWS, std::int32_t* COLS, double* VALS);
// Every stored entry in ascending key order goes to ROWS, COLS, VALS
// (resized to the count), without a console line; the store is emptied, its
// storage kept for the next store of the run (as sparse_kill keeps it: a
// pool mapped afresh in every iteration costs a page fault a page).
void sparse_take_entries(std::vector<std::int32_t>& ROWS, std::vector<std::int32_t>& COLS, std::vector<double>& VALS);

// Writes "sparse.bin" (ascending key order); the store is left unchanged.
// A file that cannot be created or written stops the run.
void sparse_write();

// Prints "Killing Sparse Assembler..." and releases every entry: the store
// is empty afterwards. Its storage is kept for the next store of the run.
void sparse_kill();

// End of a run: empties the store and gives its storage back (no console
// line); the next store starts from nothing.
void sparse_release();

// Internal operations the entry points rest on (arguments by value).
// sparse_add: value += v at (row, column) by the rules above.
void sparse_add(std::int32_t row, std::int32_t column, double v);
// sparse_set_value: as sparse_set.
void sparse_set_value(std::int32_t row, std::int32_t column, double v);

// Value stored at (row, column), 0.0 when there is no entry (for tests and
// tools; not on the road of a run).
double sparse_value(std::int32_t row, std::int32_t column);

}  // namespace golt
