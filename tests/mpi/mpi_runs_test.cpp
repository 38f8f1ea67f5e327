// golt-mpi under mpirun on 2 and 3 processes: the same answers as golt on
// the sparse path (plane and 3-D, steady and a transient that keeps its
// factors from step to step, and the solid model's solve), the memory
// report of every process, and every fault ending every process with the
// message golt gives.
//
// The runs oversubscribe (CI may have 2 cores) and allow root; each is a
// second or two. A run is started through the shell with `timeout`, so a
// hang fails the test instead of holding it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/platform/units.hpp"
#include "solvers/mumps_bridge.hpp"
#include "support/combination_rows.hpp"
#include "support/hexa_deck.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"
#include "mpi/mpi_runs.hpp"

namespace golt {
// The helpers the runs of this folder share (mpi_runs.hpp).
namespace mpi_test {

namespace fs = std::filesystem;
using test::RunResult;
using test::tail;

// The environment of every process under mpirun (and of golt-mpi started
// alone, which starts MPI all the same): root allowed; in the sanitizer
// build the address checks on and the leak checker off. The leak checker
// needs the full stack of every allocation to suppress OpenMPI's and
// MUMPS's own leaks (OpenMPI's libraries keep no frame pointers, and its
// plug-ins are unloaded before the check, so a short stack names no library
// to suppress), and unwinding each malloc so made the runs under mpirun
// 2.7 times slower (PETSc, hypre and OpenMPI allocate without pause); the
// runs of MPI_LEAK_ENV check for leaks on every route.
extern const std::string MPI_ENV =
    std::string("env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ASAN_OPTIONS=detect_leaks=0 ");
extern const std::string MPI_LEAK_ENV = std::string("env OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 ") +
                                        "ASAN_OPTIONS=detect_leaks=1:fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions=" +
                                        GOLT_LSAN_SUPPRESSIONS + ":print_suppressions=0 ";
// The ranks are not bound to cores: mpirun binds those of every run to the
// same first cores, where the runs of tests started side by side would
// queue while other cores idle.
extern const std::string MPIRUN = MPI_ENV + "mpirun --oversubscribe --bind-to none -np ";

std::string answers_to(const std::string& deck) { return deck + "\n\n\n\n\n"; }

// The console answers of a deck (its name, then the default file names) for
// the next run in DIR.
void write_answers(const fs::path& dir, const std::string& deck) {
  test::write_file(dir / ".stdin", answers_to(deck));
}

// PROGRAM on NP processes in DIR, on the answers written there; the run is
// killed after `limit` seconds (status 137).
RunResult mpirun(const fs::path& dir, int np, const std::string& program, int limit) {
  return test::run_command(dir, MPIRUN + std::to_string(np) + " " + program, limit);
}

RunResult run_alone(const fs::path& dir, const std::string& program) { return test::run_command(dir, program, 100); }

std::string read_or_empty(const fs::path& p) { return fs::exists(p) ? test::read_file(p) : std::string(); }

// --- the same answers -----------------------------------------------------------

// The deck solved by golt's own bridge in this process: the node records.
// The run ends with STATUS.
std::vector<double> sequential_records(const std::string& deck_text, int status, std::string* console,
                                       std::string* listing) {
  test::TempDir dir;
  test::write_file(dir / "case.dat", deck_text);
  testing::internal::CaptureStdout();
  const int ended = test::run_deck_in_process("case.dat");
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ended, status) << tail(out);
  if (console) *console = out;
  if (listing) *listing = read_or_empty(dir / "case.lst");
  return test::node_records();
}

// The node records the probe wrote.
std::vector<double> read_records(const fs::path& file) {
  std::vector<double> g;
  std::ifstream f(file, std::ios::binary);
  for (double v; f.read(reinterpret_cast<char*>(&v), sizeof v);) g.push_back(v);
  return g;
}

// The deck under mpirun through the parallel bridge (the probe runs the
// program as golt-mpi does and writes the node records).
std::vector<double> parallel_records(const std::string& deck_text, int np, std::string* console, bool krylov,
                                     int limit, std::string* listing) {
  test::TempDir dir;
  test::write_file(dir / "case.dat", deck_text);
  write_answers(dir.path(), "case.dat");
  const RunResult r =
      mpirun(dir.path(), np, std::string(GOLT_SOLVER_PROBE) + " deck" + (krylov ? " krylov" : ""), limit);
  EXPECT_EQ(r.status, 0) << tail(r.out) << r.err;
  if (console) *console = r.out;
  if (listing) *listing = read_or_empty(dir / "case.lst");
  return read_records(dir / "nodes.bin");
}

// Every value and previous value (the two slots of each node record) of
// each field agrees to `share` (1e-10) of that field's largest magnitude:
// the velocity (its components together), the pressure, the temperature
// and the sixth degree of freedom. A field that no solution carries beyond
// round-off (below 1e-12 of the largest magnitude of the records: v of a
// flow along x, the pressure of Couette flow) has no scale of its own and is
// held to `share` of that largest magnitude. The pressure may differ by
// `pressure_noise` times the largest velocity besides (the penalty form's
// round-off: expect_table_rows_as_golt). Returns the largest disagreement
// found, as a share of its field's scale.
double expect_same_fields(const std::vector<double>& a, const std::vector<double>& b, const std::string& what,
                          double share, double pressure_noise) {
  EXPECT_EQ(a.size(), b.size()) << what;
  EXPECT_FALSE(a.empty()) << what;
  if (a.size() != b.size() || a.empty()) return 1.0;
  constexpr int SLOTS = 2, DOFS = 6, FIELDS = 4, VELOCITY = 0, PRESSURE = 1;
  constexpr const char* NAMES[FIELDS] = {"velocity", "pressure", "temperature", "degree of freedom 6"};
  auto field_of = [](int dof) { return dof < 3 ? VELOCITY : dof - 2; };
  double largest[FIELDS][SLOTS] = {}, worst[FIELDS][SLOTS] = {}, all = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int slot = static_cast<int>(i % SLOTS), f = field_of(static_cast<int>(i / SLOTS % DOFS));
    largest[f][slot] = std::max(largest[f][slot], std::abs(a[i]));
    worst[f][slot] = std::max(worst[f][slot], std::abs(a[i] - b[i]));
    all = std::max(all, std::abs(a[i]));
  }
  double worst_share = 0.0;
  for (int f = 0; f < FIELDS; ++f)
    for (int slot = 0; slot < SLOTS; ++slot) {
      const double scale = largest[f][slot] > 1e-12 * all ? largest[f][slot] : all;
      const double noise = f == PRESSURE ? pressure_noise * largest[VELOCITY][slot] : 0.0;
      EXPECT_LE(worst[f][slot], share * scale + noise)
          << what << ": " << NAMES[f] << ", slot " << slot + 1 << ", scale " << scale;
      if (scale > 0.0) worst_share = std::max(worst_share, std::max(0.0, worst[f][slot] - noise) / scale);
    }
  return worst_share;
}

