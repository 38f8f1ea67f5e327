// The coupling drivers SOLCP2, SOLCPL and SOLRES with the plane solid loop
// SOLP2D, called as a caller would: "SOLID.DAT" written in a temporary
// directory, "SOLID.OUT" read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/control_cards.hpp"
#include "base/platform/stop.hpp"
#include "base/work_array.hpp"
#include "solid/coupling/coupling_drivers.hpp"
#include "solid/coupling/plane_solid_loop.hpp"
#include "solvers/skyline_profile.hpp"
#include "tests/solid/coupling/coupling_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace golt::test::coupling {
namespace {

// Runs SOLCP2 on the solid with the records (node, component, value).
struct Cp2Call {
  std::vector<std::int32_t> nzsol;
  std::vector<double> zvsol;
  std::vector<std::int32_t> idsol;
  SOLCP2Args args;
};

void prescribe(Cp2Call& c, int node, int comp, double value) {
  for (std::int32_t w : {node, comp, 1}) c.nzsol.push_back(w);
  c.zvsol.push_back(value);
}

void run_cp2(PlaneSolid& s, Cp2Call& c, double E = 1000.0, double nu = 0.3) {
  c.idsol.assign(3 * static_cast<std::size_t>(s.nps()), -7);
  SOLCP2Args& a = c.args;
  a.XSOL = s.xsol.data();
  a.NZSOL = c.nzsol.data();
  a.ZVSOL = c.zvsol.data();
  a.NELSOL = s.nelsol.data();
  a.IDSOL = c.idsol.data();
  a.NNOD = s.nnod;
  a.NREC = static_cast<std::int32_t>(c.zvsol.size());
  a.NETS = s.nets();
  if (a.LMAX == 0) a.LMAX = 1001;
  a.E = E;
  a.PNU = nu;
  a.NTOT = NTOT;
  a.NPMAX = s.nps();
  SOLCP2(a);
}

// The strip 1 x 2000 of 2 x NY cells of NNOD nodes along y (the node
// numbers, x first, keep the profile narrow), held at y = 0 and pulled by
// 0.01 along it at y = 2000; with HOLD_X, x held also at the middle and at
// the pulled end. S holds the moved coordinates after the run.
solid::Stop pull_strip(int nnod, int ny, double nu, PlaneSolid& s, bool hold_x = false) {
  fio::close_unit(SOLID_OUT_UNIT);
  s = rectangle(nnod, 2, ny, 1.0, 2000.0);
  for (int n = 1; n <= s.nps(); ++n) {
    if (s.y(n) == 0.0) s.codes[3 * (n - 1)] = s.codes[3 * (n - 1) + 1] = 1;
    if (hold_x && (s.y(n) == 1000.0 || s.y(n) == 2000.0)) s.codes[3 * (n - 1)] = 1;
  }
  Cp2Call c;
  for (int n = 1; n <= s.nps(); ++n)
    if (s.y(n) == 2000.0) prescribe(c, n, 2, 0.01);
  write_file("SOLID.DAT", s.solid_dat());
  return solid::stop_of([&] { run_cp2(s, c, 1000.0, nu); });
}

// The middle of the strip is pulled by half the end's 0.01.
void expect_strip_middle(const PlaneSolid& s, int nnod, int ny, double tol) {
  const PlaneSolid before = rectangle(nnod, 2, ny, 1.0, 2000.0);
  for (int n = 1; n <= s.nps(); ++n)
    if (before.y(n) == 1000.0) { EXPECT_NEAR(s.y(n) - before.y(n), 0.005, tol) << n; }
}

// Half a unit of the last digit of D13.5 (mantissa 0.ddddd), at least 1e-10.
double printed(double v) {
  return std::max(1e-10, 5.01e-6 * std::pow(10.0, std::ceil(std::log10(std::abs(v) + 1e-300))));
}

bool on_boundary(const PlaneSolid& s, int n, double W, double H) {
  const double x = s.x(n), y = s.y(n);
  return std::abs(x) < 1e-12 || std::abs(y) < 1e-12 || std::abs(x - W) < 1e-12 || std::abs(y - H) < 1e-12;
}

// Plane patch test: boundary displacements of a uniform strain on distorted
// elements give the linear field at every node.
TEST_F(CouplingTest, PatchTestReproducesAUniformStrain) {
  const double W = 3.0, H = 2.0;
  auto u = [](double x, double y) { return 1.0e-3 + 2.0e-3 * x - 1.5e-3 * y; };
  auto v = [](double x, double y) { return -0.5e-3 + 1.0e-3 * x + 3.0e-3 * y; };
  for (int nnod : {4, 8, 9}) {
    SCOPED_TRACE("NNOD = " + std::to_string(nnod));
    fio::close_unit(SOLID_OUT_UNIT);
    PlaneSolid s = rectangle(nnod, 3, 2, W, H, [](int i, int j, double& x, double& y) {
      x += 0.23 * (i == 1 ? 1 : -1) * (j == 1 ? 0.8 : 0.0);
      y += 0.17 * (i == 2 ? 1 : -1);
    });
    const std::vector<double> x0 = s.xsol;
    write_file("SOLID.DAT", s.solid_dat());
    Cp2Call c;
    for (int n = 1; n <= s.nps(); ++n)
      if (on_boundary(s, n, W, H)) {
        prescribe(c, n, 1, u(s.x(n), s.y(n)));
        prescribe(c, n, 2, v(s.x(n), s.y(n)));
      }
    run_cp2(s, c);
    const SolidOut out = read_solid_out();
    ASSERT_EQ(out.heads.size(), 1u);
    EXPECT_EQ(out.heads[0], " RESULTS ");
    ASSERT_EQ(out.tables[0].size(), static_cast<std::size_t>(s.nps()));
    for (int n = 1; n <= s.nps(); ++n) {
      const double X = x0[3 * (n - 1)], Y = x0[3 * (n - 1) + 1];
      const double ex = X + u(X, Y), ey = Y + v(X, Y);
      EXPECT_NEAR(s.x(n), ex, 1e-10) << "node " << n;
      EXPECT_NEAR(s.y(n), ey, 1e-10) << "node " << n;
      EXPECT_EQ(s.xsol[3 * (n - 1) + 2], 0.5);
      const OutRecord& r = out.tables[0][static_cast<std::size_t>(n - 1)];
      EXPECT_EQ(r.n, n);
      // D13.5: five decimals of the mantissa 0.xxxxx.
      EXPECT_NEAR(r.x[0], ex, printed(ex));
      EXPECT_NEAR(r.x[1], ey, printed(ey));
      EXPECT_EQ(r.x[2], 0.5);
    }
    // Every free component has its equation; the fixed third none.
    EXPECT_EQ(c.idsol[0], 1);
    EXPECT_EQ(c.idsol[1], 2);
    EXPECT_EQ(c.idsol[2], 0);
  }
}

// A clamped plane-strain beam with its tip deflection prescribed bends as
// the slender beam does, whatever E; a second call of the run appends its
// table to the open "SOLID.OUT".
TEST_F(CouplingTest, CantileverDeflectionAndTwoCallsInOneRun) {
  const double L = 20.0, h = 1.0, delta = 0.05;
  const PlaneSolid mesh = rectangle(9, 20, 2, L, h);
  PlaneSolid s = mesh;
  for (int n = 1; n <= s.nps(); ++n)
    if (std::abs(s.x(n)) < 1e-12) s.codes[3 * (n - 1)] = s.codes[3 * (n - 1) + 1] = 1;
  write_file("SOLID.DAT", s.solid_dat());
  Cp2Call c;
  for (int n = 1; n <= s.nps(); ++n)
    if (std::abs(s.x(n) - L) < 1e-12) prescribe(c, n, 2, delta);

  std::vector<std::vector<double>> deflections;
  std::int32_t lmax = 1001;
  for (double E : {1.0e3, 2.0e6}) {
    PlaneSolid run = s;
    Cp2Call call = c;
    call.args.LMAX = lmax;
    run_cp2(run, call, E, 0.3);
    EXPECT_GT(call.args.LMAX, lmax);  // the arrays stay carved
    lmax = call.args.LMAX;
    std::vector<double> w;
    for (int n = 1; n <= run.nps(); ++n) {
      const double x = mesh.x(n);
      const double v = run.y(n) - mesh.y(n);
      if (std::abs(mesh.y(n) - 0.5 * h) < 1e-12) {
        const double beam = delta * (3 * L * x * x - x * x * x) / (2 * L * L * L);
        EXPECT_NEAR(v, beam, 0.02 * delta) << "x = " << x;
      }
      w.push_back(v);
    }
    deflections.push_back(w);
  }
  for (std::size_t i = 0; i < deflections[0].size(); ++i)
    EXPECT_NEAR(deflections[0][i], deflections[1][i], 1e-10);
  const SolidOut out = read_solid_out();
  ASSERT_EQ(out.tables.size(), 2u);
  EXPECT_EQ(out.tables[0].size(), static_cast<std::size_t>(s.nps()));
  EXPECT_EQ(out.tables[1].size(), static_cast<std::size_t>(s.nps()));
}

// A file from an earlier run does not survive the first call.
TEST_F(CouplingTest, FirstCallReplacesAnOlderSolidOut) {
  PlaneSolid s = rectangle(4, 1, 1, 1.0, 1.0);
  s.codes.assign(s.codes.size(), 1);
  write_file("SOLID.DAT", s.solid_dat());
  write_file("SOLID.OUT", std::string(200, 'x') + "\nOLD LINE\nOLD LINE\nOLD LINE\n");
  Cp2Call c;
  run_cp2(s, c);
  const std::string text = read_file("SOLID.OUT");
  EXPECT_EQ(text.find("OLD"), std::string::npos) << text;
  EXPECT_EQ(text.rfind(" RESULTS \n", 0), 0u) << text;
}

// SOLCPL builds its records from the pairs and the flow solution.
class PairsTest : public CouplingTest {
 protected:
  // One unit square; node 1 free, the others fixed.
  PlaneSolid s = rectangle(4, 1, 1, 1.0, 1.0);
  std::vector<double> xsol0;
  std::vector<std::int32_t> idflu, nzsol, idsol;
  std::vector<double> uflu{0.0, 0.125, -0.25, 0.5}, zvsol;
  SOLCPLArgs a;

