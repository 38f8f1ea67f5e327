// SOLTET's row table and the adapters of the elastic loops.
#include "solid/model/solid_loop_table.hpp"

#include <vector>

#include "solid/model/element_loops.hpp"

namespace golt {

namespace {

SolidLoopArgs loop_args(const SOLTETArgs& a, const SolidSystem& s) {
  return {.SOLAUX = a.SOLAUX, .NODREC = a.NODREC, .IDSOL = a.IDSOL, .CORD = a.CORD, .USOL = a.USOL,
          .NEL = a.NEL, .MAXA = s.MAXA, .AU = s.AU, .R = s.R, .NP = a.NP, .NET = a.NET,
          .NNOD = a.NNOD, .MHT = a.MHT, .NEQ = s.NEQ, .NWK = s.NWK, .FSOL = a.FSOL,
          .NDOF = a.NDOF, .SOLAX2 = a.SOLAX2, .NDIM = a.NDIM, .IIZLAZ = a.IIZLAZ};
}

void run_intgkh(SOLTETArgs& a, const SolidSystem& s) { INTGKH(loop_args(a, s)); }
void run_sollpt(SOLTETArgs& a, const SolidSystem& s) { SOLLPT(loop_args(a, s)); }

const std::vector<SolidLoopRow>& builtin_rows() {
  static const std::vector<SolidLoopRow> rows = {
      {1, {8, 9}, true, run_intgkh, check_hex_loop_nodes, "INTGKH"},
      {1, {4, 5}, true, run_sollpt, check_tet_loop_nodes, "SOLLPT"},
  };
  return rows;
}

std::vector<SolidLoopRow>& rows() {
  static std::vector<SolidLoopRow> table = builtin_rows();
  return table;
}

}  // namespace

const SolidLoopRow* select_solid_loop(std::int32_t MODSOL, std::int32_t NNOD, std::int32_t NDOF) {
  for (const SolidLoopRow& r : rows()) {
    if (r.MODSOL != MODSOL) continue;
    if (NNOD != r.NNOD[0] && !(r.NNOD[1] != 0 && NNOD == r.NNOD[1])) continue;
    if (r.needs_ndof3 && NDOF != 3) continue;
    return &r;
  }
  return nullptr;
}

void override_solid_loop(const SolidLoopRow& row) { rows().insert(rows().begin(), row); }

void restore_solid_loops() { rows() = builtin_rows(); }

}  // namespace golt
