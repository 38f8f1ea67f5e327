/*
 * Builds small hexahedral meshes, prints them as deck cards, and parses what the mesh tools and
 * the deck reader write, so that tests can compare numbers. Meshes grow through add_node and
 * add_hexahedron, which keep counts and flat arrays in step; box_mesh and side_by_side rest on
 * them. In the other direction read_text, lines_of and fragment_blocks cut a file into records,
 * and node_cards and int_records turn records into numbers. read_back joins both directions: it
 * writes readback.dat into the current directory, runs it, and parses readback.lst and
 * readback.unv.
 */
#include "tools/mesh/mesh_test_support.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "support/plane_deck.hpp"
#include "support/test_support.hpp"
#include "tools/mesh/hex_refine.hpp"

namespace golt::test {

std::int32_t HexMesh::add_node(double x, double y, double z) {
  cord.insert(cord.end(), {x, y, z});
  ++NP;
  // NP already counts the new node here, so node 1 gets equations 1 to 6 and node 2 gets 7 to 12.
  // Raising NP after this loop would shift them all by six.
  for (int k = 1; k <= 6; ++k) id.push_back(6 * (NP - 1) + k);
  return NP;
}

// Corners are node numbers counted from 1 and are not checked against NP. The ninth entry
// completes the column of NEL(9, NET); without it the stride of 9 used by the readers of nel would
// drift from the second element on.
void HexMesh::add_hexahedron(const std::array<std::int32_t, 8>& corners) {
  nel.insert(nel.end(), corners.begin(), corners.end());
  nel.push_back(1);
  ++NET;
}

std::vector<std::string> deck_node_cards(const HexMesh& m) {
  std::vector<std::string> out;
  char b[160];
  for (std::int32_t n = 1; n <= m.NP; ++n) {
    // Seventeen significant digits are enough for a double to come back bit for bit when the card
    // is read again.
    std::snprintf(b, sizeof b, "%d 0 0 0 0 0 %.17g %.17g %.17g", n, m.cord[3 * (n - 1)],
                  m.cord[3 * (n - 1) + 1], m.cord[3 * (n - 1) + 2]);
    out.push_back(b);
  }
  return out;
}

std::vector<std::string> deck_element_cards(const HexMesh& m) {
  std::vector<std::string> out;
  char b[160];
  for (std::int32_t e = 0; e < m.NET; ++e) {
    const std::int32_t* n = &m.nel[9 * e];
    std::snprintf(b, sizeof b, "%10d%10d%10d%10d%10d%10d%10d%10d%10d%10d", e + 1, n[0], n[1], n[2], n[3],
                  n[4], n[5], n[6], n[7], 1);
    out.push_back(b);
  }
  return out;
}

MergeWork::MergeWork(int conv, HexMesh& m) {
  std::int64_t N = m.NP;
  int record = 8;
  if (conv >= 6) {
    // Below 6 the work arrays keep one entry per mesh node and records of 8. From 6 on both sizes
    // come from the converter's own functions, so the arrays follow any change made there.
    N = merge_work_nodes(conv, m.NP, m.NET);
    record = merge_record_length(conv);
  }
  newnum.resize(static_cast<std::size_t>(N));
  nodord.resize(static_cast<std::size_t>(N));
  kod.resize(static_cast<std::size_t>(4 * N));
  xyz.resize(static_cast<std::size_t>(3 * N));
  kelem.resize(static_cast<std::size_t>(record) * static_cast<std::size_t>(m.NET));
  // The views are taken only after every resize, because they are built on raw data pointers and a
  // later resize could move the storage. For the same reason the mesh must outlive this object and
  // must not gain nodes or elements while args is in use.
  args.CORD = m.CORD();
  args.NEL = m.NEL();
  args.NDIM = 8;
  args.NP = m.NP;
  args.NET = m.NET;
  args.ID = m.ID();
  args.NEWNUM = newnum;
  args.NODORD = nodord;
  args.KELEM = IView2(kelem.data(), record, m.NET);
  args.XYZ = RView2(xyz.data(), 3, N);
  args.KOD = IView2(kod.data(), 4, N);
}

HexMesh box_mesh(int nx, int ny, int nz, double x0, double y0, double z0, double hx, double hy,
                 double hz) {
  HexMesh m;
  for (int k = 0; k <= nz; ++k)
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i) m.add_node(x0 + hx * i, y0 + hy * j, z0 + hz * k);
  // Must mirror the loop nest above, x fastest and z slowest, counted from 1. With nx = 2 and ny =
  // 1, node(1, 0, 1) is (1 * 2 + 0) * 3 + 1 + 1 = 8, the second node of the second layer.
  auto node = [&](int i, int j, int k) { return (k * (ny + 1) + j) * (nx + 1) + i + 1; };
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i)
        m.add_hexahedron({node(i, j, k), node(i + 1, j, k), node(i + 1, j + 1, k), node(i, j + 1, k),
                          node(i, j, k + 1), node(i + 1, j, k + 1), node(i + 1, j + 1, k + 1),
                          node(i, j + 1, k + 1)});
  return m;
}