  void SetUp() override {
    CouplingTest::SetUp();
    for (int n = 2; n <= 4; ++n) s.codes[3 * (n - 1)] = s.codes[3 * (n - 1) + 1] = 1;
    write_file("SOLID.DAT", s.solid_dat());
    xsol0 = s.xsol;
    for (double& x : xsol0) x -= 0.01;
  }
  void call(std::vector<std::array<int, 2>> pairs, std::int32_t LDFLU, std::int32_t NCPAIR = 2) {
    idsol.assign(3 * static_cast<std::size_t>(s.nps()), 0);
    nzsol.assign(3 * pairs.size() * 3 + 3, -1);
    zvsol.assign(pairs.size() * 3 + 1, -1.0);
    std::vector<std::int32_t> ip;
    for (auto p : pairs) ip.insert(ip.end(), {p[0], p[1]});
    a.XSOL = s.xsol.data();
    a.NZSOL = nzsol.data();
    a.ZVSOL = zvsol.data();
    a.NELSOL = s.nelsol.data();
    a.IDSOL = idsol.data();
    a.IPAIRS = ip.data();
    a.IDFLU = idflu.data();
    a.UFLU = uflu.data();
    a.XSOL0 = xsol0.data();
    a.NNOD = 4;
    a.NETS = 1;
    a.LMAX = FIRST_FREE;
    a.LDFLU = LDFLU;
    a.NTOT = NTOT;
    a.NCPAIR = NCPAIR;
    a.NPAIR = static_cast<std::int32_t>(pairs.size());
    a.NPMAX = s.nps();
    SOLCPL(a);
  }
};

TEST_F(PairsTest, RecordsFromFlowSolutionAndReferencePositions) {
  // IDFLU(52, 2): pair 1 reads row 51, pair 2 row 52.
  const std::int32_t LD = 52;
  idflu.assign(LD * 2, 0);
  idflu[50] = 2;       // pair 1, x: UFLU(2) = 0.125
  idflu[LD + 50] = 3;  // pair 1, y: UFLU(3) = -0.25
  idflu[51] = 0;       // pair 2, x: no flow equation
  idflu[LD + 51] = 4;  // pair 2, y: UFLU(4) = 0.5
  const double x1 = s.x(1), y1 = s.y(1), x3 = s.x(3), y3 = s.y(3);
  call({{1, 3}, {1, 1}}, LD);
  EXPECT_EQ(a.NPS, 4);
  EXPECT_EQ(INPFOR.INDFOR, 2);
  EXPECT_EQ(DEBUGF.IDEBUG, 0);
  const std::vector<std::int32_t> records{1, 1, 1, 1, 2, 1, 1, 1, 1, 1, 2, 1};
  EXPECT_EQ(std::vector<std::int32_t>(nzsol.begin(), nzsol.begin() + 12), records);
  // d - XSOL(k, N2) + XSOL0(k, N2), N2 = 3 then 1; XSOL0 = XSOL - 0.01.
  EXPECT_DOUBLE_EQ(zvsol[0], 0.125 - 0.01);
  EXPECT_DOUBLE_EQ(zvsol[1], -0.25 - 0.01);
  EXPECT_DOUBLE_EQ(zvsol[2], 0.0 - 0.01);  // zero flow equation: back to the reference position
  EXPECT_DOUBLE_EQ(zvsol[3], 0.5 - 0.01);
  (void)x3, (void)y3;
  // The later record of a component wins: node 1 moves by the second pair's values.
  EXPECT_NEAR(s.x(1), x1 - 0.01, 1e-12);
  EXPECT_NEAR(s.y(1), y1 + 0.49, 1e-12);
}

TEST_F(PairsTest, NoPairsLeaveTheSolidWhereItIs) {
  const std::vector<double> before = s.xsol;
  call({}, 0);
  EXPECT_EQ(s.xsol, before);
  const SolidOut out = read_solid_out();
  ASSERT_EQ(out.tables.size(), 1u);
  for (const OutRecord& r : out.tables[0]) {
    EXPECT_NEAR(r.x[0], before[3 * (r.n - 1)], 1e-12);
    EXPECT_NEAR(r.x[1], before[3 * (r.n - 1) + 1], 1e-12);
  }
}

// Every refusal ends the run with a message and a non-zero status.
struct Refusal {
  const char* name;
  std::function<void(PlaneSolid&, std::string&)> edit;  // the solid and "SOLID.DAT"
  int status;
  std::vector<std::string> texts;
};

TEST_F(CouplingTest, RefusesBrokenInput) {
  const std::vector<Refusal> cases = {
      {"clockwise element",
       [](PlaneSolid& s, std::string&) { std::swap(s.nelsol[1], s.nelsol[3]); },
       EXIT_FATAL,
       {"DETERMINANT LESS THEN ZERO!!!", "FOR ELEMENT NUMBER"}},
      {"zero-area element",
       [](PlaneSolid& s, std::string&) {
         for (int n = 1; n <= 4; ++n) s.xsol[3 * (n - 1)] = 0.0;
       },
       EXIT_FATAL,
       {"DETERMINANT EQUAL TO ZERO!!!", "FOR ELEMENT NUMBER"}},
      {"node outside 1..NPS",
       [](PlaneSolid&, std::string& dat) { dat.replace(dat.find("\n    3 ") + 1, 5, "    7"); },
       EXIT_INPUT,
       {"SOLID.DAT", "line 4", "node 7 lies outside 1..4"}},
      {"node listed twice",
       [](PlaneSolid&, std::string& dat) { dat.replace(dat.find("\n    3 ") + 1, 5, "    2"); },
       EXIT_INPUT,
       {"SOLID.DAT", "line 4", "node 2 is listed again (first at line 3)"}},
      {"short file",
       [](PlaneSolid&, std::string& dat) { dat.resize(dat.rfind("    4 ")); },
       EXIT_INPUT,
       {"SOLID.DAT", "ends after 3 of its NPS = 4 node records"}},
      {"field not a number",
       [](PlaneSolid&, std::string& dat) { dat.replace(dat.find("\n    2 ") + 9, 2, " x"); },
       EXIT_INPUT,
       {"SOLID.DAT", "line 3", "CODE 2"}},
      {"missing file", [](PlaneSolid&, std::string& dat) { dat.clear(); }, EXIT_INPUT, {"\"SOLID.DAT\""}},
      {"element node outside 1..NPS",
       [](PlaneSolid& s, std::string&) { s.nelsol[2] = 5; },
       EXIT_INPUT,
       {"SOLCP2", "element 1, node 3 is 5, outside 1..4"}},
  };
  for (const Refusal& r : cases) {
    SCOPED_TRACE(r.name);
    PlaneSolid s = rectangle(4, 1, 1, 1.0, 1.0);
    std::string dat = s.solid_dat();
    r.edit(s, dat);
    std::filesystem::remove("SOLID.DAT");
    if (!dat.empty()) write_file("SOLID.DAT", dat);
    Cp2Call c;
    prescribe(c, 1, 1, 0.01);
    const solid::Stop stop = solid::stop_of([&] { run_cp2(s, c); });
    EXPECT_EQ(stop.status, r.status);
    for (const std::string& t : r.texts) EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
    fio::close_unit(SOLID_DAT_UNIT);
    fio::close_unit(SOLID_OUT_UNIT);
  }
}

TEST_F(PairsTest, RefusesPairRowsBeyondIdflu) {
  idflu.assign(51 * 2, 0);
  const solid::Stop stop = solid::stop_of([&] { call({{1, 1}, {1, 2}}, 51); });
  EXPECT_EQ(stop.status, EXIT_INPUT);
  EXPECT_NE(stop.console.find("row 52 of IDFLU, beyond its LDFLU = 51"), std::string::npos) << stop.console;
  EXPECT_FALSE(std::filesystem::exists("SOLID.OUT"));
}

// SOLP2D alone: a free prescribed component takes its value, a fixed one is
// ignored, and without records U is unchanged.
TEST_F(CouplingTest, PlaneLoopPrescribedComponents) {
  PlaneSolid s = rectangle(4, 1, 1, 1.0, 1.0);
  // Equations: node 1 x -> 1, y -> 2; node 2 x -> 3; everything else fixed.
  std::vector<std::int32_t> id(12, 0);
  id[0] = 1, id[1] = 2, id[3] = 3;
  std::vector<std::int32_t> maxa(4), mht(4);
  std::int32_t nwk = 0;
  MAXATS(maxa.data(), mht.data(), id.data(), s.nelsol.data(), 1, 4, 3, nwk, 3);
  for (int nrec : {0, 2}) {
    SCOPED_TRACE("NREC = " + std::to_string(nrec));
    std::vector<double> au(static_cast<std::size_t>(nwk), 0.0), r(3, 0.0), u{1.0, 2.0, 3.0}, S(64), SP(36);
    const std::vector<std::int32_t> nz{1, 1, 1, 3, 2, 1};  // node 1 x (free), node 3 y (fixed)
    const std::vector<double> zv{0.02, 5.0};
    SOLP2DArgs p;
    p.IDSOL = id.data();
    p.XSOL = s.xsol.data();
    p.NELSOL = s.nelsol.data();
    p.MAXA = maxa.data();
    p.U = u.data();
    p.AU = au.data();
    p.R = r.data();
    p.NZSOL = nz.data();
    p.ZVSOL = zv.data();
    p.S = S.data();
    p.SP = SP.data();
    p.NPS = 4;
    p.NETS = 1;
    p.NNOD = 4;
    p.ND = 8;
    p.NEQ = 3;
    p.NREC = nrec;
    p.E = 100.0;
    p.PNU = 0.25;
    p.NWK = nwk;
    SOLP2D(p);
    if (nrec == 0) {
      EXPECT_EQ(u, (std::vector<double>{1.0, 2.0, 3.0}));
    } else {
      EXPECT_NEAR(u[0], 1.02, 1e-15);
      // Node 1 pulled in x drags the free components along; they move, but
      // by less than the imposed amount.
      EXPECT_NE(u[1], 2.0);
      EXPECT_LT(std::abs(u[2] - 3.0), 0.02);
    }
  }
}

}  // namespace
}  // namespace golt::test::coupling

