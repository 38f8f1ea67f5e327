// golt-mpi's Krylov route (--solver=krylov) on 1, 2 and 3 processes against
// golt's direct solution: the heated cavity of the examples, the mixed rows
// of the table of accepted combinations (their moving meshes included), a
// transient with heat under each time scheme; its listing and console
// lines; and a solve that does not converge ending every process with the
// stop and status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "mpi/mpi_runs.hpp"
#include "support/plane_deck.hpp"
#include "support/spatial_deck.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

namespace fs = std::filesystem;
using namespace mpi_test;
using test::RunResult;
using test::tail;

// The Krylov route's solution agrees with the direct one to this share of
// each field's largest value (the relative tolerance 1e-8 of its solves;
// the Newton iterations correct what each solve leaves). Measured: see the
// tests.
constexpr double KRYLOV_SHARE = 1e-7;

// The listing lines of the tetrahedral loop's totals (the loaded surface,
// the surface force, the volume), in order.
std::vector<std::string> totals_lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);)
    if (line.rfind(" povrs", 0) == 0 || line.rfind(" zapre", 0) == 0) lines.push_back(line);
  return lines;
}

// DECK on the Krylov route on each count of processes: the fields agree
// with golt's to KRYLOV_SHARE, the Newton iterations are as many, every
// solve has its line and the first one the solver's. With `shared`, the
// tetrahedral loop ran on every process (the console says so) and the
// listing's totals lines are golt's to the digit. Returns the worst share
// reached.
double expect_krylov_as_golt(const std::string& what, const std::string& deck, std::initializer_list<int> nps,
                             int limit = 100, int* krylov_iterations = nullptr, bool shared = false) {
  SCOPED_TRACE(what);
  std::string golt_console, golt_listing;
  const std::vector<double> one = sequential_records(deck, 0, &golt_console, &golt_listing);
  const int iterations = test::occurrences(golt_console, "ITER=");
  EXPECT_GT(iterations, 0) << tail(golt_console);
  const std::vector<std::string> totals = totals_lines(golt_listing);
  if (shared) {
    EXPECT_FALSE(totals.empty());
  }
  double worst = 0.0;
  for (int np : nps) {
    std::string console, listing;
    const std::vector<double> many = parallel_records(deck, np, &console, true, limit, &listing);
    if (shared) {
      EXPECT_NE(console.find("THE ELEMENT LOOP TETR3D RUNS ON " + std::to_string(np) + " PROCESSES"),
                std::string::npos)
          << tail(console);
      EXPECT_EQ(totals_lines(listing), totals) << np << " processes";
    }
    worst = std::max(worst, expect_same_fields(one, many, what + " on " + std::to_string(np) + " processes", KRYLOV_SHARE));
    EXPECT_EQ(test::occurrences(console, "ITER="), iterations) << tail(console);
    EXPECT_EQ(test::occurrences(console, " KRYLOV SOLVE: "), iterations) << tail(console);
    EXPECT_EQ(test::occurrences(console, " KRYLOV SOLVER OF THE SPARSE ROUTE (PETSC) ON " + std::to_string(np)), 1);
    EXPECT_EQ(console.find("Starting factorization..."), std::string::npos) << "MUMPS ran on the Krylov route";
    // The Krylov iterations of every solve, summed.
    if (krylov_iterations != nullptr)
      for (std::size_t at = console.find(" KRYLOV SOLVE: "); at != std::string::npos;
           at = console.find(" KRYLOV SOLVE: ", at + 1))
        *krylov_iterations += std::atoi(console.c_str() + at + std::strlen(" KRYLOV SOLVE: "));
  }
  std::printf("%s: worst disagreement %.2e of a field's largest value\n", what.c_str(), worst);
  return worst;
}

// The lid-driven cavity at Re 100, density 1.3 and viscosity 0.013, 9-node
// elements, and examples/heated.dat (flow with heat and buoyancy, 16 x 16
// elements), on 1, 2 and 3 processes.
TEST(KrylovSameFields, PlaneCavityOnOneTwoAndThreeProcesses) {
  test::PlaneDeck cavity = test::lid_driven_cavity(9, 6, 1.3, 0.013);
  cavity.indspa = 1;
  expect_krylov_as_golt("plane cavity, rho 1.3, mu 0.013", cavity.text(), {1, 2, 3});
}
// examples/conduction.dat on the sparse route (INDSPA, columns 61-65 of
// BASIC-DATA-2, 1): a system without pressures, by GMRES and BoomerAMG.
TEST(KrylovSameFields, HeatConductionAlone) {
  std::string deck = example("conduction.dat");
  const std::string basic2 = "    1    0    0   30       0.0  0.000001    1    0    0    0    0\n";
  ASSERT_NE(deck.find(basic2), std::string::npos);
  deck.replace(deck.find(basic2) + basic2.size() - 2, 1, "1");
  std::string console;
  expect_krylov_as_golt("examples/conduction.dat on the sparse route", deck, {2});
  parallel_records(deck, 2, &console, true);
  EXPECT_NE(console.find("PROCESSES: gmres, PRECONDITIONER hypre"), std::string::npos) << tail(console);
}
TEST(KrylovSameFields, HeatedCavityOfTheExamples) {
  expect_krylov_as_golt("examples/heated.dat", example("heated.dat"), {1, 2, 3}, 300);
}

