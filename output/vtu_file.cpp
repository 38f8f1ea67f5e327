/*
 * Gathers a step's points, cells and nodal fields into arrays, packs each into zlib blocks in
 * memory, and only then writes the file in one pass. add_array pairs each packed array with an XML
 * element that write_vtu_step later completes with its byte offset. Those offsets hold only while
 * the data are written in the order the sections are listed: fields, points, cells. Errors come
 * back as text; an empty string means the file is in place.
 */
#include "output/vtu_file.hpp"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "output/result_files.hpp"

namespace golt {

namespace {

constexpr std::size_t BLOCK = 1 << 20;  // bytes of one zlib block

// One data array of the appended block.
struct Array {
  std::string xml;                  // its DataArray element (offset filled in)
  std::vector<unsigned char> data;  // header + compressed blocks
};

// The zlib form of VTK's appended data: the header (blocks, block size, last
// block's size, each block's compressed size, UInt64) and the blocks.
void pack(const void* raw, std::size_t bytes, std::vector<unsigned char>& out,
          std::vector<unsigned char>& scratch) {
  // Rounds up: 2621440 bytes give 3 blocks, the last of 524288 bytes, behind a header of 6 words
  // (48 bytes). An exact multiple ends in a full block, and an empty array is the three leading
  // words alone.
  const std::size_t nblocks = bytes == 0 ? 0 : (bytes + BLOCK - 1) / BLOCK;
  std::vector<std::uint64_t> header(3 + nblocks);
  header[0] = nblocks;
  header[1] = BLOCK;
  header[2] = nblocks == 0 ? 0 : bytes - (nblocks - 1) * BLOCK;
  out.clear();
  // Keeps room for the header in front; it is copied in last, because the compressed sizes are
  // known only after the loop.
  out.resize(header.size() * sizeof(std::uint64_t));
  const auto* p = static_cast<const unsigned char*>(raw);
  for (std::size_t b = 0; b < nblocks; ++b) {
    const std::size_t n = b + 1 < nblocks ? BLOCK : static_cast<std::size_t>(header[2]);
    uLongf size = compressBound(n);
    scratch.resize(size);
    compress2(scratch.data(), &size, p + b * BLOCK, n, 1);
    // Stored (level 0) where compression does not pay: near the cost of a copy.
    if (size > 0.95 * n) {
      // compress2 has overwritten size with the compressed length, so the capacity is set again
      // before the second call.
      size = compressBound(n);
      compress2(scratch.data(), &size, p + b * BLOCK, n, 0);
    }
    header[3 + b] = size;
    out.insert(out.end(), scratch.begin(), scratch.begin() + size);
  }
  std::memcpy(out.data(), header.data(), header.size() * sizeof(std::uint64_t));
}

// Leaves the offset attribute open at its quote, since the array's place depends on the sizes of
// those before it. The values are packed at once, so the caller may refill its vector for the next
// array.
template <class T>
void add_array(std::vector<Array>& arrays, const char* type, const char* name, int components,
               const std::vector<T>& values, std::vector<unsigned char>& scratch) {
  Array a;
  a.xml = std::string("<DataArray type=\"") + type + "\" Name=\"" + name + "\" NumberOfComponents=\"" +
          std::to_string(components) + "\" format=\"appended\" offset=\"";
  pack(values.data(), values.size() * sizeof(T), a.data, scratch);
  arrays.push_back(std::move(a));
}

}  // namespace

std::string write_vtu_step(const std::string& path, const VtuStep& s) {
  const std::int64_t NP = s.NP;
  const int ncomp = s.NETIP >= 3 ? 3 : std::max(s.NETIP, 0);
  // Takes the second value of each GNODE pair: k = 5 at N = 3 reads index 24 + 8 + 1 = 33.
  auto cur = [&](int k, std::int64_t N) { return s.GNODE[12 * (N - 1) + 2 * (k - 1) + 1]; };
  std::vector<unsigned char> scratch;
  std::vector<Array> points, cells, fields;

  std::vector<double> v(3 * static_cast<std::size_t>(NP));
  for (std::int64_t i = 0; i < 3 * NP; ++i) v[i] = s.CCORD[i];
  add_array(points, "Float64", "Points", 3, v, scratch);

  std::vector<std::int64_t> connectivity, offsets;
  std::vector<std::uint8_t> types;
  connectivity.reserve(static_cast<std::size_t>(s.NET) * s.NDIM);
  offsets.reserve(s.NET);
  types.reserve(s.NET);
  VtkCell c;
  for (std::int64_t I = 1; I <= s.NET; ++I) {
    const std::int32_t* el = s.NEL + (static_cast<std::int64_t>(s.NDIM) + 1) * (I - 1);
    // A row without a cell ends the call before any file is opened, so an existing step file stays
    // as it was.
    if (!vtk_cell(s.NETIP, s.NDIM, el, c, s.CCORD)) return "NO VTK CELL FOR THE ELEMENTS OF THIS MESH";
    // Both slot and the row's node numbers count from 1, VTK's points from 0.
    for (int j = 0; j < c.n; ++j) connectivity.push_back(static_cast<std::int64_t>(el[c.slot[j] - 1]) - 1);
    // Marks the end of each cell in connectivity, not its start: two tetrahedra give 4 and 8.
    offsets.push_back(static_cast<std::int64_t>(connectivity.size()));
    types.push_back(static_cast<std::uint8_t>(c.type));
  }
  add_array(cells, "Int64", "connectivity", 1, connectivity, scratch);
  add_array(cells, "Int64", "offsets", 1, offsets, scratch);
  add_array(cells, "UInt8", "types", 1, types, scratch);

  auto vectors = [&](const char* name, auto&& value) {
    for (std::int64_t N = 1; N <= NP; ++N)
      for (int k = 1; k <= 3; ++k) v[3 * (N - 1) + k - 1] = value(k, N);
    add_array(fields, "Float64", name, 3, v, scratch);
  };
  auto scalars = [&](const char* name, auto&& value) {
    std::vector<double> w(static_cast<std::size_t>(NP));
    for (std::int64_t N = 1; N <= NP; ++N) w[N - 1] = value(N);
    add_array(fields, "Float64", name, 1, w, scratch);
  };
  vectors("Velocities", [&](int k, std::int64_t N) { return k <= ncomp ? cur(k, N) : 0.0; });
  scalars("ElPotential", [&](std::int64_t N) { return cur(5, N); });
  vectors("ShearStress", [&](int k, std::int64_t N) { return s.SHEAR[3 * (N - 1) + k - 1]; });
  scalars("Pressures", [&](std::int64_t N) { return (*s.P)[N - 1]; });
  vectors("Displacements", [&](int k, std::int64_t N) {
    return k <= ncomp ? s.CCORD[3 * (N - 1) + k - 1] - s.CORD[3 * (N - 1) + k - 1] : 0.0;
  });

  std::string xml =
      "<?xml version=\"1.0\"?>\n"
      "<VTKFile type=\"UnstructuredGrid\" version=\"1.0\" byte_order=\"LittleEndian\" "
      "header_type=\"UInt64\" compressor=\"vtkZLibDataCompressor\">\n"
      "  <UnstructuredGrid>\n"
      "    <Piece NumberOfPoints=\"" + std::to_string(NP) + "\" NumberOfCells=\"" + std::to_string(s.NET) + "\">\n";
  // Counted from the byte after the underscore that opens the appended data, each array's own
  // header included.
  std::uint64_t offset = 0;
  auto section = [&](const char* tag, std::vector<Array>& arrays, const char* attributes) {
    xml += std::string("      <") + tag + attributes + ">\n";
    for (Array& a : arrays) {
      xml += "        " + a.xml + std::to_string(offset) + "\"/>\n";
      offset += a.data.size();
    }
    xml += std::string("      </") + tag + ">\n";
  };
  section("PointData", fields, "");
  section("Points", points, "");
  section("Cells", cells, "");
  xml += "    </Piece>\n  </UnstructuredGrid>\n  <AppendedData encoding=\"raw\">\n   _";

  const std::string tmp = path + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (f == nullptr) return std::strerror(errno);
  bool ok = std::fwrite(xml.data(), 1, xml.size(), f) == xml.size();
  for (auto* group : {&fields, &points, &cells})
    for (const Array& a : *group) ok = ok && std::fwrite(a.data.data(), 1, a.data.size(), f) == a.data.size();
  const std::string tail = "\n  </AppendedData>\n</VTKFile>\n";
  ok = ok && std::fwrite(tail.data(), 1, tail.size(), f) == tail.size();
  // Closes in every case, and a failed close counts as a failed write because buffered bytes may
  // go out only here.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
    // Read before std::remove, which can change errno.
    const std::string why = std::strerror(errno);
    std::remove(tmp.c_str());
    return why.empty() ? "WRITE ERROR" : why;
  }
  return {};
}

}  // namespace golt
