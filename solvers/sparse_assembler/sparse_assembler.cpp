// The Sparse Assembler behind its C-style entry points.
//
// The store keeps one small open-addressing hash table per row (linear
// probing, power-of-two capacity, Fibonacci hashing of the column), all of
// them blocks of one pool of {column, value} slots, found through a table
// indexed by the row. An element touches only its own rows, so the adds of
// one element (and of its neighbours, which share most rows) stay within a
// few cache-resident blocks instead of scattering over one big table.
//
// Values at a position are summed in call order. A sum that becomes exactly
// 0.0 leaves its slot in place holding +0.0, which means "no entry": a later
// add there gives 0.0 + v == v exactly, the same as a freshly created entry,
// so sums, counts and the file are those of an ordered store that deletes
// cancelled entries. An add of exactly 0.0 changes no value but takes the
// slot all the same (+0.0, no entry), and a row that grows keeps its zero
// slots: a row's table holds every position its elements reach, zero or
// not. The first Newton iteration from rest has exact zeros wherever the
// convective terms go (more than half the entries of a 3-D cavity of 10-node
// cells: 3.8 of 8.4 million are nonzero); laid out at
// its sizes, the next store would grow most of its rows again.
//
// Positions outside the row tables (a row below 1 or beyond ROW_LIMIT, or
// column 0: no element ever produces them) go to a small ordered map with the
// same rules, merged in key order on output.
//
// Order is needed only at write (and extract) time: rows are visited in
// ascending order and each row's entries sorted by column, the column
// compared as the unsigned low half of the key row * 2^32 + column. The file
// is written through a fixed buffer, so writing needs no memory in
// proportion to the store.
//
// A store started under sparse_keep_layout (golt-mpi's shared element loop,
// the same elements in the same order in every iteration) logs, where its
// rows are laid out, the slot each add of each element lands in; emptied
// with its pattern unchanged, it leaves its slots in place, values cleared,
// and the next such store takes them as they are and replays the log: an
// element that comes again with the same LM adds each value straight into
// its slot, in the order of the same adds, so that every sum is the very
// one the tables give; any other element goes by the tables, and a store
// whose pattern changed is laid out afresh. The rows' slots in column order
// are kept with the layout, so that the entries are visited in key order
// without sorting the rows again. Before the first store of a run the
// caller may give the rows' expected lengths (sparse_expect_rows), which
// lays that store out at once.
//
// Memory: a row's table doubles at 70% load, the pool (a mapping of its own,
// solvers/mapped_block.hpp) and the row index grow geometrically, so adds
// allocate nothing in the steady state. sparse_kill empties the store and
// keeps each row's entry count; the next store lays its rows out at those
// sizes (three quarters full at most) in one pool of just that size, which
// is then kept from store to store, so the iterations of a run neither pay
// the growth again nor map and fault in the pool afresh (the larger pool the
// first store grew is given up). sparse_release gives the storage back at
// the end of a run.
#include "solvers/sparse_assembler/sparse_assembler.hpp"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "solvers/mapped_block.hpp"

