// Interrupting a run: golt in a child process on a long transient deck gets
// SIGINT or SIGTERM. It ends with 130 or 143, the listing ends with the line
// that says where the run was stopped, and every file it leaves opens in its
// reader: the graphics file in the strict universal-file checker, the VTK
// step files in meshio. Ctrl-C at a console prompt ends the run as well and
// leaves an old listing as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <string>

#include "base/platform/stop.hpp"
#include "output/result_files.hpp"
#include "output/results/results_fixture.hpp"
#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

namespace fs = std::filesystem;
using test::GoltProcess;
using test::TempDir;

// Transient Poiseuille flow in a channel of 8 x 4 nine-node elements, far
// more steps than a test waits for.
std::string long_transient_deck(int ibound, int nprint) {
  test::PlaneDeck d;
  d.title = "LONG TRANSIENT CHANNEL";
  d.nodes = 9;
  d.nx = 8;
  d.ny = 4;
  d.W = 2.0;
  d.nstac = 0;
  d.periods = {{30000, 0.001}};
  d.nprint = nprint;
  d.ibound = ibound;
  d.epstr = 1e-6;
  d.fixed = [](double x, double y, int k) {
    return (k == 1 || k == 2) && (x == 0.0 || y == 0.0 || y == 1.0);
  };
  d.value = [](double x, double y, int k) { return (k == 1 && x == 0.0) ? 4 * y * (1 - y) : 0.0; };
  return d.text();
}

std::string last_line(const std::string& text) {
  if (text.empty() || text.back() != '\n') return "<no line end>";
  const auto start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1, text.size() - 1 - (start + 1));
}

int last_complete_step(const std::string& line) {
  std::smatch m;
  return std::regex_search(line, m, std::regex("THE LAST COMPLETE STEP IS (\\d+)")) ? std::stoi(m[1]) : -1;
}

TEST(Interruption, SigintStopsBetweenIterationsAndLeavesReadableStepFiles) {
  TempDir dir;
  test::write_file(dir / "long.dat", long_transient_deck(1, 1));
  GoltProcess run(dir.path(), "long.dat\n\n\n");
  ASSERT_TRUE(run.wait_until([&] { return fs::exists(dir / "GOLT0003.vtk"); })) << run.console();
  run.send(SIGINT);
  const test::RunResult r = run.finish();
  ASSERT_EQ(r.status, EXIT_SIGINT) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);

  // The interruption line ends the listing, behind a complete record, and
  // stands on the console.
  const std::string line = last_line(test::read_file(dir / "long.lst"));
  EXPECT_EQ(line.rfind(" *** RUN INTERRUPTED BY SIGINT ", 0), 0u) << line;
  EXPECT_NE(r.out.find(line + "\n"), std::string::npos);
  const int done = last_complete_step(line);
  ASSERT_GE(done, 3) << line;

  // The files of the complete steps are there, none of the step cut short.
  const std::string last = "GOLT" + DIGIT4(done) + ".vtk";
  EXPECT_FALSE(fs::exists(dir / ("GOLT" + DIGIT4(done + 1) + ".vtk")));
  for (const std::string& f : {std::string("GOLT0001.vtk"), last}) {
    auto v = results_test::run_reader("vtk", dir / f);
    ASSERT_EQ(v.status, 0) << f << "\n" << v.text;
    EXPECT_EQ(v.numbers({"POINTS"}), (std::vector<double>{17.0 * 9.0}));
  }
  auto g = results_test::run_reader("unv", dir / "long.unv");
  EXPECT_EQ(g.status, 0) << g.text;
}

TEST(Interruption, SigtermLeavesTheGraphicsFileWithWholeSteps) {
  TempDir dir;
  // NPRINT = 0: every step appends its universal datasets to the graphics file.
  test::write_file(dir / "long.dat", long_transient_deck(0, 0));
  GoltProcess run(dir.path(), "long.dat\n\n\n");
  const std::regex step4("STEP= +4\n");
  ASSERT_TRUE(run.wait_until([&] { return std::regex_search(run.console(), step4); })) << run.console();
  run.send(SIGTERM);
  const test::RunResult r = run.finish();
  ASSERT_EQ(r.status, EXIT_SIGTERM) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  const std::string line = last_line(test::read_file(dir / "long.lst"));
  EXPECT_EQ(line.rfind(" *** RUN INTERRUPTED BY SIGTERM ", 0), 0u) << line;
  const int done = last_complete_step(line);
  ASSERT_GE(done, 3) << line;
  auto g = results_test::run_reader("unv", dir / "long.unv");
  ASSERT_EQ(g.status, 0) << g.text;
  // One dataset of element pressures per complete step.
  int pressures = 0;
  for (const auto& row : g.with({"DS"})) pressures += row[2] == "57";
  EXPECT_EQ(pressures, done);
}

TEST(Interruption, CtrlCAtAPromptEndsTheRunAndKeepsTheOldListing) {
  TempDir dir;
  test::write_file(dir / "long.dat", long_transient_deck(1, 1));
  test::write_file(dir / "long.lst", "old listing\n");
  // Deck, listing, delete it: the graphics prompt then waits.
  GoltProcess run(dir.path(), "long.dat\n\n\n", true);
  ASSERT_TRUE(run.wait_until([&] { return run.console().find("FOR GRAPHICS") != std::string::npos; }));
  run.send(SIGINT);
  const test::RunResult r = run.finish();
  EXPECT_EQ(r.status, EXIT_SIGINT) << r.out;
  EXPECT_NE(r.out.find("RUN INTERRUPTED BY SIGINT AT THE CONSOLE DIALOGUE"), std::string::npos) << r.out;
  EXPECT_EQ(test::read_file(dir / "long.lst"), "old listing\n");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"long.dat", "long.lst"}));
}

}  // namespace
}  // namespace golt