// A transient cavity with heat and buoyancy at density 1.3 and viscosity
// 0.05, 9-node elements on the sparse route, under backward Euler (NSTAC 0)
// and BDF2 (NSTAC 2): every step's solve on the Krylov route.
TEST(KrylovSameFields, TransientWithHeatUnderEachTimeScheme) {
  for (int nstac : {0, 2}) {
    test::PlaneDeck d = test::lid_driven_cavity(9, 4, 1.0, 0.05);
    d.indspa = 1;
    d.indfl = 0;
    d.nstac = nstac;
    d.periods = {{3, 0.05}};
    d.dens = 1.3, d.cond = 0.7, d.spech = 2.0;
    d.gy = -1.0, d.beta = 0.5, d.teta0 = 0.0;
    d.fixed = [](double x, double y, int k) {
      if (k == 1 || k == 2) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0;
      if (k == 5) return x == 0.0 || x == 1.0;
      return k == 4 && x == 0.0 && y == 0.0;
    };
    d.value = [](double x, double y, int k) {
      if (k == 5) return x == 0.0 ? 1.0 : 0.0;
      return (k == 1 && y == 1.0 && x > 0.0 && x < 1.0) ? 1.0 : 0.0;
    };
    expect_krylov_as_golt("transient cavity with heat, NSTAC " + std::to_string(nstac), d.text(), {2});
  }
}

// The mixed rows of the table of accepted combinations on the sparse route
// with the coupled iterations (its constant-vorticity box and chamber on
// moving meshes among them), on 2 and 3 processes by turns.
TEST(KrylovSameFields, MixedRowsOfTheTableInPlaneGroups) {
  std::printf("worst disagreement %.2e\n", expect_table_rows_as_golt(false, true, true, KRYLOV_SHARE));
}
TEST(KrylovSameFields, MixedRowsOfTheTableIn3D) {
  std::printf("worst disagreement %.2e\n", expect_table_rows_as_golt(false, false, true, KRYLOV_SHARE));
}

// The lid-driven cavity of 2^3 cubes of 10-node cells at density 1.3 and
// viscosity 0.013 (Re 100) on the sparse route.
test::SpatialDeck tetra_lid_cavity() {
  test::SpatialDeck d = test::square_duct(10, 2, 2, 1.0, true);
  d.title = "3-D LID-DRIVEN CAVITY";
  d.nx = d.ny = d.nz = 2;
  d.dens = 1.3, d.visc = 0.013;
  d.indspa = 1;
  d.fixed = [](double x, double y, double z, int k) {
    if (k <= 3) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    return k == 4 && x == 0.0 && y == 0.0 && z == 0.0;
  };
  d.value = [](double x, double y, double z, int k) {
    return k == 1 && z == 1.0 && x > 0.0 && x < 1.0 && y > 0.0 && y < 1.0 ? 1.0 : 0.0;
  };
  return d;
}

// A cavity of the same cells heated from the side (x = 0 at 1, x = 1 at 0)
// under buoyancy, steady, on the sparse route.
test::SpatialDeck tetra_heated_cavity() {
  test::SpatialDeck d = test::square_duct(10, 2, 2, 1.0, true);
  d.title = "HEATED CAVITY";
  d.nx = d.ny = d.nz = 2;
  d.indspa = 1;
  d.indfl = 0;
  d.dens = 1.3, d.visc = 0.05, d.cond = 0.7, d.spech = 2.0;
  d.gz = -1.0, d.beta = 0.5;
  d.fixed = [](double x, double y, double z, int k) {
    if (k <= 3) return x == 0.0 || x == 1.0 || y == 0.0 || y == 1.0 || z == 0.0 || z == 1.0;
    if (k == 4) return x == 0.0 && y == 0.0 && z == 0.0;
    return k == 5 && (x == 0.0 || x == 1.0);
  };
  d.value = [](double x, double, double, int k) { return k == 5 && x == 0.0 ? 1.0 : 0.0; };
  return d;
}

