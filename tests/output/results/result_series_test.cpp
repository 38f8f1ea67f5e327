// The run's time series "<deck>.vtk.series": every printed step file with its
// time, opened by ParaView's own reader as one data set; a continued run's
// series covers the steps before it; two decks in one directory keep their
// own series.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/plane_deck.hpp"
#include "support/test_support.hpp"

namespace golt::test {
namespace {

using Entries = std::vector<std::pair<std::string, double>>;

Entries series_entries(const std::filesystem::path& file) {
  const std::string text = read_file(file);
  static const std::regex row(R"re("name" : "([^"]+)", "time" : ([-+0-9.eE]+))re");
  Entries out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), row); it != std::sregex_iterator(); ++it)
    out.emplace_back((*it)[1].str(), std::stod((*it)[2].str()));
  return out;
}

// A channel started from rest by its body force, VTK files at every step of
// two periods of different steps (0.25 then 0.5): the series names each file
// with its own time, and ParaView reads those times.
PlaneDeck channel() {
  PlaneDeck d;
  d.nx = 1, d.ny = 2, d.nodes = 9;
  d.nstac = 0, d.ibound = 1, d.nprint = 1;
  d.dens = 2.0, d.visc = 0.3, d.gx = 1.0;
  d.periods = {{3, 0.25}, {2, 0.5}};
  d.fixed = [](double, double y, int k) { return k <= 2 && (y == 0.0 || y == 1.0); };
  return d;
}

TEST(ResultSeries, NamesEveryStepFileWithItsTimeAndParaViewReadsThem) {
  TempDir dir;
  write_file(dir / "flow.dat", channel().text());
  const RunResult r = run_golt_with(dir.path(), {"flow.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const Entries e = series_entries(dir / "flow.vtk.series");
  const Entries expected = {{"GOLT0001.vtk", 0.25}, {"GOLT0002.vtk", 0.5}, {"GOLT0003.vtk", 0.75},
                            {"GOLT0004.vtk", 1.25}, {"GOLT0005.vtk", 1.75}};
  ASSERT_EQ(e.size(), expected.size());
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].first, expected[i].first);
    EXPECT_NEAR(e[i].second, expected[i].second, 1e-12) << i;
    EXPECT_TRUE(std::filesystem::exists(dir / e[i].first)) << e[i].first;
  }
  // The listing's list of files is that of a run without the series.
  EXPECT_EQ(read_file(dir / "flow.lst").find(".series"), std::string::npos);

  write_file(dir / "times.py",
             "import sys\n"
             "from paraview import simple\n"
             "r = simple.OpenDataFile(sys.argv[1])\n"
             "print(' '.join(repr(t) for t in r.TimestepValues))\n"
             "d = simple.servermanager.Fetch(r)\n"
             "print(d.GetNumberOfPoints(), d.GetPointData().HasArray('Velocities'))\n");
  const RunResult pv = run_command(dir.path(), "/usr/bin/python3 times.py flow.vtk.series 2>&1");
  ASSERT_EQ(pv.status, 0) << pv.out;
  std::istringstream lines(pv.out);
  std::string times_line, grid_line;
  std::getline(lines, times_line);
  std::getline(lines, grid_line);
  std::istringstream times(times_line);
  for (const auto& [name, t] : expected) {
    double read = -1.0;
    ASSERT_TRUE(times >> read) << pv.out;
    EXPECT_NEAR(read, t, 1e-12) << name;
  }
  EXPECT_EQ(grid_line, std::to_string(channel().np()) + " 1") << pv.out;
}