namespace golt {

namespace {

// One record of "sparse.bin" as it lies in memory on a little-endian host.
struct Record {
  std::int32_t row;
  std::int32_t column;
  double value;
};
static_assert(sizeof(Record) == 16, "a sparse.bin record is 16 bytes");
static_assert(std::endian::native == std::endian::little,
              "sparse.bin records are written straight from memory");

// A slot of a row table; column 0 marks a free slot.
struct Slot {
  std::int32_t column;
  double value;
};

struct RowTable {
  std::uint32_t offset = 0;  // first slot in the pool
  std::uint32_t capacity = 0;  // power of two, or 0 before the row's first add
  std::uint32_t used = 0;      // occupied slots, zero-valued ones included
  std::uint32_t limit = 0;     // used count that triggers growth
};

// Rows directly indexed by the row tables: 1 .. ROW_LIMIT - 1.
constexpr std::int64_t ROW_LIMIT = std::int64_t{1} << 27;
constexpr std::uint32_t MIN_ROW_CAPACITY = 16;
constexpr std::size_t WRITE_BUFFER_RECORDS = 1 << 16;

struct Store {
  Slot* pool = nullptr;
  std::size_t pool_size = 0;      // slots handed out
  std::size_t pool_capacity = 0;  // slots allocated
  std::vector<RowTable> rows;     // indexed by row; rows[0] unused
  // Blocks given up by rows that grew, by log2 of their size, for reuse.
  std::vector<std::uint32_t> free_blocks[32];
  std::size_t live = 0;           // entries with a nonzero value in the row tables
  std::map<std::int64_t, double> other;  // positions outside the row tables
  std::int32_t sym = 0;
  bool exists = false;            // a store has been started and not released
  std::vector<std::uint32_t> row_hint;  // slots used per row by the last store
  std::vector<Record> write_buffer;     // records on their way to the file
  bool laid_out = false;                // rows placed at the sizes of the last store
  // A store started under sparse_keep_layout: emptied with its pattern
  // unchanged (no row grew or came new), its slots stay where they are for
  // the next such store, their values cleared (`stable` until then), and
  // the next store takes them as they are (`kept`).
  bool keep = false;
  bool grew = false;
  bool stable = false;
  bool kept = false;
  bool live_stale = false;  // `live` to be counted again (adds replayed)
  // The adds of a store laid out or kept, by element: the element's order,
  // its flags (1 the lower triangle only, 2 distinct equations), LM, and
  // its count of adds; and each add's slot within its row's block
  // (NOT_IN_ROWS for a position outside the row tables). A kept store whose
  // elements come again with the very LM replays them: every value goes
  // straight to its slot, in the order of the adds that made the slot.
  std::vector<std::int32_t> log_elements;
  struct SlotLog {
    std::uint16_t* data = nullptr;
    std::size_t size = 0, capacity = 0;
    void clear() { size = 0; }
    // Room for N slots in all (the log may move); a mapping of its own, as
    // the pool, written once a run and faulted in in huge pages.
    void reserve(std::size_t n) {
      if (n <= capacity) return;
      n = std::max<std::size_t>({n, 2 * capacity, 4096});
      data = static_cast<std::uint16_t*>(
          remap_block(data, capacity * sizeof(std::uint16_t), n * sizeof(std::uint16_t), true));
      capacity = n;
    }
    void push_back(std::uint16_t k) {
      if (size == capacity) reserve(size + 1);
      data[size++] = k;
    }
    void release() {
      unmap_block(data, capacity * sizeof(std::uint16_t));
      data = nullptr;
      size = capacity = 0;
    }
  } log_slots;
  bool log_valid = false;
  bool recording = false;
  bool replaying = false;
  std::size_t element_at = 0, slot_at = 0;
  // Such a store's occupied slots of each row in ascending column order,
  // at the row's offset (valid while its layout is kept): the entries are
  // visited in key order without sorting the rows again.
  std::vector<std::uint16_t> order;
  bool order_valid = false;
};
bool keep_requested = false;
constexpr std::uint16_t NOT_IN_ROWS = 0xFFFF;

Store store;

inline std::int64_t make_key(std::int32_t row, std::int32_t column) {
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
                                   static_cast<std::uint32_t>(column));
}

inline bool in_row_tables(std::int32_t row, std::int32_t column) {
  return row >= 1 && row < ROW_LIMIT && column != 0;
}

inline std::uint32_t home(std::int32_t column, std::uint32_t capacity) {
  const std::uint32_t h = static_cast<std::uint32_t>(column) * 2654435769u;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(h) * capacity) >> 32);
}

inline std::uint32_t limit_of(std::uint32_t capacity) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(capacity) * 7 / 10);
}

// The next probe position (row blocks need not be powers of two).
inline std::uint32_t next(std::uint32_t p, std::uint32_t capacity) { return p + 1 == capacity ? 0 : p + 1; }

// A row laid out at the size the last store found for it: its entries fill
// at most three quarters of the block, so that it does not grow while the
// pattern stays.
inline std::uint32_t laid_out_capacity(std::uint32_t entries) { return entries + (entries + 2) / 3 + 1; }

void console(const std::string& text) { fio::write_record(fio::CONSOLE_OUT, text); }