// The 3-D decks whose iterations golt-mpi's Krylov route shares between
// its processes, each assembling its share of the elements (TETR3D): the
// lid-driven cavity of 10-node cells at density 1.3 and viscosity 0.013
// (Re 100); the 10-node duct driven by its body force with traction
// records on its outlet (the loaded surface and its force in the totals);
// a heated cavity of 10-node cells under buoyancy, steady and over three
// transient steps of BDF2; and conduction alone in
// a box of 4-node cells whose two materials differ in conductivity and
// specific heat, each element naming its own (in runs of 7 that alternate,
// so that the shares start amid them). On 2 and 3 processes the fields agree with golt's to
// the route's tolerance and the totals lines to the digit.
TEST(KrylovSharedAssembly, TetrahedralDecksAsGoltOnTwoAndThreeProcesses) {
  struct Case {
    std::string what, deck;
  };
  std::vector<Case> cases;
  cases.push_back({"cavity of 10-node cells, rho 1.3, mu 0.013", tetra_lid_cavity().text()});
  {
    test::SpatialDeck d = test::square_duct(10, 2, 3, 1.5, true);
    d.indspa = 1;
    d.dens = 1.3, d.visc = 0.07, d.gx = 0.5;
    d.tractions = d.face_records([&d](int i, int, int) { return i == d.nx; });
    for (auto& r : d.tractions) r[5] = r[6] = r[7] = 1;
    cases.push_back({"duct of 10-node cells with traction records on its outlet", d.text()});
  }
  {
    test::SpatialDeck d = tetra_heated_cavity();
    cases.push_back({"heated cavity of 10-node cells under buoyancy", d.text()});
    // The same three steps of a transient under BDF2: the time terms and
    // the state two steps back in every share.
    d.nstac = 2;
    d.periods = {{3, 0.05}};
    cases.push_back({"heated cavity of 10-node cells, three BDF2 steps", d.text()});
  }
  {
    test::SpatialDeck d;
    d.title = "HEAT CONDUCTION IN A BOX OF TWO MATERIALS";
    d.kind = 4;
    d.nx = d.ny = d.nz = 3;
    d.ipenal = 0, d.penalt = 0.0;
    d.indspa = 1;
    d.indfl = 2;
    d.dens = 1.3, d.visc = 0.05, d.cond = 0.7, d.spech = 2.0;
    d.fixed = [](double x, double, double, int k) { return k == 5 && (x == 0.0 || x == 1.0); };
    d.value = [](double x, double, double, int k) { return k == 5 && x == 0.0 ? 1.0 : 0.0; };
    d.material_of = [](int e) { return 1 + (e / 7) % 2; };
    std::string deck = with_field(d.text(), 2, 16, 20, 2);
    // Material 2: the block of material 1 again, with its own conductivity
    // and specific heat.
    char block[200];
    std::snprintf(block, sizeof block, "%10.4f%5d\n%10.4f\n%10.4f\n", d.dens, d.indami, d.cond, d.spech);
    const std::size_t at = deck.find(block);
    EXPECT_NE(at, std::string::npos);
    const std::size_t fluid_end = deck.find('\n', at + std::strlen(block)) + 1;
    char second[200];
    std::snprintf(second, sizeof second, "%10.4f%5d\n%10.4f\n%10.4f\n", d.dens, d.indami, 2.9, 0.6);
    deck.insert(fluid_end, std::string(second) + deck.substr(at + std::strlen(block), fluid_end - at - std::strlen(block)));
    cases.push_back({"conduction alone in 4-node cells of two materials", deck});
  }
  for (const Case& c : cases) expect_krylov_as_golt(c.what, c.deck, {2, 3}, 100, nullptr, true);
}

