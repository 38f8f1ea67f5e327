// What the earlier hexahedral loops refuse before (or instead of) a wrong
// number, ANGCHK's corner angles and its two ends, and UPDOLD.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "driver/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/platform/stop.hpp"
#include "driver/platform/units.hpp"
#include "legacy/spatial/angchk.hpp"
#include "legacy/spatial/hexa3o.hpp"
#include "legacy/spatial/hexo31.hpp"
#include "legacy/spatial/hexo33.hpp"
#include "legacy/spatial/updold.hpp"
#include "hexo_rig.hpp"
#include "support/stop_capture.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::HexaDeck;
using test::HexoRig;

TEST(HexoChecks, InputsOutsideWhatTheLoopsTakeAreRefusedWithAMessage) {
  auto pass34 = [](int p) {
    return [p](StepContext& s, IterationState& it) { HEXO34(s, it, {p, 0, 4}); };
  };
  auto pass32 = [](int p) {
    return [p](StepContext& s, IterationState& it) { HEXO32(s, it, {p, 4}); };
  };
  auto transient_dt0 = [](HexoRig& r) {
    r.ic.NSTAC = 0;
    r.DTV[0] = 0.0;
  };
  auto mixed_one_point = [](HexoRig& r) {
    r.it.NGAUSS = 1;
    r.rc.PENALT = 0.0;
  };
  static constexpr const char* DT0 =
      "TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0): THE INERTIA M (U - UOLD) / DT DIVIDES BY IT";
  struct Case {
    const char* what;
    std::function<void(StepContext&, IterationState&)> loop;
    std::function<void(HexoRig&)> edit;
    std::vector<const char*> says;
    int word = -1;  // the word after the nodes (0: the material)
    int nodes = 8;
  } cases[] = {
      {"Gauss order 6", HEXO31, [](HexoRig& r) { r.it.NGAUSS = 6; }, {"HEXO31", "NGAUSS = 6", "1..5"}},
      {"Gauss order 0", HEXO33, [](HexoRig& r) { r.it.NGAUSS = 0; }, {"HEXO33", "NGAUSS = 0"}},
      {"element order too small", HEXO33, [](HexoRig& r) { r.ic.NDES = 20; }, {"NDES = 20", "33..92"}},
      {"rows of 6 nodes",
       [](StepContext& s, IterationState& it) { HEXO32(s, it, {1, 4}); },
       [](HexoRig& r) { r.ic.NDIM = 6; }, {"HEXO32", "6 VELOCITY NODES", "8 TO 21"}},
      {"word 9 naming no node (mixed form)", HEXO31,
       [](HexoRig& r) {
         r.rc.PENALT = 0.0;
         r.NEL[8] = r.NP + 1;
       },
       {"HEXO31", "ELEMENT 1, WORD 9", "NAMES NO NODE"}},
      {"material outside the table", HEXA3O, [](HexoRig& r) { r.NEL[9 * 2 + 8] = 2; },
       {"HEXA3O", "ELEMENT 3, WORD 9 = 2", "NAMES NO MATERIAL (1..1)"}, 0},
      {"8-node mixed group", HEXA3O, [](HexoRig& r) { r.rc.PENALT = 0.0; },
       {"EIGHT EQUAL PRESSURE COLUMNS", "PENALTY FORM", "9-NODE ROWS"}, 0},
      {"face pressure of a function outside the table", HEXA3O,
       [](HexoRig& r) {
         INDFLB.INDFL = 1;
         r.faces({{1, r.NEL[0], r.NEL[1], r.NEL[2], r.NEL[3], 5, 0, 0}});
       },
       {"FACE RECORD 1", "TIME FUNCTION 5", "1..2"}, 0},
      {"pressure correction without coupling", pass34(4), [](HexoRig& r) { r.rc.PENALT = 1e6; },
       {"HEXO34", "PPE(1,1) IS ZERO"}},
      {"zero lumped diagonal", pass34(1),
       [](HexoRig& r) {
         r.rc.PENALT = 0.0;
         r.rc.AMI = 0.0;
       },
       {"HEXO34", "NODE 1", "DG IS ZERO"}},
      // No term holds the flow incompressible.
      {"21-node rows without penalty", HEXA3O, [](HexoRig& r) { r.rc.PENALT = 0.0; },
       {"HEXA3O", "21-NODE ROWS HAVE NO PRESSURE PLACES", "PENALT <= 0"}, 0, 21},
      {"21-node rows, one Gauss point", HEXA3O, [](HexoRig& r) { r.it.NGAUSS = 1; },
       {"HEXA3O", "NGAUSS = 1", "PENALTY TERM"}, 0, 21},
      {"penalty form, one Gauss point", HEXO31, [](HexoRig& r) { r.it.NGAUSS = 1; },
       {"HEXO31", "NGAUSS = 1", "PENALTY TERM", "NGAUSS - 1 RULE"}},
      {"HEXO33 penalty form, one Gauss point", HEXO33, [](HexoRig& r) { r.it.NGAUSS = 1; },
       {"HEXO33", "NGAUSS = 1", "PENALTY TERM"}},
      {"HEXO33 mixed form, one Gauss point", HEXO33,
       [](HexoRig& r) {
         r.it.NGAUSS = 1;
         r.rc.PENALT = 0.0;
       },
       {"HEXO33", "NGAUSS = 1", "EVERY PRESSURE ROW AND COLUMN IS ZERO"}},
      // The same refusals in the pass members (HEXO32, HEXO34): the penalty
      // form on the empty reduced rule.
      {"HEXO32 penalty form, one Gauss point", pass32(1), [](HexoRig& r) { r.it.NGAUSS = 1; },
       {"HEXO32", "NGAUSS = 1", "PENALTY TERM", "NGAUSS - 1 RULE"}},
      {"HEXO34 penalty form, one Gauss point", pass34(1), [](HexoRig& r) { r.it.NGAUSS = 1; },
       {"HEXO34", "NGAUSS = 1", "PENALTY TERM", "NGAUSS - 1 RULE"}},
      // Rows without pressure places take the penalty form only.
      {"21-node rows, PENALT = 0.5", HEXA3O, [](HexoRig& r) { r.rc.PENALT = 0.5; },
       {"HEXA3O", "21-NODE ROWS HAVE NO PRESSURE PLACES", "PENALT = 0.5", "PENALT >= 1"}, 0, 21},
      {"21-node rows, PENALT = 0.99", HEXA3O, [](HexoRig& r) { r.rc.PENALT = 0.99; },
       {"HEXA3O", "PENALT = 0.99", "PENALT >= 1"}, 0, 21},
      // A zero time step in a transient call, every member; the pass members
      // in a steady call too (their systems are the step's times DT).
      {"HEXO31 transient, DT = 0", HEXO31, transient_dt0, {"HEXO31", DT0}},
      {"HEXO31 mixed transient, DT = 0", HEXO31,
       [transient_dt0](HexoRig& r) {
         transient_dt0(r);
         r.rc.PENALT = 0.0;
       },
       {"HEXO31", DT0}},
      {"HEXO33 transient, DT = 0", HEXO33, transient_dt0, {"HEXO33", DT0}},
      {"HEXA3O transient, DT = 0", HEXA3O, transient_dt0, {"HEXA3O", DT0}, 0},
      {"HEXA3O 21-node transient, DT = 0", HEXA3O, transient_dt0, {"HEXA3O", DT0}, 0, 21},
      {"HEXO32 transient, DT = 0", pass32(1), transient_dt0, {"HEXO32", DT0}},
      {"HEXO34 transient, DT = 0", pass34(1), transient_dt0, {"HEXO34", DT0}},
      {"HEXO32 pressure pass, steady, DT = 0", pass32(0),
       [](HexoRig& r) {
         r.rc.PENALT = 0.0;
         r.DTV[0] = 0.0;
       },
       {"HEXO32", "DT = 0 IN A STEADY CALL (NSTAC = 1)", "TIMES DT"}},
      {"HEXO34 velocity pass, steady, DT = 0", pass34(1), [](HexoRig& r) { r.DTV[0] = 0.0; },
       {"HEXO34", "DT = 0 IN A STEADY CALL (NSTAC = 1)", "TIMES DT"}},
      {"relaxation weight 1", pass34(2), [](HexoRig&) { SEGPAR.CMIX1 = 1.0; }, {"CMIX1 = 1"}},
      {"element pressures of one word", pass34(1), [](HexoRig& r) { r.ic.IDPRIT = 1; }, {"IDPRIT"}},
      // What the refusals leave alone (no message: the call runs): the mixed
      // form of the members that integrate the coupling on the full rule
      // takes NGAUSS = 1, 21-node rows take PENALT = 1, a steady coupled call
      // takes DT = 0.
      {"HEXO31 mixed, one Gauss point", HEXO31, mixed_one_point, {}},
      {"HEXO32 mixed, one Gauss point", pass32(1), mixed_one_point, {}},
      {"HEXO34 mixed, one Gauss point", pass34(1), mixed_one_point, {}},
      {"HEXA3O 21-node rows, PENALT = 1", HEXA3O, [](HexoRig& r) { r.rc.PENALT = 1.0; }, {}, 0, 21},
      {"HEXO31 steady, DT = 0", HEXO31, [](HexoRig& r) { r.DTV[0] = 0.0; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.nx = d.ny = d.nz = 2;
    d.nodes = c.nodes;
    d.fixed = [](double, double, double, int q) { return q == 5; };
    HexoRig rig(d, c.word);
    c.edit(rig);
    if (c.says.empty()) {
      EXPECT_NO_THROW(rig.assemble(c.loop));
      continue;
    }
    const std::string out = test::stop_text([&] { rig.assemble(c.loop); });
    for (const char* t : c.says) EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  }
}

// The hexahedron slot takes 21-node rows for a loop put there; with the
// shipped 8-node HEXA3D such a deck is refused at input.
TEST(HexoChecks, TheHexahedronSlotTakesTwentyOneNodeRowsForTheEarlierLoops) {
  EXPECT_EQ(select_element_loop(3, 1, 0, 1e6, 21), ElementLoop::HEXA3D);
  EXPECT_NE(unsupported_combination(3, 1, 0, 1e6, 21, 0).find("HEXA3D TAKES 8-NODE HEXAHEDRA"), std::string::npos);
  const ElementLoopEntry saved = element_loop_entry(ElementLoop::HEXA3D);
  override_element_loop(ElementLoop::HEXA3D, {HEXO33, true, false});
  EXPECT_EQ(unsupported_combination(3, 1, 0, 1e6, 21, 1), "");
  override_element_loop(ElementLoop::HEXA3D, saved);
  EXPECT_EQ(unsupported_combination(3, 1, 0, 1e6, 8, 0), "");
}

// ANGCHK on the console as its report unit; `status` the stop's.
std::string angle_report(const std::vector<double>& X, const std::vector<std::int32_t>& NEL, int NET,
                         int& status) {
  testing::internal::CaptureStdout();
  status = -1;
  try {
    ANGCHK(X.data(), NEL.data(), 3, NET, 8, 1, fio::CONSOLE_OUT);
  } catch (const RunStop& s) {
    status = s.status;
  }
  fio::flush_all();
  return testing::internal::GetCapturedStdout();
}

// The unit cube in the kernel's corner order.
const std::vector<double> CUBE = {1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0};

TEST(Angchk, AUnitCubeHasEightRightAnglesAndEndsTheRunNormally) {
  int status = 0;
  const std::string out = angle_report(CUBE, {1, 2, 3, 4, 5, 6, 7, 8, 1}, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::occurrences(out, "ELEMENT NUMBER:"), 2);
  EXPECT_EQ(test::occurrences(out, "ANGLE("), 8);
  EXPECT_EQ(test::occurrences(out, "ANGLE(           4 ) ="), 2) << out;
  EXPECT_EQ(test::occurrences(out, "1.5707963"), 8) << out;
  EXPECT_EQ(out.find("CORRECTION"), std::string::npos);
}

TEST(Angchk, AStraightCornerIsMarkedAndAZeroEdgeStopsTheRun) {
  // Node 2 moved onto the middle of the edge 1-3 of the upper face: a corner
  // of pi (cosine -1, clamped against rounding).
  std::vector<double> X = CUBE;
  X[3] = 0.5, X[4] = 0.5;
  int status = 0;
  std::string out = angle_report(X, {1, 2, 3, 4, 5, 6, 7, 8, 1}, 1, status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("THE CORRECTION FOR JACOBIAN 3D FINITE ELEMENT WAS DONE ON ELEMENT :"), std::string::npos);
  EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
  // Node 6 on node 5: the second face has an edge of zero length.
  X = CUBE;
  X[15] = 1.0;
  out = angle_report(X, {1, 2, 3, 4, 5, 6, 7, 8, 1}, 1, status);
  EXPECT_NE(status, 0);
  EXPECT_NE(out.find("THE EDGE OF 3D ELEMENT IS EQUAL ZERO ?\?!!"), std::string::npos) << out;
  EXPECT_NE(out.find("NODE(1) = "), std::string::npos);
  EXPECT_NE(out.find("NODE(4) = "), std::string::npos);
  // Nothing checked: NETIP not 3, or the switch 0.
  EXPECT_NO_THROW(ANGCHK(X.data(), std::vector<std::int32_t>(9, 1).data(), 2, 1, 8, 1, fio::CONSOLE_OUT));
  EXPECT_NO_THROW(ANGCHK(X.data(), std::vector<std::int32_t>(9, 1).data(), 3, 1, 8, 0, fio::CONSOLE_OUT));
}

// Degrees of freedom 1-5 with an equation take the solution; the others,
// slot 6 and the previous values keep theirs.
TEST(Updold, WritesTheSolutionIntoTheCurrentSlotsOfNumberedDegreesOfFreedom) {
  std::vector<double> G(24, -1.0);
  const std::vector<std::int32_t> ID = {1, 0, 2, 0, 3, 4, 0, 0, 0, 0, 0, 0};
  const double sol[] = {10.0, 20.0, 30.0, 40.0};
  UPDOLD(G.data(), sol, ID.data(), 2);
  const std::vector<double> want = {-1, 10, -1, -1, -1, 20, -1, -1, -1, 30, -1, -1,
                                    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  EXPECT_EQ(G, want);
  UPDOLD(G.data(), sol, ID.data(), 0);
  EXPECT_EQ(G, want);
}

}  // namespace
}  // namespace golt
