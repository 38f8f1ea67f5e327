// The mesh part of the graphics file (I-DEAS universal file): nodes
// (dataset 15), constraint flags (dataset 757) and elements (dataset 71).
// The file holds datasets only: the parameters of the built-in wall motions
// are echoed on the listing after the element group's data, every field of
// the WALL-MOTION-CARDs under its name (RDGRUP, mesh_cards.cpp), not written
// ahead of the first dataset, where no reader of the format expects a line
// that is not a delimiter.
//
// Element records of dataset 71 carry the standard FE descriptor of each
// element kind, so that readers of the format draw the right element:
//   44  plane linear quadrilateral (4 nodes)
//   45  plane parabolic quadrilateral (8 nodes: corner, mid-side, ...)
//   111 solid linear tetrahedron (4)
//   112 solid linear wedge (6)
//   115 solid linear brick (8)
//   116 solid parabolic brick (20)
//   118 solid parabolic tetrahedron (10)
// Parabolic elements list their nodes in the format's order, corners and
// mid-side nodes alternating around the faces. Inner nodes that the format
// has no place for (the centre of the 9-node quadrilateral, the bubble of
// the 11-node tetrahedron, the centre and mid-face nodes of the 21-node
// brick) are not written; the 5-node tetrahedron, a tetrahedron with an
// inner node, is written as the four tetrahedra about that node.
#include "output/graphics_file.hpp"

#include <initializer_list>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"

