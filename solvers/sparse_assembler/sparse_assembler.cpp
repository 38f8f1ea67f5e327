// The Sparse Assembler behind its C-style entry points.
//
// The store is an open-addressing hash table (linear probing, power-of-two
// capacity, Fibonacci hashing of the 64-bit key) of {key, value} slots. An
// add is one probe sequence; values at a position are summed in call order.
// A sum that becomes exactly 0.0 leaves its slot in place holding +0.0, which
// means "no entry": a later add there gives 0.0 + v == v exactly, the same as
// a freshly created entry, so sums, counts and the file are those of an
// ordered store that deletes cancelled entries. Zero slots are dropped when
// the table grows.
//
// Ordering is needed only at write (and extract) time: the live entries are
// bucketed by row with a counting sort and each row is sorted by column (the
// column compared as the unsigned low half of the key, as the key order
// demands). Rows spread far wider than the entry count fall back to one
// comparison sort on the key.
//
// Memory: the table grows by doubling at 70% load, so adds allocate nothing
// in the steady state. sparse_kill releases the table but remembers how many
// entries it held, and the next store starts at that size, so the iterations
// of a run do not pay the growth again.
#include "solvers/sparse_assembler/sparse_assembler.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"

namespace golt {

namespace {

struct Slot {
  std::int64_t key;
  double value;
};

// One record of "sparse.bin" as it lies in memory on a little-endian host.
struct Record {
  std::int32_t row;
  std::int32_t column;
  double value;
};
static_assert(sizeof(Record) == 16, "a sparse.bin record is 16 bytes");
static_assert(std::endian::native == std::endian::little,
              "sparse.bin records are written straight from memory");

// Marks a free slot. The key row = INT32_MIN, column = 0 cannot come from an
// element (column 0 is no equation); should sparse_add or sparse_set ever be
// given it, it lives in a side slot of its own.
constexpr std::int64_t EMPTY = std::numeric_limits<std::int64_t>::min();

constexpr std::size_t MIN_CAPACITY = 1024;

struct Store {
  Slot* slots = nullptr;
  std::size_t capacity = 0;  // power of two, or 0 before the first add
  unsigned shift = 64;       // 64 - log2(capacity)
  std::size_t used = 0;      // occupied slots, zero-valued ones included
  std::size_t live = 0;      // entries with a nonzero value
  std::size_t grow_at = 0;   // used count that triggers doubling
  bool empty_key_used = false;
  double empty_key_value = 0.0;
  std::int32_t sym = 0;
  std::size_t size_hint = 0;  // live entries of the last store, for the first table of the next
};

Store store;

inline std::int64_t make_key(std::int32_t row, std::int32_t column) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
                                   static_cast<std::uint32_t>(column));
}
inline std::int32_t key_row(std::int64_t key) { return static_cast<std::int32_t>(key >> 32); }
inline std::int32_t key_column(std::int64_t key) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(key)));
}

inline std::size_t home(std::int64_t key, unsigned shift) {
  return static_cast<std::size_t>((static_cast<std::uint64_t>(key) * 0x9E3779B97F4A7C15ull) >> shift);
}

void console(const std::string& text) { fio::write_record(fio::CONSOLE_OUT, text); }

void release_table() {
  std::free(store.slots);
  store.slots = nullptr;
  store.capacity = 0;
  store.shift = 64;
  store.used = 0;
  store.live = 0;
  store.grow_at = 0;
  store.empty_key_used = false;
  store.empty_key_value = 0.0;
}

// Allocates an empty table of `capacity` slots (a power of two).
void allocate_table(std::size_t capacity) {
  auto* slots = static_cast<Slot*>(std::malloc(capacity * sizeof(Slot)));
  if (slots == nullptr) throw std::bad_alloc();
  for (std::size_t i = 0; i < capacity; ++i) slots[i].key = EMPTY;
  store.slots = slots;
  store.capacity = capacity;
  store.shift = static_cast<unsigned>(64 - std::countr_zero(capacity));
  store.used = 0;
  store.grow_at = capacity / 10 * 7;
}

std::size_t capacity_for(std::size_t entries) {
  std::size_t want = entries + entries / 2 + 1;  // below the 70% load mark
  return std::max(MIN_CAPACITY, std::bit_ceil(want));
}