// Makes room for `slots` more slots in the pool (the pool may move).
void reserve_pool(std::size_t slots) {
  const std::size_t need = store.pool_size + slots;
  if (need <= store.pool_capacity) return;
  if (need > std::numeric_limits<std::uint32_t>::max())
    fatal("SPARSE ASSEMBLER: MATRIX TOO LARGE FOR THE STORE - STOPPING CALCULATION");
  std::size_t capacity = std::max<std::size_t>({need, 2 * store.pool_capacity, 4096});
  capacity = std::min<std::size_t>(capacity, std::numeric_limits<std::uint32_t>::max());
  store.pool = static_cast<Slot*>(
      remap_block(store.pool, store.pool_capacity * sizeof(Slot), capacity * sizeof(Slot), true));
  store.pool_capacity = capacity;
}

void release_pool() {
  unmap_block(store.pool, store.pool_capacity * sizeof(Slot));
  store.pool = nullptr;
  store.pool_capacity = 0;
}

// Hands out an empty block of `capacity` slots for `t`: for a power of two,
// one that a grown row gave up if there is one; else a new one at the end of
// the pool. A laid-out row may fill three quarters of its block, a grown
// one 70%.
void place_row(RowTable& t, std::uint32_t capacity, bool laid_out = false) {
  const bool power_of_two = std::has_single_bit(capacity);
  std::vector<std::uint32_t>* reuse = power_of_two ? &store.free_blocks[std::countr_zero(capacity)] : nullptr;
  if (reuse != nullptr && !reuse->empty()) {
    t.offset = reuse->back();
    reuse->pop_back();
  } else {
    reserve_pool(capacity);
    t.offset = static_cast<std::uint32_t>(store.pool_size);
    store.pool_size += capacity;
  }
  t.capacity = capacity;
  t.used = 0;
  t.limit = laid_out ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(capacity) * 3 / 4) : limit_of(capacity);
  Slot* s = store.pool + t.offset;
  for (std::uint32_t i = 0; i < capacity; ++i) s[i].column = 0;
}

// The smallest row block whose load limit admits `entries` entries.
std::uint32_t capacity_for(std::uint32_t entries) {
  std::uint32_t capacity = std::max(MIN_ROW_CAPACITY, static_cast<std::uint32_t>(std::bit_ceil(
                                                          static_cast<std::uint64_t>(entries) * 10 / 7 + 1)));
  while (limit_of(capacity) < entries) capacity *= 2;
  return capacity;
}

// Moves a full row to a block about twice as large, with every slot it
// holds (zero slots included). The old block is kept for reuse by another
// row.
void grow_row(RowTable& t) {
  store.grew = true;
  const std::uint32_t old_offset = t.offset, old_capacity = t.capacity;
  place_row(t, old_capacity == 0 ? MIN_ROW_CAPACITY : capacity_for(t.used + 1));
  Slot* slots = store.pool + t.offset;
  for (std::uint32_t i = 0; i < old_capacity; ++i) {
    const Slot s = store.pool[old_offset + i];
    if (s.column == 0) continue;
    std::uint32_t p = home(s.column, t.capacity);
    while (slots[p].column != 0) p = next(p, t.capacity);
    slots[p] = s;
    ++t.used;
  }
  // Blocks of a power-of-two size go back for reuse; a laid-out row that
  // grew leaves its block unused until the next store.
  if (old_capacity != 0 && std::has_single_bit(old_capacity))
    store.free_blocks[std::countr_zero(old_capacity)].push_back(old_offset);
}

void grow_rows(std::int32_t row) {
  store.grew = true;
  const std::size_t want = std::max<std::size_t>(static_cast<std::size_t>(row) + 1, 2 * store.rows.size());
  store.rows.resize(std::min<std::size_t>(want, static_cast<std::size_t>(ROW_LIMIT)));
}

