// The fluid-solid interface files (see interface_files.hpp).
#include "motion/interface_files.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <tuple>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/step_context.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "base/work_array.hpp"
#include "elements/spatial/mesh_velocity.hpp"
#include "tools/post/interface_checks.hpp"

namespace golt {

namespace {

// Pairs the nodes of a solid result file with fluid nodes at the same place, moves those fluid
// nodes with the solid, and writes fluid nodal values for them to a text file. MKPAIR has to run
// first: it leaves the pair count, pair unit and record table in FSIFIL, which the later calls
// read. A motion step rereads the pairs, takes solid vectors through the last row of the record
// table, sets coordinates and then derives the mesh velocity. The force side rereads the same
// pairs and writes three values per pair, outright or averaged with the existing file.
constexpr double MATCH_TOLERANCE = 1e-10;
constexpr std::int32_t LISTING_UNIT = 56;
constexpr const char* ZFLUID_FILE = "ZFLUID";
constexpr const char* PAIR_FILE = "ZIGOLI";

[[noreturn]] void refuse(const std::string& text) { fatal(text, EXIT_FATAL); }

// The last word of an area that must lie inside the work array; past NTOT
// the run stops with the memory messages.
void need_room(std::int64_t last_word, std::int64_t limit, std::int32_t unit) {
  // The word number is clamped to INT32_MAX before it is narrowed, so a huge request cannot wrap
  // to a negative number in the memory check.
  if (last_word > limit) MEMCHK(static_cast<std::int32_t>(std::min<std::int64_t>(last_word, INT32_MAX)), limit, unit);
}

// A reservation of MEMORY, with a 64-bit word count.
std::int32_t reserve(std::int32_t& LMAX, std::int64_t n, std::int32_t words, std::int64_t limit,
                     std::int32_t unit) {
  // MEMORY hands back the start word through L and moves LMAX on, so successive reservations
  // follow one another. The words argument is 1 for integers and 2 for doubles.
  std::int32_t L = 0;
  MEMORY(L, LMAX, n, words, limit, unit);
  return L;
}

// KSTSOL must be at least 1 because it selects a row of the record table; zero would index in
// front of it.
void check_solid_file(const char* who) {
  const FSIFIL_t& f = FSIFIL;
  if (f.KSTSOL < 1 || f.NPSOL < 0 || f.NEQSOL < 0 || f.LRECDA < 8 || f.LRECDA % 8 != 0)
    refuse(std::string(who) + ": SOLID RESULT FILE NOT SET UP (KSTSOL=" + std::to_string(f.KSTSOL) +
           ", NPSOL=" + std::to_string(f.NPSOL) + ", NEQSOL=" + std::to_string(f.NEQSOL) +
           ", LRECDA=" + std::to_string(f.LRECDA) + " MUST BE A POSITIVE MULTIPLE OF 8)");
}

// Reads the solid coordinates and then IDSOL from the records that follow
// entry (KSTSOL, 1) of the record table.
void read_solid_nodes(const std::int32_t* RECTAB, double* XSOL, std::int32_t* IDSOL) {
  // IRECDA is set one below the table entry, and the second read carries on from where the first
  // leaves it. The coordinates must therefore be read before IDSOL.
  FSIFIL_t& f = FSIFIL;
  f.IRECDA = record_table_entry(RECTAB, 1) - 1;
  READDD(XSOL, 3 * f.NPSOL, f.IDAUNT, f.IRECDA, f.LRECDA);
  IREADD(IDSOL, 6 * f.NPSOL, f.IDAUNT, f.IRECDA, f.LRECDA);
}

// A pair is two 32-bit integers and fills one double, so NPAIR doubles bring in the whole list.
// The caller provides 2 * NPAIR words.
void read_pairs(std::int32_t* pairs, std::int32_t NPAIR) {
  fio::rewind_unit(FSIFIL.IPAIRU);
  READD(reinterpret_cast<double*>(pairs), NPAIR, FSIFIL.IPAIRU);
}

// The pairs come from a file, and their second integer later indexes the coordinates and nodal
// values without another test. This check has to come between read_pairs and that use.
void check_pair_nodes(const std::int32_t* pairs, std::int32_t NPAIR, std::int32_t NP, const char* who) {
  for (std::int64_t k = 0; k < NPAIR; ++k) {
    const std::int32_t N = pairs[2 * k + 1];
    if (N < 1 || N > NP)
      refuse(std::string(who) + ": PAIR " + std::to_string(k + 1) + " OF " + PAIR_FILE + " NAMES NODE " +
             std::to_string(N) + " OUTSIDE 1.." + std::to_string(NP));
  }
}

// Status Old is for reading the file of an earlier call, Replace for starting afresh; a failed
// open stops the run.
void open_zfluid(fio::Status status) {
  fio::OpenSpec how;
  how.path = ZFLUID_FILE;
  how.status = status;
  std::string error;
  if (!fio::open_unit(ZFLUID_UNIT, how, &error))
    refuse(std::string("CANNOT OPEN ") + ZFLUID_FILE + " ON UNIT 61: " + error);
}

// Writes "ZFLUID": the count, then per pair its first integer and three
// values of `value(k, c)` for c < NETIP, 0 beyond.
template <class Value>
void write_zfluid(const std::int32_t* pairs, std::int32_t NPAIR, std::int32_t NETIP, Value value) {
  open_zfluid(fio::Status::Replace);
  fio::write_fmt(ZFLUID_UNIT, "(I5)", {NPAIR});
  for (std::int64_t k = 0; k < NPAIR; ++k) {
    double f[3] = {0.0, 0.0, 0.0};
    for (int c = 0; c < NETIP && c < 3; ++c) f[c] = value(k, c);
    fio::write_fmt(ZFLUID_UNIT, "(I5,3D13.5)", {pairs[2 * k], f[0], f[1], f[2]});
  }
  fio::close_unit(ZFLUID_UNIT);
}

}  // namespace

// The table is stored by columns with KSTSOL rows, and the last row is the one read. With KSTSOL =
// 10 and c = 55 the element is RECTAB[9 + 540] = RECTAB[549].
std::int32_t record_table_entry(const std::int32_t* RECTAB, std::int32_t c) {
  const std::int64_t rows = FSIFIL.KSTSOL;
  return RECTAB[(rows - 1) + rows * (c - 1)];
}

// Finds the fluid nodes within the tolerance of each solid node on all three axes, by a sorted
// grid of cells instead of comparing every node with every other. A solid node with no match adds
// no pair, one with several matches adds one pair for each, and nodes with a non-finite coordinate
// are passed over. Pairs come out in solid node order, then by rising fluid node.
void MATCHP(std::vector<std::int32_t>& pairs, std::int32_t& NPAIR, const double* XSOL, const double* CORD,
            std::int32_t NPSOL, std::int32_t NP) {
  pairs.clear();
  NPAIR = 0;
  if (NPSOL < 1 || NP < 1) return;
  const std::int64_t ns = NPSOL;
  auto finite3 = [](double x, double y, double z) { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); };
  // Cells of 2^-s: at least the tolerance (so a match lies in a neighbouring
  // cell), and coarse enough that every cell number fits in 61 bits.
  double big = 0.0;
  for (std::int64_t j = 0; j < 3 * static_cast<std::int64_t>(NP); ++j)
    if (std::isfinite(CORD[j])) big = std::max(big, std::fabs(CORD[j]));
  for (std::int64_t i = 0; i < 3 * ns; ++i)
    if (std::isfinite(XSOL[i])) big = std::max(big, std::fabs(XSOL[i]));
  // Large coordinates lower s: for big = 1e9, about 2^29.9, s drops from 32 to 30 and a cell is
  // 9.3e-10 wide. Lowering s only widens the cells, so one neighbour on each side is still enough.
  int s = 32;  // 2^-32 = 2.3e-10
  while (std::ldexp(big, s) >= 0x1p60) --s;
  auto cell = [s](double v) { return static_cast<std::int64_t>(std::floor(std::ldexp(v, s))); };