namespace golt::test::coupling {
namespace {

// The 2 x 1 strip of 4-node elements: left edge fixed, right edge moved by
// 0.01 in x.
struct Strip {
  PlaneSolid s = rectangle(4, 2, 1, 2.0, 1.0);
  Cp2Call c;
  Strip() {
    for (int n = 1; n <= s.nps(); ++n)
      if (s.x(n) == 0.0) s.codes[3 * (n - 1)] = s.codes[3 * (n - 1) + 1] = 1;
    for (int n = 1; n <= s.nps(); ++n)
      if (s.x(n) == 2.0) prescribe(c, n, 1, 0.01);
  }
};

// Materials no elastic solid has, a prescribed value that is not a number,
// and a solid held by nothing: each stops, naming what is wrong, and leaves
// no table behind.
TEST_F(CouplingTest, ImpossibleMaterialsUnsupportedSolidAndNonFiniteValuesStop) {
  struct Case {
    const char* name;
    double E, nu;
    bool unsupported = false;
    double value = 0.01;
    int status;
    std::vector<std::string> texts;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"nu = 0.5", 1000.0, 0.5, false, 0.01, EXIT_INPUT, {"SOLCP2", "PNU = 0.5", "-1 < PNU < 0.5"}},
      {"nu = -1", 1000.0, -1.0, false, 0.01, EXIT_INPUT, {"SOLCP2", "PNU = -1", "-1 < PNU < 0.5"}},
      {"nu = 0.7", 1000.0, 0.7, false, 0.01, EXIT_INPUT, {"SOLCP2", "PNU = 0.7"}},
      {"nu NaN", 1000.0, nan, false, 0.01, EXIT_INPUT, {"SOLCP2", "PNU = NAN"}},
      {"E = 0", 0.0, 0.3, false, 0.01, EXIT_INPUT, {"SOLCP2", "E = 0", "must be positive"}},
      {"E = -1000", -1000.0, 0.3, false, 0.01, EXIT_INPUT, {"SOLCP2", "E = -1000", "must be positive"}},
      {"E infinite", HUGE_VAL, 0.3, false, 0.01, EXIT_INPUT, {"SOLCP2", "E = INF"}},
      {"ZVSOL NaN", 1000.0, 0.3, false, nan, EXIT_INPUT,
       {"SOLCP2", "prescribed record 1 (node", "ZVSOL = NAN is not a finite displacement"}},
      {"no supports", 1000.0, 0.3, true, 0.01, EXIT_FATAL,
       {"SOLP2D: equation 11 (node 6, component 1) has no stiffness to resist a rigid motion", "supports"}},
      {"no supports, nearly incompressible", 1000.0, 0.4999, true, 0.01, EXIT_FATAL,
       {"SOLP2D: equation 11 (node 6, component 1) has no stiffness to resist a rigid motion", "supports"}},
      // Held at both ends, but so nearly incompressible that the pivot of
      // its locked motion (G = 333) is rounding against the diagonal 1.1E16.
      {"nu = 1 - 2E-14, held", 1000.0, 0.49999999999999, false, 0.01, EXIT_FATAL,
       {"SOLP2D: equation 6 (node 5, component 2): its pivot", "lies within the rounding of the elimination",
        "with PNU = 0.49999999999999 the solid is nearly incompressible", "give PNU further from 0.5"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    fio::close_unit(SOLID_OUT_UNIT);
    std::filesystem::remove("SOLID.OUT");
    Strip strip;
    if (k.unsupported) {
      strip.s = rectangle(4, 2, 1, 2.0, 1.0);  // every node free in the plane
      strip.c = Cp2Call{};
      prescribe(strip.c, 1, 1, 0.01);
    } else if (!std::isfinite(k.value)) {
      strip.c.zvsol[0] = k.value;
    }
    write_file("SOLID.DAT", strip.s.solid_dat());
    const solid::Stop stop = solid::stop_of([&] { run_cp2(strip.s, strip.c, k.E, k.nu); });
    EXPECT_EQ(stop.status, k.status);
    for (const std::string& t : k.texts) EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
    const SolidOut out = read_solid_out();
    EXPECT_TRUE(out.tables.empty() || out.tables[0].empty()) << read_file("SOLID.OUT");
  }
}

// Bars of 2 x 1 cells held at one end and pulled at the other, in a nearly
// incompressible solid: their motion across the bar locks, held by the
// shear modulus alone, whose pivot stays near G while the diagonal grows as
// c ~ E / (1 - 2 PNU); it is no rigid motion. The bars solve to the
// displacements of PNU = 0.4999999 (the limit, within 1 - 2 PNU) as long as
// the pivot keeps its digits (the 4-node bar of 2 cells stopped as a rigid
// motion from PNU = 0.4999999999, the 8- and 9-node bars of 8 cells from
// 0.49999999); where it is within the rounding of the elimination (64
// ulps of its diagonal per equation) the run stops naming the near
// incompressibility, not a missing support.
TEST_F(CouplingTest, NearlyIncompressibleHeldBars) {
  struct Case {
    int nnod, nx;
    double nu;
    bool stops = false;
  } cases[] = {
      {4, 2, 0.49999999},         {4, 2, 0.4999999999},        {4, 8, 0.4999999999},
      {8, 2, 0.4999999999},       {9, 2, 0.4999999999},        {8, 8, 0.49999999},
      {9, 8, 0.49999999},         {8, 8, 0.4999999999, true},  {9, 8, 0.4999999999, true},
      {4, 2, 0.4999999999999, true},
  };
  auto run = [&](const Case& k, double nu, std::vector<double>& u) {
    fio::close_unit(SOLID_OUT_UNIT);
    PlaneSolid s = rectangle(k.nnod, k.nx, 2, 2.0 * k.nx, 1.0);
    for (int n = 1; n <= s.nps(); ++n)
      if (s.x(n) == 0.0) s.codes[3 * (n - 1)] = s.codes[3 * (n - 1) + 1] = 1;
    Cp2Call c;
    for (int n = 1; n <= s.nps(); ++n)
      if (s.x(n) == 2.0 * k.nx) prescribe(c, n, 1, 0.01);
    const PlaneSolid before = s;
    write_file("SOLID.DAT", s.solid_dat());
    const solid::Stop stop = solid::stop_of([&] { run_cp2(s, c, 1000.0, nu); });
    u.clear();
    for (int n = 1; n <= s.nps(); ++n) u.insert(u.end(), {s.x(n) - before.x(n), s.y(n) - before.y(n)});
    return stop;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.nnod) + " nodes, " + std::to_string(k.nx) + " cells, PNU " +
                 exact_real_text(k.nu));
    std::vector<double> limit, u;
    ASSERT_EQ(run(k, 0.4999999, limit).status, -1);
    const solid::Stop stop = run(k, k.nu, u);
    if (k.stops) {
      EXPECT_EQ(stop.status, EXIT_FATAL);
      for (const std::string& t : {std::string("lies within the rounding of the elimination"),
                                   "with PNU = " + exact_real_text(k.nu) + " the solid is nearly incompressible",
                                   std::string("give PNU further from 0.5")})
        EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
      EXPECT_EQ(stop.console.find("has no stiffness to resist a rigid motion"), std::string::npos) << stop.console;
      continue;
    }
    ASSERT_EQ(stop.status, -1) << stop.console;
    // The displacements to 1E-4 of the pull, 0.01: rounding grows as
    // 1E-16 c / G in these answers (5E-8 at PNU = 0.4999999999 on 8 cells).
    for (std::size_t q = 0; q < u.size(); ++q) EXPECT_NEAR(u[q], limit[q], 1e-6) << q;
  }
}

// A slender strip, 1 x 2000 in 2 x 4000 square cells, held at one end and
// pulled at the other: its bending pivot lies within the elimination's
// rounding bound, which grows with NEQ, at PNU = 0.3, 0.49 and 0.4999 alike
// (the shear share of the diagonal, 0.57, 0.04 and 4e-4). The stop names a
// slender solid, not a near incompressibility (at 0.49 it had), and gives
// only the ways that solve it: it had added that a PNU nearer 0.5 raises the
// diagonal against the bending, which a caller took for advice (0.4999
// stops as well).
TEST_F(CouplingTest, SlenderStripStopsAsSlenderNotAsNearlyIncompressible) {
  for (const double nu : {0.3, 0.49, 0.4999}) {
    SCOPED_TRACE(nu);
    PlaneSolid s;
    const solid::Stop stop = pull_strip(4, 4000, nu, s);
    EXPECT_EQ(stop.status, EXIT_FATAL);
    for (const char* t : {"lies within the rounding of the elimination", "the solid is slender (1 across and 2000 along",
                          "not nearly incompressible", "hold the solid at more places along its length",
                          "or mesh it with fewer, longer elements along its length"})
      EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
    for (const char* t : {"the solid is nearly incompressible", "give PNU further from 0.5", "PNU nearer 0.5"})
      EXPECT_EQ(stop.console.find(t), std::string::npos) << stop.console;
    // The first way: held in x at its middle and at the pulled end as well,
    // the same strip solves at each PNU; its ends held alike, its middle
    // moves by half the pull, whatever the end effects.
    const solid::Stop held = pull_strip(4, 4000, nu, s, true);
    ASSERT_EQ(held.status, -1) << held.console;
    expect_strip_middle(s, 4, 4000, 1e-7);
  }
  // The second way on 4-node cells: fewer, longer cells. In 2 x 250 cells at
  // PNU = 0.49 the strip solves.
  PlaneSolid s;
  const solid::Stop stop = pull_strip(4, 250, 0.49, s);
  ASSERT_EQ(stop.status, -1) << stop.console;
  expect_strip_middle(s, 4, 250, 1e-4);
}

// The same strip on 8- and 9-node cells, 2 x 20 of them: they do not lock, so
// their bending pivot is the strip's own (1.4e-7 against diagonals of 1e5,
// about E t^3 / L^3) at any cell length. The stop had told the clamped strip
// it had no supports (a rigid motion), after advice to mesh it with fewer,
// longer elements; now it names the slender solid and the way that solves
// it on these cells, more supports along it, saying that longer elements do
// not help: held at its middle and pulled end too, it solves.
TEST_F(CouplingTest, QuadraticStripsAreSlenderNotUnsupported) {
  for (const int nnod : {8, 9}) {
    SCOPED_TRACE(nnod);
    PlaneSolid s;
    const solid::Stop stop = pull_strip(nnod, 20, 0.3, s);
    EXPECT_EQ(stop.status, EXIT_FATAL);
    for (const std::string& t :
         {std::string("the solid is slender (1 across and 2000 along"), std::string("hold the solid at more places"),
          "on " + std::to_string(nnod) + "-node cells longer elements do not help"})
      EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
    for (const char* t : {"has no stiffness to resist a rigid motion", "fewer, longer elements"})
      EXPECT_EQ(stop.console.find(t), std::string::npos) << stop.console;
    const solid::Stop held = pull_strip(nnod, 20, 0.3, s, true);
    ASSERT_EQ(held.status, -1) << held.console;
    expect_strip_middle(s, nnod, 20, 1e-7);
  }
}

// The cause comes from the material and the mesh, not from the equation
// count that the rounding bound grows with: at PNU = 0.49999999 the strip of
// 2 x 20 and of 2 x 250 4-node cells is both slender and nearly
// incompressible (the first had been called "not nearly incompressible",
// the second "nearly incompressible" alone).
TEST_F(CouplingTest, TheCauseDoesNotDependOnTheEquationCount) {
  for (const int ny : {20, 250}) {
    SCOPED_TRACE(ny);
    PlaneSolid s;
    const solid::Stop stop = pull_strip(4, ny, 0.49999999, s);
    EXPECT_EQ(stop.status, EXIT_FATAL);
    for (const char* t : {"the solid is slender (1 across and 2000 along",
                          "and with PNU = 0.49999999 the solid is nearly incompressible",
                          "hold the solid at more places", "give PNU further from 0.5"})
      EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
    EXPECT_EQ(stop.console.find("not nearly incompressible"), std::string::npos) << stop.console;
  }
}

// A clamped strip is held against every rigid motion, and its matrix is
// positive definite, so no pivot of it is a missing support. On the 1 x 2000
// strip the tip's bending pivot is about 3 E I / L^3 = E (t / L)^3 / (4 (1 -
// PNU^2)) = 4E-8 against diagonals of 1E8 and more (c = 1.7E6 at PNU =
// 0.4999, over cells 100 to 200 long): 4E-16 of them, far inside the
// elimination's rounding (64 ulps per equation: 2E-12 to 4E-12 of the
// diagonal for these 160 to 280 equations). The pivot is lost, and on these
// strips the elimination turns it negative; the stop had counted that as a
// rigid motion and told the clamped strip to give it supports. It names the
// slender (and, at 0.49999, nearly incompressible) solid. The same strip
// free across at y = 0 can move across as a whole: it alone is told to add
// supports.
TEST_F(CouplingTest, ClampedStripWhosePivotRoundingLostIsNotUnsupported) {
  struct Case {
    int nnod, ny;
    double nu;
  } cases[] = {{8, 16, 0.4999}, {9, 22, 0.4999}, {8, 10, 0.49999}, {9, 12, 0.49999}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.nnod) + " nodes, 2 x " + std::to_string(k.ny) + ", PNU " +
                 exact_real_text(k.nu));
    PlaneSolid s;
    const solid::Stop stop = pull_strip(k.nnod, k.ny, k.nu, s);
    EXPECT_EQ(stop.status, EXIT_FATAL);
    for (const std::string& t :
         {std::string("lies within the rounding of the elimination"),
          std::string("the supports hold the solid against every rigid motion"),
          std::string("the solid is slender (1 across and 2000 along"), std::string("hold the solid at more places"),
          "on " + std::to_string(k.nnod) + "-node cells longer elements do not help"})
      EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
    EXPECT_EQ(stop.console.find("with PNU = 0.49999 the solid is nearly incompressible") != std::string::npos,
              k.nu == 0.49999)
        << stop.console;
    for (const char* t : {"has no stiffness to resist a rigid motion", "give the solid supports"})
      EXPECT_EQ(stop.console.find(t), std::string::npos) << stop.console;
  }
  for (const int nnod : {8, 9}) {
    SCOPED_TRACE(nnod);
    fio::close_unit(SOLID_OUT_UNIT);
    PlaneSolid s = rectangle(nnod, 2, 10, 1.0, 2000.0);
    Cp2Call c;
    for (int n = 1; n <= s.nps(); ++n) {
      if (s.y(n) == 0.0) s.codes[3 * (n - 1) + 1] = 1;
      if (s.y(n) == 2000.0) prescribe(c, n, 2, 0.01);
    }
    write_file("SOLID.DAT", s.solid_dat());
    const solid::Stop stop = solid::stop_of([&] { run_cp2(s, c, 1000.0, 0.4999); });
    EXPECT_EQ(stop.status, EXIT_FATAL);
    for (const char* t : {"has no stiffness to resist a rigid motion of the solid", "give the solid supports"})
      EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
  }
}