std::string example(const std::string& name) { return test::read_file(test::source_path("examples/" + name)); }

// Field `value` in columns a..b (1-based) of the deck's `index`-th card that
// is not a comment.
std::string with_field(const std::string& deck, int index, int a, int b, int value) {
  std::istringstream in(deck);
  std::string out, line;
  for (int card = 0; std::getline(in, line);) {
    if (!line.empty() && line[0] == 'C') {
      out += line + "\n";
      continue;
    }
    if (card++ == index) {
      if (static_cast<int>(line.size()) < b) line.resize(b, ' ');
      char f[32];
      std::snprintf(f, sizeof f, "%*d", b - a + 1, value);
      line.replace(a - 1, b - a + 1, f);
    }
    out += line + "\n";
  }
  return out;
}

// The sparse rows of the table of accepted combinations (INDSPA = 1; those
// refused at input aside), each deck solved by golt's bridge in this
// process and by golt-mpi's, on 2 and 3 processes by turns (the probe runs
// the rows of each count in one MPI run). The rows whose segregated passes
// stall end with status 1 on both, their fields as the last pass left them.
// The rows of hundreds of steps are left out but one: of the segregated
// passes (METOD 4) the 9-node penalty form's runs (161 factorisations;
// every pass makes the same calls of the bridge, a new instance for each
// pass's pattern), not the others' 106 to 1327 factorisations (the prisms'
// oblique Couette flow 30 s on 2 processes, the 10-node tetrahedra 17 s,
// past the time limit of a run under the sanitizers, whose leak checker
// unwinds every allocation); nor the 400 steps of the explicit-implicit
// Couette flow on hexahedra, whose loop and kept factors the box at rest
// runs in 4 steps (and the start-up channel above in 6). The rows on
// refined meshes (4 cells in place of each: 5- and 11-node tetrahedra, the
// 4-node pipe) are left out too: their kinds and forms run on the coarse
// meshes of other rows.
//
// The mixed form's fields agree to 1e-10 of each one's largest value
// (measured: 8e-15 at worst on these rows, 5e-13 on the refined 5-node
// tetrahedra). The
// penalty form's system has a condition of PENALT / MU and more (2E8 / h^2
// at PENALT 1E8, MU 0.5), so two orders of elimination may part by that
// many rounding errors: the velocity is held to 1e-6 of its largest value
// (measured: 2.6e-8 at worst on these rows; 1.3e-7 to 3.1e-7 on the 16 x 32
// pipe of 4-node axisymmetric cells, the table's finest penalty mesh, left
// out here), and so is the pressure, PENALT div u,
// which takes PENALT times the rounding of div u besides: PENALT x 1e-13
// of the largest velocity (measured: 6.7e-7 at PENALT 1E8, where the exact
// pressure is 0 and its largest value some 3e-7).
//
// With `krylov` the probe runs the rows on the Krylov route, and the mixed
// form's fields are held to `krylov_share` of each one's largest value; the
// largest disagreement found, as a share of its field's scale, is returned.
double expect_table_rows_as_golt(bool penalty, bool in_plane, bool krylov, double krylov_share) {
  double worst = 0.0;
  using namespace test::combinations;
  struct Case {
    Row row;
    std::string deck;
  };
  std::map<int, std::vector<Case>> by_count;
  int turn = 0;
  for (const Row& r : table()) {
    if (r.route != Route::Sparse || r.refused || r.penalty != penalty || plane(r.kind) != in_plane) continue;
    if ((r.metod == 4 && r.kind != Kind::Q9) || (r.metod == 2 && r.field == Field::Couette)) continue;
    if (!r.dense && r.refine > 1) continue;
    // The Krylov route takes the coupled iterations of the mixed form alone.
    if (krylov && r.metod != 1) continue;
    std::vector<Node> nodes;
    by_count[2 + turn++ % 2].push_back({r, deck_of(r, nodes)});
  }
  for (const auto& [np, cases] : by_count) {
    test::TempDir dir;
    for (std::size_t i = 0; i < cases.size(); ++i) {
      fs::create_directory(dir / ("row" + std::to_string(i + 1)));
      test::write_file(dir / ("row" + std::to_string(i + 1)) / "case.dat", cases[i].deck);
    }
    // One run for all the rows: its time limit grows with them (the penalty
    // rows in plane groups took 111 s of the 100 s once allowed, on 2 cores
    // beside another test under the sanitizers).
    const RunResult run = mpirun(dir.path(), np, std::string(GOLT_SOLVER_PROBE) + " decks " + std::to_string(cases.size()) +
                                     (krylov ? " krylov" : ""),
                                 100 + 20 * static_cast<int>(cases.size()));
    EXPECT_EQ(run.status, 0) << tail(run.out) << run.err;
    if (krylov) {
      EXPECT_GE(test::occurrences(run.out, " KRYLOV SOLVE: "), static_cast<int>(cases.size())) << tail(run.out);
      EXPECT_EQ(run.out.find("Starting factorization..."), std::string::npos) << "MUMPS ran on the Krylov route";
    }
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const Row& r = cases[i].row;
      SCOPED_TRACE(describe(r) + " on " + std::to_string(np) + " processes");
      const fs::path row = dir / ("row" + std::to_string(i + 1));
      const int status = r.stalls ? 1 : 0;
      EXPECT_EQ(std::atoi(read_or_empty(row / "status").c_str()), status);
      const std::vector<double> many = read_records(row / "nodes.bin");
      const std::vector<double> one = sequential_records(cases[i].deck, status);
      if (penalty)
        worst = std::max(worst, expect_same_fields(one, many, "penalty form", 1e-6, r.penalt * 1e-13));
      else
        worst = std::max(worst, expect_same_fields(one, many, "mixed form", krylov ? krylov_share : 1e-10));
    }
  }
  return worst;
}

}  // namespace mpi_test

