// SOLTET's row table and the adapters of the elastic loops.
#include "solid/model/solid_loop_table.hpp"

#include <string>
#include <vector>

#include "base/platform/stop.hpp"

#include "solid/model/element_loops.hpp"
#include "solid/model/solid_records.hpp"
#include "solid/muscle/muscle_loops.hpp"
#include "solid/muscle/muscle_point.hpp"

namespace golt {

namespace {

// Storage, right-hand side and their sizes come from the system s; mesh, nodal arrays and the
// listing unit come from SOLTET's arguments.
SolidLoopArgs loop_args(const SOLTETArgs& a, const SolidSystem& s) {
  return {.SOLAUX = a.SOLAUX, .NODREC = a.NODREC, .IDSOL = a.IDSOL, .CORD = a.CORD, .USOL = a.USOL,
          .NEL = a.NEL, .MAXA = s.MAXA, .AU = s.AU, .R = s.R, .NP = a.NP, .NET = a.NET,
          .NNOD = a.NNOD, .MHT = a.MHT, .NEQ = s.NEQ, .NWK = s.NWK, .FSOL = a.FSOL,
          .NDOF = a.NDOF, .SOLAX2 = a.SOLAX2, .NDIM = a.NDIM, .IIZLAZ = a.IIZLAZ};
}

void run_intgkh(SOLTETArgs& a, const SolidSystem& s) { INTGKH(loop_args(a, s)); }
void run_sollpt(SOLTETArgs& a, const SolidSystem& s) { SOLLPT(loop_args(a, s)); }

// The muscle loops read their nodal arrays at the pointers of SOLSEG and the
// property table of the model at LMODPT(MODSOL); SOLTET has checked them.
MuscleLoopArgs muscle_args(SOLTETArgs& a, const SolidSystem& s) {
  std::int32_t* A = solid_work_array(a.A);
  // L counts 32-bit words from 1, so L = 101 is A + 100, and a real spans two words. A pointer
  // below 1 (not set) becomes null instead of an address in front of A.
  auto real = [A](std::int32_t L) -> const double* { return L >= 1 ? reinterpret_cast<double*>(A + (L - 1)) : nullptr; };
  auto ints = [A](std::int32_t L) -> const std::int32_t* { return L >= 1 ? A + (L - 1) : nullptr; };
  const SOLSEG_t& g = SOLSEG;
  const int m = SOLMOD.MODSOL - 1;
  // Model numbers are 1-based, so model 16 reads entry 15. A number outside 1..50 gives a null
  // table and zero sizes rather than a read beyond MODTAB.
  const bool model = m >= 0 && m < SOLID_MODELS;
  return {.A = A, .SOLAUX = a.SOLAUX, .NODREC = a.NODREC, .IDS2 = ints(g.LSOLID), .CORD = a.CORD,
          .USOL = a.USOL, .NEL = a.NEL, .MAXA = s.MAXA, .AU = s.AU, .RG = s.R, .FSOL = a.FSOL,
          .P = model ? real(MODTAB.LMODPT[m]) : nullptr, .TRSOL = real(g.LSOLTR), .VLSOL = real(g.LSOLVL),
          .X0SOL = real(g.LSOLX0), .SOLNA = real(g.LSOLNA), .FIBND = real(g.LFIBND), .SHEND = real(g.LSHEND),
          .LEVND = ints(g.LLEVND), .SHLND = ints(g.LSHLND), .MODSOL = SOLMOD.MODSOL,
          .MODN1 = model ? MODTAB.MODN1[m] : 0, .MODLD = model ? MODTAB.MODLD[m] : 0, .ISOLKS = g.ISOLKS,
          .NP = a.NP, .NET = a.NET, .NNOD = a.NNOD, .MHT = a.MHT, .NEQSOL = g.NEQSOL, .NWK = s.NWK,
          .NDOF = a.NDOF, .SOLAX2 = a.SOLAX2, .NDIM = a.NDIM, .IIZLAZ = a.IIZLAZ, .KKORAK = a.KKORAK,
          .TOLSOL = a.TOLSOL, .MAXIT = a.MAXIT, .TIME = a.TIME, .DTSOL = a.DTSOL, .IFIBIN = g.IFIBIN};
}

// The muscle rows also need the nodal directions and levels, the switches
// that gather them, and a material: refused, naming what is missing, before
// SOLTET does any work.
void check_muscle_segments(const char* who) {
  const SOLSEG_t& g = SOLSEG;
  // Each refusal ends the run, so only the first thing missing is reported.
  auto refuse = [who](const std::string& what) { fatal(std::string(who) + ": MODSOL = 16 " + what, EXIT_INPUT); };
  if (g.IFIBIN != 2)
    refuse("NEEDS NODAL FIBRE AND SHEET DIRECTIONS, BUT IFIBIN = " + std::to_string(g.IFIBIN) + " (NOT 2)");
  if (g.ISOLKS < 1) refuse("NEEDS ISOLKS >= 1 (THE FIBRE SEGMENT), BUT ISOLKS = " + std::to_string(g.ISOLKS));
  // Names are paired with values so that the message can say which pointer is unset. These four
  // are required here; the other SOLSEG pointers are not tested in this function.
  const struct {
    const char* name;
    std::int32_t value;
  } need[] = {{"LFIBND", g.LFIBND}, {"LSHEND", g.LSHEND}, {"LLEVND", g.LLEVND}, {"LSHLND", g.LSHLND}};
  for (const auto& n : need)
    if (n.value < 1) refuse("READS THE MUSCLE ARRAYS OF SOLSEG, BUT " + std::string(n.name) + " = " + std::to_string(n.value));
  check_muscle_material(who);
}

void check_muslp_row(const char* who, std::int32_t NNOD) {
  // The node count is tested before the segments, so a wrong element type is reported ahead of any
  // missing muscle data.
  check_muslp_nodes(who, NNOD);
  check_muscle_segments(who);
}

void check_sollph_row(const char* who, std::int32_t NNOD) {
  check_sollph_nodes(who, NNOD);
  check_muscle_segments(who);
}

void run_muslp(SOLTETArgs& a, const SolidSystem& s) { MUSLP(muscle_args(a, s)); }
void run_sollph(SOLTETArgs& a, const SolidSystem& s) { SOLLPH(muscle_args(a, s)); }

// The pristine table, built once at the first call and never changed; rows() starts as a copy of
// it, which is what lets an override be undone.
const std::vector<SolidLoopRow>& builtin_rows() {
  static const std::vector<SolidLoopRow> rows = {
      {1, {8, 9}, true, run_intgkh, check_hex_loop_nodes, "INTGKH"},
      {1, {4, 5}, true, run_sollpt, check_tet_loop_nodes, "SOLLPT"},
      {MODSOL_HEART_MUSCLE, {4, 0}, false, run_muslp, check_muslp_row, "MUSLP"},
      {MODSOL_HEART_MUSCLE, {8, 0}, false, run_sollph, check_sollph_row, "SOLLPH"},
  };
  return rows;
}

// The working table that lookups read. Being a function-local static, it is built at first use,
// whatever the order in which other files' statics are initialized.
std::vector<SolidLoopRow>& rows() {
  static std::vector<SolidLoopRow> table = builtin_rows();
  return table;
}

}  // namespace

// Rows are tried in order and the first match is returned. MODSOL = 1 with NNOD = 9 and NDOF = 3
// selects the INTGKH row, and it is that row's check, not this lookup, that refuses 9 nodes.
const SolidLoopRow* select_solid_loop(std::int32_t MODSOL, std::int32_t NNOD, std::int32_t NDOF) {
  for (const SolidLoopRow& r : rows()) {
    if (r.MODSOL != MODSOL) continue;
    // A second count of 0 means unused, so NNOD = 0 does not match a row such as {4, 0}.
    if (NNOD != r.NNOD[0] && !(r.NNOD[1] != 0 && NNOD == r.NNOD[1])) continue;
    if (r.needs_ndof3 && NDOF != 3) continue;
    // The pointer refers into the working table, so it must not be kept across an override or a
    // restore, which may move or overwrite the rows.
    return &r;
  }
  return nullptr;
}

// At the front, the new row hides any later one that serves the same combination. Repeated
// overrides stack, the latest winning.
void override_solid_loop(const SolidLoopRow& row) { rows().insert(rows().begin(), row); }

// Drops all overrides at once, not just the last.
void restore_solid_loops() { rows() = builtin_rows(); }

}  // namespace golt