// The slot of (row, column) in the row tables, made (value +0.0, "no
// entry") when missing. A row grows only when a new entry would pass its
// load limit.
inline Slot& row_slot_entry(std::int32_t row, std::int32_t column) {
  if (static_cast<std::size_t>(row) >= store.rows.size()) grow_rows(row);
  RowTable& t = store.rows[static_cast<std::size_t>(row)];
  if (t.capacity == 0) grow_row(t);
  for (;;) {
    Slot* slots = store.pool + t.offset;
    std::uint32_t p = home(column, t.capacity);
    while (slots[p].column != column && slots[p].column != 0) p = next(p, t.capacity);
    Slot& s = slots[p];
    if (s.column == column) return s;
    if (t.used < t.limit) {
      s.column = column;
      s.value = 0.0;
      ++t.used;
      // A kept store that takes a new position has a pattern of its own.
      if (store.kept) store.grew = true;
      return s;
    }
    grow_row(t);
  }
}

inline double& row_slot(std::int32_t row, std::int32_t column) { return row_slot_entry(row, column).value; }

// V added to the value of a slot of the row tables.
inline void add_to(double& value, double v) {
  if (v == 0.0) return;  // the slot stays (see the header)
  const bool was_live = value != 0.0;
  value = value + v;
  const bool is_live = value != 0.0;
  store.live += static_cast<std::size_t>(is_live) - static_cast<std::size_t>(was_live);
}

inline void add_at(std::int32_t row, std::int32_t column, double v) {
  if (!in_row_tables(row, column)) {
    if (v == 0.0) return;
    const std::int64_t key = make_key(row, column);
    auto it = store.other.find(key);
    if (it == store.other.end()) {
      store.other.emplace(key, v);
    } else if ((it->second = it->second + v) == 0.0) {
      store.other.erase(it);
    }
    return;
  }
  add_to(row_slot(row, column), v);
}

// Empties the store, remembering each row's size for the next one; the
// pool, the row index and the block lists keep their storage. A store
// under sparse_keep_layout whose pattern stayed keeps its slots instead,
// every value cleared (+0.0, no entry), for the next such store.
void empty_store() {
  if (!store.exists && store.stable) return;
  if (store.exists && store.keep && store.laid_out && !store.grew) {
    for (std::size_t i = 0; i < store.pool_size; ++i) store.pool[i].value = 0.0;
    store.live = 0;
    store.live_stale = false;
    store.other.clear();
    store.log_valid = store.replaying || store.recording;
    store.replaying = store.recording = false;
    store.exists = false;
    store.stable = true;
    return;
  }
  store.stable = store.kept = store.live_stale = false;
  store.log_valid = store.replaying = store.recording = store.order_valid = false;
  if (store.exists) {
    store.row_hint.assign(store.rows.size(), 0);
    for (std::size_t r = 0; r < store.rows.size(); ++r) store.row_hint[r] = store.rows[r].used;
    // A pool that grew row by row (the first store of a run) is larger than
    // the laid-out one that follows: it is given up rather than kept.
    if (!store.laid_out) release_pool();
  }
  store.pool_size = 0;
  store.laid_out = false;
  store.rows.clear();
  for (auto& blocks : store.free_blocks) blocks.clear();
  store.live = 0;
  store.other.clear();
  store.exists = false;
}

// Lays out the rows of a new store at the sizes of the last one, or takes
// the slots of the last one as they are (see empty_store).
void start_store() {
  store.keep = keep_requested;
  store.grew = false;
  store.element_at = store.slot_at = 0;
  if (store.stable && store.keep) {
    store.stable = false;
    store.exists = store.kept = true;
    store.replaying = store.log_valid;
    store.live_stale = store.replaying;
    store.recording = !store.replaying;
    if (store.recording) store.log_elements.clear(), store.log_slots.clear();
    return;
  }
  if (store.stable) {
    // A store that keeps nothing: the kept slots are emptied as any store.
    store.stable = false;
    store.exists = true;
    empty_store();
  }
  store.exists = true;
  store.kept = false;
  const std::vector<std::uint32_t>& hint = store.row_hint;
  if (hint.empty()) return;
  std::size_t slots = 0;
  for (std::uint32_t h : hint)
    if (h != 0) slots += laid_out_capacity(h);
  store.rows.assign(hint.size(), RowTable{});
  if (slots > store.pool_capacity) {
    // Exactly the room the layout needs.
    release_pool();
    reserve_pool(slots);
  }
  for (std::size_t r = 0; r < hint.size(); ++r)
    if (hint[r] != 0) place_row(store.rows[r], laid_out_capacity(hint[r]), true);
  store.laid_out = true;
  store.recording = store.keep;
  store.log_elements.clear();
  store.log_slots.clear();
}

