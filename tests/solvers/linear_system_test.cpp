// The linear system of a step on each of its routes: the route the solver
// flags choose, a small unsymmetric system assembled from two elements and
// solved against its exact solution (the symmetric skyline and the sparse
// route with the mean solve the mean of the matrix and its transpose), a
// second right-hand side solved with the factors kept, and the entry that
// is not finite found where the element put it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/step_context.hpp"
#include "solvers/linear_system.hpp"
#include "solvers/mumps_bridge.hpp"
#include "solvers/sparse_assembler/sparse_assembler.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

using V = std::vector<double>;

// Element 1 on equations (1, 2), element 2 on (2, 3), column-major:
// A = ((4, 1, 0), (-1, 5, 2), (0, 0, 5)); its mean with its transpose
// M = ((4, 0, 0), (0, 5, 1), (0, 1, 5)).
struct TwoElements {
  double S1[4] = {4.0, -1.0, 1.0, 3.0};
  double S2[4] = {2.0, 0.0, 2.0, 5.0};
  std::int32_t LM1[2] = {1, 2};
  std::int32_t LM2[2] = {2, 3};
};

// A x = F for x = (1, 2, -1); M y = F for y = (3/2, 5/3, -4/3).
const V F_of_x = {6.0, 7.0, -5.0};
const V x_exact = {1.0, 2.0, -1.0};
const V y_exact = {1.5, 5.0 / 3.0, -4.0 / 3.0};
// Second right-hand sides: A (0, 1, 0) and M (0, 1, 0).
const V F2_of_A = {1.0, 5.0, 0.0};
const V F2_of_M = {0.0, 5.0, 1.0};

class LinearSystemRoutes : public ::testing::Test {
 protected:
  void SetUp() override {
    ic.NDES = 2;
    s.ic = &ic;
    s.AU = au.data();
    s.AL = al.data();
    s.R = r.data();
    it.NEQ = 3;
    it.NWK = 5;
  }
  void TearDown() override {
    SOLFLG = SOLFLG_t{};
    SPRSOL = SPRSOL_t{};
  }
  // The profile of the route: the pair (diagonal last) or the symmetric
  // skyline (diagonal first), columns 2 and 3 of height 2.
  void profile_for(const LinearSystem& sys) {
    if (sys.symmetric) maxa = {1, 2, 4, 6};
    else maxa = {1, 3, 5, 6};
    s.MAXA = maxa.data();
  }
  // Assembles both elements with their vectors (F1 = (6, 7), F2 = (0, -5)).
  LinearSystem assembled(SystemOptions o = {}) {
    LinearSystem probe(s, it, o);
    profile_for(probe);
    LinearSystem sys(s, it, o);
    sys.begin();
    TwoElements e;
    const double F1[2] = {6.0, 7.0}, F2[2] = {0.0, -5.0};
    sys.add(e.S1, F1, e.LM1, 2);
    sys.add(e.S2, F2, e.LM2, 2);
    return sys;
  }

  ICONTR ic{};
  StepContext s{};
  IterationState it{};
  V au = V(5, 0.0), al = V(5, 0.0), r = V(3, 0.0);
  std::vector<std::int32_t> maxa;
  test::TempDir dir;  // the sparse route writes sparse.bin
};

void expect_near(const double* got, const V& want, const std::string& what) {
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-13) << what << ", equation " << i + 1;
}

TEST_F(LinearSystemRoutes, EachRouteSolvesItsMatrixAndReusesItsFactors) {
  struct Case {
    const char* what;
    std::int32_t indspa, indsym;
    bool mean_on_sparse;
    SystemRoute route;
    const V* solution;
    const V* second_rhs;
  };
  const Case cases[] = {
      {"unsymmetric pair", 0, 0, false, SystemRoute::SkylinePair, &x_exact, &F2_of_A},
      {"symmetric skyline, the mean", 0, 1, false, SystemRoute::SymmetricSkyline, &y_exact, &F2_of_M},
      {"sparse", 1, 0, false, SystemRoute::Sparse, &x_exact, &F2_of_A},
      {"sparse under INDSYM = 1 without the loop's mean", 1, 1, false, SystemRoute::Sparse, &x_exact, &F2_of_A},
      {"sparse with the mean", 1, 1, true, SystemRoute::Sparse, &y_exact, &F2_of_M},
  };
  for (const Case& c : cases) {
    SPRSOL.INDSPA = c.indspa;
    SOLFLG.INDSYM = c.indsym;
    au.assign(5, 0.0), al.assign(5, 0.0), r.assign(3, 0.0);
    SystemOptions o;
    o.mean_on_sparse = c.mean_on_sparse;
    testing::internal::CaptureStdout();
    LinearSystem sys = assembled(o);
    EXPECT_EQ(sys.route, c.route) << c.what;
    expect_near(r.data(), F_of_x, std::string(c.what) + " (right-hand side)");
    EXPECT_FALSE(sys.first_non_finite(true).found()) << c.what;
    const SolveStatus status = sys.solve(false, true);
    expect_near(r.data(), *c.solution, c.what);
    // The factors in hand solve a second right-hand side.
    r = *c.second_rhs;
    sys.solve(true, true);
    if (sys.sparse) release_sparse_path_memory();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, SolveStatus::Solved) << c.what;
    expect_near(r.data(), V{0.0, 1.0, 0.0}, std::string(c.what) + " (factors reused)");
  }
}