// The 2 x 1 strip held at x = 0 and pulled at x = 2, with a square element
// at 3 < x < 4 that no node joins to it: the supports hold the solid as a
// whole against every rigid motion, and the square alone moves freely (its
// pivots are zero). The stop names a part that moves alone, not a solid
// without supports.
TEST_F(CouplingTest, ADetachedElementIsAPartThatMovesAlone) {
  Strip strip;
  PlaneSolid& s = strip.s;
  const int b = s.nps();
  for (const auto& [x, y] : {std::pair{4.0, 1.0}, {3.0, 1.0}, {3.0, 0.0}, {4.0, 0.0}}) {
    s.xsol.insert(s.xsol.end(), {x, y, 0.5});
    s.codes.insert(s.codes.end(), {0, 0, 1});
  }
  s.nelsol.insert(s.nelsol.end(), {b + 1, b + 2, b + 3, b + 4, 0});
  write_file("SOLID.DAT", s.solid_dat());
  const solid::Stop stop = solid::stop_of([&] { run_cp2(s, strip.c); });
  EXPECT_EQ(stop.status, EXIT_FATAL);
  for (const char* t : {"has no stiffness to resist a motion of a part of the solid",
                        "the supports hold the solid as a whole against rigid motions", "or join it to the rest"})
    EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
  EXPECT_EQ(stop.console.find("rigid motion of the solid"), std::string::npos) << stop.console;
}