// Every route of golt-mpi ends without a leak that is its own (in the
// sanitizer build, where the leak checker ends a process that leaks with a
// status of its own; the other runs under mpirun leave it off): the direct
// route with rank 0's rows spread and with the tetrahedra's shares, and the
// Krylov route with rank 0's rows, with the shares under each Schur
// choice, and over BDF2 steps.
TEST(MpiRuns, EveryRouteEndsWithoutALeakOfItsOwn) {
  test::PlaneDeck plane = test::lid_driven_cavity(9, 4, 1.3, 0.013);
  plane.indspa = 1;
  test::SpatialDeck transient = tetra_heated_cavity();
  transient.nstac = 2;
  transient.periods = {{2, 0.05}};
  struct Run {
    const char* what;
    std::string deck;
    int np;
    const char* route;
    const char* options;
  };
  const Run runs[] = {
      {"plane cavity, direct", plane.text(), 2, "direct", ""},
      {"tetrahedral cavity in shares, direct", tetra_lid_cavity().text(), 2, "direct", ""},
      {"plane cavity, Krylov", plane.text(), 2, "krylov", ""},
      {"tetrahedral cavity in shares, Krylov, selfp", tetra_lid_cavity().text(), 2, "krylov", ""},
      {"tetrahedral cavity in shares, Krylov, pcd", tetra_lid_cavity().text(), 2, "krylov", "-golt_schur_pre pcd"},
      {"heated cavity over BDF2 steps, Krylov, mass", transient.text(), 2, "krylov", "-golt_schur_pre mass"},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.what);
    test::TempDir dir;
    test::write_file(dir / "case.dat", run.deck);
    write_answers(dir.path(), "case.dat");
    const RunResult r = test::run_command(dir.path(),
                                          MPI_LEAK_ENV + "PETSC_OPTIONS='" + run.options +
                                              "' mpirun --oversubscribe --bind-to none -np " +
                                              std::to_string(run.np) + " " + GOLT_MPI_BINARY + " --solver=" +
                                              run.route,
                                          200);
    EXPECT_EQ(r.status, 0) << tail(r.out) << r.err;
    EXPECT_NE(r.out.find("END OF CALCULATION"), std::string::npos) << tail(r.out);
    EXPECT_EQ(r.err.find("LeakSanitizer"), std::string::npos) << r.err;
  }
}

// A solve held to 2 Krylov iterations through PETSC_OPTIONS stops the run
// in its first solve, naming the step and iteration, the iterations, the
// residual and the tolerance, with status 1, and every process ends; the
// user's option is the one in force (the listing's view shows it).
TEST(KrylovRuns, ASolveThatDoesNotConvergeStopsEveryProcess) {
  test::PlaneDeck d = test::lid_driven_cavity(9, 4, 1.3, 0.013);
  d.indspa = 1;
  for (int np : {1, 2, 3}) {
    SCOPED_TRACE(std::to_string(np) + " processes");
    test::TempDir dir;
    test::write_file(dir / "case.dat", d.text());
    write_answers(dir.path(), "case.dat");
    const RunResult r = test::run_command(
        dir.path(),
        "env PETSC_OPTIONS='-ksp_max_it 2' " + MPIRUN + std::to_string(np) + " " + GOLT_MPI_BINARY + " --solver=krylov",
        100);
    EXPECT_EQ(r.status, 1) << tail(r.out) << r.err;
    const std::string message = "*** THE KRYLOV SOLVER DID NOT CONVERGE IN STEP 1, ITERATION 0: 2 KRYLOV ITERATIONS "
                                "(-ksp_max_it 2) REACHED A RELATIVE RESIDUAL OF ";
    EXPECT_NE(r.out.find(message), std::string::npos) << tail(r.out);
    EXPECT_NE(r.out.find("THE TOLERANCE (-ksp_rtol) BEING 1.000E-08 (PETSC'S REASON DIVERGED_ITS)"), std::string::npos)
        << tail(r.out);
    EXPECT_NE(r.out.find("RAISE -ksp_max_it THROUGH PETSC_OPTIONS, OR SOLVE WITH --solver=direct"), std::string::npos);
    EXPECT_EQ(r.out.find("END OF CALCULATION"), std::string::npos);
    const std::string listing = read_or_empty(dir / "case.lst");
    EXPECT_NE(listing.find(message), std::string::npos);
    EXPECT_NE(listing.find("-ksp_max_it 2"), std::string::npos) << "the user's option in the listing's view";
    EXPECT_EQ(listing.find("-ksp_max_it 1000"), std::string::npos);
  }
  // A tolerance of 0 or below (PETSc takes it) cannot be reached: the stop
  // says so rather than asking for more iterations.
  for (const char* rtol : {"0", "-1"}) {
    SCOPED_TRACE(std::string("-ksp_rtol ") + rtol);
    test::TempDir dir;
    test::write_file(dir / "case.dat", d.text());
    write_answers(dir.path(), "case.dat");
    const RunResult r = test::run_command(dir.path(),
                                          std::string("env PETSC_OPTIONS='-ksp_max_it 50 -ksp_rtol ") + rtol + "' " +
                                              MPIRUN + "2 " + GOLT_MPI_BINARY + " --solver=krylov",
                                          100);
    EXPECT_EQ(r.status, 1) << tail(r.out) << r.err;
    EXPECT_NE(r.out.find("-ksp_rtol IS NOT POSITIVE: NO COUNT OF KRYLOV ITERATIONS REACHES IT"), std::string::npos)
        << tail(r.out);
    EXPECT_EQ(r.out.find("RAISE -ksp_max_it"), std::string::npos) << tail(r.out);
  }
}