// Doubles the table (or makes the first one), dropping cancelled entries.
void grow() {
  Slot* old = store.slots;
  const std::size_t old_capacity = store.capacity;
  const std::size_t live_in_table = store.live - (store.empty_key_used && store.empty_key_value != 0.0);
  std::size_t capacity = old_capacity == 0 ? capacity_for(store.size_hint) : old_capacity;
  while (live_in_table >= capacity / 10 * 5) capacity *= 2;
  allocate_table(capacity);
  const std::size_t mask = capacity - 1;
  for (std::size_t i = 0; i < old_capacity; ++i) {
    const Slot& s = old[i];
    if (s.key == EMPTY || s.value == 0.0) continue;
    std::size_t p = home(s.key, store.shift);
    while (store.slots[p].key != EMPTY) p = (p + 1) & mask;
    store.slots[p] = s;
    ++store.used;
  }
  std::free(old);
}

// The slot of `key`, created (value +0.0, "no entry") when missing.
inline Slot& find_or_make(std::int64_t key) {
  if (store.used >= store.grow_at) grow();
  const std::size_t mask = store.capacity - 1;
  std::size_t p = home(key, store.shift);
  for (;;) {
    Slot& s = store.slots[p];
    if (s.key == key) return s;
    if (s.key == EMPTY) {
      s.key = key;
      s.value = 0.0;
      ++store.used;
      return s;
    }
    p = (p + 1) & mask;
  }
}

inline double* value_of(std::int64_t key) {
  if (key == EMPTY) return store.empty_key_used ? &store.empty_key_value : nullptr;
  if (store.capacity == 0) return nullptr;
  const std::size_t mask = store.capacity - 1;
  std::size_t p = home(key, store.shift);
  for (;;) {
    Slot& s = store.slots[p];
    if (s.key == key) return &s.value;
    if (s.key == EMPTY) return nullptr;
    p = (p + 1) & mask;
  }
}

inline double& slot_value(std::int64_t key) {
  if (key == EMPTY) {
    store.empty_key_used = true;
    return store.empty_key_value;
  }
  return find_or_make(key).value;
}

inline void add_key(std::int64_t key, double v) {
  if (v == 0.0) return;
  double& value = slot_value(key);
  const bool was_live = value != 0.0;
  value = value + v;
  const bool is_live = value != 0.0;
  store.live += static_cast<std::size_t>(is_live) - static_cast<std::size_t>(was_live);
}

// The live entries in ascending key order.
std::vector<Record> sorted_records() {
  std::vector<Record> out(store.live);
  if (store.live == 0) return out;

  // Gather the live entries (unordered) and the row range.
  std::vector<Record> gathered;
  gathered.reserve(store.live);
  std::int64_t min_row = std::numeric_limits<std::int64_t>::max();
  std::int64_t max_row = std::numeric_limits<std::int64_t>::min();
  auto take = [&](std::int64_t key, double value) {
    const Record r{key_row(key), key_column(key), value};
    gathered.push_back(r);
    min_row = std::min<std::int64_t>(min_row, r.row);
    max_row = std::max<std::int64_t>(max_row, r.row);
  };
  for (std::size_t i = 0; i < store.capacity; ++i) {
    const Slot& s = store.slots[i];
    if (s.key != EMPTY && s.value != 0.0) take(s.key, s.value);
  }
  if (store.empty_key_used && store.empty_key_value != 0.0) take(EMPTY, store.empty_key_value);

  auto by_column = [](const Record& a, const Record& b) {
    return static_cast<std::uint32_t>(a.column) < static_cast<std::uint32_t>(b.column);
  };
  const std::uint64_t rows = static_cast<std::uint64_t>(max_row - min_row) + 1;
  if (rows > 4 * static_cast<std::uint64_t>(gathered.size()) + 1024) {
    std::sort(gathered.begin(), gathered.end(), [](const Record& a, const Record& b) {
      return make_key(a.row, a.column) < make_key(b.row, b.column);
    });
    return gathered;
  }
  // Counting sort by row, then each row by column.
  std::vector<std::size_t> start(rows + 1, 0);
  for (const Record& r : gathered) ++start[static_cast<std::size_t>(r.row - min_row) + 1];
  for (std::size_t i = 1; i <= rows; ++i) start[i] += start[i - 1];
  std::vector<std::size_t> next(start.begin(), start.end() - 1);
  for (const Record& r : gathered) out[next[static_cast<std::size_t>(r.row - min_row)]++] = r;
  for (std::size_t i = 0; i < rows; ++i) {
    auto first = out.begin() + static_cast<std::ptrdiff_t>(start[i]);
    auto last = out.begin() + static_cast<std::ptrdiff_t>(start[i + 1]);
    if (last - first > 1) std::sort(first, last, by_column);
  }
  return out;
}

