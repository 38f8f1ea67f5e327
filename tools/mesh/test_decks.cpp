// The test-mesh generators GENRND, GEN2DC and GEN3DB (see test_decks.hpp).
#include "tools/mesh/test_decks.hpp"

#include <cmath>
#include <random>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

constexpr const char* NODE_CARD = "(I10,5I5,3(1X,E13.5))";
// This is 2^31 - 1, the modulus of minstd_rand. The engine returns 1 to 2^31 - 2, so the quotient
// never reaches 0 or 1.
constexpr double MODULUS = 2147483647.0;

}  // namespace

double random_draw() {
  // The engine is rebuilt from the stored state on each call and its result is stored back, so the
  // sequence continues across callers. From state 1 the first draw is 48271 / 2147483647, about
  // 2.2478e-5.
  std::minstd_rand generator(RNDGEN.STATE);
  const auto s = generator();
  RNDGEN.STATE = static_cast<std::uint32_t>(s);
  return static_cast<double>(s) / MODULUS;
}

void GENRND(std::int32_t IUNIT, std::span<std::int32_t> W) {
  static constexpr std::int32_t POSITIONS = 110011;
  static constexpr std::int32_t ELEMENTS = 100000;
  static constexpr std::int32_t ROWS = 10000;   // element rows of ten
  require_span("GENRND", "W", W, POSITIONS);

  // 1-2. Marks: a draw lands on one of 50,000,000 slots, 5,000 to an element
  // row; slot 1 of a row marks its first element's left edge, slot 10 its
  // last element's right edge.
  for (std::int32_t e = 0; e < POSITIONS; ++e) W[static_cast<std::size_t>(e)] = 0;
  for (int d = 0; d < 5000000; ++d) {
    // The draw is strictly below 1, so k runs from 1 to 50,000,000. The top value gives q = 10000
    // with m = 0 and marks nothing, so q is at most 9999 where W is written. For k = 15001, q = 3
    // and m = 1 mark W[30], element 31; k = 15010 marks W[39], element 40. A repeated hit stores
    // the same mark again.
    const std::int32_t k = static_cast<std::int32_t>(random_draw() * 50000000.0 + 1.0);
    const std::int32_t q = k / 5000, m = k % 5000;
    if (m == 1)
      W[static_cast<std::size_t>(10 * q)] = 1;
    else if (m == 10)
      W[static_cast<std::size_t>(10 * q + 9)] = 2;
  }

  // 3. Marked edges.
  std::int32_t NMARK = 0;
  // The count is needed before the edge cards because their heading carries it.
  for (std::int32_t e = 0; e < ELEMENTS; ++e)
    if (W[static_cast<std::size_t>(e)] != 0) ++NMARK;

  // 4-5. Nodes and elements.
  fio::write_free(IUNIT, {"C NODES"});
  for (std::int32_t j = 0; j <= ROWS; ++j)
    for (std::int32_t i = 0; i <= 10; ++i)
      fio::write_fmt(IUNIT, NODE_CARD, {11 * j + i + 1, 1, 1, 1, 1, 0, 0.01 * i, 0.01 * j, 0.0});
  fio::write_free(IUNIT, {"C ELEMENTS"});
  for (std::int32_t q = 0; q < ROWS; ++q)
    for (std::int32_t p = 1; p <= 10; ++p) {
      // b is the lower left node; a row holds 11 nodes, so b + 11 lies directly above it. Element
      // 11 (q = 1, p = 1) has nodes 12, 13, 24, 23.
      const std::int32_t b = 11 * q + p;
      fio::write_fmt(IUNIT, "(6I10)", {10 * q + p, b, b + 1, b + 12, b + 11, 1});
    }

  // 6-7. The traction edges.
  fio::write_free(IUNIT, {"C MAXSIL", NMARK});
  for (std::int32_t q = 0; q < ROWS; ++q)
    for (std::int32_t t = 1; t <= 10; ++t) {
      // Elements count from 1 and W from 0. Row q = 3 gives the left edge 34-45 for element 31 and
      // the right edge 44-55 for element 40.
      const std::int32_t e = 10 * q + t;
      const std::int32_t w = W[static_cast<std::size_t>(e - 1)];
      if (w == 1)
        fio::write_fmt(IUNIT, "(4I10)", {e, 11 * q + t, 11 * q + t + 11, 1});
      else if (w == 2)
        fio::write_fmt(IUNIT, "(4I10)", {e, 11 * q + t + 1, 11 * q + t + 12, 1});
    }
  end_tool_run(IUNIT);
}

