// What the earlier hexahedral loops refuse before (or instead of) a wrong
// number, ANGCHK's corner angles and its two ends, and UPDOLD.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "base/common_records.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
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
    r.DTV[0] = r.s.step.DT = 0.0;
  };
  auto mixed_one_point = [](HexoRig& r) {
    r.it.NGAUSS = 1;
    r.rc.PENALT = 0.0;
  };
  auto steady = [](HexoRig& r) { r.ic.NSTAC = 1; };
  static constexpr const char* HOURGLASS =
      "NGAUSS = 1: ON ONE POINT THE VISCOUS AND MASS BLOCKS OF A HEXAHEDRON HAVE NO STIFFNESS AGAINST ITS "
      "HOURGLASS MODES, SO THE SYSTEM IS SINGULAR; USE NGAUSS >= 2";
  static constexpr const char* STEADY_PASS =
      "IN A STEADY CALL (NSTAC = 1): THE VELOCITY PASSES HAVE THE MASS M AS THEIR MATRIX";
  static constexpr const char* DT0 =
      "TIME STEP DT = 0 IN A TRANSIENT CALL (NSTAC = 0): THE INERTIA M (U - UOLD) / DT DIVIDES BY IT";
  struct Case {
    const char* what;
    std::function<void(StepContext&, IterationState&)> loop;
    std::function<void(HexoRig&)> edit;
    std::vector<const char*> says;
    int word = -1;  // the word after the nodes (0: the material)
    int nodes = 8;
    bool ninth = false;  // 9-node rows (a pressure node at the brick's centre)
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
         r.DTV[0] = r.s.step.DT = 0.0;
       },
       {"HEXO32", "DT = 0 IN A STEADY CALL (NSTAC = 1)", "TIMES DT"}},
      {"HEXO34 velocity pass, steady, DT = 0", pass34(1), [](HexoRig& r) { r.DTV[0] = r.s.step.DT = 0.0; },
       {"HEXO34", "DT = 0 IN A STEADY CALL (NSTAC = 1)", "TIMES DT"}},
      {"relaxation weight 1", pass34(2), [](HexoRig&) { SEGPAR.CMIX1 = 1.0; }, {"CMIX1 = 1"}},
      {"element pressures of one word", pass34(1), [](HexoRig& r) { r.ic.IDPRIT = 1; }, {"IDPRIT"}},
      // The mixed form on one point, every member that integrates its
      // coupling there: a singular system (in the channel below HEXO31 had
      // iterated on it to v = 140 at the centre after 20 iterations, where
      // the answer is 1).
      {"HEXO31 mixed, one Gauss point", HEXO31, mixed_one_point, {"HEXO31", HOURGLASS}},
      {"HEXO32 mixed, one Gauss point", pass32(1), mixed_one_point, {"HEXO32", HOURGLASS}},
      {"HEXO34 mixed, one Gauss point", pass34(1), mixed_one_point, {"HEXO34", HOURGLASS}},
      {"HEXA3O 9-node mixed, one Gauss point", HEXA3O, mixed_one_point, {"HEXA3O", HOURGLASS}, 0, 8, true},
      // HEXO32's velocity passes in a steady call: no mass, the matrix they
      // solve with (in the channel below the solver reported zero pivots and
      // the pass returned v = 0.016 at the centre, where the answer is 1).
      {"HEXO32 predictor, steady", pass32(1), steady, {"HEXO32: PASS 1", STEADY_PASS}},
      {"HEXO32 correction, steady", pass32(2), steady, {"HEXO32: PASS 2", STEADY_PASS}},
      // HEXO32's pressure pass with every corner pressure an unknown: a
      // Laplacian with no pressure given, singular (the values had come back
      // 1e15 after one step of a channel, NaN later, with no report).
      {"HEXO32 pressure pass, no pressure prescribed", pass32(0),
       [](HexoRig& r) {
         r.rc.PENALT = 0.0;
         r.next_step(0.1);
         r.number([](int, int q) { return q == 4; });
       },
       {"HEXO32: PASS 0 WITH NO PRESSURE PRESCRIBED", "SINGULAR", "PRESCRIBE THE PRESSURE AT ONE CORNER NODE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HexaDeck d;
    d.nx = d.ny = d.nz = 2;
    d.nodes = c.nodes;
    d.fixed = [](double, double, double, int q) { return q == 5; };
    HexoRig rig(d, c.word, c.ninth);
    c.edit(rig);
    const std::string out = test::stop_text([&] { rig.assemble(c.loop); });
    for (const char* t : c.says) EXPECT_NE(out.find(t), std::string::npos) << t << "\n" << out;
  }
}