// A skyline profile too long for 32-bit addresses: 40,000 nodes whose
// elements all hold node 1 give 80,000 equations, columns of heights up to
// 80,000 and 3.2e9 stored terms. The stop had advised INDSPA = 1, a card of
// the flow deck that the plane solid does not have; it names the node order
// of "SOLID.DAT" instead.
TEST_F(CouplingTest, TooLongAProfileAdvisesTheNodeOrderOfTheFile) {
  constexpr int NPS = 40000;
  PlaneSolid s;
  for (int n = 1; n <= NPS; ++n) {
    s.xsol.insert(s.xsol.end(), {static_cast<double>(n), 0.0, 0.0});
    s.codes.insert(s.codes.end(), {0, 0, 1});
  }
  for (int k = 3; k < NPS; ++k) s.nelsol.insert(s.nelsol.end(), {1, k, k + 1, 2, 0});
  write_file("SOLID.DAT", s.solid_dat());
  Cp2Call c;
  const solid::Stop stop = solid::stop_of([&] { run_cp2(s, c); });
  EXPECT_EQ(stop.status, EXIT_FATAL);
  for (const char* t : {"SKYLINE PROFILE TOO LONG", "SOLCP2: THE PLANE SOLID'S SKYLINE PROFILE IS TOO LONG",
                        "FOLLOW THE ORDER OF THE NODE RECORDS IN \"SOLID.DAT\""})
    EXPECT_NE(stop.console.find(t), std::string::npos) << stop.console;
  EXPECT_EQ(stop.console.find("INDSPA"), std::string::npos) << stop.console;
}