  struct Cell {
    std::int64_t x, y, z;
    std::int32_t j;
  };
  // The node number comes last in the key, so the nodes of one cell stay together and the limits
  // INT32_MIN and INT32_MAX in lo and hi take in all of them.
  auto key = [](const Cell& c) { return std::tie(c.x, c.y, c.z, c.j); };
  std::vector<Cell> cells;
  cells.reserve(static_cast<std::size_t>(NP));
  for (std::int32_t j = 1; j <= NP; ++j) {
    const double* p = CORD + 3 * static_cast<std::int64_t>(j - 1);
    if (finite3(p[0], p[1], p[2])) cells.push_back({cell(p[0]), cell(p[1]), cell(p[2]), j});
  }
  std::sort(cells.begin(), cells.end(), [&](const Cell& a, const Cell& b) { return key(a) < key(b); });

  std::vector<std::int32_t> hits;
  for (std::int64_t i = 0; i < ns; ++i) {
    // Solid coordinates are stored axis by axis, all x first, whereas the fluid ones are stored as
    // triples per node.
    const double xs = XSOL[i], ys = XSOL[ns + i], zs = XSOL[2 * ns + i];
    if (!finite3(xs, ys, zs)) continue;
    const std::int64_t cx = cell(xs), cy = cell(ys), cz = cell(zs);
    hits.clear();
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        // The cells (cx+dx, cy+dy, cz-1 .. cz+1) are one run of the order.
        const Cell lo{cx + dx, cy + dy, cz - 1, INT32_MIN}, hi{cx + dx, cy + dy, cz + 1, INT32_MAX};
        auto first = std::lower_bound(cells.begin(), cells.end(), lo,
                                      [&](const Cell& a, const Cell& b) { return key(a) < key(b); });
        for (auto it = first; it != cells.end() && !(key(hi) < key(*it)); ++it) {
          const double* p = CORD + 3 * static_cast<std::int64_t>(it->j - 1);
          // Sharing a neighbouring cell does not prove a match, so the real distance is tested on
          // each axis; a difference equal to the tolerance is not a match.
          if (std::fabs(xs - p[0]) < MATCH_TOLERANCE && std::fabs(ys - p[1]) < MATCH_TOLERANCE &&
              std::fabs(zs - p[2]) < MATCH_TOLERANCE)
            hits.push_back(it->j);
        }
      }
    // Hits are gathered in cell order, which depends on position, so they are sorted to make the
    // pair order follow node numbers.
    std::sort(hits.begin(), hits.end());
    for (std::int32_t j : hits) {
      // Stopping here keeps the integer count 2 * NPAIR within 32 bits.
      if (NPAIR == INT32_MAX / 2) refuse("MATCHP: MORE INTERFACE PAIRS THAN A PAIR FILE CAN COUNT");
      pairs.push_back(j);
      pairs.push_back(j);
      ++NPAIR;
    }
  }
}

