// MUMELT, MUMELM, MUMVEC and the in-process MUMEXT (see earlier_route.hpp).
#include "legacy/solvers/earlier_route.hpp"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "solvers/mumps_bridge.hpp"

namespace golt {

namespace {

constexpr const char* RESENJE_FILE = "RESENJE.OUT";

// The element's equation list in route order; returns the count of entries.
std::int32_t element_lm(const std::int32_t* NEL, const std::int32_t* ID, std::int32_t IEL, std::int32_t NNOD,
                        std::int32_t NDOF, std::int32_t* LM) {
  const std::int32_t* row = NEL + static_cast<std::int64_t>(IEL - 1) * (NNOD + 1);
  std::int32_t n = 0;
  // The degree of freedom runs slowest: with NNOD = 4 and NDOF = 2, LM[5] is the second degree of
  // freedom of the element's second node. Zeros keep their place, so the count is NNOD x NDOF for
  // every element and callers skip the zeros themselves.
  for (std::int32_t d = 1; d <= NDOF; ++d)
    for (std::int32_t k = 0; k < NNOD; ++k) {
      const std::int32_t node = row[k];
      LM[n++] = node >= 1 ? ID[6 * static_cast<std::int64_t>(node - 1) + (d - 1)] : 0;
    }
  return n;
}

// ID holds six words per node, so a larger NDOF would read into the next node's words; a negative
// count would wrap to a huge size in the size_t product that sizes the scratch list.
void check_dofs(const char* who, std::int32_t NNOD, std::int32_t NDOF) {
  if (NNOD < 0 || NDOF < 0 || NDOF > 6)
    fatal(std::string(who) + ": " + std::to_string(NNOD) + " NODES OF " + std::to_string(NDOF) +
          " DEGREES OF FREEDOM (AT MOST 6) PER ELEMENT");
}

// The list only grows and is shared by MUMELT and MUMELM, so it can be longer than the current
// element needs. Callers stop at the count element_lm returns, since later words may be left from
// earlier elements.
std::vector<std::int32_t>& lm_scratch(std::size_t n) {
  static std::vector<std::int32_t> lm;
  if (lm.size() < n) lm.resize(n);
  return lm;
}

// Narrows to 32 bits without a test, so totals must be checked beforehand, as MUMELT does.
void put(std::int32_t unit, std::int64_t v) {
  const std::int32_t w = static_cast<std::int32_t>(v);
  fio::write_unformatted(unit, &w, 4);
}

// Reading the scratch units back.
struct Reader {
  std::int32_t unit;
  [[noreturn]] void fail(const std::string& what) const {
    fatal("MUMEXT: SCRATCH UNIT " + std::to_string(unit) + " (" + fio::unit_path(unit) + ") " + what);
  }
  std::int32_t integer(const char* what) const {
    std::int32_t v = 0;
    if (!fio::read_unformatted(unit, &v, 4)) fail(std::string("ENDS BEFORE ") + what);
    return v;
  }
  void reals(double* v, std::int64_t n, const char* what) const {
    if (!fio::read_unformatted(unit, v, static_cast<std::size_t>(n) * 8)) fail(std::string("ENDS BEFORE ") + what);
  }
};

// One matrix contribution under a single sortable key: with N = 10, row 3 and column 4 give 23,
// and 23 / 10 + 1 and 23 % 10 + 1 return 3 and 4. The key has 64 bits because it can reach N^2 -
// 1.
struct Entry {
  std::int64_t key;  // (row - 1) N + column - 1
  double value;
};

}  // namespace

void MUMELT(const std::int32_t* NEL, const std::int32_t* ID, std::int32_t N, std::int32_t NELT,
            std::int32_t NNOD, std::int32_t NDOF) {
  if (SPRSOL.INDSPA == 0) return;
  check_dofs("MUMELT", NNOD, NDOF);
  const std::int32_t unit = SPRSOL.IUSPA1;
  const std::size_t nd = static_cast<std::size_t>(NNOD) * NDOF;
  std::vector<std::int32_t>& LM = lm_scratch(nd);
  std::int64_t nvar = 0, nval = 0;
  // The file holds totals, then pointers, then variables, so the elements are walked three times
  // instead of keeping their lists in memory.
  for (std::int32_t e = 1; e <= NELT; ++e) {
    const std::int32_t n = element_lm(NEL, ID, e, NNOD, NDOF, LM.data());
    const std::int64_t live = std::count_if(LM.begin(), LM.begin() + n, [](std::int32_t v) { return v != 0; });
    nvar += live;
    nval += live * live;
  }
  // The limit for nvar is one lower because the closing pointer, nvar + 1, must fit too. Testing
  // before the rewind means a refused problem writes nothing to the unit.
  if (nvar > INT32_MAX - 1 || nval > INT32_MAX)
    fatal("MUMELT: " + std::to_string(nval) + " ELEMENT MATRIX VALUES EXCEED THE 32-BIT COUNTS OF THE FILE");
  fio::rewind_unit(unit);
  put(unit, N);
  put(unit, NELT);
  put(unit, nvar);
  put(unit, nval);
  // Pointers count from 1: two elements with 8 and 6 equations give 1, 9, 15, where 15 is nvar + 1
  // and nval is 64 + 36 = 100.
  std::int64_t ptr = 1;
  for (std::int32_t e = 1; e <= NELT; ++e) {
    put(unit, ptr);
    const std::int32_t n = element_lm(NEL, ID, e, NNOD, NDOF, LM.data());
    ptr += std::count_if(LM.begin(), LM.begin() + n, [](std::int32_t v) { return v != 0; });
  }
  put(unit, ptr);
  for (std::int32_t e = 1; e <= NELT; ++e) {
    const std::int32_t n = element_lm(NEL, ID, e, NNOD, NDOF, LM.data());
    for (std::int32_t i = 0; i < n; ++i)
      if (LM[i] != 0) put(unit, LM[i]);
  }
}

// The records carry no element number, so calls must follow the element order 1..NELT of MUMELT,
// with MUMVEC after the last one. The unit is not rewound here.
void MUMELM(const double* SKE, const std::int32_t* NEL, const std::int32_t* ID, std::int32_t LD,
            std::int32_t IEL, std::int32_t NNOD, std::int32_t NDOF) {
  if (SPRSOL.INDSPA == 0) return;
  check_dofs("MUMELM", NNOD, NDOF);
  const std::int32_t unit = SPRSOL.IUSPA2;
  const std::size_t nd = static_cast<std::size_t>(NNOD) * NDOF;
  std::vector<std::int32_t>& LM = lm_scratch(nd);
  const std::int32_t n = element_lm(NEL, ID, IEL, NNOD, NDOF, LM.data());
  std::int64_t live = 0;
  for (std::int32_t i = 0; i < n; ++i) live += LM[i] != 0;
  // One record's worth at a time, grown once to the largest element.
  static std::vector<double> buffer;
  const std::int64_t want = std::min(live * live, MUMELM_RECORD_VALUES);
  if (static_cast<std::int64_t>(buffer.size()) < want) buffer.resize(static_cast<std::size_t>(want));
  std::int64_t filled = 0;
  for (std::int32_t j = 0; j < n; ++j) {
    if (LM[j] == 0) continue;
    const double* column = SKE + static_cast<std::int64_t>(j) * LD;
    for (std::int32_t i = 0; i < n; ++i) {
      if (LM[i] == 0) continue;
      buffer[static_cast<std::size_t>(filled++)] = column[i];
      if (filled == MUMELM_RECORD_VALUES) {
        fio::write_unformatted(unit, buffer.data(), static_cast<std::size_t>(filled) * 8);
        filled = 0;
      }
    }
  }
  // Written even when filled is 0, because MUMEXT takes a record below the limit as the end of the
  // element. With 8 equations this is one record of 64 values; 8192 equations give exactly 2^26
  // values, hence a full record and an empty one.
  fio::write_unformatted(unit, buffer.data(), static_cast<std::size_t>(filled) * 8);
}

void MUMVEC(const double* X, std::int32_t N) {
  if (SPRSOL.INDSPA == 0) return;
  fio::write_unformatted(SPRSOL.IUSPA2, X, static_cast<std::size_t>(std::max<std::int32_t>(N, 0)) * 8);
}

void MUMEXT(double* X, std::int32_t N) {
  const std::int32_t u1 = SPRSOL.IUSPA1, u2 = SPRSOL.IUSPA2;
  if (u1 == 0 || u2 == 0)
    fatal("MUMEXT: THE ELEMENT ROUTE HAS NO SCRATCH UNITS (IUSPA1, IUSPA2 ARE SET ON THE SPARSE PATH, INDSPA=1)");
  // Element structure.
  const Reader s{u1};
  fio::rewind_unit(u1);
  const std::int32_t n = s.integer("N");
  if (n != N) s.fail("HOLDS A PROBLEM OF N=" + std::to_string(n) + " EQUATIONS, NOT " + std::to_string(N));
  const std::int32_t nelt = s.integer("NELT");
  const std::int32_t nvar = s.integer("THE NUMBER OF ELEMENT VARIABLES");
  const std::int32_t nval = s.integer("THE NUMBER OF ELEMENT VALUES");
  // Tested before the counts are used as vector sizes.
  if (nelt < 0 || nvar < 0 || nval < 0) s.fail("HOLDS NEGATIVE COUNTS");
  std::vector<std::int32_t> eltptr(static_cast<std::size_t>(nelt) + 1);
  for (auto& p : eltptr) p = s.integer("THE ELEMENT POINTERS");
  std::int64_t values = 0;
  for (std::int32_t e = 0; e < nelt; ++e) {
    const std::int64_t nv = static_cast<std::int64_t>(eltptr[e + 1]) - eltptr[e];
    if (nv < 0) s.fail("HOLDS DECREASING ELEMENT POINTERS AT ELEMENT " + std::to_string(e + 1));
    values += nv * nv;
  }
  // Together with the test for decreasing pointers, this keeps the eltvar subscripts of the matrix
  // loop within nvar and makes the values to be read add up to nval, the size reserved for
  // entries.
  if ((nelt > 0 && eltptr[0] != 1) || eltptr[nelt] != (nelt > 0 ? nvar + 1 : eltptr[0]) || values != nval)
    s.fail("HOLDS ELEMENT POINTERS THAT DO NOT MATCH " + std::to_string(nvar) + " VARIABLES AND " +
           std::to_string(nval) + " VALUES");
  std::vector<std::int32_t> eltvar(static_cast<std::size_t>(nvar));
  for (auto& v : eltvar) {
    v = s.integer("THE ELEMENT VARIABLES");
    if (v < 1 || v > N) s.fail("NAMES EQUATION " + std::to_string(v) + " OUTSIDE 1.." + std::to_string(N));
  }

  // Element matrices, summed into assembled form.
  const Reader m{u2};
  fio::rewind_unit(u2);
  std::vector<Entry> entries;
  entries.reserve(static_cast<std::size_t>(nval));
  std::vector<double> record;
  for (std::int32_t e = 0; e < nelt; ++e) {
    const std::int32_t* var = eltvar.data() + (eltptr[e] - 1);
    const std::int64_t nv = eltptr[e + 1] - eltptr[e];
    std::int64_t done = 0;
    const std::int64_t total = nv * nv;
    // Full records of 2^26 values, then the rest (possibly none) as the last.
    for (;;) {
      const std::int64_t chunk = std::min(total - done, MUMELM_RECORD_VALUES);
      record.resize(static_cast<std::size_t>(chunk));
      m.reals(record.data(), chunk, ("THE MATRIX OF ELEMENT " + std::to_string(e + 1)).c_str());
      for (std::int64_t q = 0; q < chunk; ++q) {
        // With nv = 3, value 5 lies in column 1 and row 2, counted from 0. An element without
        // equations has an empty chunk, so the division by nv is not reached.
        const std::int64_t at = done + q, j = at / nv, i = at % nv;  // column j outer, row i inner
        entries.push_back({static_cast<std::int64_t>(var[i] - 1) * N + (var[j] - 1), record[q]});
      }
      done += chunk;
      if (chunk < MUMELM_RECORD_VALUES) break;
    }
  }
  std::vector<double> rhs(static_cast<std::size_t>(std::max<std::int32_t>(N, 0)));
  m.reals(rhs.data(), N, "THE RIGHT-HAND SIDE");

  // Brings contributions to the same row and column side by side for the summing loop. The order
  // among equal keys is left open by std::sort, so the rounding of a sum may depend on the
  // library.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::size_t nz = 0;
  for (std::size_t k = 0; k < entries.size(); ++k) {
    // Compacts in place: nz never exceeds k, so no unread entry is overwritten. Keys 0, 1, 1, 4
    // leave three entries.
    if (nz > 0 && entries[nz - 1].key == entries[k].key) entries[nz - 1].value += entries[k].value;
    else entries[nz++] = entries[k];
  }
  // With N = 0 the solver is skipped, and an empty solution file is still written.
  if (N > 0) {
    if (nz > INT32_MAX) fatal("MUMEXT: TOO MANY MATRIX ENTRIES FOR THE SOLVER");
    const std::int32_t NZ = static_cast<std::int32_t>(nz);
    MUMINI(N, NZ);
    for (std::size_t k = 0; k < nz; ++k) {
      MUMPAR.irn[k] = static_cast<MUMPS_INT>(entries[k].key / N + 1);
      MUMPAR.jcn[k] = static_cast<MUMPS_INT>(entries[k].key % N + 1);
      MUMPAR.a[k] = entries[k].value;
    }
    entries = {};
    MUMFAC(MUMPAR);
    // The solution replaces the right-hand side in rhs, which is what goes to the file below.
    MUMSOL(rhs.data());
    MUMKIL();
  }

  // The solution file of the route, and X read back from it.
  fio::OpenSpec how;
  how.path = RESENJE_FILE;
  how.status = fio::Status::Replace;
  how.access = fio::Access::Stream;
  how.form = fio::Form::Unformatted;
  std::string error;
  if (!fio::open_unit(RESENJE_UNIT, how, &error)) fatal(std::string("CANNOT WRITE ") + RESENJE_FILE + ": " + error);
  fio::write_stream(RESENJE_UNIT, rhs.data(), rhs.size() * 8);
  fio::close_unit(RESENJE_UNIT);
  how.status = fio::Status::Old;
  if (!fio::open_unit(RESENJE_UNIT, how, &error)) fatal(std::string("CANNOT READ ") + RESENJE_FILE + ": " + error);
  // Values are read one at a time so that the message can tell how many arrived; X is partly
  // overwritten by then.
  for (std::int64_t i = 0; i < N; ++i)
    if (fio::read_stream(RESENJE_UNIT, &X[i], 8) != 8) {
      fio::close_unit(RESENJE_UNIT);
      fatal(std::string("END OF FILE IN ") + RESENJE_FILE + " AFTER " + std::to_string(i) + " OF " +
            std::to_string(N) + " VALUES");
    }
  fio::close_unit(RESENJE_UNIT);
}

}  // namespace golt