HexMesh side_by_side(const HexMesh& a, const HexMesh& b, void (*move)(double&, double&, double&, double),
                     double shift) {
  HexMesh m = a;
  // Added to each of b's corner numbers below: if a has 8 nodes, b's node 1 becomes node 9. The
  // equation numbers need no such shift, since add_node numbers on from the nodes already in m.
  const std::int32_t offset = a.NP;
  for (std::int32_t n = 0; n < b.NP; ++n) {
    // These are copies, so move changes only what goes into m and leaves b as it was.
    double x = b.cord[3 * n], y = b.cord[3 * n + 1], z = b.cord[3 * n + 2];
    if (move) move(x, y, z, shift);
    m.add_node(x, y, z);
  }
  for (std::int32_t e = 0; e < b.NET; ++e) {
    std::array<std::int32_t, 8> c;
    for (int k = 0; k < 8; ++k) c[k] = b.nel[9 * e + k] + offset;
    m.add_hexahedron(c);
  }
  return m;
}

// One sixth of the determinant of the three edges leaving a. Swapping two corners flips the sign
// and four coplanar corners give 0; the corner at the origin with unit edges along x, y and z
// gives 1/6.
double tet_volume(const double* a, const double* b, const double* c, const double* d) {
  double e[3][3];
  for (int q = 0; q < 3; ++q) {
    e[0][q] = b[q] - a[q];
    e[1][q] = c[q] - a[q];
    e[2][q] = d[q] - a[q];
  }
  return (e[0][0] * (e[1][1] * e[2][2] - e[1][2] * e[2][1]) -
          e[0][1] * (e[1][0] * e[2][2] - e[1][2] * e[2][0]) +
          e[0][2] * (e[1][0] * e[2][1] - e[1][1] * e[2][0])) /
         6.0;
}

double hex_volume(const std::array<std::array<double, 3>, 8>& X) {
  double v = 0.0;
  for (const auto& p : SIX_SPLIT_A)
    v += tet_volume(X[p[0] - 1].data(), X[p[1] - 1].data(), X[p[2] - 1].data(), X[p[3] - 1].data());
  return v;
}

std::string read_text(const std::string& path) {
  // Opening at the end makes tellg the file size, and binary mode keeps that size equal to the
  // bytes read. The seek back to 0 is needed before the read, which would otherwise start at the
  // end and find nothing.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string text(static_cast<std::size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

// A final newline adds no empty line, but empty lines inside the text are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    out.emplace_back(text, start, end - start);
    start = end + 1;
  }
  return out;
}

namespace {

// Whitespace-separated numbers read on from P; false (P unmoved) when the
// next item is not a number.
bool next_number(const char*& p, long& v) {
  char* end = nullptr;
  // Skips leading white space, line ends included, so a caller can read on across lines. On
  // failure v becomes 0 although p stays. A decimal such as 1.5 is taken as 1, leaving ".5" for
  // the next call.
  v = std::strtol(p, &end, 10);
  if (end == p) return false;
  p = end;
  return true;
}
bool next_number(const char*& p, double& v) {
  char* end = nullptr;
  v = std::strtod(p, &end);
  if (end == p) return false;
  p = end;
  return true;
}
template <class... T>
bool numbers(const char* p, T&... v) {
  // The fold runs left to right and stops at the first failure, leaving later variables untouched.
  // Each variable's type picks the overload, and p is a local copy, so the caller's pointer does
  // not move.
  return (next_number(p, v) && ...);
}

}  // namespace

std::vector<Block> fragment_blocks(const std::string& text) {
  std::vector<Block> blocks;
  for (const std::string& line : lines_of(text)) {
    // The cast is needed because isalpha is undefined for negative char values. A right-aligned
    // number card has a blank, digit or sign in its second column and so is not mistaken for a
    // label.
    const bool is_label = line.size() >= 2 && line[0] == ' ' && std::isalpha(static_cast<unsigned char>(line[1]));
    if (is_label) {
      blocks.push_back({line.substr(1), {}});
    } else if (!blocks.empty()) {
      blocks.back().lines.push_back(line);
    } else {
      // Records ahead of the first label open one block with an empty label; those that follow
      // join it through the branch above.
      blocks.push_back({"", {line}});
    }
  }
  return blocks;
}

