// SOLDRV and SOLSL2 (see the header).
#include "solid/model/soldrv.hpp"

#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/element_loops.hpp"
#include "solid/model/solid_solve.hpp"
#include "solid/model/soltet.hpp"
#include "solvers/linear_system.hpp"

namespace golt {

namespace {

// The penalty that drives a prescribed component to its target.
constexpr double PENALTY = 1.0e35;

// Node n0 counts from 0 but word w from 1, as in the tables: word 3 of node index 2 is NODREC[24].
std::int32_t word(const std::int32_t* NODREC, std::int64_t n0, int w) { return NODREC[11 * n0 + (w - 1)]; }

bool prescribed_position(const std::int32_t* NODREC, std::int64_t n0) {
  return word(NODREC, n0, 1) == 1 && word(NODREC, n0, 2) == 1 && word(NODREC, n0, 3) == 1;
}

// Steps 1-3: region nodes in word 11, their codes, their numbers.
std::int32_t number_region(const SOLDRVArgs& a) {
  const std::int64_t np = a.NP;
  // Word 11 is cleared for every node first, so that marks left by an earlier call cannot give a
  // node equations.
  for (std::int64_t n = 0; n < np; ++n) a.NODREC[11 * n + 10] = 0;
  // A row holds NDIM node slots and then the kind: with NDIM = 8 it is 9 words long and the kind
  // is row[8].
  const std::int64_t ld = a.NDIM + 1;
  for (std::int64_t e = 0; e < a.NET; ++e) {
    const std::int32_t* row = a.NEL + ld * e;
    if (row[a.NDIM] != KIND_REGION) continue;
    // The node number is used as an index unchecked, so check_element_table must have run: an
    // empty slot (0) would write in front of NODREC.
    for (int i = 0; i < a.NNOD; ++i) a.NODREC[11 * (row[i] - 1) + 10] = 1;
  }
  std::int32_t neq = 0;
  for (std::int64_t n = 0; n < np; ++n) {
    std::int32_t* id = a.IDSOL + 3 * n;
    const bool region = a.NODREC[11 * n + 10] == 1;
    const std::int64_t c1 = word(a.NODREC, n, 1), c2 = word(a.NODREC, n, 2),
                       c3 = word(a.NODREC, n, 3);
    const bool driven = c1 * c2 * c3 == 1;
    const std::int64_t code[3] = {c1, c2, c3};
    for (int k = 0; k < 3; ++k) {
      // Numbers run by node, then by component: if the first region node has codes (0, 1, 0), its
      // components get equations 1, 0 and 2.
      const bool free = region && (driven || code[k] == 0);
      id[k] = free ? ++neq : 0;
    }
  }
  return neq;
}

}  // namespace

void SOLSL2(const SOLSL2Args& a) {
  // The view picks skyline or sparse storage by solid_route(), so the loop below sets diagonals
  // the same way on both paths.
  const LinearSystem sys(solid_route(), a.AU, nullptr, a.R, a.MAXA, a.NEQ, a.NWK);
  for (std::int64_t n = 0; n < a.NP; ++n) {
    if (a.NODREC[11 * n + 10] == 0 || !prescribed_position(a.NODREC, n)) continue;
    for (int k = 0; k < 3; ++k) {
      const std::int32_t e = a.IDSOL[3 * n + k];
      if (e == 0) continue;
      // The load is replaced, not added to. With CORD = 2.0 and CNEW = 2.5, R is 0.5E35 against a
      // diagonal of 1.0E35; the stiffness terms are negligible beside it, and the solve gives an
      // increment of 0.5.
      a.R[e - 1] = PENALTY * (a.CNEW[3 * n + k] - a.CORD[3 * n + k]);
      sys.set_diagonal(e, PENALTY);
    }
  }
  solid_solve({a.AU, a.R, a.MAXA, a.NEQ, a.NWK});
  if (a.NEQ < 1) return;
  for (std::int64_t p = 0; p < 3 * static_cast<std::int64_t>(a.NP); ++p) {
    const std::int32_t e = a.IDSOL[p];
    if (e == 0) continue;
    // R holds the solved increments by now. The base is CORD, since CNEW still holds the target at
    // driven nodes.
    a.CNEW[p] = a.CORD[p] + a.R[e - 1];
    a.VMSH[p] = a.R[e - 1] / a.DT;
  }
}

void SOLDRV(SOLDRVArgs& a) {
  std::int32_t* A = solid_work_array(a.A);
  const bool hex = a.NNOD == 8 || a.NNOD == 9;
  const bool tet = a.NNOD == 4 || a.NNOD == 5;
  if (a.NDOF != 3 || !(hex || tet))
    fatal("SOLDRV: NO ELEMENT LOOP FOR NNOD = " + std::to_string(a.NNOD) +
              ", NDOF = " + std::to_string(a.NDOF) + " (4, 5 OR 8 NODES WITH NDOF = 3)",
          EXIT_INPUT);
  if (hex) check_hex_loop_nodes("SOLDRV", a.NNOD);
  // The second test catches NaN, which compares unequal to itself.
  if (a.DT == 0.0 || a.DT != a.DT)
    fatal("SOLDRV: THE TIME STEP DT = " + std::to_string(a.DT) + " GIVES NO VELOCITY", EXIT_INPUT);
  solidloop::check_element_table("SOLDRV", a.NEL, a.NET, a.NDIM, a.NNOD, a.NP);

  const std::int32_t neq = number_region(a);
  if (neq == 0) return;
  std::int32_t nwk = 0;
  // The profile is built from the numbers in IDSOL, so numbering comes first; nwk then sizes AU.
  SOLGAT(a.MAXA, a.MHT, a.IDSOL, a.NEL, a.NET, a.NDIM, neq, nwk, 3);
  double* au = carve_reals(A, a.LMAX, nwk, a.NTOT, a.IIZLAZ);
  double* r = carve_reals(A, a.LMAX, neq, a.NTOT, a.IIZLAZ);

  const SolidLoopArgs loop{.SOLAUX = a.SOLAUX, .NODREC = a.NODREC, .IDSOL = a.IDSOL, .CORD = a.CORD,
                           .USOL = a.CNEW, .NEL = a.NEL, .MAXA = a.MAXA, .AU = au, .R = r,
                           .NP = a.NP, .NET = a.NET, .NNOD = a.NNOD, .MHT = a.MHT, .NEQ = neq,
                           .NWK = nwk, .NDOF = a.NDOF, .NDIM = a.NDIM, .IIZLAZ = a.IIZLAZ};
  if (hex)
    SOLHEX(loop);
  else
    SOLTLP(loop);

  // The penalty must follow the loop, which zeroes the system at its start and adds stiffness to
  // the diagonals replaced here.
  SOLSL2({.NODREC = a.NODREC, .IDSOL = a.IDSOL, .CORD = a.CORD, .CNEW = a.CNEW, .MAXA = a.MAXA,
          .AU = au, .R = r, .NP = a.NP, .NEQ = neq, .NWK = nwk, .VMSH = a.VMSH, .DT = a.DT});
}

}  // namespace golt
