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

// From now on (KEEP) or no longer: each store started keeps its rows' layout
// for the next store started so, while the pattern stays (no row grows or
// comes new), and replays the adds of an element that comes again in the
// same place with the same LM straight into its slots; a store started
// otherwise lays its rows out afresh. The entries, their sums and their
// order are those of any store (golt-mpi's shared element loop, which
// assembles the same elements in the same order in every iteration, sets
// it around its share).
void sparse_keep_layout(bool keep);

// Where no store of the run has laid out its rows yet (none since the start
// or sparse_release; sparse_has_layout() false): the next store lays rows
// 1..N out at the LENGTHS(1..N) entries expected in them, as it would at
// the sizes of a last store, instead of growing them from nothing, and
// makes room in the log of a store that keeps its layout for ELEMENTS
// element matrices of order ORDER adding ADDS entries. The figures change
// no entry, only where the rows lie (a row that takes more grows).
bool sparse_has_layout();
void sparse_expect_rows(std::int32_t N, const std::uint32_t* LENGTHS, std::int64_t ELEMENTS, std::int32_t ORDER,
                        std::int64_t ADDS);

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
// The entries of rows 1..N in ascending key order go to COLS(k), VALS(k)
// (arrays of at least sparse_count() values) and the number in each row to
// LENGTHS(1..N), without a console line; the count written comes back, or
// -1 where an entry lies outside rows 1..N (none is written then). The
// store is emptied either way, its storage kept for the next store of the
// run (as sparse_kill keeps it: a pool mapped afresh in every iteration
// costs a page fault a page).
std::int64_t sparse_take_rows(std::int32_t N, std::int32_t* LENGTHS, std::int32_t* COLS, double* VALS);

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