// Lays IDSOL, the solid coordinates and the fluid dump one after another in the work array,
// matches the nodes and writes the pair file. It works above LMAX, which is passed by value, so
// the caller's mark does not move and the areas are scratch.
void MKPAIR(const std::int32_t* RECTAB, std::int32_t LMAX, std::int32_t IUNIT, std::int32_t NREAL) {
  debug_name("MKPAIR");
  check_solid_file("MKPAIR");
  FSIFIL_t& f = FSIFIL;
  f.IPAIRU = PAIR_UNIT;
  const std::int64_t npsol = f.NPSOL;
  const std::int64_t L0 = std::max<std::int32_t>(LMAX, 1);
  // IDSOL at L0, the solid coordinates from the first odd word after it.
  std::int64_t LC = L0 + 6 * npsol;
  // Doubles start on odd words here: with L0 = 2 and 10 solid nodes, LC = 62 moves to 63. The
  // coordinates then fill an even number of words, so D is odd as well.
  if ((LC & 1) == 0) ++LC;
  need_room(LC + 6 * npsol - 1, NTOT, LISTING_UNIT);
  std::int32_t* IDSOL = ints(L0);
  double* XSOL = reals(LC);
  read_solid_nodes(RECTAB, XSOL, IDSOL);
  WRCHEK(CHECK_UNIT, XSOL, IDSOL, f.NPSOL);

  // The fluid dump, word w at D + w - 1.
  if (NREAL < 0) refuse("MKPAIR: NEGATIVE LENGTH " + std::to_string(NREAL) + " OF THE FLUID DUMP");
  const std::int64_t D = LC + 6 * npsol;
  const std::int64_t words = 2 * static_cast<std::int64_t>(NREAL);
  need_room(D + words - 1, NTOT, LISTING_UNIT);
  fio::rewind_unit(IUNIT);
  READD(reals(D), NREAL, IUNIT);
  const std::string dump = "MKPAIR: THE FLUID DUMP ON UNIT " + std::to_string(IUNIT) + " (" +
                           std::to_string(NREAL) + " REALS) ";
  // Word numbers inside the dump count from 1. Each area is tested against the dump's length
  // before a pointer is formed from it, since the positions themselves are read from the dump.
  auto inside = [&](std::int64_t first, std::int64_t count) { return first >= 1 && first + count - 1 <= words; };
  const std::int32_t LINT = words >= 3 ? *ints(D + 2) : 0;
  if (!inside(LINT, 46))
    refuse(dump + "HOLDS NO INTEGER CONTROL BLOCK AT ITS WORD 3 VALUE " + std::to_string(LINT));
  std::int32_t LID = 0, LCORDF = 0, NPF = 0;
  HDRINT(ints(D + LINT - 1), LID, LCORDF, NPF);
  // Both node arrays take six words per node: six integers, or three doubles. LCORDF must be odd
  // because D is odd, and D + LCORDF - 1 then lands on an odd word too.
  if (NPF < 0 || !inside(LID, 6 * static_cast<std::int64_t>(NPF)) ||
      !inside(LCORDF, 6 * static_cast<std::int64_t>(NPF)) || (LCORDF & 1) == 0)
    refuse(dump + "DOES NOT HOLD ITS NODE ARRAYS: LID=" + std::to_string(LID) + ", LCORD=" +
           std::to_string(LCORDF) + ", NP=" + std::to_string(NPF));
  const std::int32_t* IDF = ints(D + LID - 1);
  const double* CORDF = reals(D + LCORDF - 1);
  WRCHKF(CHECKF_UNIT, CORDF, IDF, NPF);

  std::vector<std::int32_t> pairs;
  std::int32_t npair = 0;
  MATCHP(pairs, npair, XSOL, CORDF, f.NPSOL, NPF);
  // The pair list goes to word D, over the dump, once the matching is done.
  need_room(D + 2 * static_cast<std::int64_t>(npair) - 1, NTOT, LISTING_UNIT);
  // From here on IDF and CORDF point at overwritten words and must not be read again.
  std::copy(pairs.begin(), pairs.end(), ints(D));
  f.NPAIR = npair;

  fio::OpenSpec how;
  how.path = PAIR_FILE;
  how.status = fio::Status::Replace;
  how.form = fio::Form::Unformatted;
  std::string error;
  if (!fio::open_unit(PAIR_UNIT, how, &error)) refuse(std::string("CANNOT OPEN ") + PAIR_FILE + ": " + error);
  // With no match the file is still created, but it holds no record; later calls return on NPAIR <
  // 1 before reading it.
  if (npair >= 1) WRITED(reals(D), npair, PAIR_UNIT);
  fio::flush_unit(PAIR_UNIT);
  // The pointer is stored, not the table, so the caller's table must stay in place while motion
  // steps use it.
  f.RECTAB = RECTAB;
}