namespace golt {

namespace {

void delimiter(std::int32_t unit) { fio::write_fmt(unit, "(I6)", {-1}); }

void dataset_start(std::int32_t unit, int number) {
  delimiter(unit);
  fio::write_fmt(unit, "(I6)", {number});
}

// One element record: header line (label, A, descriptor, 1, 1, 8, count),
// then the listed words of row `el` (1-based slots), eight a line.
void element_record(std::int32_t unit, std::int64_t label, int codeA, int descriptor,
                    const std::int32_t* el, std::initializer_list<int> slots,
                    std::vector<fio::Item>& buf) {
  fio::write_fmt(unit, "(7I10)",
                 {static_cast<long long>(label), codeA, descriptor, 1, 1, 8,
                  static_cast<int>(slots.size())});
  buf.clear();
  for (int s : slots) buf.emplace_back(el[s - 1]);
  fio::write_fmt(unit, "(8I10)", buf);
}

}  // namespace

void TGRAFC(const double* CORD, std::int32_t NP, std::int32_t IUNIT) {
  debug_name("TGRAFC");
  fio::rewind_unit(IUNIT);
  dataset_start(IUNIT, 15);
  for (std::int64_t N = 1; N <= NP; ++N) {
    const double* x = CORD + 3 * (N - 1);
    fio::write_fmt(IUNIT, "(4I10,3E22.14)",
                   {static_cast<long long>(N), 0, 0, 8, x[0], x[1], x[2]});
  }
  delimiter(IUNIT);
}

void TGRBFC(const double* /*CORD*/, std::int32_t NP, std::int32_t IUNIT, const std::int32_t* ID) {
  debug_name("TGRBFC");
  dataset_start(IUNIT, 757);
  fio::write_fmt(IUNIT, "(2I10,6I2)", {2});
  fio::write_free(IUNIT, {" DOF SET         2"});
  for (std::int64_t N = 1; N <= NP; ++N) {
    const std::int32_t* id = ID + 6 * (N - 1);
    fio::write_fmt(IUNIT, "(2I10,6I2)",
                   {static_cast<long long>(N), 7, id[0] == 0 ? 1 : 0, id[1] == 0 ? 1 : 0,
                    id[2] == 0 ? 1 : 0, id[3] == 0 ? 1 : 0, id[4] == 0 ? 1 : 0,
                    id[5] == 0 ? 1 : 0});
  }
  delimiter(IUNIT);
}

int spatial_element_words(const std::int32_t* el, std::int32_t NP2DMX, std::int32_t NDIM, int* words,
                          int* descriptor) {
  const int n = NP2DMX == 21 ? 8 : NP2DMX;
  int kind = 115;
  auto take = [&](std::initializer_list<int> slots) {
    int m = 0;
    for (int s : slots) words[m++] = s;
    return m;
  };
  int m = 0;
  switch (n) {
    case 5:
      // Four records, each tetrahedron of three corners and the centre node:
      // (1, 2, 3, 5), (1, 2, 4, 5), (1, 3, 4, 5), (2, 3, 4, 5); the first here.
      kind = 111, m = take({1, 2, 3, 5});
      break;
    case 8:
      if (el[4] == 0) kind = 111, m = take({1, 2, 3, 4});
      else if (el[2] == el[3]) kind = 112, m = take({1, 2, 3, 5, 6, 7});
      else m = take({1, 2, 3, 4, 5, 6, 7, 8});
      break;
    case 4: kind = 111, m = take({1, 2, 3, 4}); break;
    case 6:
      // A tetrahedron row of a cell table: words 5 and 6 are 0.
      if (el[4] == 0) kind = 111, m = take({1, 2, 3, 4});
      else kind = 112, m = take({1, 2, 3, 4, 5, 6});
      break;
    case 10:
    case 11:
      // Vertices 1-4; edge nodes 5 (1-2), 6 (2-3), 7 (3-1), 8 (1-4),
      // 9 (2-4), 10 (3-4); the 11-node bubble is not written.
      kind = 118, m = take({1, 5, 2, 6, 3, 7, 8, 9, 10, 4});
      break;
    case 20:
      // Face of corners 1-4 with its mid-sides 9-12, the edges 17-20
      // between the faces, then the face of corners 5-8 with 13-16.
      kind = 116, m = take({1, 9, 2, 10, 3, 11, 4, 12, 17, 18, 19, 20, 5, 13, 6, 14, 7, 15, 8, 16});
      break;
    default:
      // No standard kind: the nodes as they stand, as a brick of n nodes.
      for (int j = 0; j < n && j <= NDIM && j < 20; ++j) words[m++] = j + 1;
      break;
  }
  if (descriptor != nullptr) *descriptor = kind;
  return m;
}

void write_spatial_elements(const std::int32_t* NEL, std::int32_t NP2DMX, std::int32_t NET,
                            std::int32_t IUNIT, std::int32_t NDIM) {
  const std::int64_t row = static_cast<std::int64_t>(NDIM) + 1;
  const int n = NP2DMX == 21 ? 8 : NP2DMX;
  std::vector<fio::Item> buf;
  buf.reserve(20);
  int words[20];
  dataset_start(IUNIT, 71);
  for (std::int64_t I = 1; I <= NET; ++I) {
    const std::int32_t* el = NEL + row * (I - 1);
    if (n == 5) {
      element_record(IUNIT, I, 19, 111, el, {1, 2, 3, 5}, buf);
      element_record(IUNIT, I, 19, 111, el, {1, 2, 4, 5}, buf);
      element_record(IUNIT, I, 19, 111, el, {1, 3, 4, 5}, buf);
      element_record(IUNIT, I, 19, 111, el, {2, 3, 4, 5}, buf);
      continue;
    }
    int kind = 0;
    const int m = spatial_element_words(el, NP2DMX, NDIM, words, &kind);
    fio::write_fmt(IUNIT, "(7I10)", {static_cast<long long>(I), 19, kind, 1, 1, 8, m});
    buf.clear();
    for (int j = 0; j < m; ++j) buf.emplace_back(el[words[j] - 1]);
    fio::write_fmt(IUNIT, "(8I10)", buf);
  }
  delimiter(IUNIT);
}

void TGREL2(const std::int32_t* NEL, std::int32_t& NNODE, std::int32_t NFIRST, std::int32_t NLAST,
            std::int32_t /*UNUSED1*/, std::int32_t /*UNUSED2*/, std::int32_t IUNIT,
            std::int32_t /*UNUSED3*/, std::int32_t NDIM) {
  const std::int64_t row = static_cast<std::int64_t>(NDIM) + 1;
  std::vector<fio::Item> buf;
  buf.reserve(8);
  dataset_start(IUNIT, 71);
  for (std::int64_t I = NFIRST; I <= NLAST; ++I) {
    const std::int32_t* el = NEL + row * (I - 1);
    if (NNODE < 8)
      element_record(IUNIT, I, 27, 44, el, {1, 2, 3, 4}, buf);
    else
      element_record(IUNIT, I, 28, 45, el, {1, 5, 2, 6, 3, 7, 4, 8}, buf);
  }
  delimiter(IUNIT);
}

void TGRELE(const std::int32_t* NEL, std::int32_t& NP2DMX, std::int32_t NET, std::int32_t ONE,
            std::int32_t IUNIT, std::int32_t NETIP, std::int32_t NDIM) {
  if (NETIP == 2)
    TGREL2(NEL, NP2DMX, 1, NET, ONE, 0, IUNIT, 0, NDIM);
  else if (NETIP == 3)
    write_spatial_elements(NEL, NP2DMX, NET, IUNIT, NDIM);
}

}  // namespace golt