const Block& block(const std::vector<Block>& blocks, const std::string& label) {
  for (const Block& b : blocks)
    if (b.label == label) return b;
  ADD_FAILURE() << "no block \"" << label << "\"";
  // Static, so that the returned reference stays valid after the failure is reported. A block that
  // is found is returned by reference into blocks, which must therefore outlive its use.
  static const Block none;
  return none;
}

std::vector<NodeCard> node_cards(const std::vector<std::string>& lines) {
  std::vector<NodeCard> out;
  out.reserve(lines.size());
  for (const std::string& line : lines) {
    NodeCard c;
    long n = 0, k[5] = {};
    // A card that does not parse fails the test without ending it, and is still pushed, so out[i]
    // keeps matching lines[i].
    const bool ok = numbers(line.c_str(), n, k[0], k[1], k[2], k[3], k[4], c.xyz[0], c.xyz[1], c.xyz[2]);
    EXPECT_TRUE(ok) << "node card \"" << line << "\"";
    c.number = static_cast<std::int32_t>(n);
    for (int q = 0; q < 5; ++q) c.codes[static_cast<std::size_t>(q)] = static_cast<std::int32_t>(k[q]);
    out.push_back(c);
  }
  return out;
}

std::vector<std::vector<std::int32_t>> int_records(const std::vector<std::string>& lines, int width) {
  std::vector<std::vector<std::int32_t>> out;
  for (const std::string& line : lines) {
    std::vector<std::int32_t> r;
    // Cuts by column, not by blanks, because full fields touch each other. A blank field reads as
    // 0, a short last field is read as it stands, and width must be positive for the loop to
    // advance.
    for (std::size_t p = 0; p < line.size(); p += static_cast<std::size_t>(width))
      r.push_back(std::atoi(line.substr(p, static_cast<std::size_t>(width)).c_str()));
    out.push_back(r);
  }
  return out;
}

namespace {

// The arguments pass through varargs unchecked, so their types must match the format exactly;
// read_back casts its sizes to int for this. Text beyond 255 characters is cut.
std::string card(const char* fmt, auto... a) {
  char b[256];
  std::snprintf(b, sizeof b, fmt, a...);
  return b;
}

// The records of dataset NUMBER of a universal file.
std::vector<std::string> dataset(const std::vector<std::string>& unv, int number) {
  for (std::size_t i = 0; i + 1 < unv.size(); ++i) {
    // A dataset opens with a -1 line followed by its number and runs to the next line that begins
    // with -1. The first match wins.
    if (std::atoi(unv[i].c_str()) != -1 || std::atoi(unv[i + 1].c_str()) != number) continue;
    std::vector<std::string> out;
    for (std::size_t j = i + 2; j < unv.size() && std::atoi(unv[j].c_str()) != -1; ++j)
      out.push_back(unv[j]);
    return out;
  }
  return {};
}

}  // namespace

