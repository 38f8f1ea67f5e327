// The deck echo against golden listings (English through the golt
// executable, the second language through the card readers in process), the
// values the readers store, and the control blocks packed at the end of a
// full deck.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "driver/console_dialogue.hpp"
#include "base/control_blocks.hpp"
#include "driver/control_cards.hpp"
#include "driver/element_loop_dispatch.hpp"
#include "driver/main_program.hpp"
#include "driver/mesh_cards.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "support/deck_mutator.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using test::read_file;
using test::source_path;
using test::TempDir;
using test::write_file;

const char* const CAVITY = "tests/driver/input/decks/cavity9_check.dat";

// Compares a listing with its golden file; GOLT_WRITE_GOLDEN=1 rewrites the
// golden instead (after a deliberate change of a layout).
void expect_golden(const std::string& actual, const std::string& golden) {
  const auto path = source_path("tests/driver/input/golden/" + golden);
  if (const char* w = std::getenv("GOLT_WRITE_GOLDEN"); w && std::string(w) == "1") write_file(path, actual);
  EXPECT_EQ(actual, read_file(path)) << golden;
}

TEST(DeckEcho, EnglishListingOfACheckOnlyDeckMatchesTheGolden) {
  TempDir dir;
  write_file(dir / "cavity.dat", read_file(source_path(CAVITY)));
  const test::RunResult r = test::run_golt(dir.path(), "cavity.dat\n\n\n");
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  expect_golden(read_file(dir / "cavity.lst"), "cavity9_check.en.lst");
  // The check-only run still leaves the mesh datasets in the graphics file.
  EXPECT_FALSE(read_file(dir / "cavity.unv").empty());
}

// A positive EPSTR is kept however fine, and the listing echoes it; blank or
// 0 takes the default 1E-3 whatever EPSTA holds (a tolerance of 0 could
// never be met).
TEST(DeckValues, RelativeToleranceIsKeptAsWrittenAndOnlyBlankOrZeroTakesItsDefault) {
  struct Case {
    const char* epsta;
    const char* epstr;
    const char* echo;
  };
  for (const Case& c : {Case{"   1.0E-12", "   1.0E-11", "EPSTR = 1.000D-11"},
                        Case{"    1.0E-6", "   1.0E-16", "EPSTR = 1.000D-16"},
                        Case{"   1.0E-12", "          ", "EPSTR = 1.000D-03"},
                        Case{"   1.0E-12", "       0.0", "EPSTR = 1.000D-03"}}) {
    TempDir dir;
    std::vector<std::string> lines = test::lines_of(read_file(source_path(CAVITY)));
    lines[4] = std::string("    0    0    1    0") + c.epsta + c.epstr + "    0    0    0    0    1   0.50000";
    std::string deck;
    for (const std::string& l : lines) deck += l + "\n";
    write_file(dir / "cavity.dat", deck);
    const test::RunResult r = test::run_golt(dir.path(), "cavity.dat\n\n\n");
    ASSERT_EQ(r.status, 0) << c.epstr << "\n" << r.out << r.err;
    EXPECT_NE(read_file(dir / "cavity.lst").find(c.echo), std::string::npos) << "EPSTR field '" << c.epstr << "'";
  }
}

