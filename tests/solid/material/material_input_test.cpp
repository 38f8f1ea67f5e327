// HOLZIN as a caller runs it: two material decks read and echoed against
// golden listings with their segments and values, the edge cases of the
// reader, and every refusal with the card and the field it names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "solid/material/material_input.hpp"
#include "driver/program_reset.hpp"
#include "solid/material/material_records.hpp"
#include "tests/solid/material/material_fixture.hpp"

namespace golt {
namespace {

using test::material::Curve;
using test::material::line;
using test::material::MaterialDeck;
using test::material::MaterialTest;
using test::material::ShearLevel;
using test::material::StretchLevel;
using test::solid::stop_of;

std::string deck(const std::string& name) {
  return test::read_file(test::source_path("tests/solid/material/decks/" + name));
}

class MaterialInput : public MaterialTest {};

// A hysteretic material for a spatial problem, stretch levels in the order
// 2, 1, a one-point compressibility curve declared with 0 points, a shear
// curve spanning zero and a reverse level card whose SHEARMAX is not read.
TEST_F(MaterialInput, HystereticMaterialReadAndEchoed) {
  read(deck("hysteretic_material.dat"), 3);
  EXPECT_EQ(listing(), deck("hysteretic_material.lst"));
  const HOLZMT_t& m = HOLZMT;
  EXPECT_EQ(m.NPTMAXC, 1);  // -1 with 0 points reads one
  EXPECT_EQ(m.IRATIO, 1);
  const HolzArrays a = arrays();
  const StretchShape st = stretch_shape();
  const ShearShape sh = shear_shape();
  EXPECT_EQ(a.DENS[0], 1.05);
  // Level numbers place the levels.
  EXPECT_EQ(a.NCURV[0], 2);
  EXPECT_EQ(a.NCURV[1], 1);
  EXPECT_EQ(a.STRETCHMAX[1], 1.8);
  EXPECT_EQ(a.STRL[st.curve(1, 2, 1, 2, 2)], 5.0);
  EXPECT_EQ(a.STRR[st.curve(2, 2, 1, 2, 2)], 1.0);
  EXPECT_EQ(a.STRL[st.curve(1, 1, 1, 3, 1)], 1.5);
  EXPECT_EQ(a.NPSTL[st.count(1, 1, 1)], 3);
  EXPECT_EQ(a.NPSTR[st.count(2, 1, 2)], 2);
  EXPECT_EQ(a.RATIO[st.ratio(1, 1, 2, 2)], 1.5);
  EXPECT_EQ(a.RATIO[st.ratio(2, 1, 2, 1)], 1.0);
  EXPECT_EQ(a.COMPC[1], 3000.0);
  EXPECT_EQ(a.SHEARMAX[0], 0.25);
  EXPECT_EQ(a.SHL[sh.curve(1, 3, 1, 2)], -1.0);
  EXPECT_EQ(a.SHR[sh.curve(1, 2, 2, 2)], 2.0);
  // Zero-shear stresses: as read, zero, and inside the curve spanning zero.
  EXPECT_EQ(m.SHZERO(1, 1), 0.5);
  EXPECT_EQ(m.SHZERO(1, 2), 0.0);
  EXPECT_NEAR(m.SHZERO(1, 3), 0.0, 1e-15);
  // Every segment carved, in the order of the table.
  const std::int32_t order[] = {LDENS,    m.LNCURV, m.LSTRL,  m.LNPSTL, m.LSTRR,  m.LNPSTR, m.LSTRMX,
                                m.LRATIO, m.LCOMPC, m.LSHRL,  m.LNPSHL, m.LSHRR,  m.LNPSHR, m.LSHRMX};
  for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  EXPECT_GE(LMAX, m.LSHRMX + 2);
}

// No hysteresis, a plane problem with one shear curve, the penalty flag with
// a blank factor: segments not carved point at the next free word.
TEST_F(MaterialInput, PlainMaterialReadAndEchoed) {
  read(deck("plain_material.dat"), 2);
  EXPECT_EQ(listing(), deck("plain_material.lst"));
  const HOLZMT_t& m = HOLZMT;
  EXPECT_EQ(m.PENALTYFAH, 100000.0);
  EXPECT_EQ(m.POISSONH, 0.49);
  // From word 1001: density 1001, NCURV 1003, STRL 1005 (8 reals), NPSTL 1021
  // (2 integers), no reverse curves (1023), STRETCHMAX 1023, RATIO 1025 (4
  // reals), no compressibility curve (1033), SHL 1033 (4 reals), NPSHL 1041,
  // no reverse shear (1042), SHEARMAX 1043.
  EXPECT_EQ(LDENS, 1001);
  const std::int32_t got[] = {m.LNCURV, m.LSTRL,  m.LNPSTL, m.LSTRR, m.LNPSTR, m.LSTRMX, m.LRATIO,
                              m.LCOMPC, m.LSHRL,  m.LNPSHL, m.LSHRR, m.LNPSHR, m.LSHRMX};
  const std::int32_t want[] = {1003, 1005, 1021, 1023, 1023, 1023, 1025, 1033, 1033, 1041, 1042, 1042, 1043};
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(got[i], want[i]) << i;
  EXPECT_EQ(LMAX, 1045);
  EXPECT_EQ(arrays().STRR, nullptr);
}

// The pieces on a caller's own arrays: HOLZCV on the plain deck without its
// control card (the control values set in HOLZMT), HOLZC1 for the second
// level of two, HOLZC2 for a curve of two points.
TEST_F(MaterialInput, PiecesOnTheCallersArrays) {
  HOLZMT_t& m = HOLZMT;
  m.ISTRTYPE = 2, m.NLEVELSTR = 1, m.NCURVESTR = 1, m.NPTMAXSTR = 2, m.ISHRTYPE = 2, m.NLEVELSH = 1;
  m.NPTMAXSH = 2, m.NCOMPONSH = 1, m.IPENALTYH = 1, m.ICOMPRESH = 1, m.MIXHOLZ = 2, m.IPOISSON = 1;
  const StretchShape st = stretch_shape();
  const ShearShape sh = shear_shape();
  std::vector<double> dens(1), strl(st.curve_size()), smax(1), ratio(st.ratio_size()), shl(sh.curve_size()),
      shmax(1);
  std::vector<std::int32_t> ncurv(1), npstl(st.count_size()), npshl(sh.count_size());
  HOLZCVArgs a;
  a.ARR.DENS = dens.data(), a.ARR.NCURV = ncurv.data(), a.ARR.STRL = strl.data(), a.ARR.NPSTL = npstl.data();
  a.ARR.STRETCHMAX = smax.data(), a.ARR.RATIO = ratio.data(), a.ARR.SHL = shl.data();
  a.ARR.NPSHL = npshl.data(), a.ARR.SHEARMAX = shmax.data();
  a.IUNIT = DECK, a.IIZLAZ = LISTING;
  const std::string full = deck("plain_material.dat");
  open_deck(full.substr(full.find('\n') + 1));
  HOLZCV(a);
  const std::string golden = deck("plain_material.lst");
  EXPECT_EQ(listing(), golden.substr(golden.find(" DENSITY =")));
  EXPECT_EQ(strl[st.curve(2, 1, 1, 2, 2)], 2.5);
  EXPECT_EQ(npshl[0], 2);
  EXPECT_EQ(m.PENALTYFAH, 100000.0);
  EXPECT_EQ(m.SHZERO(1, 1), 0.0);

  const ShearShape two{2, 2, 3};
  std::vector<double> SH(two.curve_size());
  std::vector<std::int32_t> NPSH(two.count_size());
  open_deck("    1    1\n       0.1       2.0\n    2    3\n       0.0       0.0\n       0.1       1.0\n"
            "       0.3       4.0\n");
  HOLZC1(SH.data(), NPSH.data(), 2, 2, 3, DECK, LISTING, 2);
  EXPECT_EQ(NPSH[two.count(2, 1)], 1);
  EXPECT_EQ(NPSH[two.count(2, 2)], 3);
  EXPECT_EQ(SH[two.curve(2, 2, 3, 1)], 0.3);
  EXPECT_EQ(SH[two.curve(2, 1, 1, 2)], 2.0);

  std::vector<double> COMPC(4);
  open_deck("       0.0       0.0\n      0.02      40.0\n");
  HOLZC2(COMPC.data(), 2, DECK, LISTING);
  EXPECT_EQ(COMPC, (std::vector<double>{0.0, 0.0, 0.02, 40.0}));
}

MaterialDeck plain() {
  MaterialDeck d;
  StretchLevel l;
  l.fibre = {{1.0, line(1.0, 2.0, 10.0)}, {1.5, line(1.0, 2.0, 20.0)}};
  l.sheet = {{1.5, line(1.0, 2.0, 5.0)}, {1.0, line(1.0, 2.0, 7.0)}};
  d.stretch = {l};
  ShearLevel s;
  s.curves.assign(3, Curve{0, line(0.0, 0.2, 10.0)});
  d.shear = {s};
  return d;
}

TEST_F(MaterialInput, EdgeCasesOfTheReader) {
  {
    SCOPED_TRACE("IPENALTYH = 0 keeps a blank penalty factor");
    MaterialDeck d = plain();
    read(d.text());
    EXPECT_EQ(HOLZMT.PENALTYFAH, 0.0);
  }
  {
    SCOPED_TRACE("IPENALTYH = 1 with PENALTYFAH = 1.0 takes 100000");
    MaterialDeck d = plain();
    d.IPENALTYH = 1, d.penalty = 1.0;
    read(d.text());
    EXPECT_EQ(HOLZMT.PENALTYFAH, 100000.0);
  }
  {
    SCOPED_TRACE("a plane problem accepts NCOMPONSH = 2");
    MaterialDeck d = plain();
    d.NCOMPONSH = 2;
    d.shear[0].curves.resize(2);
    read(d.text(), 2);
    EXPECT_EQ(HOLZMT.NCOMPONSH, 2);
  }
  {
    SCOPED_TRACE("two shear levels: SHEARMAX by level, curves by position");
    MaterialDeck d = plain();
    d.shear.push_back(d.shear[0]);
    d.shear[1].max = 0.7;
    d.shear[1].curves[1] = Curve{0, line(0.0, 0.2, 30.0)};
    read(d.text());
    const HolzArrays a = arrays();
    const ShearShape sh = shear_shape();
    EXPECT_EQ(a.SHEARMAX[1], 0.7);
    EXPECT_EQ(a.SHL[sh.curve(2, 2, 2, 2)], 6.0);
    EXPECT_EQ(a.SHL[sh.curve(1, 2, 2, 2)], 2.0);
  }
  {
    // Next to the refused curve that ends at its stress at zero shear: the
    // same curve without hysteresis (never rescaled), a hysteretic curve
    // that ends at its zero-shear stress 0 (nothing to rescale) and one that
    // starts above zero and rises (rescaled).
    SCOPED_TRACE("loading shear curves a first loading never rescales, or can");
    for (const int ishrtype : {2, 1})
      for (const test::material::Points& p :
           {test::material::Points{{0.0, 2.0}, {1.0, 2.0}}, {{0.0, 0.0}, {0.5, 1.0}, {1.0, 0.0}},
            {{0.0, 2.0}, {0.5, 4.0}, {1.0, 8.0}}}) {
        if (ishrtype == 1 && p[0].second == 2.0 && p.back().second == 2.0) continue;
        MaterialDeck d = plain();
        d.ISHRTYPE = ishrtype;
        d.shear[0].curves[0].points = p;
        d.shear_reverse = d.shear;
        read(d.text());
        EXPECT_EQ(HOLZMT.SHZERO(1, 1), p[0].second);
        reset_common_records();
      }
  }
}

TEST_F(MaterialInput, SpatialProblemRefusesNCOMPONSH4WithItsBlock) {
  MaterialDeck d = plain();
  d.NCOMPONSH = 4;
  open_deck(d.text());
  const auto s = stop_of([&] { HOLZIN(nullptr, LMAX, LDENS, DECK, LISTING, NTOT, 3); });
  EXPECT_EQ(s.status, EXIT_INPUT);
  const std::string l = listing();
  const std::string block =
      "    0 - COMPRESSIBLITY CURVES USED, 1 - POISSON RATIO\n"
      " NUMBER OF POINTS ON COMPRESSIBILITY CURVES....     NPTMAXC=    0\n"
      "    ISED FOR IPENALTYH=-1,INPUT 0-CHANGED TO 1,  ALL LEVELS\n"
      "\n INCORECT DATA FOR NCOMPONSH FOR 3D MODEL\n"
      " OR INCORECT INPUT DATA, NCOMPONSH=    4\n STOP\n";
  ASSERT_GE(l.size(), block.size());
  EXPECT_EQ(l.substr(l.size() - block.size()), block) << l;
  EXPECT_EQ(s.console, "");
}

TEST_F(MaterialInput, RefusesWhatHasNoRoomOrNoMeaning) {
  struct Case {
    const char* what;
    std::function<void(MaterialDeck&)> change;
    const char* card;
    const char* field;
    std::int32_t NETIP = 3;
  } cases[] = {
      {"stretch model outside 1, 2", [](MaterialDeck& d) { d.ISTRTYPE = 3; }, "MATERIAL-CONTROL-CARD", "ISTRTYPE"},
      {"shear model outside 1, 2", [](MaterialDeck& d) { d.ISHRTYPE = 0; }, "MATERIAL-CONTROL-CARD", "ISHRTYPE"},
      {"penalty flag outside -2..1", [](MaterialDeck& d) { d.IPENALTYH = 2; }, "MATERIAL-CONTROL-CARD", "IPENALTYH"},
      {"compressible flag", [](MaterialDeck& d) { d.ICOMPRESH = 2; }, "MATERIAL-CONTROL-CARD", "ICOMPRESH"},
      {"mixed flag", [](MaterialDeck& d) { d.MIXHOLZ = 3; }, "MATERIAL-CONTROL-CARD", "MIXHOLZ"},
      {"Poisson flag", [](MaterialDeck& d) { d.IPOISSON = -1; }, "MATERIAL-CONTROL-CARD", "IPOISSON"},
      {"stretch points above 50", [](MaterialDeck& d) { d.NPTMAXSTR = 51; }, "MATERIAL-CONTROL-CARD", "NPTMAXSTR"},
      {"shear points above 50", [](MaterialDeck& d) { d.NPTMAXSH = 51; }, "MATERIAL-CONTROL-CARD", "NPTMAXSH"},
      {"compressibility points above 50", [](MaterialDeck& d) { d.NPTMAXC = 51; }, "MATERIAL-CONTROL-CARD",
       "NPTMAXC"},
      {"more than 5 shear levels", [](MaterialDeck& d) { d.NLEVELSH = 6; }, "MATERIAL-CONTROL-CARD", "NLEVELSH"},
      {"more than 6 shear curves (plane)", [](MaterialDeck& d) { d.NCOMPONSH = 7; }, "MATERIAL-CONTROL-CARD",
       "NCOMPONSH", 2},
      {"no stretch level", [](MaterialDeck& d) { d.NLEVELSTR = 0; }, "MATERIAL-CONTROL-CARD", "NLEVELSTR"},
      {"hysteretic model with more than 6 curves per level",
       [](MaterialDeck& d) { d.ISTRTYPE = 1, d.NCURVESTR = 7; }, "MATERIAL-CONTROL-CARD", "NCURVESTR"},
      {"stretch level number outside the levels", [](MaterialDeck& d) { d.stretch[0].number = 2; },
       "STRETCH-LEVEL-CARD", "L"},
      {"stretch level given twice",
       [](MaterialDeck& d) { d.stretch.push_back(d.stretch[0]); }, "STRETCH-LEVEL-CARD", "L"},
      {"more curves than NCURVESTR", [](MaterialDeck& d) { d.NCURVESTR = 1; }, "STRETCH-LEVEL-CARD", "NCURV"},
      {"a level without curves", [](MaterialDeck& d) { d.stretch[0].count = 0; }, "STRETCH-LEVEL-CARD", "NCURV"},
      {"curve number not its position", [](MaterialDeck& d) { d.stretch[0].fibre[0].number = 2; },
       "STRETCH-CURVE-CARD", "ICUR"},
      {"more points than declared", [](MaterialDeck& d) { d.NPTMAXSTR = 1; }, "STRETCH-CURVE-CARD", "NPT"},
      {"a curve of no point", [](MaterialDeck& d) { d.stretch[0].sheet[1].count = 0; }, "STRETCH-CURVE-CARD",
       "NPT"},
      {"fibre ratios not increasing", [](MaterialDeck& d) { d.stretch[0].fibre[1].ratio = 1.0; },
       "STRETCH-CURVE-CARD", "RATIO"},
      {"sheet ratios not decreasing", [](MaterialDeck& d) { d.stretch[0].sheet[1].ratio = 2.0; },
       "STRETCH-CURVE-CARD", "RATIO"},
      {"repeated stretch", [](MaterialDeck& d) { d.stretch[0].fibre[0].points = {{1.0, 0.0}, {1.0, 2.0}}; },
       "STRETCH-POINT-CARD", "STRETCH"},
      {"descending stretch",
       [](MaterialDeck& d) { d.stretch[0].sheet[0].points = {{1.0, 0.0}, {1.5, 2.0}, {1.2, 3.0}}; },
       "STRETCH-POINT-CARD", "STRETCH"},
      {"one-point stretch curve at 0", [](MaterialDeck& d) { d.stretch[0].fibre[0].points = {{0.0, 2.0}}; },
       "STRETCH-POINT-CARD", "STRETCH"},
      {"one-point shear curve at 0", [](MaterialDeck& d) { d.shear[0].curves[2].points = {{0.0, 2.0}}; },
       "SHEAR-POINT-CARD", "SHEAR AMOUNT"},
      {"descending shear amount",
       [](MaterialDeck& d) { d.shear[0].curves[1].points = {{0.1, 0.0}, {0.0, 2.0}}; }, "SHEAR-POINT-CARD",
       "SHEAR AMOUNT"},
      {"shear level number not its position",
       [](MaterialDeck& d) {
         d.shear.push_back(d.shear[0]);
         d.shear[0].number = 2, d.shear[1].number = 1;
       },
       "SHEAR-LEVEL-CARD", "L"},
      {"reverse shear level number not its position",
       [](MaterialDeck& d) {
         d.ISHRTYPE = 1;
         d.shear_reverse = d.shear;
         d.shear_reverse[0].number = 3;
       },
       "SHEAR-LEVEL-CARD", "L"},
      {"shear curve number not its position", [](MaterialDeck& d) { d.shear[0].curves[1].number = 3; },
       "SHEAR-CURVE-CARD", "ICUR"},
      {"more shear points than declared", [](MaterialDeck& d) { d.NPTMAXSH = 1; }, "SHEAR-CURVE-CARD", "NPT"},
      // A first loading rescales a hysteretic loading curve by yN / (yN -
      // SHZERO): a curve that ends at its stress at zero shear has none
      // (the routines returned -nan for it).
      {"hysteretic loading shear curve ending at its zero-shear stress",
       [](MaterialDeck& d) {
         d.ISHRTYPE = 1;
         d.shear_reverse = d.shear;
         d.shear[0].curves[1].points = {{0.0, 2.0}, {1.0, 2.0}};
       },
       "SHEAR-POINT-CARD", "STRESS"},
      {"hysteretic loading shear curve back at its zero-shear stress",
       [](MaterialDeck& d) {
         d.ISHRTYPE = 1;
         d.shear_reverse = d.shear;
         d.shear[0].curves[0].points = {{0.0, 2.0}, {0.5, 4.0}, {1.0, 2.0}};
       },
       "SHEAR-POINT-CARD", "STRESS"},
      {"descending compressibility curve",
       [](MaterialDeck& d) {
         d.IPENALTYH = -1, d.NPTMAXC = 2;
         d.compressibility = {{0.01, 1.0}, {0.0, 0.0}};
       },
       "COMPRESSIBILITY-POINT-CARD", "VOLUMETRIC STRAIN"},
      {"deck ends before the last shear curve", [](MaterialDeck& d) { d.shear[0].curves.pop_back(); },
       "SHEAR-CURVE-CARD", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MaterialDeck d = plain();
    c.change(d);
    open_deck(d.text());
    LMAX = FIRST_FREE;
    const auto s = stop_of([&] { HOLZIN(nullptr, LMAX, LDENS, DECK, LISTING, NTOT, c.NETIP); });
    EXPECT_EQ(s.status, EXIT_INPUT);
    const std::string want = std::string(", ") + c.card + (c.field ? std::string(", field ") + c.field + ":" : ":");
    EXPECT_NE(s.console.find("*** INPUT ERROR in deck line"), std::string::npos) << s.console;
    EXPECT_NE(s.console.find(want), std::string::npos) << s.console;
    reset_common_records();
  }
  // A field that is not a number.
  std::string text = plain().text();
  text.replace(5, 5, "   ab");
  open_deck(text);
  const auto s = stop_of([&] { HOLZIN(nullptr, LMAX, LDENS, DECK, LISTING, NTOT, 3); });
  EXPECT_EQ(s.status, EXIT_INPUT);
  EXPECT_NE(s.console.find("deck line 1, MATERIAL-CONTROL-CARD, field NLEVELSTR"), std::string::npos) << s.console;
}


// A hysteretic loading curve of one point is one stress at every shear: a
// first loading cannot rescale it, and the advice is to give more points
// (ending "at another stress" cannot be followed with one point).
TEST_F(MaterialInput, OnePointHystereticLoadingCurveAsksForMorePoints) {
  MaterialDeck d = plain();
  d.ISHRTYPE = 1;
  d.shear_reverse = d.shear;
  d.shear[0].curves[0].points = {{0.5, 2.0}};
  open_deck(d.text());
  LMAX = FIRST_FREE;
  const auto s = stop_of([&] { HOLZIN(nullptr, LMAX, LDENS, DECK, LISTING, NTOT, 3); });
  EXPECT_EQ(s.status, EXIT_INPUT);
  EXPECT_NE(s.console.find("SHEAR-POINT-CARD, field STRESS:"), std::string::npos) << s.console;
  EXPECT_NE(s.console.find("give the curve two or more points"), std::string::npos) << s.console;
  EXPECT_EQ(s.console.find("another stress"), std::string::npos) << s.console;
  reset_common_records();
}

}  // namespace
}  // namespace golt