// IREST = 2 for the first period, IREST = 3 for the second: the continued
// run's series lists the first run's files and its own, each once. A second
// deck in the same directory writes a series of its own.
TEST(ResultSeries, ContinuedRunCoversTheWholeHistoryAndDecksKeepTheirOwn) {
  TempDir dir;
  PlaneDeck first = channel();
  first.periods = {{3, 0.25}};
  first.irest = 2;
  write_file(dir / "flow.dat", first.text());
  ASSERT_EQ(run_golt_with(dir.path(), {"flow.dat"}).status, 0);
  PlaneDeck second = channel();
  second.periods = {{2, 0.5}};
  second.irest = 3;
  write_file(dir / "flow.dat", second.text());
  const RunResult r = run_golt_with(dir.path(), {"flow.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out);
  const Entries e = series_entries(dir / "flow.vtk.series");
  const Entries expected = {{"GOLT0001.vtk", 0.25}, {"GOLT0002.vtk", 0.5}, {"GOLT0003.vtk", 0.75},
                            {"GOLT0004.vtk", 1.25}, {"GOLT0005.vtk", 1.75}};
  ASSERT_EQ(e.size(), expected.size()) << read_file(dir / "flow.vtk.series");
  for (std::size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e[i].first, expected[i].first);
    EXPECT_NEAR(e[i].second, expected[i].second, 1e-12) << i;
  }

  PlaneDeck other = channel();
  other.periods = {{1, 0.1}};
  write_file(dir / "other.dat", other.text());
  ASSERT_EQ(run_golt_with(dir.path(), {"other.dat"}).status, 0);
  const Entries o = series_entries(dir / "other.vtk.series");
  ASSERT_EQ(o.size(), 1u);
  EXPECT_NEAR(o[0].second, 0.1, 1e-12);
  EXPECT_EQ(series_entries(dir / "flow.vtk.series").size(), expected.size());
}

// --results=vtu: the binary step files hold the legacy files' points, cells
// and fields (to the legacy file's printed digits), ParaView reads their
// series with the same times, and the run's other files keep their bytes.
TEST(ResultSeries, BinaryVtuFilesHoldTheLegacyFilesResults) {
  TempDir legacy, binary;
  write_file(legacy / "flow.dat", channel().text());
  write_file(binary / "flow.dat", channel().text());
  ASSERT_EQ(run_golt_with(legacy.path(), {"flow.dat"}).status, 0);
  const RunResult r = run_golt_with(binary.path(), {"--results=vtu", "flow.dat"});
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_EQ(read_file(legacy / "flow.unv"), read_file(binary / "flow.unv"));
  EXPECT_FALSE(std::filesystem::exists(binary / "GOLT0001.vtk"));
  const Entries e = series_entries(binary / "flow.vtu.series");
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[4].first, "GOLT0005.vtu");
  EXPECT_NE(read_file(binary / "flow.lst").find("GOLT0005.vtu"), std::string::npos);

  write_file(binary / "compare.py",
             "import sys\n"
             "from paraview import simple, servermanager\n"
             "r = simple.OpenDataFile('flow.vtu.series')\n"
             "print(' '.join(repr(t) for t in r.TimestepValues))\n"
             "a = servermanager.Fetch(simple.OpenDataFile('GOLT0005.vtu'))\n"
             "b = servermanager.Fetch(simple.OpenDataFile(sys.argv[1]))\n"
             "assert a.GetNumberOfPoints() == b.GetNumberOfPoints() and a.GetNumberOfCells() == b.GetNumberOfCells()\n"
             "for i in range(a.GetNumberOfCells()):\n"
             "  ca, cb = a.GetCell(i), b.GetCell(i)\n"
             "  assert ca.GetCellType() == cb.GetCellType()\n"
             "  assert [ca.GetPointId(j) for j in range(ca.GetNumberOfPoints())] == "
             "[cb.GetPointId(j) for j in range(cb.GetNumberOfPoints())]\n"
             "worst = 0.0\n"
             "for name in ['Velocities', 'ElPotential', 'ShearStress', 'Pressures', 'Displacements']:\n"
             "  x, y = a.GetPointData().GetArray(name), b.GetPointData().GetArray(name)\n"
             "  for n in range(x.GetNumberOfTuples()):\n"
             "    for c in range(x.GetNumberOfComponents()):\n"
             "      u, v = x.GetComponent(n, c), y.GetComponent(n, c)\n"
             "      worst = max(worst, abs(u - v) / max(abs(v), 1e-300) if v != 0 else abs(u))\n"
             "print(worst)\n");
  const RunResult pv =
      run_command(binary.path(), "/usr/bin/python3 compare.py '" + (legacy / "GOLT0005.vtk").string() + "' 2>&1");
  ASSERT_EQ(pv.status, 0) << pv.out;
  std::istringstream lines(pv.out);
  std::string times_line, worst_line;
  std::getline(lines, times_line);
  std::getline(lines, worst_line);
  std::istringstream times(times_line);
  for (double t : {0.25, 0.5, 0.75, 1.25, 1.75}) {
    double read = -1.0;
    ASSERT_TRUE(times >> read) << pv.out;
    EXPECT_NEAR(read, t, 1e-12);
  }
  // The legacy file prints 9 digits; the binary file holds every bit.
  EXPECT_LT(std::stod(worst_line), 1e-8) << pv.out;
}

}  // namespace
}  // namespace golt::test