// The WALL-MOTION-CARDs are echoed on the listing, every field under its
// name to six digits, in both layouts: MODMOT = 4 (two cards; the mesh
// stays) and 3 (three cards; the inflow sections' inner nodes 2 and 5
// fixed, as the motion needs).
TEST(DeckEcho, WallMotionCardsAreEchoedWithTheirValues) {
  struct Case {
    const char* group;
    const char* cards;
    std::vector<const char*> echoed;
  };
  const Case cases[] = {
      {"    2         2    0    4",
       "     2.500 0.1234567 0.5000000 1.2500000 0.0100000 0.0200000 0.0300000    1\n"
       "    2    3 0.1000000 0.2000000     7.500    4 0.3000000 0.4000000    5    0",
       {"W A L L   M O T I O N   D A T A", "MODMOT =    4", "WALL-MOTION-CARD 1", "TPERM   =  2.50000D+00",
        "VOLCHG  =  1.23457D-01", "WMP14   =  5.00000D-01", "DMOT    =  1.25000D+00", "WMP16   =  1.00000D-02",
        "WMP17   =  2.00000D-02", "WMP18   =  3.00000D-02", "WMP31   =            1", "WALL-MOTION-CARD 2",
        "NODLIN  =            2", "WMP28   =            3", "WMP19   =  1.00000D-01", "WMP20   =  2.00000D-01",
        "WMP21   =  7.50000D+00", "WMP26   =            4", "VOLBAS  =  3.00000D-01", "WMP25   =  4.00000D-01",
        "WMP29   =            5", "WMP30   =            0"}},
      {"    2         2    0    3",
       "     1.000    6 0.5000000 0.2500000 1.000E-03\n"
       "     0.100    30.000     0.300    2    7     0.400     0.500     0.600\n"
       "     1.000     2.000    45.000    90.000",
       {"MODMOT =    3", "WALL-MOTION-CARD 3", "TPERM   =  1.00000D+00", "WMP26   =            6",
        "VOLBAS  =  5.00000D-01", "WMP25   =  2.50000D-01", "WMP10   =  1.00000D-03", "WMP01   =  1.00000D-01",
        "WMP02   =  3.00000D+01", "WMP03   =  3.00000D-01", "NODACR  =            2", "WMP09   =            7",
        "WMP11   =  4.00000D-01", "WMP12   =  5.00000D-01", "WMP13   =  6.00000D-01", "WMP04   =  1.00000D+00",
        "WMP05   =  2.00000D+00", "WMP06   =  4.50000D+01", "WMP07   =  9.00000D+01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    TempDir dir;
    std::vector<std::string> lines = test::lines_of(read_file(source_path("tests/driver/input/decks/channel_check.dat")));
    lines[14] = std::string(c.group) + "\n" + c.cards;  // the GROUP-CARD (deck line 15) and its motion cards
    lines[8] = "2 1 1 1 0 1  1.0 0.0 0.0";             // the sections' inner nodes, fixed
    lines[12] = "5 1 1 1 0 1  1.0 1.0 0.0";
    std::string deck;
    for (const std::string& l : lines) deck += l + "\n";
    write_file(dir / "channel.dat", deck);
    const test::RunResult r = test::run_golt(dir.path(), "channel.dat\n\n\n");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const std::string listing = read_file(dir / "channel.lst");
    for (const char* e : c.echoed) EXPECT_NE(listing.find(e), std::string::npos) << e << "\n" << listing.substr(0, 6000);
    // The graphics file still begins with its first dataset.
    EXPECT_EQ(read_file(dir / "channel.unv").rfind("    -1\n", 0), 0u);
  }
}

// Reads the cavity deck through the card readers in the order of the deck
// reader, in the language ISRPS, into vectors standing for the segments.
struct CavityInput {
  BasicData1 B;
  std::int32_t METOD = 0, IFORM = 0, MAXIT = 0, MBAND = 0, IALFA = 0, IREST = -1;
  double EPSTA = 0, EPSTR = 0;
  std::vector<double> DT;
  std::vector<std::int32_t> NKORP, ID, IDKOD, NEL, NZAD, ITFMAX, NGPSIL;
  std::vector<double> CORD, ZADVR, TABF;
  std::int32_t NEQF = 0, NETIP = 0, NET = 0, INDAX = 0, NP2DMX = 0, NUMZAD = 0, NUMST = 0, NTABFT = 0,
               MAXTFT = 0;
  double PENALT = -1;
  LastMaterial mat;
  int stop_status = -1;
};

CavityInput read_cavity(std::int32_t ISRPS, const std::string& listing) {
  reset_common_records();
  LANGUG.ISRPS = ISRPS;
  INPFOR.INDFOR = 2;
  CavityInput c;
  std::string error;
  EXPECT_TRUE(fio::open_unit(57, {source_path(CAVITY).string(), fio::Status::Old}, &error)) << error;
  EXPECT_TRUE(fio::open_unit(56, {listing, fio::Status::New}, &error)) << error;
  PRBANR(ISRPS, 56);
  std::string title;
  RDHEAD(57, title, 56, ISRPS);
  RDFORM(57, INPFOR.INDFOR, 56, ISRPS);
  read_basic_data_1(57, c.B, 56, ISRPS);
  RDBAS2(57, c.METOD, c.IFORM, c.MAXIT, c.EPSTA, c.EPSTR, c.MBAND, 56, ISRPS, c.IALFA);
  RDREST(57, c.IREST, 56, ISRPS);
  const std::int32_t NP = c.B.NP;
  c.DT.assign(c.B.NPER, -1.0);
  c.NKORP.assign(c.B.NPER, -1);
  RDPERI(c.DT.data(), c.B.NPER, c.NKORP.data(), 57, 56, ISRPS);
  c.ID.assign(6 * NP, 0);
  c.IDKOD.assign(6 * NP, 0);
  c.CORD.assign(3 * NP, 0.0);
  read_node_cards(57, NP, IView2(c.ID.data(), 6, NP), RView2(c.CORD.data(), 3, NP),
                  IView2(c.IDKOD.data(), 6, NP), c.NEQF, c.B.IPENAL, c.B.INDFL, 56, ISRPS);
  RDGRUP(57, c.NETIP, c.NET, c.INDAX, c.NP2DMX, c.PENALT, 56, ISRPS);
  c.NEL.assign((c.NP2DMX + 1) * c.NET, 0);
  RDELEM(IView2(c.NEL.data(), c.NP2DMX + 1, c.NET), c.NET, c.NETIP, c.NP2DMX, 57, 56, ISRPS, NP);
  read_material_cards(57, MATPRP.NMATT, INDFLB.INDFL, c.mat, 56, ISRPS);
  read_boundary_counts(57, c.NUMZAD, c.NUMST, 56, ISRPS);
  c.NZAD.assign(3 * c.NUMZAD, 0);
  c.ZADVR.assign(c.NUMZAD, 0.0);
  std::vector<long> lines;
  RDZAD(IView2(c.NZAD.data(), 3, c.NUMZAD), c.ZADVR.data(), c.NUMZAD, 57, 56, ISRPS, NP, lines);
  double uo, vo, wo, t;
  RDINIT(57, uo, vo, wo, t, 56, ISRPS);
  RDTFSZ(57, c.NTABFT, c.MAXTFT, 56, ISRPS);
  check_prescribed_functions(IView2(c.NZAD.data(), 3, c.NUMZAD), c.NUMZAD, c.NTABFT, lines);
  c.TABF.assign(2 * c.NTABFT * c.MAXTFT, 0.0);
  c.ITFMAX.assign(c.NTABFT, 0);
  RDTFUN(RView3(c.TABF.data(), 2, c.NTABFT, c.MAXTFT), c.ITFMAX.data(), c.NTABFT, 57, 56, ISRPS);
  c.NGPSIL.assign(8 * c.NUMST, 0);
  read_traction_cards(IView2(c.NGPSIL.data(), 8, c.NUMST), c.NUMST, c.NETIP, c.NET, NP, 57, 56, ISRPS);
  RDSTOP(57);
  try {
    CHKRST(c.IREST, 56, ISRPS);
  } catch (const RunStop& s) {
    c.stop_status = s.status;
  }
  fio::close_all();
  return c;
}

TEST(DeckEcho, SecondLanguageListingMatchesTheGolden) {
  TempDir dir;
  read_cavity(0, (dir / "cavity.lst").string());
  expect_golden(read_file(dir / "cavity.lst"), "cavity9_check.l0.lst");
  reset_common_records();
}

TEST(DeckValues, CardsLandInTheirRecordsAndTables) {
  TempDir dir;
  const CavityInput c = read_cavity(1, (dir / "cavity.lst").string());
  EXPECT_EQ(c.stop_status, EXIT_NORMAL);  // IREST = 0: the check-only stop
  // BASIC-DATA-2: EPSTA given, EPSTR blank still takes its default.
  EXPECT_EQ(c.EPSTA, 1.0e-6);
  EXPECT_EQ(c.EPSTR, 0.0010000000474974513);
  EXPECT_EQ(c.METOD, 1);
  EXPECT_EQ(c.IALFA, 1);
  EXPECT_EQ(c.MAXIT, 15);
  EXPECT_EQ(c.IFORM, 1);
  EXPECT_EQ(SPRSOL.INDSPA, 1);
  EXPECT_EQ(SPRSOL.IUSPA1, 987);
  EXPECT_EQ(SPRSOL.IUSPA2, 988);
  EXPECT_EQ(SEGPAR.RELAXW, 0.5);
  // TIME-STEP-CARDs: "12345" in a D10.3 field has three implied decimals.
  ASSERT_EQ(c.DT.size(), 2u);
  EXPECT_EQ(c.NKORP[0], 2);
  EXPECT_EQ(c.DT[0], 0.05);
  EXPECT_EQ(c.NKORP[1], 4);
  EXPECT_DOUBLE_EQ(c.DT[1], 12.345);
  // Nodes given in reverse order: equations follow the cards; node 1's
  // fixed pressure has none, nor have the mid-side and centre nodes, which
  // carry no pressure; the potential never has one.
  IView2 ID(const_cast<std::int32_t*>(c.ID.data()), 6, 9);
  EXPECT_EQ(ID(3, 9), 0);  // w fixed everywhere (a plane deck)
  EXPECT_EQ(ID(4, 9), 1);  // first card: node 9, p, T free
  EXPECT_EQ(ID(5, 9), 2);
  EXPECT_EQ(ID(1, 5), 7);  // node 5 is the fifth card: 2 + 1 + 2 + 1 equations before it
  EXPECT_EQ(ID(4, 1), 0);
  EXPECT_EQ(ID(4, 8), 0);
  EXPECT_EQ(ID(6, 5), 0);
  EXPECT_EQ(c.NEQF, 8 + 2 + 3);   // T but at node 1, u and v at node 5, p at corners 9, 7, 3
  EXPECT_EQ(c.IDKOD[6 * 8 + 5], 1);  // IDKOD(6,9): the forced code
  // The 9-node element keeps the material of its first card in word 10.
  ASSERT_EQ(c.NP2DMX, 9);
  const std::int32_t expected_row[10] = {9, 7, 1, 3, 8, 4, 2, 6, 5, 2};
  for (int w = 0; w < 10; ++w) EXPECT_EQ(c.NEL[w], expected_row[w]) << "word " << w + 1;
  // Materials: per-material tables, the last one for the control blocks.
  EXPECT_EQ(MATPRP.NMATT, 2);
  EXPECT_EQ(MATPRP.DENS[1], 2000.0);
  EXPECT_DOUBLE_EQ(MATPRP.CONDUC[1], 1.2);
  EXPECT_EQ(MATPRP.SPECH[0], 4180.0);
  EXPECT_DOUBLE_EQ(MATPRP.AMIMAT[1], 2.0e-3);
  EXPECT_DOUBLE_EQ(c.mat.GY, -9.81);
  EXPECT_DOUBLE_EQ(c.mat.TETA0, 20.0);
  // Prescribed values, the slash ending the second card early.
  EXPECT_EQ(c.NZAD, (std::vector<std::int32_t>{7, 1, 1, 9, 1, 1}));
  EXPECT_EQ(c.ZADVR, (std::vector<double>{1.0, 1.0}));
  // Time function with a comment card between its points.
  EXPECT_EQ(c.ITFMAX[0], 3);
  EXPECT_EQ(c.TABF, (std::vector<double>{0.0, 0.0, 1.0, 1.0, 1000.0, 1.0}));
  // Plane surface traction: five words.
  EXPECT_EQ(c.NGPSIL, (std::vector<std::int32_t>{1, 9, 7, 1, 0, 0, 0, 0}));
  reset_common_records();
}

// A full deck (IREST = 1) in process: the console answers come from a file
// on standard input.
TEST(DeckControlBlocks, FullDeckPacksBothBlocks) {
  TempDir dir;
  write_file(dir / "golt.dat", read_file(source_path("tests/driver/input/decks/channel_run.dat")));
  write_file(dir / "answers", "\n\n\n");
  ASSERT_NE(std::freopen((dir / "answers").c_str(), "r", stdin), nullptr);
  reset_common_records();
  // Input refuses a problem without an element loop; this test is about
  // input alone, so a stand-in loop takes the place of one not yet built.
  const ElementLoopEntry saved = element_loop_entry(ElementLoop::ELEM2D);
  if (!saved.run) override_element_loop(ElementLoop::ELEM2D, {[](StepContext&, IterationState&) {}, false, false});
  std::int32_t LMAX = 1, NPER = 0;
  std::int32_t NKORP[MAX_PERIODS] = {};
  double DT[MAX_PERIODS] = {};
  try {
    INPCTL(NTOT, LMAX, NKORP, DT, NPER);
  } catch (const RunStop& s) {
    fio::close_all();
    override_element_loop(ElementLoop::ELEM2D, saved);
    FAIL() << "input stopped with status " << s.status;
  }
  fio::close_all();
  override_element_loop(ElementLoop::ELEM2D, saved);
  const ICONTR& ic = icontr_at(ints(LHEAD_WORD)[2]);
  const RCONTR& rc = rcontr_at(ints(LHEAD_WORD)[3]);
  EXPECT_EQ(NPER, 1);
  EXPECT_EQ(NKORP[0], 3);
  EXPECT_EQ(DT[0], 0.1);
  EXPECT_EQ(ic.NPT, 6);
  EXPECT_EQ(ic.NET, 2);
  EXPECT_EQ(ic.NETIP, 2);
  EXPECT_EQ(ic.NDIM, 4);
  EXPECT_EQ(ic.NDES, 16);
  EXPECT_EQ(ic.IDPRIT, 2);
  EXPECT_EQ(ic.MAXIT, 15);
  EXPECT_EQ(ic.IULAZ, 57);
  EXPECT_EQ(ic.IIZLAZ, 56);
  EXPECT_EQ(ic.NUMZAD, 2);
  EXPECT_EQ(ic.NTABFT, 1);
  EXPECT_EQ(ic.NTOT, NTOT);
  // INDFL = 1: per node vx, vy, p unless fixed (w fixed, a plane deck);
  // the codes fix 5 of them.
  EXPECT_EQ(ic.NEQF, 6 * 3 - 5);
  EXPECT_GT(ic.NWKF, ic.NEQF);
  EXPECT_EQ(ic.KKORAK, 0);
  // Segments in carving order, reals at odd words, the zero-length four equal.
  const std::int32_t order[] = {ic.LVREME, ic.LNTABF, ic.LID,  ic.LCORD,  ic.LNEL,   ic.LNZAD,
                                ic.LZADVR, ic.LTABF,  ic.LITFMA, ic.LNGPSI, ic.LMAXA, ic.LMHT,
                                ic.LTT1,   ic.LTT10,  ic.LCCORD, ic.LINDEL, ic.LSILE, ic.LGNODE};
  for (std::size_t i = 1; i < std::size(order); ++i) EXPECT_LE(order[i - 1], order[i]) << i;
  EXPECT_GE(ic.LVREME, 153);
  for (std::int32_t L : {ic.LVREME, ic.LCORD, ic.LZADVR, ic.LTABF, ic.LTT1, ic.LTT10, ic.LCCORD, ic.LSILE,
                         ic.LGNODE})
    EXPECT_EQ(L % 2, 1);
  EXPECT_EQ(ic.LSPAR1, ic.LAKc);
  EXPECT_EQ(ic.LIKc, ic.LROW);
  EXPECT_EQ(ic.LSPAR1, ic.LROW);
  EXPECT_GE(ic.LSPAR1, ic.LCCORD + 3 * 6 * 2);
  EXPECT_EQ(ic.LMAX, LMAX);
  EXPECT_EQ(ic.LMAX, ic.LGNODE + 12 * 6 * 2);
  EXPECT_EQ(ic.LIDBRZ, ic.LMHT + ic.NEQF + 1);  // no IDBRZ: a segment of length zero
  // The real block: the last material, the default tolerance, time 0.
  EXPECT_EQ(rc.GUSM, 1.0);
  EXPECT_EQ(rc.AMI, 0.01);
  EXPECT_DOUBLE_EQ(rc.FB3, -9.81);
  EXPECT_EQ(rc.EPSTR, 0.0010000000474974513);
  EXPECT_EQ(rc.CC, 0.0);
  EXPECT_EQ(rc.AKT, 0.0);
  EXPECT_EQ(rc.VVREME, 0.0);
  EXPECT_EQ(rc.PENALT, 0.0);
  reset_common_records();
}

}  // namespace
}  // namespace golt