// A component without stiffness (the third, free by its code 0) takes its
// unit guard silently: the answer is exact and nothing is printed.
TEST_F(CouplingTest, ComponentsWithoutStiffnessAreQuiet) {
  Strip strip;
  for (int n = 1; n <= strip.s.nps(); ++n) strip.s.codes[3 * (n - 1) + 2] = 0;
  write_file("SOLID.DAT", strip.s.solid_dat());
  const PlaneSolid before = strip.s;
  const std::string console = solid::console_of([&] { run_cp2(strip.s, strip.c); });
  EXPECT_EQ(console.find("PIVOT"), std::string::npos) << console;
  for (int n = 1; n <= strip.s.nps(); ++n) {
    EXPECT_EQ(strip.s.xsol[3 * (n - 1) + 2], 0.5);
    if (before.x(n) == 0.0) {
      EXPECT_EQ(strip.s.x(n), 0.0);
    }
    if (before.x(n) == 2.0) {
      EXPECT_NEAR(strip.s.x(n), 2.01, 1e-12);
    }
  }
}

// SOLCPL: a flow solution that is not a number is refused, naming the pair.
TEST_F(PairsTest, RefusesAFlowSolutionThatIsNotANumber) {
  const std::int32_t LD = 51;
  idflu.assign(LD * 2, 0);
  idflu[50] = 2;
  uflu[1] = std::nan("");
  const solid::Stop stop = solid::stop_of([&] { call({{1, 3}}, LD); });
  EXPECT_EQ(stop.status, EXIT_INPUT);
  EXPECT_NE(stop.console.find("pair 1, component 1: the flow solution UFLU(2) = NAN is not finite"),
            std::string::npos)
      << stop.console;
  EXPECT_FALSE(std::filesystem::exists("SOLID.OUT"));
}

// A blank first record holds no node count: the message names the file.
TEST_F(CouplingTest, BlankFirstRecordNamesTheFile) {
  PlaneSolid s = rectangle(4, 1, 1, 1.0, 1.0);
  std::string dat = s.solid_dat();
  dat.replace(0, dat.find('\n'), "          ");
  write_file("SOLID.DAT", dat);
  Cp2Call c;
  prescribe(c, 1, 1, 0.01);
  const solid::Stop stop = solid::stop_of([&] { run_cp2(s, c); });
  EXPECT_EQ(stop.status, EXIT_INPUT);
  EXPECT_NE(stop.console.find("SOLID.DAT"), std::string::npos) << stop.console;
  EXPECT_NE(stop.console.find("line 1"), std::string::npos) << stop.console;
}

}  // namespace
}  // namespace golt::test::coupling