// An option PETSc cannot take (a type it does not know, a value it cannot
// read, an options file that does not open), the outer solver's or a
// sub-solver's read as the preconditioner is set up, stops the run at its
// first solve on the console and in the listing with PETSc's words, status
// 1, every process ending (it was an MPI_Abort with PETSc's report on the
// standard error alone, the listing ending without a reason).
TEST(KrylovRuns, AnOptionPetscCannotTakeStopsEveryProcessNamingIt) {
  test::SpatialDeck d = test::square_duct(10, 2, 3, 1.5, true);
  d.indspa = 1;
  d.dens = 1.3, d.visc = 0.07, d.gx = 0.5;
  struct Case {
    int np;
    const char* options;
    const char* words;
  };
  const Case cases[] = {
      {2, "-ksp_type nosuchksp", "Unable to find requested KSP type nosuchksp"},
      {3, "-ksp_type nosuchksp", "Unable to find requested KSP type nosuchksp"},
      {1, "-ksp_rtol abc", "Input string abc has no numeric value"},
      {2, "-ksp_rtol abc", "Input string abc has no numeric value"},
      {2, "-fieldsplit_0_pc_type nosuch", "Unable to find requested PC type nosuch"},
      {2, "-fieldsplit_0_pc_hypre_type nosuch", "Unknown option nosuch for -fieldsplit_0_pc_hypre_type"},
      {3, "-golt_schur_pre pcd -fieldsplit_1_pcd_ap_pc_type nosuch", "Unable to find requested PC type nosuch"},
      {2, "-options_file /nonexistent/golt.petscrc", "PETSC COULD NOT START"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.options) + " on " + std::to_string(c.np));
    test::TempDir dir;
    test::write_file(dir / "case.dat", d.text());
    write_answers(dir.path(), "case.dat");
    const RunResult r = test::run_command(dir.path(),
                                          std::string("env PETSC_OPTIONS='") + c.options + "' " + MPIRUN +
                                              std::to_string(c.np) + " " + GOLT_MPI_BINARY + " --solver=krylov",
                                          100);
    EXPECT_EQ(r.status, 1) << tail(r.out) << r.err;
    const std::string message = std::string("*** PETSC CANNOT TAKE AN OPTION IN STEP 1, ITERATION 0: ") + c.words;
    EXPECT_NE(r.out.find(message), std::string::npos) << tail(r.out) << r.err;
    EXPECT_NE(r.out.find("CHECK PETSC_OPTIONS AND THE OPTIONS FILES IT NAMES (docs/DECKS.md, SECTION 9.4)"),
              std::string::npos);
    EXPECT_NE(read_or_empty(dir / "case.lst").find(message), std::string::npos);
    EXPECT_EQ(r.out.find("END OF CALCULATION"), std::string::npos);
    EXPECT_EQ(r.err.find("MPI_ABORT"), std::string::npos) << r.err;
  }
}

// A solve whose values overflow (Richardson's steps scaled by 1E+300)
// ends on PETSc's DIVERGED_NANORINF: the stop names the overflow, not the
// iteration limit (more iterations cannot mend it).
TEST(KrylovRuns, AnOverflowInTheSolveIsNamedAsOne) {
  test::PlaneDeck d = test::lid_driven_cavity(9, 4, 1.3, 0.013);
  d.indspa = 1;
  test::TempDir dir;
  test::write_file(dir / "case.dat", d.text());
  write_answers(dir.path(), "case.dat");
  const RunResult r = test::run_command(
      dir.path(),
      "env PETSC_OPTIONS='-ksp_type richardson -ksp_richardson_scale 1e300 -pc_type none' " + MPIRUN + "2 " +
          GOLT_MPI_BINARY + " --solver=krylov",
      100);
  EXPECT_EQ(r.status, 1) << tail(r.out) << r.err;
  const std::string head = "*** THE KRYLOV SOLVER'S SOLUTION IS NOT FINITE IN STEP 1, ITERATION 0: ";
  EXPECT_NE(r.out.find(head), std::string::npos) << tail(r.out);
  EXPECT_NE(r.out.find("(PETSC'S REASON DIVERGED_NANORINF)"), std::string::npos) << tail(r.out);
  EXPECT_NE(r.out.find("THE SYSTEM'S VALUES OVERFLOW IN THE SOLVE: MORE KRYLOV ITERATIONS DO NOT MEND THAT"),
            std::string::npos);
  EXPECT_EQ(r.out.find("RAISE -ksp_max_it"), std::string::npos) << tail(r.out);
  EXPECT_NE(read_or_empty(dir / "case.lst").find(head), std::string::npos);
}

