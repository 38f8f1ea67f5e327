// KeptFactors, the record of what entered the kept factors of the
// explicit-implicit steps' pressure matrix: the factors serve again only
// while every input of that matrix is the same, and each input that enters
// it, changed alone, makes the step factorise anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/control_blocks.hpp"
#include "elements/loop/kept_factors.hpp"

namespace golt {
namespace {

// Two 4-node elements on six nodes, with their arrays.
struct Problem {
  ICONTR ic{};
  std::vector<double> CCORD = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 2, 1, 0};
  std::vector<std::int32_t> ID = std::vector<std::int32_t>(36, 0);
  std::vector<std::int32_t> NEL = {1, 2, 5, 4, 1, 2, 3, 6, 5, 1};
  std::vector<std::int32_t> MAXA = std::vector<std::int32_t>(7, 1);
  std::vector<double> AU = std::vector<double>(16, 0.0), AL = std::vector<double>(16, 0.0);
  StepContext s;
  IterationState it;
  Problem() {
    ic.NPT = 6, ic.NET = 2, ic.NDIM = 4, ic.KKORAK = 2;
    for (int n = 0; n < 6; ++n) ID[6 * n + 3] = n + 1;  // a pressure at every node
    s.ic = &ic;
    s.CCORD = CCORD.data(), s.ID = ID.data(), s.NEL = NEL.data(), s.MAXA = MAXA.data();
    s.AU = AU.data(), s.AL = AL.data();
    it.NEQ = 6, it.NWK = 16, it.NGAUSS = 2;
  }
};

TEST(KeptFactors, ServeAgainOnlyWhileEveryInputOfTheMatrixIsTheSame) {
  struct Row {
    const char* what;
    std::function<void(Problem&)> change;
  };
  const Row rows[] = {
      {"a node moved (mesh motion)", [](Problem& p) { p.CCORD[3 * 4 + 1] = 1.0 + 1e-15; }},
      {"a pressure prescribed", [](Problem& p) { p.ID[6 * 2 + 3] = 0; }},
      {"the numbering changed", [](Problem& p) { std::swap(p.ID[6 * 0 + 3], p.ID[6 * 1 + 3]); }},
      {"an element row changed", [](Problem& p) { std::swap(p.NEL[0], p.NEL[1]); }},
      {"the Gauss order", [](Problem& p) { p.it.NGAUSS = 3; }},
      {"the profile's length", [](Problem& p) { p.it.NWK = 15; }},
      {"the segments moved", [](Problem& p) { p.s.AU = p.AL.data(); }},
      {"the first step of a run", [](Problem& p) { p.ic.KKORAK = 1; }},
      {"the symmetric route", [](Problem&) { SOLFLG.INDSYM = 1; }},
      {"the sparse route, whose bridge keeps no factors", [](Problem&) { SPRSOL.INDSPA = 1; }},
      {"the reuse switched off", [](Problem&) { loop::set_explicit_factor_reuse(false); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    reset_common_records();
    Problem p;
    loop::KeptFactors f;
    EXPECT_FALSE(f.reusable(p.s, p.it));  // nothing formed yet
    const std::int64_t before = loop::explicit_pressure_factorisations();
    f.formed(p.s, p.it);
    EXPECT_EQ(loop::explicit_pressure_factorisations(), before + 1);
    // Neither the step number nor the iteration enters the matrix.
    p.ic.KKORAK = 7;
    p.it.ITER = 3;
    EXPECT_TRUE(f.reusable(p.s, p.it));
    row.change(p);
    EXPECT_FALSE(f.reusable(p.s, p.it));
    loop::set_explicit_factor_reuse(true);
  }
  reset_common_records();
}

}  // namespace
}  // namespace golt