namespace {
using namespace mpi_test;
namespace fs = std::filesystem;
using test::RunResult;
using test::tail;

// The start-up of channel flow between two plates by the explicit-implicit
// step on hexahedra, on the sparse path: its pressure matrix is factorised
// in the first step and its factors kept for the others (INDFAC = 1 too).
test::HexaDeck startup_channel() {
  test::HexaDeck d;
  d.nx = 2, d.ny = 8, d.nz = 2;
  d.Lx = 0.5, d.Ly = 1.0, d.Lz = 0.25;
  d.metod = 2, d.nstac = 0, d.ipenal = 0, d.penalt = 0.0;
  d.indspa = 1, d.indfac = 1;
  d.visc = 0.7, d.dens = 1.3, d.gx = 1.0;
  d.periods = {{6, 0.002}};
  d.nprint = 6;
  constexpr double TOL = 1e-12;
  const double H = d.Ly, Lz = d.Lz, Lx = d.Lx;
  d.fixed = [H, Lz](double, double y, double z, int q) {
    const bool plate = y < TOL || y > H - TOL;
    return (q <= 3 && plate) || (q == 3 && (z < TOL || z > Lz - TOL));
  };
  d.free_pressure = [Lx](double x, double, double) { return x > TOL && x < Lx - TOL; };
  return d;
}

// Each deck on 2 or 3 processes (the heated cavity on both): the fields
// agree to 1e-10 of each one's largest value, and the listing gives each
// process's share of the factors after the sums.
void expect_same_fields_as_golt(const std::string& what, const std::string& deck, std::initializer_list<int> nps) {
  SCOPED_TRACE(what);
  const std::vector<double> one = sequential_records(deck);
  for (int np : nps) {
    std::string console;
    const std::vector<double> many = parallel_records(deck, np, &console);
    expect_same_fields(one, many, what + " on " + std::to_string(np) + " processes");
    EXPECT_NE(console.find("THE SPARSE SOLVER RAN ON    " + std::to_string(np) + "  PROCESSES"), std::string::npos)
        << tail(console);
    EXPECT_NE(console.find("PROCESS    " + std::to_string(np - 1) + ":"), std::string::npos);
  }
}

TEST(MpiSameFields, HeatedCavityPlaneFlowWithHeat) {
  expect_same_fields_as_golt("examples/heated.dat", example("heated.dat"), {2, 3});
}

TEST(MpiSameFields, PlaneCavityAtRhoAndMuApartFromOne) {
  // The lid-driven cavity at Re 100 with density 1.3 and viscosity 0.013,
  // 9-node elements, Newton iterations on the sparse path.
  test::PlaneDeck cavity = test::lid_driven_cavity(9, 6, 1.3, 0.013);
  cavity.indspa = 1;
  expect_same_fields_as_golt("plane cavity, rho 1.3, mu 0.013", cavity.text(), {3});
}

TEST(MpiSameFields, SquareDuctOfTenNodeTetrahedra) {
  // examples/duct.dat with BASIC-DATA-2 (card 3) field INDSPA (columns
  // 61-65) set to 1.
  expect_same_fields_as_golt("examples/duct.dat on the sparse path", with_field(example("duct.dat"), 3, 61, 65, 1), {2});
}

TEST(MpiSameFields, TransientThatKeepsItsFactors) {
  expect_same_fields_as_golt("start-up channel, explicit-implicit hexahedra", startup_channel().text(), {3});
}

TEST(MpiSameFields, SparseRowsOfTheTableInTheMixedFormInPlaneGroups) { expect_table_rows_as_golt(false, true); }
TEST(MpiSameFields, SparseRowsOfTheTableInTheMixedFormIn3D) { expect_table_rows_as_golt(false, false); }
TEST(MpiSameFields, SparseRowsOfTheTableInThePenaltyFormInPlaneGroups) { expect_table_rows_as_golt(true, true); }
TEST(MpiSameFields, SparseRowsOfTheTableInThePenaltyFormIn3D) { expect_table_rows_as_golt(true, false); }

// The kept factors serve every later step: one analysis and one
// factorisation on the whole transient run, on any number of processes.
TEST(MpiRuns, TransientKeepsItsFactorsOnEveryProcess) {
  std::string console;
  parallel_records(startup_channel().text(), 3, &console);
  EXPECT_EQ(test::occurrences(console, "Starting factorization..."), 1) << tail(console);
}

// golt-mpi itself: alone or on one process it writes every file as golt
// does, to the byte; on two, the result fields agree to the digits the VTK
// file prints.
TEST(MpiRuns, OneProcessWritesGoltsFilesToTheByte) {
  const std::string deck = example("heated.dat");
  test::TempDir serial, single, alone, pair;
  for (const fs::path& d : {serial.path(), single.path(), alone.path(), pair.path()}) {
    test::write_file(d / "heated.dat", deck);
    write_answers(d, "heated.dat");
  }
  const RunResult s = run_alone(serial.path(), GOLT_BINARY);
  ASSERT_EQ(s.status, 0) << s.err;
  const RunResult a = run_alone(alone.path(), MPI_ENV + GOLT_MPI_BINARY);
  ASSERT_EQ(a.status, 0) << a.err;
  const RunResult one = mpirun(single.path(), 1, GOLT_MPI_BINARY);
  ASSERT_EQ(one.status, 0) << one.err;
  const RunResult two = mpirun(pair.path(), 2, GOLT_MPI_BINARY);
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(one.out, s.out) << "console (mpirun -np 1)";
  EXPECT_EQ(a.out, s.out) << "console (without mpirun)";
  for (const char* f : {"heated.lst", "heated.unv", "GOLT0001.vtk", "sparse.bin"}) {
    const std::string want = test::read_file(serial / f);
    EXPECT_EQ(test::read_file(single / f), want) << f << " (mpirun -np 1)";
    EXPECT_EQ(test::read_file(alone / f), want) << f << " (without mpirun)";
  }
  const auto va = test::vtk_vectors(serial / "GOLT0001.vtk", "Velocities");
  const auto vb = test::vtk_vectors(pair / "GOLT0001.vtk", "Velocities");
  ASSERT_EQ(va.size(), vb.size());
  ASSERT_FALSE(va.empty());
  double largest = 0.0, worst = 0.0;
  for (std::size_t i = 0; i < va.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      largest = std::max(largest, std::abs(va[i][c]));
      worst = std::max(worst, std::abs(va[i][c] - vb[i][c]));
    }
  EXPECT_LE(worst, 1e-8 * largest);  // 9 significant digits printed
  const std::string listing = test::read_file(pair / "heated.lst");
  EXPECT_NE(listing.find("THE SPARSE SOLVER RAN ON    2  PROCESSES"), std::string::npos);
  EXPECT_NE(listing.find("END OF ANALYSIS"), std::string::npos);
}

// On several processes every process's MUMPS instance takes its share of
// the entries straight from the bridge (distributed input): no "sparse.bin"
// is written, the fields agree with golt's, and an analysis serves every
// later iteration of its pattern on every process, as in golt (the Newton
// iterations of the cavity: one analysis from rest and one for the pattern
// with the convective terms). Plane cavity at density 1.3 and viscosity
// 0.013 (9-node elements), and the square duct of 10-node tetrahedra.
TEST(MpiRuns, SeveralProcessesWriteNoSparseBinAndAnalyseAsOftenAsGolt) {
  test::PlaneDeck cavity = test::lid_driven_cavity(9, 5, 1.3, 0.013);
  cavity.indspa = 1;
  const struct {
    const char* what;
    std::string deck;
    int np;
  } cases[] = {{"plane cavity, rho 1.3, mu 0.013", cavity.text(), 2},
               {"examples/duct.dat on the sparse path", with_field(example("duct.dat"), 3, 61, 65, 1), 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t before = mumps_analysis_count();
    std::string golt_listing;
    const std::vector<double> one = sequential_records(c.deck, 0, nullptr, &golt_listing);
    const std::int64_t golt_analyses = mumps_analysis_count() - before;
    test::TempDir dir;
    test::write_file(dir / "case.dat", c.deck);
    write_answers(dir.path(), "case.dat");
    const RunResult r = mpirun(dir.path(), c.np, std::string(GOLT_SOLVER_PROBE) + " deck");
    ASSERT_EQ(r.status, 0) << tail(r.out) << r.err;
    EXPECT_FALSE(fs::exists(dir / "sparse.bin"));
    expect_same_fields(one, read_records(dir / "nodes.bin"), c.what);
    EXPECT_GE(golt_analyses, 1);
    EXPECT_EQ(std::stoll(test::read_file(dir / "analyses")), golt_analyses);
    EXPECT_GT(test::occurrences(r.out, "Starting factorization..."), golt_analyses) << "no iteration reused one";
    // The memory line counts the same matrix records as golt's, though
    // they are the processes' own and no file holds them.
    auto records = [](const std::string& text) {
      const std::size_t end = text.find("MB OF MATRIX RECORDS");
      const std::size_t start = end == std::string::npos ? end : text.rfind("),", end);
      return start == std::string::npos ? std::string("none") : text.substr(start, end - start);
    };
    EXPECT_EQ(records(test::read_file(dir / "case.lst")), records(golt_listing));
    EXPECT_NE(records(golt_listing), "none");
  }
}

// On the direct route too (the default) golt-mpi shares the tetrahedra's
// loop between its processes, each assembling its share of the elements
// into its own store, whose entries its MUMPS instance takes: the run says
// so, writes no "sparse.bin", and gives golt's fields to 1e-10 with golt's
// Newton iterations and analyses (every process's pattern of an iteration
// the one it analysed before). The lid-driven cavity of 10-node cells at
// density 1.3 and viscosity 0.013 on 2 and 3 processes, and a heated
// cavity of them under buoyancy over three BDF2 steps on 2.
TEST(MpiSameFields, TetrahedraAssembledInSharesOnTheDirectRoute) {
  auto closed = [](test::SpatialDeck& d) {
    d.nx = d.ny = d.nz = 2;
    d.indspa = 1;
    d.fixed = [](double x, double y, double z, int k) {
      if (k <= 3) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
      if (k == 4) return x == 0.0 && y == 0.0 && z == 0.0;
      return k == 5 && (x == 0.0 || x == 1.0);
    };
  };
  test::SpatialDeck lid = test::square_duct(10, 2, 2, 1.0, true);
  lid.title = "3-D LID-DRIVEN CAVITY";
  closed(lid);
  lid.dens = 1.3, lid.visc = 0.013;
  lid.value = [](double x, double y, double z, int k) {
    return k == 1 && z == 1.0 && x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0 ? 1.0 : 0.0;
  };
  test::SpatialDeck heated = test::square_duct(10, 2, 2, 1.0, true);
  heated.title = "HEATED CAVITY";
  closed(heated);
  heated.indfl = 0;
  heated.dens = 1.3, heated.visc = 0.05, heated.cond = 0.7, heated.spech = 2.0;
  heated.gz = -1.0, heated.beta = 0.5;
  heated.value = [](double x, double, double, int k) { return k == 5 && x == 0.0 ? 1.0 : 0.0; };
  heated.nstac = 2;
  heated.periods = {{3, 0.05}};
  const struct {
    const char* what;
    std::string deck;
    std::vector<int> nps;
  } cases[] = {{"cavity of 10-node cells, rho 1.3, mu 0.013", lid.text(), {2, 3}},
               {"heated cavity of 10-node cells, three BDF2 steps", heated.text(), {2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::int64_t before = mumps_analysis_count();
    std::string golt_console;
    const std::vector<double> one = sequential_records(c.deck, 0, &golt_console);
    const std::int64_t golt_analyses = mumps_analysis_count() - before;
    const int iterations = test::occurrences(golt_console, "ITER=");
    EXPECT_GT(iterations, 1);
    for (const int np : c.nps) {
      SCOPED_TRACE(std::to_string(np) + " processes");
      test::TempDir dir;
      test::write_file(dir / "case.dat", c.deck);
      write_answers(dir.path(), "case.dat");
      const RunResult r = mpirun(dir.path(), np, std::string(GOLT_SOLVER_PROBE) + " deck");
      ASSERT_EQ(r.status, 0) << tail(r.out) << r.err;
      EXPECT_EQ(test::occurrences(r.out, "THE ELEMENT LOOP TETR3D RUNS ON " + std::to_string(np) +
                                             " PROCESSES, EACH ON ITS SHARE OF THE ELEMENTS"),
                1)
          << tail(r.out);
      EXPECT_FALSE(fs::exists(dir / "sparse.bin"));
      expect_same_fields(one, read_records(dir / "nodes.bin"), c.what);
      EXPECT_EQ(test::occurrences(r.out, "ITER="), iterations) << tail(r.out);
      EXPECT_EQ(std::stoll(test::read_file(dir / "analyses")), golt_analyses);
    }
  }
}

// A deck on the skyline route takes no part of the parallel solver: under
// golt-mpi on two processes it runs on rank 0 alone and says so, once, on
// the console; the same deck on the sparse route, and golt, say nothing.
TEST(MpiRuns, ASkylineDeckSaysOnceThatItRunsOnRankZeroAlone) {
  const std::string note = "WHICH RUN ON RANK 0 ALONE";
  const std::string skyline = example("conduction.dat");
  // INDSPA (columns 61-65 of BASIC-DATA-2) 1.
  const std::string basic2 = "    1    0    0   30       0.0  0.000001    1    0    0    0    0\n";
  std::string sparse = skyline;
  ASSERT_NE(sparse.find(basic2), std::string::npos);
  sparse.replace(sparse.find(basic2) + basic2.size() - 2, 1, "1");
  struct Run {
    const char* what;
    const std::string& deck;
    int np;   // 0: golt
    int notes;
  } const runs[] = {{"skyline, 2 processes", skyline, 2, 1},
                    {"skyline, 1 process", skyline, 1, 0},
                    {"sparse, 2 processes", sparse, 2, 0},
                    {"skyline, golt", skyline, 0, 0}};
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    test::TempDir dir;
    test::write_file(dir / "case.dat", run.deck);
    write_answers(dir.path(), "case.dat");
    const RunResult r = run.np == 0 ? run_alone(dir.path(), GOLT_BINARY) : mpirun(dir.path(), run.np, GOLT_MPI_BINARY);
    ASSERT_EQ(r.status, 0) << tail(r.out) << r.err;
    EXPECT_EQ(test::occurrences(r.out, note), run.notes) << tail(r.out);
    EXPECT_EQ(test::read_file(dir / "case.lst").find(note), std::string::npos);   // the console's alone
    if (run.notes > 0) {
      EXPECT_NE(r.out.find("THE OTHER PROCESS TAKES NO PART"), std::string::npos) << tail(r.out);
    }
  }
}

// The probe in MODE on NP processes: its report, from the line that begins
// with HEADING on (empty when the run failed or wrote none).
std::string probe_report(int np, const std::string& mode, const std::string& heading) {
  test::TempDir dir;
  write_answers(dir.path(), "none");
  const RunResult r = mpirun(dir.path(), np, std::string(GOLT_SOLVER_PROBE) + " " + mode);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::size_t at = r.out.find(heading);
  EXPECT_NE(at, std::string::npos) << r.out;
  return at == std::string::npos ? std::string() : r.out.substr(at);
}

TEST(MpiRuns, SolidSolveOfTheLibraryOnTwoAndThreeProcesses) {
  for (int np : {2, 3}) {
    double e1 = 1, e2 = 1;
    int p = 0;
    const std::string report = probe_report(np, "solid", "SOLID SOLVE ON");
    ASSERT_EQ(std::sscanf(report.c_str(), "SOLID SOLVE ON %d PROCESSES: RELATIVE ERRORS %lf %lf", &p, &e1, &e2), 3);
    EXPECT_EQ(p, np);
    EXPECT_LT(e1, 1e-12);
    EXPECT_LT(e2, 1e-12);
  }
}

// On several processes the working space is the analysis's forecast and
// 50 %; a factorisation that finds it short runs again with 250 % (as on one
// process). The probe's system outgrows the forecast through pivots delayed
// past it: the factorisation runs twice and solves A x = b to the rounding
// of its pivots.
TEST(MpiRuns, AFactorisationThatOutgrowsItsWorkingSpaceRunsAgainWithMore) {
  for (int np : {2, 3}) {
    int p = 0, runs = 0;
    double error = 1.0;
    const std::string report = probe_report(np, "short-space", "SHORT WORKING SPACE ON");
    ASSERT_EQ(std::sscanf(report.c_str(), "SHORT WORKING SPACE ON %d PROCESSES: %d FACTORISATIONS, RELATIVE ERROR %lf",
                          &p, &runs, &error),
              3);
    EXPECT_EQ(p, np);
    EXPECT_EQ(runs, 2) << "the factorisation did not find its working space short";
    EXPECT_LT(error, 1e-10);
  }
}

// --- faults end every process ---------------------------------------------------

struct Fault {
  const char* what;
  std::string deck;
  int status;           // golt's status, and mpirun's
  const char* message;  // on the console and the listing
  std::vector<int> nps = {2};
  // The stop is the same on the Krylov route (--solver=krylov): the deck's
  // input, the iterations, the scan of the system before its solve.
  bool on_krylov = false;
};

std::vector<Fault> faults() {
  std::vector<Fault> f;
  test::PlaneDeck d = test::lid_driven_cavity(9, 4, 1.0, 0.01);
  d.indspa = 1;
  test::PlaneDeck refused = d;
  refused.indfac = 7;
  f.push_back({"deck refused at input", refused.text(), 2, "BASIC-DATA-2, field INDFAC", {2}, true});
  test::PlaneDeck limit = d;
  limit.maxit = 1;
  f.push_back({"no convergence within MAXIT", limit.text(), 1, "IT IS ACHIEVED MAXIMUM", {2}, true});
  // Heat in a transient run with neither conductivity nor heat capacity:
  // the free temperatures have no terms.
  test::PlaneDeck singular = d;
  singular.indfl = 0, singular.nstac = 0, singular.periods = {{1, 0.1}};
  singular.cond = 0.0, singular.spech = 0.0;
  f.push_back({"singular matrix", singular.text(), 1,
               "*** THE MATRIX OF THE SYSTEM IS SINGULAR IN STEP 1, ITERATION 0 (THE SPARSE SOLVER'S ERROR INFO(1) = -10",
               {2, 3}});
  // A lid at 1E200: the convection terms overflow the right-hand side, and
  // the system is stopped before MUMPS takes it.
  test::PlaneDeck wild = d;
  wild.value = [](double x, double y, int k) { return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1e200 : 0.0; };
  f.push_back({"system no longer finite", wild.text(), 1,
               "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 0: ITS RIGHT-HAND SIDE IS", {2}, true});
  // Stops where the processes assemble shares of the tetrahedra (TETR3D):
  // the cavity of 10-node cells, its lid at 1E200; and heat alone in
  // 4-node cells with neither conductivity nor heat capacity, whose shares
  // hold no entry at all.
  test::SpatialDeck box = test::square_duct(10, 2, 2, 1.0, true);
  box.nx = box.ny = box.nz = 2;
  box.indspa = 1;
  box.dens = 1.3, box.visc = 0.013;
  box.fixed = [](double x, double y, double z, int k) {
    if (k <= 3) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
  };
  box.value = [](double x, double y, double z, int k) {
    return k == 1 && z == 1.0 && x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0 ? 1e200 : 0.0;
  };
  f.push_back({"tetrahedra: system no longer finite", box.text(), 1,
               "*** THE SYSTEM IS NOT FINITE IN STEP 1, ITERATION 0: ITS RIGHT-HAND SIDE IS", {2, 3}, true});
  test::SpatialDeck heat;
  heat.kind = 4;
  heat.nx = heat.ny = heat.nz = 2;
  heat.ipenal = 0, heat.penalt = 0.0;
  heat.indspa = 1;
  heat.indfl = 2;
  heat.nstac = 0, heat.periods = {{1, 0.1}};
  heat.dens = 1.3, heat.visc = 0.05, heat.cond = 0.0, heat.spech = 0.0;
  heat.fixed = [](double x, double, double, int k) { return k == 5 && (x == 0.0 || x == 1.0); };
  heat.value = [](double x, double, double, int k) { return k == 5 && x == 0.0 ? 1.0 : 0.0; };
  f.push_back({"tetrahedra: no matrix entries in any share", heat.text(), 1,
               "*** THE SPARSE SYSTEM HAS 9 EQUATIONS BUT NO MATRIX ENTRIES IN STEP 1, ITERATION 0", {2, 3}});
  // examples/cavity.dat at AMI 1E-9 on the sparse route: its pivots are
  // delayed past the working space (INFO(1) = -9), and the error names
  // MUMPS's codes and the phase after its first line (it had printed that
  // line alone).
  std::string cavity = example("cavity.dat");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"0.000001    1    1    0    0    0",
                                                                     "0.000001    1    1    0    0    1"},
                                 {"0.0      0.01       0.0", "0.0    1.0E-9       0.0"}}) {
    const std::size_t at = cavity.find(from);
    if (at != std::string::npos) cavity.replace(at, from.size(), to);
  }
  f.push_back({"the solver's working space outgrown", cavity, 1,
               "ERROR IN SOLVER EXECUTION - STOPPING CALCULATION\n     THE SPARSE SOLVER (MUMPS) FAILED IN ITS "
               "FACTORISATION (JOB = 2)"});
  return f;
}