// The plane channel 0 < x < 1 of 4 bricks (0.5 x 0.5 in y and z), walls
// x = 0 and 1, driven along y by FB2 = 2 (rho = 1, mu = 0.25): the parabola
// v = 4 x (1 - x) is exact at the nodes of 8-, 9- and 21-node rows. Only v
// has equations (the pressure of a parallel flow is uniform). The call is
// iterated on its increments (`newton`) or solved once and written back.
// The word after the nodes: the first node, or with `material` (HEXA3O) the
// material.
double channel_error(int nodes, bool ninth, bool material, double penalt, int NGAUSS, int NSTAC, double DT,
                     const std::function<void(StepContext&, IterationState&)>& loop, bool newton) {
  HexaDeck d;
  d.nx = 4, d.ny = 1, d.nz = 1;
  d.Ly = d.Lz = 0.5;
  d.nodes = nodes;
  d.penalt = penalt;
  d.visc = 0.25;
  d.fixed = [](double, double, double, int q) { return q == 5; };
  HexoRig rig(d, material ? 0 : -1, ninth);
  INDFLB.INDFL = 1;
  SEGPAR.CMIX1 = SEGPAR.CMIX2 = SEGPAR.CMIX3 = 0.0;
  rig.rc.FB2 = 2.0;
  rig.it.NGAUSS = NGAUSS;
  rig.ic.NSTAC = NSTAC;
  rig.DTV[0] = rig.s.step.DT = DT;
  auto inner = [&rig](int n) { return rig.x(n, 0) > 1e-12 && rig.x(n, 0) < 1.0 - 1e-12; };
  rig.number([&](int n, int q) { return q == 2 && inner(n) && rig.free(n, q); });
  if (newton) {
    EXPECT_GT(rig.iterate(loop), 0);
  } else {
    rig.assemble(loop);
    rig.solve();
    UPDOLD(rig.GNODE.data(), rig.R.data(), rig.ID.data(), rig.NP);
  }
  double e = 0.0;
  for (int n = 1; n <= rig.NP; ++n)
    if (rig.free(n, 2)) e = std::max(e, std::fabs(rig.g(2, 2, n) - 4.0 * rig.x(n, 0) * (1.0 - rig.x(n, 0))));
  return e;
}

// HEXO32's nodal update (pass 5) on the unit box of 2 x 2 x 2 bricks with the
// fifth values phi = x: u_i += sum_q G(i, q) phi_q = int dN_i/dx phi, which
// at the inner node is -int N_i = -h^3 = -0.125; no time step enters.
double nodal_update_error(int NSTAC, double DT) {
  HexaDeck d;
  d.nx = d.ny = d.nz = 2;
  d.penalt = 0.0;
  d.fixed = [](double, double, double, int) { return false; };  // no record overwrites phi
  HexoRig rig(d);
  rig.ic.NSTAC = NSTAC;
  rig.DTV[0] = rig.s.step.DT = DT;
  for (int n = 1; n <= rig.NP; ++n) rig.g(2, 5, n) = rig.x(n, 0);
  rig.assemble([](StepContext& s, IterationState& it) { HEXO32(s, it, {5, 4}); });
  const int centre = d.node(1, 1, 1);
  return std::fabs(rig.g(2, 1, centre) + 0.125) + std::fabs(rig.g(2, 2, centre)) + std::fabs(rig.g(2, 3, centre));
}

// What the refusals leave alone runs and gives the answer: the sound
// neighbours of each refusal above.
TEST(HexoChecks, CallsTheChecksLeaveAloneGiveTheAnswer) {
  auto pass34 = [](StepContext& s, IterationState& it) { HEXO34(s, it, {1, 0, 4}); };
  struct Case {
    const char* what;
    std::function<double()> error;
  } cases[] = {
      // NGAUSS = 2 next to the one-point refusals.
      {"HEXO31 mixed, NGAUSS = 2", [] { return channel_error(8, false, false, 0.0, 2, 1, 1.0, HEXO31, true); }},
      {"HEXO31 penalty, NGAUSS = 2", [] { return channel_error(8, false, false, 1e6, 2, 1, 1.0, HEXO31, true); }},
      {"HEXA3O 9-node mixed, NGAUSS = 2", [] { return channel_error(8, true, true, 0.0, 2, 1, 1.0, HEXA3O, true); }},
      // A steady coupled call takes DT = 0; 21-node rows take PENALT = 1.
      {"HEXO31 steady, DT = 0", [] { return channel_error(8, false, false, 0.0, 2, 1, 0.0, HEXO31, true); }},
      {"HEXA3O 21-node rows, PENALT = 1", [] { return channel_error(21, false, true, 1.0, 3, 1, 1.0, HEXA3O, true); }},
      // HEXO34's velocity pass solves the steady flow that HEXO32's cannot.
      {"HEXO34 velocity pass, steady, DT 0.5", [&] { return channel_error(8, false, false, 0.0, 2, 1, 0.5, pass34, false); }},
      {"HEXO34 velocity pass, steady, 21-node rows, DT 0.1",
       [&] { return channel_error(21, false, false, 0.0, 3, 1, 0.1, pass34, false); }},
      // HEXO32's nodal update uses no time step.
      {"HEXO32 nodal update, steady, DT = 0", [] { return nodal_update_error(1, 0.0); }},
      {"HEXO32 nodal update, transient, DT = 0", [] { return nodal_update_error(0, 0.0); }},
      {"HEXO32 nodal update, transient, DT 0.1", [] { return nodal_update_error(0, 0.1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_LT(c.error(), 1e-7);  // (21-node rows: the Gauss tables' single precision)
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
