// A small problem laid out in the work array as the deck reader leaves it:
// header, title, control blocks and every input segment, for the tests of
// the step and iteration drivers. The element table holds a chain of 2-node
// "elements" (node e, node e+1) and the equations are degree of freedom 1
// of every node.
#pragma once
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/control_blocks.hpp"
#include "base/work_array.hpp"
#include "solvers/skyline_profile.hpp"

namespace golt::test {

// The object holds only indices and pointers; the data lie in the global work array and common
// records. Building a second one resets those records and lays out the array from the start again,
// so use one at a time.
struct SmallProblem {
  std::int32_t LHEAD = 1, LFREE = 0;
  ICONTR* ic = nullptr;
  RCONTR* rc = nullptr;

  // Takes one step count and one step size per period: dt needs at least as many entries as nkorp.
  // The np nodes give np - 1 elements.
  SmallProblem(const std::vector<std::int32_t>& nkorp, const std::vector<double>& dt, int np = 4) {
    reset_common_records();
    LANGUG.ISRPS = 1;
    std::int32_t lmax = 1, lp = 0;
    MEMORY(lp, lmax, 0, 1, NTOT, 56);
    // Leaves room for the four header words written below through ints(1).
    lmax += 4;
    std::int32_t ltitle, lint, lreal;
    MEMORY(ltitle, lmax, 80, 1, NTOT, 56);
    MEMORY(lint, lmax, NICONT, 1, NTOT, 56);
    MEMORY(lreal, lmax, NRCONT, 2, NTOT, 56);
    std::int32_t* head = ints(1);
    head[0] = NICONT;
    head[1] = NRCONT;
    head[2] = lint;
    head[3] = lreal;
    PAKTIT(ints(ltitle), "SMALL PROBLEM");
    ic = &icontr_at(lint);
    rc = &rcontr_at(lreal);
    *ic = ICONTR{};
    *rc = RCONTR{};
    const int nper = static_cast<int>(nkorp.size());
    // Reserves n items of iw words each (1 for an integer, 2 for a real) and clears them; later
    // code relies on the zeros.
    auto seg = [&](std::int32_t& L, std::int64_t n, int iw) {
      MEMORY(L, lmax, n, iw, NTOT, 56);
      for (std::int64_t i = 0; i < n * iw; ++i) ints(L)[i] = 0;
    };
    seg(ic->LVREME, nper, 2);
    seg(ic->LNTABF, nper, 1);
    for (int i = 0; i < nper; ++i) {
      reals(ic->LVREME)[i] = dt[i];
      ints(ic->LNTABF)[i] = nkorp[i];
    }
    const int net = np - 1;
    seg(ic->LID, 6 * np, 1);
    seg(ic->LCORD, 3 * np, 2);
    std::int32_t lidkod;
    seg(lidkod, 6 * np, 1);
    INDFLB.LIDKOD = lidkod;
    seg(ic->LNEL, 3 * net, 1);
    // Empty segments still receive an index, though the problem has no prescribed values or time
    // functions.
    seg(ic->LNZAD, 0, 1);
    seg(ic->LZADVR, 0, 2);
    seg(ic->LTABF, 0, 2);
    seg(ic->LITFMA, 0, 1);
    seg(ic->LNGPSI, 0, 1);
    seg(ic->LMAXA, np + 1, 1);
    seg(ic->LMHT, np + 1, 1);
    // Setting the lowest bit moves an even index to the next odd one: 12 becomes 13, and 13 stays.
    ic->LIDBRZ = lmax | 1;
    seg(ic->LTT1, np, 2);
    seg(ic->LTT10, np, 2);
    seg(ic->LCCORD, 3 * np, 2);
    ic->LSPAR1 = ic->LAKc = ic->LIKc = ic->LROW = lmax | 1;
    seg(ic->LINDEL, np, 1);
    seg(ic->LSILE, 2 * np, 2);
    seg(ic->LGNODE, 12 * np, 2);
    ic->LMAX = lmax;
    ic->NTOT = static_cast<std::int32_t>(NTOT);
    ic->NPT = np;
    ic->NET = net;
    ic->NDIM = 2;
    ic->IDPRIT = 1;
    ic->NDES = 2;
    ic->NETIP = 2;
    ic->NPER = nper;
    ic->IIZLAZ = 56;
    ic->MAXIT = 15;
    rc->EPSTR = 1e-6;
    // For the third node (n = 2) word 12 of LID gets equation 3, and words 13 to 17 of lidkod get
    // 1; the other words keep their zeros.
    for (int n = 0; n < np; ++n) {
      for (int k = 1; k < 6; ++k) ints(lidkod)[6 * n + k] = 1;
      ints(ic->LID)[6 * n] = n + 1;
    }
    // Three words per element: with four nodes the rows are 1 2 1, 2 3 1 and 3 4 1.
    for (int e = 0; e < net; ++e) {
      ints(ic->LNEL)[3 * e] = e + 1;
      ints(ic->LNEL)[3 * e + 1] = e + 2;
      ints(ic->LNEL)[3 * e + 2] = 1;
    }
    ic->NEQF = np;
    // Needs the equation numbers, the element table and NEQF set above.
    build_profile();
    LFREE = lmax | 1;
  }

  // Chooses the routine by SOLFLG.INDSYM as it stands at the call. The constructor calls it just
  // after the reset, so a test that changes INDSYM later must call it again.
  void build_profile() {
    if (SOLFLG.INDSYM == 1)
      MAXATS(ints(ic->LMAXA), ints(ic->LMHT), ints(ic->LID), ints(ic->LNEL), ic->NET, ic->NDIM,
             ic->NEQF, ic->NWKF, 6);
    else
      MAXATE(ints(ic->LMAXA), ints(ic->LMHT), ints(ic->LID), ints(ic->LNEL), ic->NET, ic->NDIM,
             ic->NEQF, ic->NWKF, 6, ic->NDIM + 1, 56);
  }

  // Twelve reals per node, a previous and a current value for each degree of freedom: the current
  // value of degree 1 at node 2 is entry 13.
  double* gnode() const { return reals(ic->LGNODE); }
};

}  // namespace golt::test
