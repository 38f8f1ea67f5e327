// MULTPC (MULTIPABC) and INTEGF: products against hand values, the empty
// dimensions, the dimension message and stop, the row mask of INTEGF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "driver/program_reset.hpp"
#include "base/platform/units.hpp"
#include "elements/spatial/matrix_products.hpp"
#include "support/stop_capture.hpp"
#include "support/test_support.hpp"

namespace golt {
namespace {

// Checks the matrix products and the masked force sum against values worked by hand. Each test
// gets its own listing file, opened on unit LIST in a temporary directory. The product calls
// receive that unit, and listing() reads back what they wrote. The common records are reset before
// and after each test, so a flag set in one does not reach the next.
class MatrixProducts : public ::testing::Test {
 protected:
  static constexpr int LIST = 56;
  test::TempDir dir_;
  void SetUp() override {
    reset_common_records();
    ASSERT_TRUE(fio::open_unit(LIST, {(dir_ / "products.lst").string(), fio::Status::Replace}));
  }
  void TearDown() override {
    fio::close_unit(LIST);
    reset_common_records();
  }
  std::string listing() {
    // The unit is still open here, so pending output must reach the file before it is read.
    fio::flush_unit(LIST);
    return test::read_file(dir_ / "products.lst");
  }
};

TEST_F(MatrixProducts, ProductTable) {
  // A(2, 3) = [1 2 3; 4 5 6], B(3, 2) = [1 0; 0 1; 2 -1], column-major.
  const std::vector<double> A = {1, 4, 2, 5, 3, 6}, B = {1, 0, 2, 0, 1, -1};
  struct Case {
    const char* what;
    int I1, J1, I2, J2;
    std::vector<double> C;  // expected C, starting from all 9
  } cases[] = {
      {"2 x 3 times 3 x 2", 2, 3, 3, 2, {7, 16, -1, -1}},
      {"inner dimension 0: zeros", 2, 0, 0, 2, {0, 0, 0, 0}},
      {"no row: C untouched", 0, 3, 3, 2, {9, 9, 9, 9}},
      {"no column: C untouched", 2, 3, 3, 0, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The fill of 9 tells a written zero from an untouched entry. In the first case C(1,1) = 1*1 +
    // 2*0 + 3*2 = 7 and C(2,1) = 4*1 + 5*0 + 6*2 = 16.
    std::vector<double> C(4, 9.0);
    MULTPC(A.data(), B.data(), C.data(), c.I1, c.J1, c.I2, c.J2, LIST);
    EXPECT_EQ(C, c.C);
  }
  std::vector<double> C(4, 9.0);
  MULTIPABC(A.data(), B.data(), C.data(), 2, 3, 3, 2, LIST);
  EXPECT_EQ(C, (std::vector<double>{7, 16, -1, -1}));
  EXPECT_EQ(listing(), "");
}

TEST_F(MatrixProducts, MismatchedInnerDimensionsStop) {
  const std::vector<double> A(12, 1.0), B(12, 1.0);
  std::vector<double> C(12, 9.0);
  // 4 x 3 times 4 x 3 gives J1 = 3 against I2 = 4. C must still hold its 9s afterwards, so the
  // stop has to come before any write.
  test::stop_text([&] { MULTIPABC(A.data(), B.data(), C.data(), 4, 3, 4, 3, LIST); });
  EXPECT_EQ(listing(),
            "\n WRONG DIMENSIONS FOR MATRIX MULTIPLICATION\n"
            " J1 SHOULD BE EQ. TO I2,  J1,J2=    3    4\n"
            " STOP IN SUBROUTINE MULTIPABC\n");
  EXPECT_EQ(C, std::vector<double>(12, 9.0));
}

TEST_F(MatrixProducts, InternalForceUnderARowMask) {
  // B(2, 3) = [1 2 3; 4 5 6], S = (1, -1): B^T S = (-3, -3, -3).
  const std::vector<double> B = {1, 4, 2, 5, 3, 6}, S = {1, -1};
  struct Case {
    const char* what;
    // Any nonzero entry lets its row be updated, hence the -4.
    std::vector<std::int32_t> mask;
    std::vector<double> F;
  } cases[] = {
      {"every row", {1, 1, 1}, {1 - 6.0, 2 - 6.0, 3 - 6.0}},
      {"masked rows keep their values", {0, -4, 0}, {1, 2 - 6.0, 3}},
      {"all rows masked", {0, 0, 0}, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> F = {1, 2, 3};
    // Adds the weight times B^T S to F: with weight 2, the first entry becomes 1 + 2 * (-3) = -5.
    INTEGF(nullptr, F.data(), B.data(), S.data(), c.mask.data(), 2.0, 3, 2);
    EXPECT_EQ(F, c.F);
  }
  // With this flag set INTEGF prints its name, even when N = 0 leaves F alone.
  DEBUGF.IDEBUG = 1;
  std::vector<double> F = {1, 2, 3};
  const std::int32_t mask[3] = {1, 1, 1};
  testing::internal::CaptureStdout();
  INTEGF(nullptr, F.data(), B.data(), S.data(), mask, 1.0, 0, 2);
  fio::flush_unit(fio::CONSOLE_OUT);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), " INTEGF\n");
  EXPECT_EQ(F, (std::vector<double>{1, 2, 3}));  // N = 0 does nothing
}

}  // namespace
}  // namespace golt