// A pressure level that no card fixes (no pressure prescribed, every
// boundary velocity given) leaves a constant pressure in the null space of
// every coupled system: the Krylov solves keep to its complement, so the
// run ends, on 1, 2 and 3 processes, with the velocities of the same deck
// with one pressure prescribed and its pressure up to a constant. Left to
// FGMRES, that component grew (a closed cube of tetrahedra on 2 processes
// ended normally at a pressure level of 7E+9, its velocities 3E-6 off) or
// stalled the solve, by the count of processes. The plane cavity's loop
// runs on rank 0, the cube's on every process.
TEST(KrylovRuns, AnUndeterminedPressureLevelIsKeptOutOfTheSolves) {
  test::PlaneDeck plane = test::lid_driven_cavity(9, 4, 1.3, 0.013);
  plane.indspa = 1;
  test::SpatialDeck cube = tetra_lid_cavity();
  struct Case {
    const char* what;
    std::string fixed, free;
  };
  std::vector<Case> cases;
  cases.push_back({"plane cavity", plane.text(), ""});
  // The one prescribed pressure, at the corner (0, 0) (node 1), freed.
  plane.fixed = [fixed = plane.fixed](double x, double y, int k) {
    return fixed(x, y, k) && !(k == 4 && x == 0.0 && y == 0.0);
  };
  cases.back().free = plane.text();
  cases.push_back({"cube of tetrahedra", cube.text(), ""});
  cube.fixed = [fixed = cube.fixed](double x, double y, double z, int k) { return k <= 3 && fixed(x, y, z, k); };
  cases.back().free = cube.text();
  for (const Case& c : cases) {
    const std::vector<double> reference = sequential_records(c.fixed);
    for (int np : {1, 2, 3}) {
      const std::string what = std::string(c.what) + " on " + std::to_string(np);
      std::string console;
      std::vector<double> got = parallel_records(c.free, np, &console, true);
      ASSERT_EQ(got.size(), reference.size()) << what << tail(console);
      EXPECT_NE(console.find("THE PRESSURE LEVEL IS UNDETERMINED"), std::string::npos) << what;
      // The records by node: two slots of six degrees of freedom, the
      // pressure the fourth; node 1 holds the reference's prescribed 0.
      for (int slot = 0; slot < 2; ++slot) {
        const double level = got[6 + slot] - reference[6 + slot];
        EXPECT_LT(std::abs(level), 1e3) << what << ": the pressure level stays bounded";
        for (std::size_t i = 6 + slot; i < got.size(); i += 12)
          if (got[i] != 0.0) got[i] -= level;
      }
      expect_same_fields(got, reference, what, 1e-9);
    }
  }
}

// The Krylov route writes no "sparse.bin", and the listing gives the
// solver and PETSc's options in force, the defaults among them.
TEST(KrylovRuns, TheKrylovRouteWritesNoMatrixFile) {
  test::TempDir dir;
  test::write_file(dir / "heated.dat", example("heated.dat"));
  write_answers(dir.path(), "heated.dat");
  const RunResult r = test::run_command(dir.path(), MPIRUN + "2 " + GOLT_MPI_BINARY + " --solver=krylov", 200);
  ASSERT_EQ(r.status, 0) << tail(r.out) << r.err;
  EXPECT_FALSE(fs::exists(dir / "sparse.bin"));
  const std::string listing = read_or_empty(dir / "heated.lst");
  EXPECT_NE(listing.find(" KRYLOV SOLVER OF THE SPARSE ROUTE (PETSC) ON 2 PROCESSES: fgmres, PRECONDITIONER fieldsplit"),
            std::string::npos);
  EXPECT_NE(listing.find(" PETSC OPTIONS IN FORCE:"), std::string::npos);
  EXPECT_NE(listing.find("-pc_fieldsplit_schur_precondition selfp"), std::string::npos);
}