ReadBack read_back(const ReadBackDeck& d) {
  const int np = static_cast<int>(d.nodes.size());
  std::string deck;
  auto add = [&](const std::string& line) { deck += line + "\n"; };
  add("READ-BACK OF A FRAGMENT");
  add(card("%5d", 2));
  // NP, groups, materials, NSTAC = 0, NPER, NPRINT, INDFL = 0 (every code
  // kept), IPENAL = 0, IALE, IBOUND. Transient: the fragments leave every
  // temperature free, and steady heat without a fixed temperature is
  // refused (its level would be undetermined).
  add(card("%10d%5d%5d%5d%5d%5d%5d%5d%5d%5d", np, 1, 1, 0, 1, 1, 0, 0, 0, 0));
  add(card("%5d%5d%5d%5d%10s%10.3E%5d%5d%5d%5d%5d%10s", 0, 0, 0, 30, "", 1e-8, 1, 1, 0, 0, 0, ""));
  add(card("%5d%5d", 0, 0));   // IREST = 0: check only
  add(card("%5d%10.3E", 1, 1.0));
  for (const auto& l : d.nodes) add(l);
  add(card("%5d%10d%5d%5d", d.NETIP, d.NET, 0, 0));
  add(card("%5d%5d%5d%10.3E", 1, 1, d.NP2DMX, d.PENALT));
  for (const auto& l : d.elements) add(l);
  add(card("%10.4f%5d", 1.0, 0));
  add(card("%10.4f", 1.0));
  add(card("%10.4f", 1.0));
  add(card("%10.3E%10.3E%10.3E%10.3E%10.3E%10.3E", 0.0, 0.0, 0.0, 1.0, 0.0, 0.0));
  // Both counts come from the vectors, so they agree with the cards spliced in below. NET and
  // NP2DMX are taken from the caller, who must keep them in step with the element cards.
  add(card("%5d%10d%5d", static_cast<int>(d.prescribed.size()), static_cast<int>(d.tractions.size()), 0));
  for (const auto& l : d.prescribed) add(l);
  add(card("%10.3f%10.3f%10.3f%10.3f%10.3f", 0.0, 0.0, 0.0, 0.0, 0.0));
  add(card("%5d%5d", d.time_functions, 2));
  for (int f = 1; f <= d.time_functions; ++f) {
    add(card("%5d%5d", f, 2));
    add(card("%10.3E%10.3E", 0.0, 1.0));
    add(card("%10.3E%10.3E", 1.0e6, 1.0));
  }
  for (const auto& l : d.tractions) add(l);
  add("STOP");
  write_file("readback.dat", deck);

  ReadBack r;
  r.status = run_deck_in_process("readback.dat");
  r.listing = read_text("readback.lst");
  // Parsing goes on even after a refused deck: a missing file reads as empty text, the datasets
  // come out empty and the counts stay 0.
  const std::vector<std::string> unv = lines_of(read_text("readback.unv"));

  for (const std::string& line : dataset(unv, 15)) {
    long n = 0, a = 0, b = 0, c = 0;
    std::array<double, 3> x{};
    if (!numbers(line.c_str(), n, a, b, c, x[0], x[1], x[2]) || n < 1) continue;
    // Nodes may come in any order and with gaps. Records for nodes 1 and 5 alone give NP = 2 but
    // five entries in xyz, the middle ones zero.
    if (static_cast<std::size_t>(n) > r.xyz.size()) r.xyz.resize(static_cast<std::size_t>(n));
    r.xyz[static_cast<std::size_t>(n - 1)] = x;
    ++r.NP;
  }
  const std::vector<std::string> flags = dataset(unv, 757);
  r.fixed.resize(r.xyz.size());
  for (std::size_t i = 2; i < flags.size(); ++i) {
    const std::string& line = flags[i];
    // 32 columns are 20 before the flags plus six flags of two columns each. The node number is in
    // the first ten, and numbers beyond the coordinates read above are passed over.
    if (line.size() < 32) continue;
    const long n = std::atol(line.substr(0, 10).c_str());
    if (n < 1 || static_cast<std::size_t>(n) > r.fixed.size()) continue;
    for (int k = 0; k < 6; ++k)
      r.fixed[static_cast<std::size_t>(n - 1)][static_cast<std::size_t>(k)] =
          std::atoi(line.substr(20 + 2 * static_cast<std::size_t>(k), 2).c_str());
  }

  if (d.NETIP == 2) {
    // Plane quadrilaterals: header record (label ... node count), then nodes.
    const std::vector<std::string> el = dataset(unv, 71);
    for (std::size_t i = 0; i + 1 < el.size(); i += 2) {
      long label = 0, skip = 0, count = 0;
      // The seventh number is the node count; skip is overwritten five times to step over those
      // between.
      if (!numbers(el[i].c_str(), label, skip, skip, skip, skip, skip, count)) break;
      std::vector<std::int32_t> row;
      const char* p = el[i + 1].c_str();
      long v = 0;
      for (long k = 0; k < count && next_number(p, v); ++k) row.push_back(static_cast<std::int32_t>(v));
      r.rows.push_back(row);
    }
  } else {
    const std::string marker = "ELEMENT NUMBER, NUMBER OF NODES PER ELEMENT";
    const std::size_t at = r.listing.find(marker);
    if (at != std::string::npos) {
      const char* p = r.listing.c_str() + at + marker.size();
      for (int e = 1; e <= d.NET; ++e) {
        long label = 0, v = 0;
        std::vector<std::int32_t> row;
        // Labels must run 1, 2, 3 and so on; other text or a gap ends the echo. A row that is cut
        // short is dropped below, so NET then comes out smaller than the deck's.
        if (!next_number(p, label) || label != e) break;
        for (int k = 0; k < d.NP2DMX && next_number(p, v); ++k) row.push_back(static_cast<std::int32_t>(v));
        if (static_cast<int>(row.size()) != d.NP2DMX) break;
        r.rows.push_back(row);
      }
    }
  }
  r.NET = static_cast<std::int32_t>(r.rows.size());
  return r;
}

}  // namespace golt::test