// The live entries counted again from the slots (after replayed adds).
void count_live() {
  std::size_t live = 0;
  for (std::size_t r = 1; r < store.rows.size(); ++r) {
    const RowTable& t = store.rows[r];
    const Slot* slots = store.pool + t.offset;
    for (std::uint32_t i = 0; t.used != 0 && i < t.capacity; ++i)
      live += static_cast<std::size_t>(slots[i].column != 0 && slots[i].value != 0.0);
  }
  store.live = live;
  store.live_stale = false;
}

std::int32_t live_count() {
  if (store.live_stale) count_live();
  const std::size_t total = store.live + store.other.size();
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    fatal("SPARSE ASSEMBLER: MORE THAN 2147483647 ENTRIES - STOPPING CALCULATION");
  return static_cast<std::int32_t>(total);
}

// The slots of each row of a store that keeps its layout, in ascending
// column order (false where a row block is too large for it).
bool build_order() {
  store.order.resize(store.pool_size);
  std::vector<std::uint16_t> row;
  for (std::size_t r = 1; r < store.rows.size(); ++r) {
    const RowTable& t = store.rows[r];
    if (t.used == 0) continue;
    if (t.capacity >= NOT_IN_ROWS) return false;
    const Slot* slots = store.pool + t.offset;
    row.clear();
    for (std::uint32_t i = 0; i < t.capacity; ++i)
      if (slots[i].column != 0) row.push_back(static_cast<std::uint16_t>(i));
    std::sort(row.begin(), row.end(), [slots](std::uint16_t a, std::uint16_t b) {
      return static_cast<std::uint32_t>(slots[a].column) < static_cast<std::uint32_t>(slots[b].column);
    });
    std::copy(row.begin(), row.end(), store.order.begin() + t.offset);
  }
  return true;
}

// Hands every entry to emit(const Record&) in ascending key order.
template <class Emit>
void visit_in_order(Emit&& emit) {
  auto other = store.other.begin();
  const auto other_end = store.other.end();
  auto emit_other_below = [&](std::int64_t key) {
    for (; other != other_end && other->first < key; ++other)
      emit(Record{static_cast<std::int32_t>(other->first >> 32),
                  static_cast<std::int32_t>(static_cast<std::uint32_t>(other->first)), other->second});
  };
  const bool keeps = store.keep && store.laid_out && !store.grew;
  if (keeps && !store.order_valid) store.order_valid = build_order();
  const bool ordered = keeps && store.order_valid;
  std::vector<Record> row;
  for (std::size_t r = 1; r < store.rows.size(); ++r) {
    const RowTable& t = store.rows[r];
    if (t.used == 0) continue;
    if (ordered) {
      const Slot* slots = store.pool + t.offset;
      const std::uint16_t* k = store.order.data() + t.offset;
      for (std::uint32_t i = 0; i < t.used; ++i) {
        const Slot& slot = slots[k[i]];
        if (slot.value == 0.0) continue;
        const Record rec{static_cast<std::int32_t>(r), slot.column, slot.value};
        emit_other_below(make_key(rec.row, rec.column));
        emit(rec);
      }
      continue;
    }
    row.clear();
    const Slot* slots = store.pool + t.offset;
    for (std::uint32_t i = 0; i < t.capacity; ++i)
      if (slots[i].column != 0 && slots[i].value != 0.0)
        row.push_back(Record{static_cast<std::int32_t>(r), slots[i].column, slots[i].value});
    std::sort(row.begin(), row.end(), [](const Record& a, const Record& b) {
      return static_cast<std::uint32_t>(a.column) < static_cast<std::uint32_t>(b.column);
    });
    for (const Record& rec : row) {
      emit_other_below(make_key(rec.row, rec.column));
      emit(rec);
    }
  }
  for (; other != other_end; ++other)
    emit(Record{static_cast<std::int32_t>(other->first >> 32),
                static_cast<std::int32_t>(static_cast<std::uint32_t>(other->first)), other->second});
}