// A direct run never starts PETSc: an options file that does not exist,
// named in PETSC_OPTIONS, stops the Krylov run as PETSc starts (status 1,
// every process ending) and leaves the direct run untouched.
TEST(KrylovRuns, ADirectRunNeverStartsPetsc) {
  for (const char* solver : {"direct", "krylov"}) {
    SCOPED_TRACE(solver);
    test::TempDir dir;
    test::write_file(dir / "heated.dat", example("heated.dat"));
    write_answers(dir.path(), "heated.dat");
    const RunResult r = test::run_command(dir.path(),
                                          "env PETSC_OPTIONS='-options_file /nonexistent/golt.petscrc' " + MPIRUN +
                                              "2 " + GOLT_MPI_BINARY + " --solver=" + solver,
                                          100);
    const bool direct = std::string(solver) == "direct";
    EXPECT_EQ(r.status, direct ? 0 : 1) << tail(r.out) << r.err;
    EXPECT_EQ(r.out.find("END OF CALCULATION") != std::string::npos, direct) << tail(r.out);
    if (!direct) {
      EXPECT_NE(r.out.find("*** PETSC CANNOT TAKE AN OPTION IN STEP 1, ITERATION 0: PETSC COULD NOT START"),
                std::string::npos)
          << tail(r.out) << r.err;
    }
  }
}


// Under -golt_schur_pre mass the coupled 10-node tetrahedra's Schur
// complement is preconditioned from their pressure mass matrix ("user" in
// the listing's view): the duct driven by its body force (density and
// viscosity apart from 1) takes the Newton iterations of the direct route
// and ends normally on 2 processes; any other value stops every process.
TEST(KrylovRuns, TheMassMatrixSchurPreconditionerOnTetrahedra) {
  test::SpatialDeck d = test::square_duct(10, 2, 3, 1.5, true);
  d.indspa = 1;
  d.dens = 1.3, d.visc = 0.07, d.gx = 0.5;
  auto run = [&](const std::string& env, const std::string& solver, test::TempDir& dir) {
    test::write_file(dir / "case.dat", d.text());
    write_answers(dir.path(), "case.dat");
    return test::run_command(dir.path(), env + MPIRUN + "2 " + GOLT_MPI_BINARY + " --solver=" + solver, 200);
  };
  auto newton = [](const std::string& out) {
    std::size_t count = 0;
    for (std::size_t at = out.find("Initializing Sparse Assembler"); at != std::string::npos;
         at = out.find("Initializing Sparse Assembler", at + 1))
      ++count;
    return count;
  };
  test::TempDir direct_dir, mass_dir, wrong_dir;
  const RunResult direct = run(std::string(), "direct", direct_dir);
  ASSERT_EQ(direct.status, 0) << tail(direct.out) << direct.err;
  const RunResult mass = run("env PETSC_OPTIONS='-golt_schur_pre mass' ", "krylov", mass_dir);
  ASSERT_EQ(mass.status, 0) << tail(mass.out) << mass.err;
  EXPECT_NE(mass.out.find("END OF CALCULATION"), std::string::npos);
  EXPECT_EQ(newton(mass.out), newton(direct.out));
  EXPECT_GT(newton(mass.out), 0u);
  EXPECT_NE(read_or_empty(mass_dir / "case.lst").find("-pc_fieldsplit_schur_precondition user"), std::string::npos);
  // A value it does not take stops the run at its first solve, on the
  // console and in the listing, as a solve that did not converge does.
  const RunResult wrong = run("env PETSC_OPTIONS='-golt_schur_pre lsc' ", "krylov", wrong_dir);
  EXPECT_EQ(wrong.status, 1) << tail(wrong.out);
  const std::string takes = ": IT TAKES selfp, selfp_mass (-golt_schur_mass_weight 0 OR MORE), mass OR pcd";
  const std::string refusal = "*** -golt_schur_pre IS \"lsc\" IN STEP 1, ITERATION 0" + takes;
  EXPECT_NE(wrong.out.find(refusal), std::string::npos) << tail(wrong.out) << wrong.err;
  EXPECT_NE(read_or_empty(wrong_dir / "case.lst").find(refusal), std::string::npos);
  EXPECT_EQ(wrong.out.find("END OF CALCULATION"), std::string::npos);
  // So does selfp_mass with a negative share of the mass matrix.
  test::TempDir weight_dir;
  const RunResult weight =
      run("env PETSC_OPTIONS='-golt_schur_pre selfp_mass -golt_schur_mass_weight -0.5' ", "krylov", weight_dir);
  EXPECT_EQ(weight.status, 1) << tail(weight.out);
  EXPECT_NE(weight.out.find("*** -golt_schur_pre IS \"selfp_mass\" WITH -golt_schur_mass_weight \"-0.5\" IN STEP 1, "
                            "ITERATION 0" +
                            takes),
            std::string::npos)
      << tail(weight.out) << weight.err;
  EXPECT_EQ(weight.out.find("END OF CALCULATION"), std::string::npos);
  // The option without a value (PETSc reads it as the empty value) is
  // named so: it was a solve "of 0 iterations" that "did not converge".
  test::TempDir bare_dir;
  const RunResult bare = run("env PETSC_OPTIONS='-golt_schur_pre' ", "krylov", bare_dir);
  EXPECT_EQ(bare.status, 1) << tail(bare.out);
  const std::string no_value = "*** -golt_schur_pre GIVEN NO VALUE IN STEP 1, ITERATION 0" + takes;
  EXPECT_NE(bare.out.find(no_value), std::string::npos) << tail(bare.out) << bare.err;
  EXPECT_NE(read_or_empty(bare_dir / "case.lst").find(no_value), std::string::npos);
}