// Pair position k selects the row of IDSOL, and the pair's second integer the fluid node that
// moves.
void MOVIN2(const std::int32_t* pairs, double* GNODE, const void*, const std::int32_t* IDSOL, const void*,
            const double* VEL, const double* DISP, double* CCORD, const double* CORD, std::int32_t NPAIR,
            const void*, std::int32_t NPSOL, std::int32_t NETIP, std::int32_t NSTAC, double) {
  if (NPAIR > NPSOL)
    refuse("MOVIN2: " + std::to_string(NPAIR) + " PAIRS BUT ONLY " + std::to_string(NPSOL) +
           " SOLID NODES: PAIR POSITIONS PAST NPSOL HAVE NO SOLID EQUATIONS");
  const std::int64_t ns = NPSOL;
  for (std::int64_t k = 0; k < NPAIR; ++k) {
    const std::int64_t N = pairs[2 * k + 1];
    for (int c = 0; c < NETIP && c < 3; ++c) {
      // Equation 0 marks a component without an equation, which counts as zero displacement and
      // zero velocity. The range is tested before M - 1 indexes the solid vectors.
      const std::int32_t M = IDSOL[k + ns * c];
      if (M < 0 || M > FSIFIL.NEQSOL)
        refuse("MOVIN2: SOLID EQUATION " + std::to_string(M) + " OF NODE " + std::to_string(k + 1) +
               " OUTSIDE 0..NEQSOL=" + std::to_string(FSIFIL.NEQSOL));
      const double U = M == 0 ? 0.0 : DISP[M - 1];
      // The displacement is added to the CORD coordinates, not to the last CCORD, so repeating the
      // call does not accumulate motion.
      CCORD[3 * (N - 1) + c] = CORD[3 * (N - 1) + c] + U;
      // Under NSTAC = 0 the solid velocity also goes into the current slot of the node's component
      // c.
      if (NSTAC == 0) GNODE[1 + 2 * (c + 6 * (N - 1))] = M == 0 ? 0.0 : VEL[M - 1];
    }
  }
}