void GEN2DC(std::int32_t IUNIT) {
  // Abscissae graded geometrically (ratio 0.9999) over the width 2, the first
  // spacing 0.33341667638945294; 9.999999999998899e-05 is 1 - q in 64 bits.
  auto x = [](int i) {
    // The sum of i spacings in closed form, first * (1 - q^i) / (1 - q), which reaches 2 at i = 6.
    return ((1.0 - std::pow(0.9999, i)) * 0.33341667638945294) / 9.999999999998899E-05;
  };
  fio::write_free(IUNIT, {"C NODES"});
  for (std::int32_t j = 0; j <= 240; ++j)
    for (std::int32_t i = 0; i <= 6; ++i) {
      // The first two codes are set on both side walls and the inflow row; the inner nodes of the
      // last row, j = 240, keep 0.
      const std::int32_t c = (i == 0 || i == 6 || j == 0) ? 1 : 0;
      fio::write_fmt(IUNIT, NODE_CARD, {7 * j + i + 1, c, c, 1, 1, 1, x(i), j * 0.16666666666666666, 0.0});
    }
  fio::write_free(IUNIT, {"C ELEMENTS"});
  for (std::int32_t r = 0; r < 240; ++r)
    for (std::int32_t c = 1; c <= 6; ++c) {
      const std::int32_t b = 7 * r + c;
      fio::write_fmt(IUNIT, "(6I10)", {6 * r + c, b, b + 1, b + 8, b + 7, 1});
    }
  // The inflow vy of the inner nodes of row 0.
  fio::write_free(IUNIT, {"C VELOCITIES"});
  // Nodes 2 to 6 only: the parabola vanishes at the walls, nodes 1 and 7. At i = 1, x is 0.3334
  // and the value about 0.556.
  for (int i = 1; i <= 5; ++i) {
    const double s = (x(i) - 1.0) / 1.0;
    fio::write_fmt(IUNIT, "(3I5,E13.5)", {i + 1, 2, 1, 1.0 - s * s});
  }
  end_tool_run(IUNIT);
}

void GEN3DB(std::int32_t IUNIT) {
  fio::write_free(IUNIT, {"C NODES"});
  for (std::int32_t k = 0; k <= 30; ++k)
    for (std::int32_t j = 0; j <= 5; ++j)
      for (std::int32_t i = 0; i <= 100; ++i) {
        const std::int32_t c5 = (k == 0 || k == 30) ? 1 : 0;
        fio::write_fmt(IUNIT, NODE_CARD,
                       {606 * k + 101 * j + i + 1, 1, 1, 1, 0, c5, 10.0 * i, 10.0 * j, 1000.0 - 10.0 * k});
      }
  fio::write_free(IUNIT, {"C ELEMENTS"});
  std::int32_t e = 0;
  for (std::int32_t L = 0; L < 30; ++L) {
    // The zones mirror each other about mid-height: layers 0-4 and 25-29 take material 1, 5-9 and
    // 20-24 material 2, 10-19 material 3.
    const std::int32_t material = (L < 5 || L >= 25) ? 1 : (L < 10 || L >= 20) ? 2 : 3;
    for (std::int32_t r = 0; r < 5; ++r)
      for (std::int32_t c = 0; c < 100; ++c) {
        // A layer holds 101 * 6 = 606 nodes. c starts at 0, so b is one below the first corner,
        // and the first brick reads 1, 2, 103, 102, 607, 608, 709, 708.
        const std::int32_t b = 606 * L + 101 * r + c;
        fio::write_fmt(IUNIT, "(10I10)",
                       {++e, b + 1, b + 2, b + 103, b + 102, b + 607, b + 608, b + 709, b + 708, material});
      }
  }
  end_tool_run(IUNIT);
}

}  // namespace golt