std::int32_t live_count() {
  if (store.live > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    fatal("SPARSE ASSEMBLER: MORE THAN 2147483647 ENTRIES - STOPPING CALCULATION");
  return static_cast<std::int32_t>(store.live);
}

[[noreturn]] void write_failed(const std::string& why) {
  fatal("CANNOT WRITE THE SPARSE MATRIX FILE " + std::string(SPARSE_FILE) + " (" + why +
        ") - STOPPING CALCULATION");
}

}  // namespace

void sparse_init(const std::int32_t& SYM) {
  console("Initializing Sparse Assembler...");
  if (store.capacity != 0) store.size_hint = store.live;
  release_table();
  store.sym = SYM;
}

void sparse_add(std::int32_t row, std::int32_t column, double v) { add_key(make_key(row, column), v); }

void sparse_set_value(std::int32_t row, std::int32_t column, double v) {
  if (v == 0.0) return;
  double& value = slot_value(make_key(row, column));
  if (value == 0.0) ++store.live;
  value = v;
}

void sparse_add_element(const std::int32_t& N, const std::int32_t* LM, const double* KE) {
  const std::int32_t n = N;
  if (n <= 0) return;
  const bool lower_only = store.sym != 0;
  const std::size_t ld = static_cast<std::size_t>(n);
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t c = LM[i];
    if (c == 0) continue;
    const double* column = KE + static_cast<std::size_t>(i) * ld;
    for (std::int32_t j = lower_only ? i : 0; j < n; ++j) {
      const std::int32_t r = LM[j];
      if (r == 0) continue;
      add_key(make_key(r, c), column[j]);
    }
  }
}

void sparse_set(const std::int32_t& ROW, const std::int32_t& COL, const double& V) {
  sparse_set_value(ROW, COL, V);
}

void sparse_count(std::int32_t& NZ) { NZ = live_count(); }

void sparse_extract(std::int32_t& NZ, std::int32_t* ROWS, std::int32_t* COLS, double* VALS) {
  const std::int32_t count = live_count();
  const std::vector<Record> records = sorted_records();
  for (std::int32_t k = 0; k < count; ++k) {
    ROWS[k] = records[static_cast<std::size_t>(k)].row;
    COLS[k] = records[static_cast<std::size_t>(k)].column;
    VALS[k] = records[static_cast<std::size_t>(k)].value;
  }
  NZ = count;
  console("Nonzero count: " + std::to_string(count));
}

void sparse_write() {
  // Sort first: a failed allocation must not leave a truncated file behind.
  const std::vector<Record> records = sorted_records();
  std::FILE* f = std::fopen(SPARSE_FILE, "wb");
  if (f == nullptr) {
    const std::string why = std::strerror(errno);
    console(std::string("Cannot open ") + SPARSE_FILE + " file for writing!");
    write_failed(why);
  }
  const std::size_t written = records.empty() ? 0 : std::fwrite(records.data(), sizeof(Record), records.size(), f);
  const bool short_write = written != records.size();
  const std::string why = short_write ? std::strerror(errno) : std::string();
  const bool close_failed = std::fclose(f) != 0;
  if (short_write) write_failed(why);
  if (close_failed) write_failed(std::strerror(errno));
}

void sparse_kill() {
  console("Killing Sparse Assembler...");
  if (store.capacity != 0) store.size_hint = store.live;
  release_table();
}

double sparse_value(std::int32_t row, std::int32_t column) {
  const double* v = value_of(make_key(row, column));
  return v == nullptr ? 0.0 : *v;
}

}  // namespace golt