[[noreturn]] void write_failed(const std::string& why) {
  fatal("CANNOT WRITE THE SPARSE MATRIX FILE " + std::string(SPARSE_FILE) + " (" + why +
        ") - STOPPING CALCULATION");
}

}  // namespace

void sparse_init(const std::int32_t& SYM) {
  console("Initializing Sparse Assembler...");
  empty_store();
  start_store();
  store.sym = SYM;
}

void sparse_add(std::int32_t row, std::int32_t column, double v) {
  if (!store.exists) start_store();
  add_at(row, column, v);
}

void sparse_set_value(std::int32_t row, std::int32_t column, double v) {
  if (v == 0.0) return;
  if (!store.exists) start_store();
  if (!in_row_tables(row, column)) {
    store.other[make_key(row, column)] = v;
    return;
  }
  double& value = row_slot(row, column);
  if (value == 0.0) ++store.live;
  value = v;
}

namespace {

// True when the nonzero equation numbers of LM(1..n) are all different, so
// that every entry of the element lands on a position of its own. Checked
// for element sizes up to MAX_SORTED_ELEMENT only.
constexpr std::int32_t MAX_SORTED_ELEMENT = 256;

bool distinct_equations(std::int32_t n, const std::int32_t* LM) {
  if (n > MAX_SORTED_ELEMENT) return false;
  std::int32_t eq[MAX_SORTED_ELEMENT];
  std::int32_t m = 0;
  for (std::int32_t i = 0; i < n; ++i)
    if (LM[i] != 0) eq[m++] = LM[i];
  std::sort(eq, eq + m);
  return std::adjacent_find(eq, eq + m) == eq + m;
}


// The adds of element KE(N, N) by LM in the order its sums need, each to
// add(row, column, value). Where every equation of LM is different each
// position receives one value from the element, so the order of the adds
// within it does not change any sum: row by row, which keeps every add of a
// row inside that row's table. An equation that appears twice in LM sums
// several element entries at one position: column by column then, in the
// order of the element matrix.
template <class Add>
void for_each_add(std::int32_t n, const std::int32_t* LM, const double* KE, bool lower_only, bool distinct, Add&& add) {
  const std::size_t ld = static_cast<std::size_t>(n);
  if (distinct) {
    for (std::int32_t j = 0; j < n; ++j) {
      const std::int32_t r = LM[j];
      if (r == 0) continue;
      const std::int32_t last = lower_only ? j : n - 1;
      for (std::int32_t i = 0; i <= last; ++i) {
        const std::int32_t c = LM[i];
        if (c == 0) continue;
        add(r, c, KE[static_cast<std::size_t>(i) * ld + static_cast<std::size_t>(j)]);
      }
    }
    return;
  }
  for (std::int32_t i = 0; i < n; ++i) {
    const std::int32_t c = LM[i];
    if (c == 0) continue;
    const double* column = KE + static_cast<std::size_t>(i) * ld;
    for (std::int32_t j = lower_only ? i : 0; j < n; ++j) {
      const std::int32_t r = LM[j];
      if (r == 0) continue;
      add(r, c, column[j]);
    }
  }
}

// The next logged element of a kept store, replayed where it is this one
// (the same order, flags and LM): false, and nothing added, where it is not.
bool replay_element(std::int32_t n, const std::int32_t* LM, const double* KE, std::int32_t lower_only) {
  const std::vector<std::int32_t>& log = store.log_elements;
  const std::size_t at = store.element_at, words = 3 + static_cast<std::size_t>(n);
  if (at + words > log.size() || log[at] != n || (log[at + 1] & 1) != lower_only) return false;
  if (!std::equal(LM, LM + n, log.begin() + static_cast<std::ptrdiff_t>(at + 2))) return false;
  const std::uint16_t* slot = store.log_slots.data + store.slot_at;
  for_each_add(n, LM, KE, lower_only != 0, (log[at + 1] & 2) != 0, [&](std::int32_t r, std::int32_t c, double v) {
    const std::uint16_t k = *slot++;
    if (k == NOT_IN_ROWS) add_at(r, c, v);
    else store.pool[store.rows[static_cast<std::size_t>(r)].offset + k].value += v;
  });
  store.element_at = at + words;
  store.slot_at += static_cast<std::size_t>(log[at + words - 1]);
  return true;
}

// The element's adds, each slot logged for the stores that keep this one's
// layout; a slot that the log cannot name (a row block of 65535 slots or
// more) ends the log.
void record_element(std::int32_t n, const std::int32_t* LM, const double* KE, bool lower_only, bool distinct) {
  std::vector<std::int32_t>& log = store.log_elements;
  log.push_back(n);
  log.push_back((lower_only ? 1 : 0) | (distinct ? 2 : 0));
  log.insert(log.end(), LM, LM + n);
  std::int32_t adds = 0;
  for_each_add(n, LM, KE, lower_only, distinct, [&](std::int32_t r, std::int32_t c, double v) {
    ++adds;
    if (!in_row_tables(r, c)) {
      store.log_slots.push_back(NOT_IN_ROWS);
      add_at(r, c, v);
      return;
    }
    Slot& slot = row_slot_entry(r, c);
    const std::size_t k = static_cast<std::size_t>(&slot - (store.pool + store.rows[static_cast<std::size_t>(r)].offset));
    if (k >= NOT_IN_ROWS) store.recording = false;
    store.log_slots.push_back(static_cast<std::uint16_t>(k));
    add_to(slot.value, v);
  });
  log.push_back(adds);
}

}  // namespace

