// Initial state: cleared records, copied coordinates, the per-node counts of
// plane and spatial meshes, and the initial-temperature file.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdint>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "driver/initial_state.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

struct State {
  int NP, NET, NP2DMX, NETIP, NEQF;
  std::vector<double> CORD, CCORD, TT1, SILE, GNODE;
  std::vector<std::int32_t> NEL, INDEL, ID;
  std::int32_t KKORAK = -5;
  double TIME = -5.0;

  State(int np, int net, int np2dmx, int netip, int neqf)
      : NP(np), NET(net), NP2DMX(np2dmx), NETIP(netip), NEQF(neqf),
        CORD(3 * np), CCORD(3 * np, -1.0), TT1(neqf + 1, -1.0), SILE(netip * np, -1.0),
        GNODE(12 * np, -1.0), NEL((np2dmx + 1) * net, 0), INDEL(np, -1), ID(6 * np, 1) {
    for (int i = 0; i < 3 * np; ++i) CORD[i] = 0.5 * i + 1.0;
  }
  void run() {
    INISTA(CORD.data(), CCORD.data(), NEL.data(), TT1.data(), INDEL.data(), SILE.data(), NET, NP,
           NEQF, NP2DMX, KKORAK, TIME, NETIP, GNODE.data(), ID.data());
  }
  double g(int i, int k, int n) const { return GNODE[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
  void wall(int N) { ID[6 * (N - 1)] = ID[6 * (N - 1) + 1] = ID[6 * (N - 1) + 2] = 0; }
};

class InitialState : public ::testing::Test {
 protected:
  void SetUp() override { reset_common_records(); }
  void TearDown() override { reset_common_records(); }
};

TEST_F(InitialState, PlaneMeshCountsElementsPerNodeAndClearsEverything) {
  // Two 4-node quadrilaterals side by side: nodes 1-6, the middle edge 2-5.
  State s(6, 2, 4, 2, 5);
  s.NEL = {1, 2, 5, 4, 1, 2, 3, 6, 5, 1};
  s.run();
  EXPECT_EQ(s.INDEL, (std::vector<std::int32_t>{1, 2, 1, 1, 2, 1}));
  EXPECT_EQ(s.KKORAK, 0);
  EXPECT_EQ(s.TIME, 0.0);
  EXPECT_EQ(s.CCORD, s.CORD);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(s.TT1[i], 0.0);
  EXPECT_EQ(s.TT1[5], -1.0);  // beyond NEQF: untouched
  for (double v : s.SILE) EXPECT_EQ(v, 0.0);
  for (double v : s.GNODE) EXPECT_EQ(v, 0.0);
}

TEST_F(InitialState, HexahedronCountsFacesWhollyOnTheWall) {
  // One brick; nodes 1, 2, 5, 6 (face F3: slots 1, 2, 5, 6) are wall nodes,
  // and node 3 too, which completes no face.
  State s(8, 1, 8, 3, 0);
  s.NEL = {1, 2, 3, 4, 5, 6, 7, 8, 1};
  for (int N : {1, 2, 5, 6, 3}) s.wall(N);
  s.run();
  EXPECT_EQ(s.INDEL, (std::vector<std::int32_t>{1, 1, 0, 0, 1, 1, 0, 0}));
}

TEST_F(InitialState, SpatialRowsWithZeroFifthWordAreSkipped) {
  State s(8, 1, 8, 3, 0);
  s.NEL = {1, 2, 3, 4, 0, 6, 7, 8, 1};
  for (int N = 1; N <= 8; ++N) s.wall(N);
  s.run();
  for (std::int32_t c : s.INDEL) EXPECT_EQ(c, 0);
}

TEST_F(InitialState, InitialTemperaturesFromTheFile) {
  test::TempDir dir;
  // Node 2 listed twice (the later value wins), node 3 not listed.
  test::write_file(dir / "INITIAL.UNV",
                   "  0.25D0\n         2\n 10.5\n         1\n -3.0E0\n         2\n 12.0\n");
  INIUNV.INITUN = 1;
  State s(3, 0, 4, 2, 0);
  s.run();
  EXPECT_EQ(INIUNV.TIMINI, 0.25);
  EXPECT_EQ(s.g(1, 5, 1), -3.0);
  EXPECT_EQ(s.g(2, 5, 1), -3.0);
  EXPECT_EQ(s.g(1, 5, 2), 12.0);
  EXPECT_EQ(s.g(2, 5, 2), 12.0);
  EXPECT_EQ(s.g(2, 5, 3), 0.0);
  for (int k : {1, 2, 3, 4, 6}) EXPECT_EQ(s.g(2, k, 2), 0.0);
}

TEST_F(InitialState, MissingFileMeansNoInitialTemperatures) {
  test::TempDir dir;
  INIUNV.INITUN = 1;
  State s(2, 0, 4, 2, 0);
  s.run();
  for (double v : s.GNODE) EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(fio::file_exists((dir / "INITIAL.UNV").string()));
  EXPECT_EQ(INIUNV.TIMINI, 0.0);
}

TEST_F(InitialState, NoFileIsOpenedWithoutTheRestartRequest) {
  test::TempDir dir;
  test::write_file(dir / "INITIAL.UNV", "garbage\n");
  State s(2, 0, 4, 2, 0);
  s.run();
  for (double v : s.GNODE) EXPECT_EQ(v, 0.0);
}

TEST_F(InitialState, MalformedFilesStopTheRun) {
  const std::vector<std::string> bad = {
      "0.0\n         1\n 1.0\n",                      // short: 2 nodes expected
      "0.0\n         3\n 1.0\n         1\n 1.0\n",    // node 3 outside 1..2
      "0.0\n         0\n 1.0\n         1\n 1.0\n",    // blank-as-zero node
      "0.0\n       1.5\n 1.0\n         1\n 1.0\n",    // not an integer
      "0.0\n         1\n abc\n         2\n 1.0\n",    // unreadable temperature
      "time\n         1\n 1.0\n         2\n 1.0\n",   // unreadable start time
  };
  for (const std::string& text : bad) {
    SCOPED_TRACE(text);
    test::TempDir dir;
    test::write_file(dir / "INITIAL.UNV", text);
    std::vector<double> gnode(24, 0.0);
    double timini = 0.0;
    EXPECT_THROW(read_initial_temperatures(gnode.data(), 2, timini), RunStop);
    fio::close_all();
  }
}

// A stop says what the file held against what NP needs, and the layout
// where a node-number record holds the temperature too (status 2).
TEST_F(InitialState, StopsSayWhatTheFileHeldAndItsLayout) {
  // NODES records of node numbers 1, 2, ... in columns 1-10, each followed
  // by AFTER (its temperature record, or the temperature on its own line).
  auto file = [](int nodes, const char* after) {
    std::string t = "0.0\n";
    for (int i = 1; i <= nodes; ++i) {
      char b[16];
      std::snprintf(b, sizeof b, "%10d", i);
      t += b + std::string(after);
    }
    return t;
  };
  auto pairs = [&](int n) { return file(n, "\n 20.0\n"); };
  auto one_line = [&](int n) { return file(n, "      20.0\n"); };
  struct Row {
    const char* what;
    std::string file;
    const char* says;
    bool layout;   // the layout named
  } rows[] = {
      {"40 node pairs for NP = 45", pairs(40),
       "INITIAL.UNV, RECORD 82: END OF FILE, NODE NUMBER EXPECTED: THE FILE HOLDS 40 NODE RECORDS (A NODE NUMBER "
       "AND ITS TEMPERATURE) AFTER ITS START TIME, WHERE NP = 45 NEEDS 45",
       false},
      {"the last temperature missing", pairs(44) + "        45\n",
       "RECORD 91: END OF FILE, TEMPERATURE EXPECTED: THE FILE HOLDS 44 NODE RECORDS (A NODE NUMBER AND ITS "
       "TEMPERATURE) AFTER ITS START TIME AND A NODE NUMBER, WHERE NP = 45 NEEDS 45",
       false},
      {"number and temperature on one line", one_line(45),
       "RECORD 47: END OF FILE, TEMPERATURE EXPECTED: THE FILE HOLDS 22 NODE RECORDS", true},
      {"number and temperature within columns 1-10", "0.0\n  1  20.0\n 20.0\n",
       "RECORD 2: NODE NUMBER (COLUMNS 1-10) UNREADABLE; RECORD 2 HOLDS A SECOND VALUE", true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test::TempDir dir;
    test::write_file(dir / "INITIAL.UNV", r.file);
    std::vector<double> gnode(12 * 45, 0.0);
    double timini = 0.0;
    testing::internal::CaptureStdout();
    int status = -1;
    try {
      read_initial_temperatures(gnode.data(), 45, timini);
    } catch (const RunStop& s) {
      status = s.status;
    }
    fio::flush_all();
    const std::string console = testing::internal::GetCapturedStdout();
    fio::close_all();
    EXPECT_EQ(status, 2);
    EXPECT_NE(console.find(r.says), std::string::npos) << console;
    EXPECT_EQ(console.find("HOLDS A SECOND VALUE AFTER ITS NODE NUMBER, BUT EACH NODE TAKES TWO RECORDS: ITS NUMBER "
                           "IN COLUMNS 1-10 ALONE ON ITS RECORD, ITS TEMPERATURE ON THE NEXT RECORD") !=
                  std::string::npos,
              r.layout)
        << console;
  }
  // The sound neighbour: 45 pairs read without a word.
  test::TempDir dir;
  test::write_file(dir / "INITIAL.UNV", pairs(45));
  std::vector<double> gnode(12 * 45, 0.0);
  double timini = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(read_initial_temperatures(gnode.data(), 45, timini));
  fio::flush_all();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  fio::close_all();
  EXPECT_EQ(gnode[12 * 44 + 9], 20.0);
}

// A missing file asked for (INITUN = 1) is warned of on the console and the
// listing (before: the listing only); the run goes on from 0.
TEST_F(InitialState, AMissingFileIsWarnedOfOnTheConsole) {
  test::TempDir dir;
  std::vector<double> gnode(24, 0.0);
  double timini = 0.0;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(read_initial_temperatures(gnode.data(), 2, timini));
  fio::flush_all();
  const std::string console = testing::internal::GetCapturedStdout();
  EXPECT_NE(console.find(" *** WARNING: NO FILE INITIAL.UNV: INITIAL TEMPERATURES ARE 0 (INITUN = 1 ON THE "
                         "RESTART-CARD ASKS FOR THE FILE IN THE WORKING DIRECTORY)"),
            std::string::npos)
      << console;
}

// The reading rules stay (the later value of a node wins, a node not listed
// starts at 0, records after the NP-th node are not read), but a file that
// does not list each node once is told of on the console and the listing.
TEST_F(InitialState, AFileThatDoesNotListEachNodeOnceIsWarnedOf) {
  auto records = [](const std::vector<int>& nodes) {
    std::string t = "0.0\n";
    double v = 10.0;
    for (int n : nodes) {
      char b[64];
      std::snprintf(b, sizeof b, "%10d\n %.1f\n", n, v);
      t += b;
      v += 10.0;
    }
    return t;
  };
  struct Row {
    const char* what;
    std::string file;
    std::vector<const char*> says;
    double node1;   // the start temperature of node 1
  } rows[] = {
      {"six records all naming node 1", records({1, 1, 1, 1, 1, 1}),
       {"LISTS NODE 1 TWICE (RECORDS 2 AND 4): THE LATER TEMPERATURE IS TAKEN; 5 NODE RECORDS IN ALL REPEAT A NODE",
        "GIVES NO TEMPERATURE TO 5 OF THE 6 NODES (THE FIRST NODE 2): THEY START AT 0"},
       60.0},
      {"twelve records for six nodes", records({1, 2, 3, 4, 5, 6, 6, 5, 4, 3, 2, 1}),
       {"HOLDS 12 MORE RECORDS (6 MORE NODES' NUMBER AND TEMPERATURE) AFTER THE TEMPERATURE OF ITS 6-TH NODE "
        "(FROM RECORD 14 ON): ONLY NP = 6 NODES ARE READ"},
       10.0},
      {"every node once, in any order", records({6, 5, 4, 3, 2, 1}), {}, 60.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    test::TempDir dir;
    test::write_file(dir / "INITIAL.UNV", r.file);
    std::vector<double> gnode(12 * 6, 0.0);
    double timini = -1.0;
    testing::internal::CaptureStdout();
    read_initial_temperatures(gnode.data(), 6, timini);
    fio::flush_all();
    const std::string console = testing::internal::GetCapturedStdout();
    fio::close_all();
    EXPECT_EQ(gnode[8], r.node1);
    for (const char* s : r.says) EXPECT_NE(console.find(s), std::string::npos) << s << "\n" << console;
    if (r.says.empty()) { EXPECT_EQ(console.find("WARNING"), std::string::npos) << console; }
  }
}

}  // namespace
}  // namespace golt
