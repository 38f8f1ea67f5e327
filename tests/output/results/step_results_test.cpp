// The printed-step part of the after-convergence sequence for a spatial
// step: view files, then the result file, whose velocity slots hold the
// velocities also where a node has a temperature equation, and which leaves
// the solution as it is.
#include <gtest/gtest.h>

#include "driver/step_output.hpp"
#include "driver/program_reset.hpp"
#include "base/work_array.hpp"
#include "output/flow_index.hpp"
#include "output/results/results_fixture.hpp"

namespace golt {
namespace {

using results_test::Mesh;

TEST(StepResults, SpatialPrintedStep) {
  test::TempDir dir;
  fio::close_all();
  reset_common_records();
  reset_flow_index();
  LANGUG.ISRPS = 1;
  ANCTRL.NPRINT = 3;
  fio::OpenSpec how;
  how.path = (dir / "t.lst").string();
  how.status = fio::Status::Replace;
  ASSERT_TRUE(fio::open_unit(56, how));
  Mesh m;
  m.ndim = 8;
  results_test::add_brick(m, 0, 0, 0);
  m.fill();
  for (int N = 2; N <= m.np(); ++N) m.id[6 * (N - 1) + 4] = 0;  // temperature equation at node 1 only
  const std::vector<double> before = m.gnode;
  ICONTR ic{};
  RCONTR rc{};
  ic.NPT = m.np(), ic.NET = m.net(), ic.NDIM = m.ndim, ic.NETIP = 3, ic.IIZLAZ = 56;
  ic.IDPRIT = m.idprit, ic.NTABFT = 1, ic.MAXSIL = 0;
  rc.VVREME = 0.3;
  std::vector<double> tabf = {0, 0, 10, 10};
  std::int32_t itf = 2, nkorp = 9, ngpsil[8] = {};
  StepContext s;
  s.title = std::string(130, ' ');
  s.ic = &ic, s.rc = &rc;
  s.GNODE = m.gnode.data(), s.CORD = m.cord.data(), s.CCORD = m.ccord.data(), s.NEL = m.nel.data();
  s.ID = m.id.data(), s.SHEAR = m.shear.data(), s.SILE = m.sile.data(), s.PRIT = m.prit.data();
  s.TABF = tabf.data(), s.ITFMAX = &itf, s.NGPSIL = ngpsil, s.NKORP = &nkorp;
  s.LMAX0 = 1001, s.NTOT = NTOT;
  IterationState it;
  for (int K : {2, 3}) {
    ic.KKORAK = K;
    write_step_results(s, it);
  }
  fio::close_all();
  EXPECT_EQ(m.gnode, before);  // the solution is untouched
  EXPECT_FALSE(std::filesystem::exists(dir / "GOLT0002.UNV"));
  for (const char* f : {"EffectiveVelocity 0003.pos", "Pressure 0003.pos", "Temperature 0003.pos",
                        "ShearStress 0003.pos"})
    EXPECT_TRUE(std::filesystem::exists(dir / f)) << f;
  auto r = results_test::run_reader("unv", dir / "GOLT0003.UNV");
  ASSERT_EQ(r.status, 0) << r.text;
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(r.numbers({"N", "4", "1"})[k - 1], m.cur(k, 1), 1e-12);
  EXPECT_NEAR(r.numbers({"N", "6", "1"})[0], m.cur(5, 1), 0.01 * m.cur(5, 1));  // the temperature dataset
  EXPECT_NEAR(r.numbers({"N", "4", "2"})[0], m.cur(1, 2), 1e-12);
}

}  // namespace
}  // namespace golt