// The stops that do not depend on the solver end the same way on the Krylov
// route (the faults marked on_krylov).
TEST(MpiRuns, EveryStopEndsEveryProcessWithGoltsMessageAndStatus) {
  for (const Fault& c : faults()) {
    SCOPED_TRACE(c.what);
    test::TempDir serial;
    test::write_file(serial / "case.dat", c.deck);
    write_answers(serial.path(), "case.dat");
    const RunResult s = run_alone(serial.path(), GOLT_BINARY);
    ASSERT_EQ(s.status, c.status) << tail(s.out);
    ASSERT_NE(s.out.find(c.message), std::string::npos) << tail(s.out);
    for (int k = 0; k < (c.on_krylov ? 2 : 1) * static_cast<int>(c.nps.size()); ++k) {
      const int np = c.nps[k % c.nps.size()];
      const bool krylov = k >= static_cast<int>(c.nps.size());
      SCOPED_TRACE(krylov ? "--solver=krylov" : "--solver=direct");
      test::TempDir dir;
      test::write_file(dir / "case.dat", c.deck);
      write_answers(dir.path(), "case.dat");
      // mpirun returns once every process has ended (the time limit kills
      // it otherwise: status 137).
      const RunResult r = mpirun(dir.path(), np, std::string(GOLT_MPI_BINARY) + (krylov ? " --solver=krylov" : ""));
      EXPECT_EQ(r.status, c.status) << np << " processes\n" << tail(r.out) << r.err;
      EXPECT_NE(r.out.find(c.message), std::string::npos) << tail(r.out);
      EXPECT_NE(read_or_empty(dir / "case.lst").find(c.message), std::string::npos);
      EXPECT_EQ(r.out.find("END OF CALCULATION"), std::string::npos);
    }
  }
}