void sparse_keep_layout(bool keep) { keep_requested = keep; }

bool sparse_has_layout() { return store.stable || store.exists || !store.row_hint.empty(); }

void sparse_expect_rows(std::int32_t N, const std::uint32_t* LENGTHS, std::int64_t ELEMENTS, std::int32_t ORDER,
                        std::int64_t ADDS) {
  if (sparse_has_layout() || N < 1) return;
  // The log of the adds takes its room at once (see Store).
  if (ELEMENTS > 0 && ORDER > 0) store.log_elements.reserve(static_cast<std::size_t>(ELEMENTS) * (3 + ORDER));
  if (ADDS > 0) store.log_slots.reserve(static_cast<std::size_t>(ADDS));
  store.row_hint.assign(static_cast<std::size_t>(std::min<std::int64_t>(N, ROW_LIMIT - 1)) + 1, 0);
  std::copy_n(LENGTHS, store.row_hint.size() - 1, store.row_hint.begin() + 1);
}

void sparse_add_element(const std::int32_t& N, const std::int32_t* LM, const double* KE) {
  const std::int32_t n = N;
  if (n <= 0) return;
  if (!store.exists) start_store();
  if (store.replaying) {
    if (replay_element(n, LM, KE, store.sym != 0 ? 1 : 0)) return;
    // Another element than the log's: the rest of the store adds by the
    // tables, and the log goes.
    store.replaying = false;
    store.log_valid = false;
  }
  const bool lower_only = store.sym != 0;
  const bool distinct = distinct_equations(n, LM);
  if (store.recording) {
    record_element(n, LM, KE, lower_only, distinct);
    return;
  }
  for_each_add(n, LM, KE, lower_only, distinct, [](std::int32_t r, std::int32_t c, double v) { add_at(r, c, v); });
}

void sparse_set(const std::int32_t& ROW, const std::int32_t& COL, const double& V) {
  sparse_set_value(ROW, COL, V);
}

void sparse_count(std::int32_t& NZ) { NZ = live_count(); }

bool sparse_first_non_finite(std::int32_t& ROW, std::int32_t& COL, double& V) {
  for (std::size_t r = 1; r < store.rows.size(); ++r) {
    const RowTable& t = store.rows[r];
    const Slot* slots = store.pool + t.offset;
    for (std::uint32_t i = 0; t.used != 0 && i < t.capacity; ++i)
      if (slots[i].column != 0 && !std::isfinite(slots[i].value)) {
        ROW = static_cast<std::int32_t>(r), COL = slots[i].column, V = slots[i].value;
        return true;
      }
  }
  for (const auto& [key, value] : store.other)
    if (!std::isfinite(value)) {
      ROW = static_cast<std::int32_t>(key >> 32), COL = static_cast<std::int32_t>(static_cast<std::uint32_t>(key));
      V = value;
      return true;
    }
  return false;
}

