// The structured block fillers BLKFL1 ... BLKFL5 (see block_fillers.hpp).
#include "tools/mesh/block_fillers.hpp"

#include <algorithm>
#include <string>

#include "tools/mesh/mesh_tool_frame.hpp"

namespace golt {

namespace {

// A block: its node numbering, NX row and NY column intervals, and the first
// row the fill writes.
struct Block {
  // The function gets the block itself, so one fill serves each numbering. It returns a node
  // number counted from 1, which indexes CORD directly.
  std::int64_t (*node)(const Block&, std::int64_t i, std::int64_t j);
  std::int64_t O, NX, NY, first_row = 0;
  std::int64_t width = 0;  // nodes a row where it differs from NY + 1
};

// With O = 0 and NY = 5, row 0 is nodes 1..6, row 1 starts at node 7 and node(5, 5) is 36.
std::int64_t plain_node(const Block& b, std::int64_t i, std::int64_t j) { return b.O + i * (b.NY + 1) + j + 1; }

// Row 0 has only NY numbers of its own because its last node is borrowed, so later rows start one
// number earlier than in plain_node. With O = 696 and NY = 5, row 0 is 697..701 and then 666, and
// row 1 is 702..707.
std::int64_t wrapped_node(const Block& b, std::int64_t i, std::int64_t j) {
  if (i > 0) return b.O + i * (b.NY + 1) + j;
  return j < b.NY ? b.O + 1 + j : b.O - 30;
}

// BLKFL5's second block of a layer: rows of NY + 1 nodes of which the fill
// takes NY intervals (the caller's NY - 1).
std::int64_t row_node(const Block& b, std::int64_t i, std::int64_t j) { return b.O + i * b.width + j; }

Block plain(std::int64_t O, std::int64_t NX, std::int64_t NY) { return {plain_node, O, NX, NY}; }

// NX and NY become divisors in fill, so an interval count of zero has to be stopped here.
void require_sizes(const char* R, std::int32_t NX, std::int32_t NY, std::int32_t least_ny = 1) {
  require_count(R, "NX", NX, 1, "a block needs a row interval");
  require_count(R, "NY", NY, least_ny,
                least_ny == 1 ? "a block needs a column interval" : "the second blocks of a layer have NY - 1 columns");
}

void require_range(const char* R, const RView2& CORD, std::int64_t lo, std::int64_t hi, const std::string& what) {
  if (lo < 1 || hi > CORD.n2 || CORD.n1 < 3 || CORD.p == nullptr)
    refuse_mesh(R, what + " takes nodes " + std::to_string(lo) + ".." + std::to_string(hi) + "; CORD holds " +
                       std::to_string(CORD.n1) + " x " + std::to_string(CORD.n2) + " entries");
}

// The nodes a block reads and writes lie in 1..NP.
void require_block(const char* R, const RView2& CORD, const Block& b, const std::string& what) {
  // The whole block is scanned because node(0, 0) need not be the lowest number: in the wrapped
  // block at 696 it is 697, while node(0, NY) is 666.
  std::int64_t lo = b.node(b, 0, 0), hi = lo;
  for (std::int64_t i = 0; i <= b.NX; ++i)
    for (std::int64_t j = 0; j <= b.NY; ++j) {
      lo = std::min(lo, b.node(b, i, j));
      hi = std::max(hi, b.node(b, i, j));
    }
  require_range(R, CORD, lo, hi, what);
}

// Checked apart from the block because seed uses fixed offsets: a block of 2 x 2 intervals has 9
// nodes, yet seeding it reaches O + 36.
void require_seeding(const char* R, const RView2& CORD, std::int64_t O, const std::string& what) {
  require_range(R, CORD, O + 1, O + 36, "the seeding of " + what);
}

// Fifths along row 0 (x, from node O + 1 down to 0 at O + 6) and along the
// last column (z, from 0 at O + 6 up to node O + 36).
void seed(const RView2& CORD, std::int64_t O) {
  // An x of 10 at node O + 1 gives 8, 6, 4, 2. Node O + 6 is not written, so the spacing is even
  // only if its x is already 0.
  for (int k = 1; k <= 4; ++k) CORD(1, O + 1 + k) = (5 - k) / 5.0 * CORD(1, O + 1);
  for (int k = 1; k <= 4; ++k) CORD(3, O + 6 + 6 * k) = k / 5.0 * CORD(3, O + 36);
}

// Working in place is possible because row NX and column 0 are only read, while row 0 and column
// NY get their own values back to within rounding. Interior results are never read again. At u = v
// = 1/2, a node gets half the sum of its four edge points less a quarter of the corner sum.
void fill(const RView2& CORD, const Block& b) {
  const double nx = static_cast<double>(b.NX), ny = static_cast<double>(b.NY);
  for (int c = 1; c <= 3; ++c) {
    auto P = [&](std::int64_t i, std::int64_t j) { return CORD(c, b.node(b, i, j)); };
    for (std::int64_t i = b.first_row; i < b.NX; ++i)
      for (std::int64_t j = 1; j <= b.NY; ++j) {
        const double u = static_cast<double>(i) / nx, v = static_cast<double>(j) / ny;
        CORD(c, b.node(b, i, j)) =
            (1 - v) * P(i, 0) + v * P(i, b.NY) + (1 - u) * P(0, j) + u * P(b.NX, j) -
            ((1 - u) * (1 - v) * P(0, 0) + (1 - u) * v * P(0, b.NY) + u * (1 - v) * P(b.NX, 0) +
             u * v * P(b.NX, b.NY));
      }
  }
}

std::string block_at(std::int64_t O) { return "the block at offset " + std::to_string(O); }

Block wrapped(std::int64_t O, std::int64_t NX, std::int64_t NY) {
  Block b{wrapped_node, O, NX, NY};
  // Row 0 is read but not rewritten, so node O - 30, which lies outside the block's own run of
  // numbers, stays exactly as it was.
  b.first_row = 1;
  return b;
}

}  // namespace

void BLKFL1(const RView2& CORD, std::int32_t /*UNUSED2*/, std::int32_t NX, std::int32_t NY, std::int32_t NB) {
  static constexpr const char* R = "BLKFL1";
  require_sizes(R, NX, NY);
  const std::int64_t size = (static_cast<std::int64_t>(NX) + 1) * (NY + 1);
  // NB is the last block's index, not a count: NB = 0 handles one block and a negative NB none.
  // All blocks are checked before the first write.
  for (std::int64_t b = 0; b <= NB; ++b) {
    require_block(R, CORD, plain(b * size, NX, NY), block_at(b * size));
    require_seeding(R, CORD, b * size, block_at(b * size));
  }
  for (std::int64_t b = 0; b <= NB; ++b) {
    // Seeding comes first because fill reads the seeded edge nodes as boundary values.
    seed(CORD, b * size);
    fill(CORD, plain(b * size, NX, NY));
  }
}

void BLKFL2(const RView2& CORD, std::int32_t /*UNUSED2*/, std::int32_t NX, std::int32_t NY, std::int32_t O) {
  static constexpr const char* R = "BLKFL2";
  require_sizes(R, NX, NY);
  require_count(R, "the offset O", O, 0, "it cannot be negative");
  require_block(R, CORD, plain(O, NX, NY), block_at(O));
  require_seeding(R, CORD, O, block_at(O));
  seed(CORD, O);
  fill(CORD, plain(O, NX, NY));
}

void BLKFL3(const RView2& CORD, std::int32_t /*UNUSED2*/, std::int32_t NX, std::int32_t NY, std::int32_t O) {
  static constexpr const char* R = "BLKFL3";
  require_sizes(R, NX, NY);
  // Node O - 30 must be at least 1, so the smallest offset accepted is 31.
  require_block(R, CORD, wrapped(O, NX, NY), "the wrapped block at offset " + std::to_string(O) + " (node O - 30 included)");
  fill(CORD, wrapped(O, NX, NY));
}

void BLKFL4(const RView2& CORD) {
  static constexpr const char* R = "BLKFL4";
  // Offsets rise with b, so checking the last block covers the others; it ends at node 1836.
  require_block(R, CORD, plain(36 * 50, 5, 5), "the last of its 51 blocks of 6 x 6 nodes");
  for (std::int64_t b = 0; b <= 50; ++b) fill(CORD, plain(36 * b, 5, 5));
}

void BLKFL5(const RView2& CORD, std::int32_t /*UNUSED2*/, std::int32_t NX, std::int32_t NY) {
  static constexpr const char* R = "BLKFL5";
  require_sizes(R, NX, NY, 2);
  // O is the first node itself here, as row_node adds no 1. With NY = 5, layer 0 has rows 37..41
  // to 62..66, and v runs in quarters.
  auto second = [&](std::int64_t L) {
    Block b{row_node, 66 * L + 37, NX, NY - 1};
    b.width = NY;
    return b;
  };
  for (std::int64_t L = 0; L <= 9; ++L) {
    require_block(R, CORD, plain(66 * L, NX, NY), block_at(66 * L));
    require_seeding(R, CORD, 66 * L, block_at(66 * L));
    require_block(R, CORD, second(L), "the second block of layer " + std::to_string(L));
    // The offset is one below the block's O because seed counts from O + 1.
    require_seeding(R, CORD, 66 * L + 36, "the second block of layer " + std::to_string(L));
  }
  require_block(R, CORD, plain(660, NX, NY), block_at(660));
  require_seeding(R, CORD, 660, block_at(660));
  require_block(R, CORD, wrapped(696, NX, NY), "the wrapped block at offset 696");
  // With NX = NY = 5 the wrapped block ends at node 731, so these blocks follow on directly and
  // the last ends at node 1523.
  for (std::int64_t b = 0; b <= 21; ++b) {
    require_block(R, CORD, plain(731 + 36 * b, NX, NY), block_at(731 + 36 * b));
    require_seeding(R, CORD, 731 + 36 * b, block_at(731 + 36 * b));
  }

  for (std::int64_t L = 0; L <= 9; ++L) {
    seed(CORD, 66 * L);
    fill(CORD, plain(66 * L, NX, NY));
    seed(CORD, 66 * L + 36);
    fill(CORD, second(L));
  }
  seed(CORD, 660);
  fill(CORD, plain(660, NX, NY));
  // No seeding here: the wrapped block's edge nodes are used as they stand.
  fill(CORD, wrapped(696, NX, NY));
  for (std::int64_t b = 0; b <= 21; ++b) {
    seed(CORD, 731 + 36 * b);
    fill(CORD, plain(731 + 36 * b, NX, NY));
  }
}

}  // namespace golt