// Each Schur preconditioning of the coupled tetrahedra (-golt_schur_pre
// mass, pcd, the pressure convection-diffusion one, and selfp_mass, selfp
// with a share of the mass matrix in a steady step) gives golt's fields
// in golt's Newton iterations on 2 processes: the duct of 10-node
// tetrahedra driven by its body force (density and viscosity apart from 1,
// pressures given on both ends), steady and over transient steps from rest.
// In a transient step both carry the time term: mass as the
// Cahouet-Chabard sum mu Mp^-1 + rho A0/DT Ap^-1, pcd through its
// rho A0/DT Mp share of Fp. In this slow flow pcd is the mass matrix's
// equal (Fp Ap^-1 is mu where the convection is small) and takes no more
// Krylov iterations than it (measured 107 against 113 steady); a pcd whose
// Laplacian is not scaled as the mass matrix (1/mu apart) took 224. At the
// small step the velocity block is its mass matrix rho A0/DT M and the
// Schur complement nearly DT/rho B M^-1 B^T, which the pressure mass
// matrix alone misses by the factor DT mu / (rho h^2): that one took up to
// 451 Krylov iterations a solve there, the Cahouet-Chabard sum 26-32, as
// at the larger step. With the ends' pressures left free (open ends, held
// by the flow's own boundary condition) no pressure is given anywhere: the
// pressure Laplacian of both choices takes Dirichlet rows on the open
// faces, without which it was singular and every transient solve of either
// stopped after 1000 iterations at a residual of 3e-2.
TEST(KrylovRuns, EachSchurPreconditionerGivesGoltsFields) {
  struct Case {
    const char* what;
    double dt;  // 0: steady
    bool open;  // the ends' pressures left free
  };
  int mass_transient[2] = {0, 0};  // the mass choice's Krylov iterations at DT 0.2 and 0.0005
  for (const Case c : {Case{"steady", 0.0, false}, Case{"transient, DT 0.2", 0.2, false},
                       Case{"transient, DT 0.0005", 5e-4, false}, Case{"open ends, steady", 0.0, true},
                       Case{"open ends, transient, DT 0.2", 0.2, true},
                       Case{"open ends, transient, DT 0.0005", 5e-4, true}}) {
    test::SpatialDeck d = test::square_duct(10, 2, 3, 1.5, true);
    d.indspa = 1;
    d.dens = 1.3, d.visc = 0.07, d.gx = 0.5;
    if (c.open) {
      const auto walls = d.fixed;
      d.fixed = [walls](double x, double y, double z, int k) { return k != 4 && walls(x, y, z, k); };
    }
    if (c.dt > 0.0) d.nstac = 0, d.periods = {{3, c.dt}};
    int iterations[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      const std::string options = std::string("-golt_schur_pre ") + (k == 0 ? "mass" : k == 1 ? "pcd" : "selfp_mass");
      ASSERT_EQ(setenv("PETSC_OPTIONS", options.c_str(), 1), 0);
      expect_krylov_as_golt(options + ", " + c.what, d.text(), {2}, 100, &iterations[k]);
      unsetenv("PETSC_OPTIONS");
    }
    std::printf("%s: Krylov iterations mass %d, pcd %d, selfp_mass %d\n", c.what, iterations[0], iterations[1],
                iterations[2]);
    EXPECT_GT(iterations[0], 0);
    EXPECT_LE(iterations[1], iterations[0] * 1.1) << c.what;
    if (c.dt > 0.0 && !c.open) mass_transient[c.dt < 0.1 ? 1 : 0] = iterations[0];
  }
  // The small step's nine solves as few as the large step's, within half
  // again (measured 267 against 260; the mass matrix alone took 2,470).
  EXPECT_LE(mass_transient[1], mass_transient[0] * 1.5);
}

}  // namespace
}  // namespace golt
