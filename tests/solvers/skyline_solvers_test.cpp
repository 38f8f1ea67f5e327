// UACTCL and SACTCL: hand-worked factors, residuals of solved systems of
// several shapes, reuse of the factors, zero and tiny pivots, and the
// console block of a non-positive pivot in both languages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/mesh_fixtures.hpp"
#include "base/common_records.hpp"
#include "base/platform/units.hpp"
#include "skyline_layouts.hpp"
#include "solvers/assembly.hpp"
#include "solvers/skyline_symmetric.hpp"
#include "solvers/skyline_unsymmetric.hpp"
#include "tests/support/test_support.hpp"

namespace golt {
namespace {

using V = std::vector<double>;
using I = std::vector<std::int32_t>;

// Runs f with the console (standard output) redirected to a file and
// returns what it wrote.
std::string capture_console(const std::function<void()>& f) {
  fio::flush_unit(fio::CONSOLE_OUT);
  std::fflush(stdout);
  char path[] = "/tmp/golt_console_XXXXXX";
  const int fd = mkstemp(path);
  const int saved = dup(1);
  dup2(fd, 1);
  f();
  fio::flush_unit(fio::CONSOLE_OUT);
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(fd);
  std::string text = test::read_file(path);
  std::remove(path);
  return text;
}

// A dense n x n column-major matrix packed into either layout with the given
// column heights (entries outside the profile must be zero).
struct Packed {
  I maxa;
  V au, al;
};

Packed pack_pair(const V& A, const I& h) {
  const std::int32_t n = static_cast<std::int32_t>(h.size());
  Packed p;
  p.maxa.resize(n);
  std::int32_t a = 0;
  for (std::int32_t k = 1; k <= n; ++k) p.maxa[k - 1] = a += h[k - 1] + 1;
  p.au.assign(a, 0.0);
  p.al.assign(a, 0.0);
  for (std::int32_t k = 1; k <= n; ++k)
    for (std::int32_t i = k - h[k - 1]; i <= k; ++i) {
      p.au[p.maxa[k - 1] - k + i - 1] = A[(i - 1) + (k - 1) * n];
      p.al[p.maxa[k - 1] - k + i - 1] = A[(k - 1) + (i - 1) * n];
    }
  return p;
}

Packed pack_symmetric(const V& A, const I& h) {
  const std::int32_t n = static_cast<std::int32_t>(h.size());
  Packed p;
  p.maxa.resize(n + 1);
  p.maxa[0] = 1;
  for (std::int32_t k = 1; k <= n; ++k) p.maxa[k] = p.maxa[k - 1] + h[k - 1] + 1;
  p.au.assign(p.maxa[n] - 1, 0.0);
  for (std::int32_t k = 1; k <= n; ++k)
    for (std::int32_t i = k - h[k - 1]; i <= k; ++i)
      p.au[p.maxa[k - 1] + k - i - 1] = A[(i - 1) + (k - 1) * n];
  return p;
}

V solve_pair(Packed p, V b) {
  const std::int32_t n = static_cast<std::int32_t>(b.size());
  UACTCL(p.au.data(), p.al.data(), b.data(), p.maxa.data(), n, 1);
  UACTCL(p.au.data(), p.al.data(), b.data(), p.maxa.data(), n, 2);
  return b;
}

V solve_symmetric(Packed p, V b) {
  const std::int32_t n = static_cast<std::int32_t>(b.size());
  SACTCL(p.au.data(), b.data(), p.maxa.data(), n, 0, 1);
  SACTCL(p.au.data(), b.data(), p.maxa.data(), n, 0, 2);
  return b;
}

class SkylineSolvers : public ::testing::Test {
 protected:
  void SetUp() override { LANGUG.ISRPS = 1; }
  void TearDown() override { LANGUG = LANGUG_t{}; }
};

TEST_F(SkylineSolvers, UnsymmetricTwoByTwoFactors) {
  V au{4, 1, 3}, al{4, 2, 3}, v{5, 5};
  const I maxa{1, 3};
  UACTCL(au.data(), al.data(), v.data(), maxa.data(), 2, 1);
  EXPECT_EQ(au, (V{4, 1, 2.5}));
  EXPECT_EQ(al, (V{1, 0.5, 1}));
  EXPECT_EQ(v, (V{5, 5}));
  UACTCL(au.data(), al.data(), v.data(), maxa.data(), 2, 2);
  EXPECT_EQ(v, (V{1, 1}));
}

TEST_F(SkylineSolvers, SymmetricTwoByTwoFactors) {
  V au{4, 3, 2}, v{6, 5};
  const I maxa{1, 2, 4};
  SACTCL(au.data(), v.data(), maxa.data(), 2, 3, 1);
  EXPECT_EQ(au, (V{4, 2, 0.5}));
  EXPECT_EQ(v, (V{6, 5}));
  SACTCL(au.data(), v.data(), maxa.data(), 2, 3, 2);
  EXPECT_EQ(v, (V{1, 1}));
}

TEST_F(SkylineSolvers, DiagonalAndEmptySystems) {
  V au{2, 4, 8}, al{2, 4, 8}, v{2, 2, 2};
  const I maxa{1, 2, 3, 4};
  UACTCL(au.data(), al.data(), v.data(), maxa.data(), 3, 1);
  EXPECT_EQ(al, (V{1, 1, 1}));
  UACTCL(au.data(), al.data(), v.data(), maxa.data(), 3, 2);
  EXPECT_EQ(v, (V{1, 0.5, 0.25}));
  V as{2, 4, 8}, w{2, 2, 2};
  SACTCL(as.data(), w.data(), maxa.data(), 3, 3, 1);
  SACTCL(as.data(), w.data(), maxa.data(), 3, 3, 2);
  EXPECT_EQ(w, (V{1, 0.5, 0.25}));
  // No equations: nothing is read or written.
  UACTCL(nullptr, nullptr, nullptr, nullptr, 0, 1);
  UACTCL(nullptr, nullptr, nullptr, nullptr, 0, 2);
  SACTCL(nullptr, nullptr, nullptr, 0, 0, 1);
  SACTCL(nullptr, nullptr, nullptr, 0, 0, 2);
}

// Band matrix of half-bandwidth b, diagonally dominant, symmetric when asked,
// with a ragged profile: every third column is shorter.
void band_system(std::int32_t n, std::int32_t b, bool symmetric, V& A, I& h) {
  fixtures::Rng rng(n * 31 + b);
  A.assign(static_cast<std::size_t>(n) * n, 0.0);
  h.resize(n);
  for (std::int32_t k = 1; k <= n; ++k) {
    h[k - 1] = std::min(k - 1, k % 3 == 0 ? b / 2 : b);
    for (std::int32_t i = k - h[k - 1]; i < k; ++i) {
      A[(i - 1) + (k - 1) * n] = rng.symmetric();
      A[(k - 1) + (i - 1) * n] = symmetric ? A[(i - 1) + (k - 1) * n] : rng.symmetric();
    }
  }
  for (std::int32_t k = 1; k <= n; ++k) A[(k - 1) * (n + 1)] = 2.0 * b + 1.0 + rng.uniform();
}

V random_rhs(std::int32_t n, std::uint64_t seed) {
  fixtures::Rng rng(seed);
  V b(n);
  for (double& x : b) x = rng.symmetric();
  return b;
}

TEST_F(SkylineSolvers, BandedSystemsHaveSmallResiduals) {
  for (std::int32_t b : {1, 2, 7, 30}) {
    V A, As;
    I h, hs;
    band_system(120, b, false, A, h);
    band_system(120, b, true, As, hs);
    const V rhs = random_rhs(120, b);
    EXPECT_LT(test::relative_residual(A, solve_pair(pack_pair(A, h), rhs), rhs), 1e-13) << "band " << b;
    EXPECT_LT(test::relative_residual(As, solve_symmetric(pack_symmetric(As, hs), rhs), rhs), 1e-13)
        << "band " << b;
  }
}

// Assembles an element set into the layout through the assembly routines,
// factorises and solves it, and checks the residual against the dense
// assembly of the same elements.
TEST_F(SkylineSolvers, AssembledMeshSystemsHaveSmallResiduals) {
  struct Case {
    const char* what;
    fixtures::ElementSet s;
  };
  Case cases[] = {
      {"quad9 4 x 3", fixtures::quad9_mesh(4, 3)},
      {"hex8 3 x 2 x 2", fixtures::hex8_mesh(3, 2, 2)},
      {"random 8 x 4", fixtures::random_set(9, 80, 60, 8, 4)},
  };
  for (Case& c : cases) {
    fixtures::ElementSet& s = c.s;
    V S(s.nd * s.nd), sp(s.nd * (s.nd + 1) / 2), fe(s.nd);
    for (bool symmetric : {false, true}) {
      test::Profile p = symmetric ? test::symmetric_profile(s) : test::unsymmetric_profile(s);
      V au(p.nwk, 0.0), al(p.nwk, 0.0), r(s.neq, 0.0);
      for (std::int32_t e = 1; e <= s.ne; ++e) {
        fixtures::fill_element_matrix(3, e, s.nd, symmetric, S.data());
        fixtures::fill_element_vector(3, e, s.nd, fe.data());
        if (symmetric) {
          PACKUT(S.data(), sp.data(), s.nd);
          ADDSTS(au.data(), p.maxa.data(), r.data(), sp.data(), fe.data(), s.element_lm(e), s.nd, 1);
        } else {
          ADDSTF(au.data(), r.data(), al.data(), S.data(), fe.data(), p.maxa.data(), s.element_lm(e), s.nd, 1);
        }
      }
      V A, b;
      fixtures::dense_assembly(s, 3, symmetric, A, b);
      V x = r;
      const std::string console = capture_console([&] {
        if (symmetric) {
          SACTCL(au.data(), x.data(), p.maxa.data(), s.neq, p.nwk, 1);
          SACTCL(au.data(), x.data(), p.maxa.data(), s.neq, p.nwk, 2);
        } else {
          UACTCL(au.data(), al.data(), x.data(), p.maxa.data(), s.neq, 1);
          UACTCL(au.data(), al.data(), x.data(), p.maxa.data(), s.neq, 2);
        }
      });
      EXPECT_EQ(console, "") << c.what;  // positive definite: no pivot message
      EXPECT_LT(test::relative_residual(A, x, b), 1e-12) << c.what << (symmetric ? " symmetric" : " pair");
    }
  }
}

TEST_F(SkylineSolvers, FactorOnceSolveTwice) {
  V A, As;
  I h, hs;
  band_system(60, 5, false, A, h);
  band_system(60, 5, true, As, hs);
  Packed p = pack_pair(A, h), q = pack_symmetric(As, hs);
  UACTCL(p.au.data(), p.al.data(), nullptr, p.maxa.data(), 60, 1);
  SACTCL(q.au.data(), nullptr, q.maxa.data(), 60, 0, 1);
  const Packed p_factors = p, q_factors = q;
  for (std::uint64_t seed : {1u, 2u}) {
    const V b = random_rhs(60, seed);
    V x = b, y = b;
    UACTCL(p.au.data(), p.al.data(), x.data(), p.maxa.data(), 60, 2);
    SACTCL(q.au.data(), y.data(), q.maxa.data(), 60, 0, 2);
    EXPECT_LT(test::relative_residual(A, x, b), 1e-13);
    EXPECT_LT(test::relative_residual(As, y, b), 1e-13);
  }
  // The solution calls leave the factors as they were.
  EXPECT_EQ(p.au, p_factors.au);
  EXPECT_EQ(p.al, p_factors.al);
  EXPECT_EQ(q.au, q_factors.au);
}

TEST_F(SkylineSolvers, UnsymmetricSkippedPivotsAreCountedAndReported) {
  struct Case {
    std::int32_t isrps;
    std::string text;
  };
  const Case cases[] = {
      {1,
       "\n\n MATRIX OF SYSTEM IS SINGULAR: PIVOTS OF MAGNITUDE 1.0E-20 OR LESS NOT DIVIDED BY =         1"
       "\n\n FIRST SUCH PIVOT FOR EQUATION NUM.         1\n"},
      {0,
       "\n\n MATRICA SISTEMA JE SINGULARNA: PIVOTI APSOLUTNE VREDNOSTI DO 1.0E-20 KOJIMA SE NE DELI =         1"
       "\n\n PRVI TAKAV PIVOT ZA JEDNACINU BR.         1\n"},
      {2, ""},
  };
  for (const Case& c : cases) {
    LANGUG.ISRPS = c.isrps;
    // A = ((0, 1), (2, 3)): L(2,1) stays 2, U(2,2) = 1; V(1) is not divided.
    V au{0, 1, 3}, al{0, 2, 3}, v{1, 1};
    const I maxa{1, 3};
    const std::string console = capture_console([&] {
      UACTCL(au.data(), al.data(), v.data(), maxa.data(), 2, 1);
      UACTCL(au.data(), al.data(), v.data(), maxa.data(), 2, 2);
    });
    EXPECT_EQ(console, c.text) << "ISRPS " << c.isrps;  // once, by the factorisation
    EXPECT_EQ(al, (V{1, 2, 1}));
    EXPECT_EQ(au, (V{0, 1, 1}));
    EXPECT_EQ(v, (V{2, -1}));
  }
  // A collapsed block: equations 2 and 4 of four have zero pivots; the
  // count and the first reach the listing too.
  test::TempDir dir;
  fio::OpenSpec how;
  how.path = (dir / "run.lst").string();
  how.status = fio::Status::Replace;
  ASSERT_TRUE(fio::open_unit(56, how));
  LANGUG.ISRPS = 1;
  V au{1, 0, 2, 0}, al = au, v{1, 1, 1, 1};
  const I maxa{1, 2, 3, 4};
  const std::string console = capture_console([&] { UACTCL(au.data(), al.data(), v.data(), maxa.data(), 4, 1); });
  fio::close_unit(56);
  const std::string listing = test::read_file(dir / "run.lst");
  for (const std::string& out : {console, listing}) {
    EXPECT_NE(out.find("NOT DIVIDED BY =         2"), std::string::npos) << out;
    EXPECT_NE(out.find("EQUATION NUM.         2"), std::string::npos) << out;
  }
}

TEST_F(SkylineSolvers, ZeroSystemGivesFiniteValues) {
  const I h{0, 1, 1, 2};
  const V zero(16, 0.0);
  for (const V& b : {V{0, 0, 0, 0}, V{1, -2, 3, 4}}) {
    V x, y;
    const std::string console = capture_console([&] {
      x = solve_pair(pack_pair(zero, h), b);
      y = solve_symmetric(pack_symmetric(zero, h), b);
    });
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(x[i], b[i]);  // nothing to divide by: V keeps its reduced values
      EXPECT_TRUE(std::isfinite(y[i])) << i;
      if (b[i] == 0.0) {
        EXPECT_EQ(y[i], 0.0);
      }
    }
    // Every pivot of the symmetric factorisation is reported (0 is not positive).
    for (const char* eq : {"NUM.   1", "NUM.   2", "NUM.   3", "NUM.   4"})
      EXPECT_NE(console.find(eq), std::string::npos) << eq;
  }
}

TEST_F(SkylineSolvers, ReportedLastPivotStillGivesAFiniteSolution) {
  // A = ((1, 1), (1, 1)): d(2) = 0 and no later column divides by it.
  V au{1, 1, 1}, v{2, 2};
  const I maxa{1, 2, 4};
  const std::string console = capture_console([&] {
    SACTCL(au.data(), v.data(), maxa.data(), 2, 3, 1);
    SACTCL(au.data(), v.data(), maxa.data(), 2, 3, 2);
  });
  EXPECT_NE(console.find("NUM.   2"), std::string::npos);
  EXPECT_TRUE(std::isfinite(v[0]) && std::isfinite(v[1]));
  EXPECT_EQ(v[1], 0.0);  // the reduced V(2) is 0, divided by the guarded pivot
  EXPECT_EQ(v[0], 2.0);
}

TEST_F(SkylineSolvers, ZeroPivotsAreJudgedAgainstTheirColumn) {
  // The zero-pivot test of both solvers is relative to the column as
  // assembled, so that a system solves the same in any units.
  // A = 1e-22 ((1, 1), (1, 2)): the same system as ((1, 1), (1, 2)) in other
  // units (a mixed form's pressure pivots in micrometres); no pivot is zero,
  // x = (2, -1) 1e22 for b = (1, 0).
  for (const bool symmetric : {true, false}) {
    SCOPED_TRACE(symmetric ? "symmetric" : "unsymmetric");
    const std::int64_t before = singular_factorisations() + symmetric_singular_factorisations();
    V x;
    const std::string console = capture_console([&] {
      const V A{1e-22, 1e-22, 1e-22, 2e-22};
      x = symmetric ? solve_symmetric(pack_symmetric(A, I{0, 1}), V{1, 0}) : solve_pair(pack_pair(A, I{0, 1}), V{1, 0});
    });
    EXPECT_EQ(singular_factorisations() + symmetric_singular_factorisations(), before) << console;
    EXPECT_NEAR(x[0], 2e22, 1e10);
    EXPECT_NEAR(x[1], -1e22, 1e10);
  }
  // A = ((1, 1), (1, 1 + 1e-17)): d(2) cancels to 0 against its column's 1:
  // a zero pivot, counted (the symmetric solver reports it as not positive).
  for (const bool symmetric : {true, false}) {
    SCOPED_TRACE(symmetric ? "symmetric" : "unsymmetric");
    const std::int64_t before = singular_factorisations() + symmetric_singular_factorisations();
    const std::string console = capture_console([&] {
      const V A{1, 1, 1, 1 + 1e-17};
      symmetric ? solve_symmetric(pack_symmetric(A, I{0, 1}), V{1, 0}) : solve_pair(pack_pair(A, I{0, 1}), V{1, 0});
    });
    EXPECT_EQ(singular_factorisations() + symmetric_singular_factorisations(), before + 1) << console;
  }
}

TEST_F(SkylineSolvers, NonPositivePivotMessageInBothLanguages) {
  // A = ((1, 2), (2, 1)): d(2) = -3, reported once; V is solved with it.
  struct Case {
    std::int32_t isrps;
    std::string text;
  };
  const Case cases[] = {
      {1,
       "\n\n MATRIX OF SYSTEM IS NOT POSITIVE DEFINITION\n\n PIVOT IS NOT POSITIVE FOR EQUATION NUM.   2\n"
       "\n PIVOT= -0.300000000000D+01\n"},
      {0,
       "\n\n MATRICA SISTEMA NIJE POZITIVNO DEFINITNA\n\n PIVOT NIJE POZITIVAN ZA JEDNACINU BR.   2\n"
       "\n PIVOT= -0.300000000000D+01\n"},
      {2, ""},
  };
  for (const Case& c : cases) {
    LANGUG.ISRPS = c.isrps;
    V au{1, 1, 2}, v{3, 3};
    const I maxa{1, 2, 4};
    const std::string console = capture_console([&] {
      SACTCL(au.data(), v.data(), maxa.data(), 2, 3, 1);
      SACTCL(au.data(), v.data(), maxa.data(), 2, 3, 2);
    });
    EXPECT_EQ(console, c.text) << "ISRPS " << c.isrps;
    EXPECT_EQ(au[1], -3.0);
    EXPECT_DOUBLE_EQ(v[0], 1.0);
    EXPECT_DOUBLE_EQ(v[1], 1.0);
  }
}

TEST_F(SkylineSolvers, NegativePivotsBeyondThoseByDesignAreReported) {
  // NNEG negative pivots are the nature of a saddle point (the mixed form,
  // one per pressure): they go unreported; one more, or a zero pivot, is a
  // fault and reports as in a definite system.
  struct Case {
    const char* what;
    V au;
    I maxa;
    std::int64_t nneg;
    std::vector<int> reported;  // equations whose pivot block is written
  };
  const Case cases[] = {
      {"saddle ((2, 1), (1, 0)), definite expected", {2, 0, 1}, {1, 2, 4}, 0, {2}},
      {"saddle ((2, 1), (1, 0)), one negative by design", {2, 0, 1}, {1, 2, 4}, 1, {}},
      {"diag(-1, -1), one negative by design", {-1, -1}, {1, 2, 3}, 1, {1, 2}},
      {"diag(1, -1, 3), two negative by design", {1, -1, 3}, {1, 2, 3, 4}, 2, {}},
      {"((1, 1), (1, 1)): a zero pivot", {1, 1, 1}, {1, 2, 4}, 1, {2}},
  };
  LANGUG.ISRPS = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    V au = c.au, v(c.maxa.size() - 1, 1.0);
    const auto neq = static_cast<std::int32_t>(v.size());
    const std::string console = capture_console([&] {
      SACTCL(au.data(), v.data(), c.maxa.data(), neq, static_cast<std::int32_t>(au.size()), 1, c.nneg);
    });
    std::size_t blocks = 0;
    for (std::size_t at = 0; (at = console.find("NOT POSITIVE DEFINITION", at)) != std::string::npos; ++at) ++blocks;
    EXPECT_EQ(blocks, c.reported.size()) << console;
    for (const int n : c.reported) {
      char line[64];
      std::snprintf(line, sizeof line, "EQUATION NUM.%4d\n", n);
      EXPECT_NE(console.find(line), std::string::npos) << console;
    }
  }
}

TEST_F(SkylineSolvers, DebugNames) {
  V au{4, 1, 3}, al{4, 2, 3}, v{5, 5}, r{0, 0};
  const I maxa{1, 3}, lm{1, 2};
  const double S[] = {1, 1, 1, 1};
  DEBUGF.IDEBUG = 1;
  const std::string with = capture_console([&] {
    ADDSTF(au.data(), r.data(), al.data(), S, v.data(), maxa.data(), lm.data(), 2, 1);
    UACTCL(au.data(), al.data(), v.data(), maxa.data(), 2, 1);
    SACTCL(au.data(), v.data(), I{1, 2, 3}.data(), 2, 2, 1);  // has none
  });
  DEBUGF.IDEBUG = 0;
  const std::string without = capture_console([&] { UACTCL(au.data(), al.data(), v.data(), maxa.data(), 2, 2); });
  EXPECT_EQ(with, " ADDSTF\n UACTCL\n");
  EXPECT_EQ(without, "");
}

}  // namespace
}  // namespace golt