TEST_F(LinearSystemRoutes, FactorsReusedAfterIterationZeroAddTheVectorAlone) {
  SOLFLG.INDSYM = 1;
  it.INDFAC = 1;
  it.ITER = 1;
  LinearSystem sys = assembled();
  EXPECT_TRUE(sys.rhs_only);
  EXPECT_EQ(au, V(5, 0.0));
  expect_near(r.data(), F_of_x, "right-hand side");
}

TEST_F(LinearSystemRoutes, TheEntryThatIsNotFiniteIsNamedWhereTheElementPutIt) {
  struct Case {
    const char* what;
    std::int32_t indspa, indsym;
    std::int64_t row, column;
  };
  // S1(2, 1) is global (2, 1): the lower triangle of the pair and of the
  // sparse store; the symmetric skyline stores its mean at (1, 2).
  const Case cases[] = {
      {"unsymmetric pair", 0, 0, 2, 1},
      {"symmetric skyline", 0, 1, 1, 2},
      {"sparse", 1, 0, 2, 1},
  };
  for (const Case& c : cases) {
    SPRSOL.INDSPA = c.indspa;
    SOLFLG.INDSYM = c.indsym;
    au.assign(5, 0.0), al.assign(5, 0.0), r.assign(3, 0.0);
    LinearSystem probe(s, it);
    profile_for(probe);
    LinearSystem sys(s, it);
    testing::internal::CaptureStdout();
    sys.begin();
    TwoElements e;
    e.S1[1] = NAN;
    const double F1[2] = {6.0, 7.0}, F2[2] = {0.0, INFINITY};
    sys.add(e.S1, F1, e.LM1, 2);
    const NonFiniteEntry in_matrix = sys.first_non_finite(true);
    sys.add(e.S2, F2, e.LM2, 2);
    const NonFiniteEntry in_rhs = sys.first_non_finite(true);
    sys.release();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(in_matrix.row, c.row) << c.what;
    EXPECT_EQ(in_matrix.column, c.column) << c.what;
    EXPECT_TRUE(std::isnan(in_matrix.value)) << c.what;
    // The right-hand side is searched first: equation 3, column 0.
    EXPECT_EQ(in_rhs.row, 3) << c.what;
    EXPECT_EQ(in_rhs.column, 0) << c.what;
    EXPECT_EQ(in_rhs.value, INFINITY) << c.what;
  }
}

TEST_F(LinearSystemRoutes, SolidRouteAddsPackedSymmetricElementsAndSolvesWithoutAFile) {
  // K = ((2, -1, 0), (-1, 2, -1), (0, -1, 2)) from two packed elements,
  // K (1, 1, 1) = (1, 0, 1).
  const double SP[3] = {1.0, -1.0, 1.0};  // ((1, -1), (-1, 1)) packed
  const double F1[2] = {1.0, 0.0}, F2[2] = {0.0, 1.0};
  TwoElements e;
  for (const std::int32_t indspa : {0, 1}) {
    SPRSOL.INDSPA = indspa;
    au.assign(5, 0.0), r.assign(3, 0.0);
    maxa = {1, 2, 4, 6};
    LinearSystem sys(solid_route(), au.data(), nullptr, r.data(), maxa.data(), 3, 5);
    EXPECT_EQ(sys.route, indspa == 1 ? SystemRoute::Sparse : SystemRoute::SymmetricSkyline);
    sys.through_file = false;
    testing::internal::CaptureStdout();
    sys.begin();
    double S[4];
    sys.add_packed(SP, S, F1, e.LM1, 2);
    sys.add_packed(SP, S, F2, e.LM2, 2);
    // Equations 1 and 3 take one element each: their diagonal is 1 + 1.
    sys.set_diagonal(1, sys.diagonal(1) + 1.0);
    sys.set_diagonal(3, sys.diagonal(3) + 1.0);
    const SolveStatus status = sys.solve(false, false);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, SolveStatus::Solved) << indspa;
    expect_near(r.data(), V{1.0, 1.0, 1.0}, indspa == 1 ? "solid, sparse" : "solid, skyline");
    EXPECT_FALSE(std::filesystem::exists("sparse.bin")) << indspa;
  }
}

}  // namespace
}  // namespace golt