// mpirun in the background, its ranks found among its children: golt-mpi
// on NP processes, or the ranks of an MPMD command line (what follows
// "mpirun -np ").
class MpiProcess {
 public:
  MpiProcess(const fs::path& dir, int np, const std::string& deck)
      : MpiProcess(dir, std::to_string(np) + " " + GOLT_MPI_BINARY, deck) {}
  MpiProcess(const fs::path& dir, const std::string& ranks, const std::string& deck) : dir_(dir) {
    test::write_file(dir / "answers", answers_to(deck));
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      if (chdir(dir.c_str()) != 0) _exit(127);
      const std::string cmd = "exec " + MPIRUN + ranks + " < answers > console.txt 2> err.txt";
      execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~MpiProcess() {
    if (pid_ > 0 && status_ < 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  std::string console() const { return read_or_empty(dir_ / "console.txt"); }
  bool wait_for(const std::string& text, int seconds = 60) {
    for (int i = 0; i < 100 * seconds; ++i) {
      if (console().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // The ranks: the processes mpirun started (its children), by rank.
  std::map<int, pid_t> ranks() const {
    std::map<int, pid_t> out;
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(e.path() / "stat");
      std::string s((std::istreambuf_iterator<char>(stat)), {});
      const std::size_t close = s.rfind(')');
      if (close == std::string::npos) continue;
      int ppid = 0;
      char state = 0;
      if (std::sscanf(s.c_str() + close + 1, " %c %d", &state, &ppid) != 2 || ppid != pid_) continue;
      std::ifstream env(e.path() / "environ");
      std::string all((std::istreambuf_iterator<char>(env)), {});
      const std::size_t r = all.find("OMPI_COMM_WORLD_RANK=");
      if (r != std::string::npos) out[std::atoi(all.c_str() + r + 21)] = std::stoi(name);
    }
    return out;
  }
  void send(int sig) { kill(pid_, sig); }
  // mpirun's exit status (128 + signal when a signal ended it).
  int finish(int seconds = 60) {
    for (int i = 0; i < 100 * seconds && status_ < 0; ++i) {
      int raw = 0;
      if (waitpid(pid_, &raw, WNOHANG) == pid_)
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status_;
  }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  int status_ = -1;
};

// A process that still runs (a zombie left for its new parent to reap has
// ended).
bool alive(pid_t p) {
  std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), {});
  const std::size_t close = s.rfind(')');
  return close != std::string::npos && close + 2 < s.size() && s[close + 2] != 'Z' && s[close + 2] != 'X';
}

// The processes other than this one that still run in DIR (their working
// directory), the ranks of a run there among them.
std::vector<pid_t> processes_in(const fs::path& dir) {
  std::vector<pid_t> out;
  std::error_code ec;
  const fs::path want = fs::canonical(dir, ec);
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code lec;
    const fs::path cwd = fs::read_symlink(e.path() / "cwd", lec);
    const pid_t p = std::stoi(name);
    if (!lec && cwd == want && p != getpid() && alive(p)) out.push_back(p);
  }
  return out;
}

// A worker whose address-space limit (ulimit -v, on it alone through
// mpirun's MPMD command line) leaves room for MPI and MUMPS's arrays but not
// for the BLAS library's work buffer (128 MB): it had spun for ever inside
// the first factorisation, where OpenBLAS maps that buffer and, when the map
// fails, tries again without end, and the host waited for it. Every process
// ends, with golt's solver error and status 1. The limit is the address
// space a worker holds once MPI has started, and 64 MB.
TEST(MpiRuns, AWorkerWithoutRoomForTheBlasBufferEndsEveryProcessWithTheSolversError) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "AddressSanitizer's shadow memory does not run under an address-space limit";
#endif
  long held_kb = -1;
  const std::string report = probe_report(2, "address-space", "ADDRESS SPACE OF RANK 1:");
  ASSERT_EQ(std::sscanf(report.c_str(), "ADDRESS SPACE OF RANK 1: %ld KB", &held_kb), 1);
  ASSERT_GT(held_kb, 0);
  test::TempDir dir;
  test::write_file(dir / "heated.dat", example("heated.dat"));
  const std::string limited = "sh -c 'ulimit -v " + std::to_string(held_kb + 64 * 1024) + "; exec " +
                              GOLT_MPI_BINARY + "'";
  std::vector<pid_t> left;
  {
    MpiProcess run(dir.path(), std::string("1 ") + GOLT_MPI_BINARY + " : -np 1 " + limited, "heated.dat");
    EXPECT_EQ(run.finish(90), 1) << tail(run.console());
    const std::string console = run.console();
    EXPECT_NE(console.find("*** THE BLAS WORK BUFFER OF 128 MB DOES NOT FIT IN THE ADDRESS SPACE LEFT TO PROCESS 1"),
              std::string::npos)
        << tail(console);
    EXPECT_NE(console.find("ERROR IN SOLVER EXECUTION - STOPPING CALCULATION"), std::string::npos) << tail(console);
    EXPECT_EQ(console.find("END OF CALCULATION"), std::string::npos);
    EXPECT_NE(read_or_empty(dir / "heated.lst").find("ERROR IN SOLVER EXECUTION"), std::string::npos);
    for (int i = 0; i < 200 && !(left = processes_in(dir.path())).empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(left.empty()) << left.size() << " processes of the run are left";
  for (pid_t p : left) kill(p, SIGKILL);
}

// A transient run long enough to be caught in its steps: the start-up
// channel over many steps, a result file at each tenth.
std::string long_transient() {
  test::HexaDeck d = startup_channel();
  d.nx = 4, d.ny = 10, d.nz = 2;
  d.periods = {{4000, 0.0005}};
  d.nprint = 10;
  d.ibound = 1;
  return d.text();
}

// A signal to mpirun, or a rank killed: every process ends, and the result
// files of the complete steps stay whole. Measured with OpenMPI 4.1: mpirun
// answers SIGINT and SIGTERM by ending every rank itself (SIGTERM, then
// SIGKILL) and returns 1; rank 0 does not reach its check between steps
// first (its console goes through mpirun, which stops reading it), so the
// message of an interrupted golt is not written; the listing holds the
// iterations up to the signal (flushed after each one under mpirun). A
// rank killed by SIGKILL makes mpirun end the others and return 137.
TEST(MpiRuns, SignalsAndADeadRankEndEveryProcess) {
  struct Case {
    const char* what;
    int sig;
    bool to_worker;
  } const cases[] = {{"SIGINT to mpirun", SIGINT, false},
                     {"SIGTERM to mpirun", SIGTERM, false},
                     {"rank 1 killed", SIGKILL, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    test::write_file(dir / "case.dat", long_transient());
    MpiProcess run(dir.path(), 2, "case.dat");
    ASSERT_TRUE(run.wait_for("ISTEP=")) << tail(run.console());
    // Past a few printed steps (up to two minutes: a loaded machine of two
    // cores under the sanitizers takes its time; 4000 steps are far ahead).
    for (int i = 0; i < 12000 && !fs::exists(dir / "GOLT0030.vtk"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(dir / "GOLT0030.vtk")) << tail(run.console());
    const std::map<int, pid_t> ranks = run.ranks();
    ASSERT_EQ(ranks.size(), 2u);
    if (c.to_worker) kill(ranks.at(1), c.sig);
    else run.send(c.sig);
    const int status = run.finish();
    EXPECT_EQ(status, c.to_worker ? 137 : 1) << tail(run.console());
    for (const auto& [rank, pid] : ranks) {
      for (int i = 0; i < 200 && alive(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      EXPECT_FALSE(alive(pid)) << "rank " << rank;
    }
    // The graphics file and the listing are whole up to where the ranks
    // were killed: every universal-file dataset that was begun is ended
    // (a "-1" line closes each), the listing's last record is complete.
    const std::string graphics = read_or_empty(dir / "case.unv");
    std::istringstream lines(graphics);
    int delimiters = 0;
    for (std::string line; std::getline(lines, line);) delimiters += line == "    -1";
    EXPECT_GT(delimiters, 0);
    EXPECT_EQ(delimiters % 2, 0) << "a dataset of the graphics file is cut (" << graphics.size() << " bytes)";
    EXPECT_TRUE(graphics.ends_with("    -1\n")) << "the graphics file is cut (" << graphics.size() << " bytes)";
    EXPECT_TRUE(read_or_empty(dir / "case.lst").ends_with("\n")) << "the listing is cut within a record";
    // Every result file but possibly the last is whole.
    std::vector<fs::path> results;
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().extension() == ".vtk") results.push_back(e.path());
    std::sort(results.begin(), results.end());
    ASSERT_GE(results.size(), 2u);
    for (std::size_t i = 0; i + 1 < results.size(); ++i)
      EXPECT_EQ(test::vtk_vectors(results[i], "Velocities").size(), test::vtk_vectors(results[0], "POINTS").size())
          << results[i];
  }
}

}  // namespace
}  // namespace golt