// Loads pairs, solid nodes and solid vectors into areas above LMAX and passes them to MOVIN2.
// Without pairs it returns before reserving or changing anything.
void MOVINT(std::int32_t*, ICONTR& ic, std::int32_t& LMAX, double* GNODE, const std::int32_t* RECTAB,
            std::int32_t NETIP, std::int32_t NSTAC, double DT, double* CCORD, std::int32_t NP,
            const std::int32_t*, std::int32_t, std::int32_t) {
  debug_name("MOVINT");
  FSIFIL_t& f = FSIFIL;
  const std::int32_t NPAIR = f.NPAIR;
  if (NPAIR < 1) return;
  if (RECTAB == nullptr) refuse("MOVINT: NO RECORD TABLE OF THE SOLID RESULT FILE");
  check_solid_file("MOVINT");
  const std::int64_t limit = ic.NTOT;
  const std::int32_t listing = ic.IIZLAZ;
  const std::int32_t LP = reserve(LMAX, NPAIR, 2, limit, listing);
  reserve(LMAX, 9 * static_cast<std::int64_t>(NPAIR), 1, limit, listing);
  reserve(LMAX, 6 * static_cast<std::int64_t>(NPAIR), 1, limit, listing);
  reserve(LMAX, 3 * static_cast<std::int64_t>(NP), 1, limit, listing);
  double* VEL = reals(reserve(LMAX, f.NEQSOL, 2, limit, listing));
  double* DISP = reals(reserve(LMAX, f.NEQSOL, 2, limit, listing));
  // Both vectors start at zero because the reads below may be skipped.
  CLEAR(VEL, f.NEQSOL);
  CLEAR(DISP, f.NEQSOL);

  std::int32_t* pairs = ints(LP);
  read_pairs(pairs, NPAIR);
  check_pair_nodes(pairs, NPAIR, NP, "MOVINT");

  std::int32_t* IDSOL = ints(reserve(LMAX, 6 * static_cast<std::int64_t>(f.NPSOL), 1, limit, listing));
  double* XSOL = reals(reserve(LMAX, 3 * static_cast<std::int64_t>(f.NPSOL), 2, limit, listing));
  read_solid_nodes(RECTAB, XSOL, IDSOL);

  f.IRECDA = record_table_entry(RECTAB, 55) - 1;
  // A table entry of 0 or 1 gives IRECDA <= 0; the read is then skipped and the velocities stay
  // zero. The displacements follow the same rule.
  if (f.IRECDA > 0) READDD(VEL, f.NEQSOL, f.IDAUNT, f.IRECDA, f.LRECDA);
  // ISOLTB = 0 takes column 87 whatever NSTAC is; otherwise NSTAC = 0 takes 59 and other values
  // take 52.
  const std::int32_t column = f.ISOLTB == 0 ? 87 : NSTAC == 0 ? 59 : 52;
  f.IRECDA = record_table_entry(RECTAB, column) - 1;
  if (f.IRECDA > 0) READDD(DISP, f.NEQSOL, f.IDAUNT, f.IRECDA, f.LRECDA);

  const double* CORD = reals(ic.LCORD);
  MOVIN2(pairs, GNODE, nullptr, IDSOL, nullptr, VEL, DISP, CCORD, CORD, NPAIR, nullptr, f.NPSOL, NETIP, NSTAC,
         DT);
}

// SILE holds NETIP values per node; with NETIP = 3, node 5 starts at SILE[12].
void WRZFLP(const std::int32_t* pairs, std::int32_t NPAIR, const double* SILE, std::int32_t NETIP) {
  write_zfluid(pairs, NPAIR, NETIP, [&](std::int64_t k, int c) {
    return SILE[static_cast<std::int64_t>(NETIP) * (pairs[2 * k + 1] - 1) + c];
  });
}

// With no pairs it returns before opening the file, so an existing one is left as it was.
void WRZFLU(std::int32_t*, const double* SILE, std::int32_t NP, std::int32_t NETIP, std::int32_t& LMAX,
            std::int64_t NTOT_, std::int32_t IIZLAZ) {
  debug_name("WRZFLU");
  const std::int32_t NPAIR = FSIFIL.NPAIR;
  if (NPAIR < 1) return;
  std::int32_t* pairs = ints(reserve(LMAX, NPAIR, 2, NTOT_, IIZLAZ));
  read_pairs(pairs, NPAIR);
  check_pair_nodes(pairs, NPAIR, NP, "WRZFLU");
  WRZFLP(pairs, NPAIR, SILE, NETIP);
}