namespace {
// Every entry in ascending key order into ROWS, COLS, VALS; with `compare`,
// true when each (row, column) written was already there.
bool extract_into(std::int32_t& NZ, std::int32_t* ROWS, std::int32_t* COLS, double* VALS, bool compare) {
  live_count();
  std::int32_t k = 0;
  bool same = compare;
  visit_in_order([&](const Record& r) {
    same = same && ROWS[k] == r.row && COLS[k] == r.column;
    ROWS[k] = r.row;
    COLS[k] = r.column;
    VALS[k] = r.value;
    ++k;
  });
  NZ = k;
  return same;
}
}  // namespace

void sparse_extract(std::int32_t& NZ, std::int32_t* ROWS, std::int32_t* COLS, double* VALS) {
  extract_into(NZ, ROWS, COLS, VALS, false);
  console("Nonzero count: " + std::to_string(NZ));
}

bool sparse_extract_over(std::int32_t& NZ, std::int32_t* ROWS, std::int32_t* COLS, double* VALS) {
  return extract_into(NZ, ROWS, COLS, VALS, true);
}

std::int64_t sparse_take_rows(std::int32_t N, std::int32_t* LENGTHS, std::int32_t* COLS, double* VALS) {
  live_count();
  std::fill_n(LENGTHS, std::max(N, 0), 0);
  std::int64_t k = 0;
  bool inside = true;
  visit_in_order([&](const Record& r) {
    if (!inside || r.row < 1 || r.row > N) {
      inside = false;
      return;
    }
    ++LENGTHS[r.row - 1];
    COLS[k] = r.column;
    VALS[k] = r.value;
    ++k;
  });
  empty_store();
  return inside ? k : -1;
}

void sparse_write() {
  std::FILE* f = std::fopen(SPARSE_FILE, "wb");
  if (f == nullptr) {
    const std::string why = std::strerror(errno);
    console(std::string("Cannot open ") + SPARSE_FILE + " file for writing!");
    write_failed(why);
  }
  std::vector<Record>& buffer = store.write_buffer;
  buffer.clear();
  buffer.reserve(std::min<std::size_t>(WRITE_BUFFER_RECORDS, store.live + store.other.size()));
  bool failed = false;
  std::string why;
  auto flush = [&] {
    if (!failed && !buffer.empty() && std::fwrite(buffer.data(), sizeof(Record), buffer.size(), f) != buffer.size()) {
      failed = true;
      why = std::strerror(errno);
    }
    buffer.clear();
  };
  visit_in_order([&](const Record& r) {
    buffer.push_back(r);
    if (buffer.size() == WRITE_BUFFER_RECORDS) flush();
  });
  flush();
  if (std::fclose(f) != 0 && !failed) {
    failed = true;
    why = std::strerror(errno);
  }
  if (failed) write_failed(why);
}

void sparse_kill() {
  console("Killing Sparse Assembler...");
  empty_store();
}

void sparse_release() {
  store.stable = false;
  empty_store();
  release_pool();
  std::vector<RowTable>().swap(store.rows);
  for (auto& blocks : store.free_blocks) std::vector<std::uint32_t>().swap(blocks);
  std::vector<std::uint32_t>().swap(store.row_hint);
  std::vector<Record>().swap(store.write_buffer);
  std::vector<std::int32_t>().swap(store.log_elements);
  store.log_slots.release();
  std::vector<std::uint16_t>().swap(store.order);
}

double sparse_value(std::int32_t row, std::int32_t column) {
  if (!in_row_tables(row, column)) {
    const auto it = store.other.find(make_key(row, column));
    return it == store.other.end() ? 0.0 : it->second;
  }
  if (static_cast<std::size_t>(row) >= store.rows.size()) return 0.0;
  const RowTable& t = store.rows[static_cast<std::size_t>(row)];
  if (t.capacity == 0) return 0.0;
  const Slot* slots = store.pool + t.offset;
  for (std::uint32_t p = home(column, t.capacity);; p = next(p, t.capacity)) {
    if (slots[p].column == column) return slots[p].value;
    if (slots[p].column == 0) return 0.0;
  }
}

}  // namespace golt