// Writes the mean of the new values and those in the file. Since the mean is written back, older
// values fade by half each call: a file value of 2 and new values of 4 give 3, then 3.5.
void RLZFLU(const std::int32_t* pairs, std::int32_t NPAIR, const double* SILE, std::int32_t NETIP) {
  // The previous file, whole, before it is rewritten.
  std::vector<double> previous(3 * static_cast<std::size_t>(std::max<std::int32_t>(NPAIR, 0)), 0.0);
  open_zfluid(fio::Status::Old);
  std::string line;
  auto short_file = [&](long record) {
    fio::close_unit(ZFLUID_UNIT);
    refuse(std::string("RLZFLU: THE PREVIOUS ") + ZFLUID_FILE + " ENDS AT RECORD " + std::to_string(record) +
           ": " + std::to_string(NPAIR) + " PAIR RECORDS ARE NEEDED");
  };
  // The first record holds the count; it is read past, and NPAIR alone sets how many pair records
  // are needed.
  if (!fio::read_record(ZFLUID_UNIT, line)) short_file(0);
  for (std::int64_t k = 0; k < NPAIR; ++k) {
    if (!fio::read_record(ZFLUID_UNIT, line)) short_file(static_cast<long>(k + 1));
    // A pair record is 5 + 3 * 13 = 44 characters wide. Padding a shorter line keeps substr in
    // range for the fields starting at 5, 18 and 31.
    line.resize(std::max<std::size_t>(line.size(), 44), ' ');
    for (int c = 0; c < 3; ++c) {
      double v = 0.0;
      if (!fio::parse_real_field(std::string_view(line).substr(5 + 13 * c, 13), 0, v)) {
        fio::close_unit(ZFLUID_UNIT);
        refuse(std::string("RLZFLU: RECORD ") + std::to_string(k + 2) + " OF " + ZFLUID_FILE +
               ": VALUE " + std::to_string(c + 1) + " IS NOT A NUMBER");
      }
      previous[3 * k + c] = v;
    }
  }
  // The old file must be read and closed before write_zfluid reopens the same unit with Replace.
  fio::close_unit(ZFLUID_UNIT);
  write_zfluid(pairs, NPAIR, NETIP, [&](std::int64_t k, int c) {
    return (SILE[static_cast<std::int64_t>(NETIP) * (pairs[2 * k + 1] - 1) + c] + previous[3 * k + c]) * 0.5;
  });
}

void interface_motion_step(StepContext& s) {
  const FSIFIL_t& f = FSIFIL;
  if (f.RECTAB == nullptr || f.IDAUNT == 0 || !fio::is_open(f.IDAUNT) || f.IPAIRU == 0)
    refuse("INTERFACE PAIRS (NPAIR=" + std::to_string(f.NPAIR) +
           ") WITHOUT A SOLID RESULT FILE AND RECORD TABLE SET UP BY MKPAIR: THE INTERFACE NODES CANNOT MOVE");
  ICONTR& ic = *s.ic;
  const std::int32_t NP = ic.NPT;
  const double DT = s.step.DT;
  // This must come before MOVINT, which overwrites CCORD; MESHVL afterwards works from CCORD,
  // CORDO and DT. Under IALE = 2 the call is left out and CORDO keeps what it holds.
  if (ANCTRL.IALE != 2) SAVCRD(s.CCORD, s.CORDO, NP, ic.NETIP);
  // The reservations advance a local copy, so LSTEPEND is unchanged and the next call can use the
  // same space again.
  std::int32_t lmax = s.LSTEPEND;
  MOVINT(workar().base, ic, lmax, s.GNODE, f.RECTAB, ic.NETIP, ic.NSTAC, DT, s.CCORD, NP, s.NEL, ic.NDIM,
         ic.NET);
  MESHVL(s.VMESH, s.CCORD, s.CORDO, NP, ic.NETIP, DT);
}

// As in the motion step, the pair list goes into scratch space above LSTEPEND, whose own value
// does not move.
void interface_forces_step(StepContext& s) {
  ICONTR& ic = *s.ic;
  std::int32_t lmax = s.LSTEPEND;
  WRZFLU(workar().base, s.SILE, ic.NPT, ic.NETIP, lmax, s.NTOT, ic.IIZLAZ);
}

}  // namespace golt
