// Sector strip totals and straight-tube force balance of tube meshes (see
// tube_tables.hpp).
#include "tools/post/tube_tables.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/platform/format.hpp"
#include "base/platform/units.hpp"
#include "tools/post/post_arguments.hpp"
#include "tools/post/tube_faces.hpp"

namespace golt {

namespace {

// Builds force-balance tables for layered hexahedral tube meshes, setting pressure terms beside
// wall terms. Each public routine checks its arrays and layout, then replaces its file on this
// unit, writes the records and closes it. ANG3D5, ANG3D7 and ANG3D8 share start_strips and
// patch_sums and differ in which elements or nodes enter the wall sum. ANG3D6 and RESIST instead
// march along 100 element layers, carrying running wall sums from one record to the next. Because
// the unit is shared, one table must be closed before another is opened.
constexpr int TABLE_UNIT = 51;

using post::refuse;

// The arrays every tube table reads, checked against each other.
void check_tube(std::string_view R, const TubeResults& r, bool shear, bool vwall) {
  // The node count of GNODE is the reference that the other nodal arrays are measured against.
  const std::int64_t NP = r.GNODE.n3;
  post::require_gnode(R, r.GNODE, NP);
  post::require_extent(R, "XCRD", r.XCRD, 3, NP);
  post::require_extent(R, "ID", r.ID, 6, NP);
  // A row of NEL holds one word more than the element has nodes, so 8-node elements need n1 = 9.
  if (r.NEL.n1 - 1 != 8)
    refuse(R, "ELEMENT ROWS OF " + std::to_string(r.NEL.n1 - 1) + " NODES (NDIM): 8-NODE HEXAHEDRA NEEDED");
  if (r.NEL.n2 < 1) refuse(R, "NO ELEMENT 1 TO READ THE TUBE LAYOUT FROM");
  post::require_elements(R, r.NEL, 8, r.NEL.n2, NP);
  post::require_extent(R, "PRIT", r.PRIT, 1, r.NEL.n2);
  // SHEAR and VWALL are checked only for tables that read them, so a caller need not fill the one
  // its table ignores.
  if (shear) post::require_extent(R, "SHEAR", r.SHEAR, 3, NP);
  if (vwall) post::require_extent(R, "VWALL", r.VWALL, 3, NP);
}

// Cross-section area of element IE: the mean of its end faces.
double cross_section(const TubeResults& r, std::int64_t IE) {
  auto face = [&](int a, int b, int c, int d) {
    // Corners arrive in ring order a-b-c-d; swapping the last two makes b-d the edge shared by
    // FACEAR's two triangles, which is a diagonal of the face.
    return FACEAR(r.XCRD, 8, r.NEL(a, IE), r.NEL(b, IE), r.NEL(d, IE), r.NEL(c, IE));
  };
  return 0.5 * (face(1, 2, 3, 4) + face(5, 6, 7, 8));
}

void write_record(std::string_view format, std::initializer_list<fio::Item> values) {
  fio::write_fmt(TABLE_UNIT, format, values);
}

// ---- sector strip totals -------------------------------------------------

struct Strips {
  std::int64_t M = 0, K = 0, NLAYER = 0, NEPL = 0;
  std::int64_t S[3] = {};  // first local number of each patch block
  // Element of local number `local` in element layer L.
  std::int64_t element(std::int64_t L, std::int64_t local) const { return L * NEPL + local; }
  // The local number lies in the rows after q of a patch block.
  bool later_row(std::int64_t local, std::int64_t q) const {
    // With K = 2 the block starting at 9 covers 9..16 in rows of two; for q = 1 the later rows are
    // 13..16. At the last row, q = 2K - 1, the range is empty and nothing is left out.
    for (std::int64_t s : S)
      if (local >= s + (q + 1) * K && local <= s + 2 * K * K - 1) return true;
    return false;
  }
  // The local number lies in rows 0..q of a patch block.
  bool early_row(std::int64_t local, std::int64_t q) const {
    // For the same block and q = 1 this accepts 9..12. Numbers outside the patch blocks are
    // neither early nor later, so they count in a total but not in the early-row part.
    for (std::int64_t s : S)
      if (local >= s && local <= s + (q + 1) * K - 1) return true;
    return false;
  }
};

// The strip layout, or M <= 1 (no rows) when `rows` is false.
Strips strip_layout(std::string_view R, const TubeResults& r, bool& rows) {
  Strips t;
  const IView2& NEL = r.NEL;
  // Widening before the subtraction keeps the difference out of 32-bit arithmetic.
  t.M = static_cast<std::int64_t>(NEL(8, 1)) - NEL(5, 1);
  t.K = t.M - 1;
  // For whole M this means M >= 2, hence K >= 1, which keeps the divisor in patch_sums from being
  // zero.
  rows = 2 * t.M - 3 >= 0;
  if (!rows) return t;
  const std::int64_t layer = static_cast<std::int64_t>(NEL(1, 1)) - NEL(5, 1) - 1;
  if (layer < 1)
    refuse(R, "ELEMENT 1 GIVES NEL(1,1) - NEL(5,1) - 1 = " + std::to_string(layer) +
                  ": NO NODE LAYER SIZE");
  // Whole division drops any remainder. At least two node layers are required because NLAYER - 1
  // is the next divisor.
  t.NLAYER = r.GNODE.n3 / layer;
  if (t.NLAYER < 2)
    refuse(R, "NP = " + std::to_string(r.GNODE.n3) + " GIVES " + std::to_string(t.NLAYER) +
                  " NODE LAYERS OF " + std::to_string(layer) + ": AT LEAST 2 NEEDED");
  const std::int64_t NET = NEL.n2;
  t.NEPL = NET / (t.NLAYER - 1);
  const std::int64_t K2 = t.K * t.K;
  // With K = 2 the blocks start at 9, 25 and 41, eight numbers each, and the last one ends at 12 *
  // 4 = 48.
  t.S[0] = 2 * K2 + 1;
  t.S[1] = 6 * K2 + 1;
  t.S[2] = 10 * K2 + 1;
  // This is the highest element number a patch can name: the end of patch 3 in the last element
  // layer. With K = 2, NLAYER = 3 and NEPL = 48 it is 48 + 48 = 96, so one comparison with NET
  // covers all smaller numbers.
  const std::int64_t last = t.element(t.NLAYER - 2, 12 * K2);
  if (last > NET)
    refuse(R, "THE PATCH BLOCKS OF " + std::to_string(t.NLAYER - 1) + " ELEMENT LAYERS OF " +
                  std::to_string(t.NEPL) + " NAME ELEMENT " + std::to_string(last) +
                  ", BEYOND NET = " + std::to_string(NET));
  return t;
}

// Per row q: the patch areas and mean pressures; DIAM from the patch-2
// elements by `diam`.
template <class Diam>
void patch_sums(const TubeResults& r, const Strips& t, std::int64_t q, double (&A)[3],
                double (&P)[3], double& DIAM, Diam&& diam) {
  for (int p = 0; p < 3; ++p) {
    A[p] = 0.0;
    double PS = 0.0;
    for (std::int64_t L = 0; L <= t.NLAYER - 2; ++L)
      for (std::int64_t j = 0; j < t.K; ++j) {
        // Row q begins q * K places into the patch block, and the same local numbers recur in each
        // layer.
        const std::int64_t el = t.element(L, t.S[p] + q * t.K + j);
        // Side face 1-4-8-5, handed with the diagonal 4-5 in the middle.
        A[p] += FACEAR(r.XCRD, 8, r.NEL(1, el), r.NEL(4, el), r.NEL(5, el), r.NEL(8, el));
        PS += r.PRIT(1, el);
        // Index 1 is patch 2. Each element overwrites DIAM, so the value of the last layer's last
        // element in the row remains.
        if (p == 1) DIAM = diam(el);
      }
    // The divisor is the number of elements summed: K = 2 and NLAYER = 3 give 4. The area A stays
    // a sum over the layers, not a mean.
    P[p] = PS / static_cast<double>(t.K * (t.NLAYER - 1));
  }
}

// The wall force of every element by the x-test.
std::vector<double> element_wall_forces(const TubeResults& r) {
  // Sized one larger so that element numbers index it directly; entry 0 stays 0.
  std::vector<double> f(r.NEL.n2 + 1, 0.0);
  for (std::int64_t e = 1; e <= r.NEL.n2; ++e)
    f[e] = hex_wall_force(r.GNODE, r.ID, r.XCRD, r.SHEAR, r.NEL, e, WallTest::X).force;
  return f;
}

// Opens the table anew, so that a table without records is an empty file
// and not the records of an earlier call; the caller writes and closes it.
void open_table(std::string_view R, const char* name) {
  post::open_file(R, TABLE_UNIT, name, fio::Form::Formatted, fio::Status::Replace);
}

// The common start of the strip totals: the arrays checked, the layout read
// (`rows` false for M <= 1) and the table opened.
Strips start_strips(std::string_view R, const TubeResults& r, bool shear, bool vwall,
                    const char* name, bool& rows) {
  check_tube(R, r, shear, vwall);
  // The layout is read before the file is opened, because opening replaces the table of an earlier
  // call.
  const Strips t = strip_layout(R, r, rows);
  open_table(R, name);
  return t;
}

}  // namespace

void ANG3D5(const TubeResults& r) {
  bool rows = false;
  const Strips t = start_strips("ANG3D5", r, true, false, "ANG3D.TXT", rows);
  if (rows) {
    // Wall forces do not depend on q, so they are computed once and only selected anew for each
    // row.
    const std::vector<double> wf = element_wall_forces(r);
    double A[3], P[3], DIAM = 0.0;
    for (std::int64_t q = 0; q <= 2 * t.K - 1; ++q) {
      patch_sums(r, t, q, A, P, DIAM, [&](std::int64_t el) { return std::fabs(r.XCRD(1, r.NEL(2, el))); });
      NNFACE = 8;
      double WTOT = 0.0, WREG = 0.0;
      for (std::int64_t L = 0; L <= t.NLAYER - 2; ++L)
        for (std::int64_t local = 1; local <= t.NEPL; ++local) {
          if (t.later_row(local, q)) continue;
          const double f = wf[t.element(L, local)];
          WTOT += f;
          // WREG is a subset of WTOT: elements outside the three patch blocks enter the total
          // alone.
          if (t.early_row(local, q)) WREG += f;
        }
      write_record("(8D13.5)", {DIAM, 2.0 * (P[1] - P[0] - P[2]) * A[2], 2.0 * WTOT, P[1], 2.0 * WREG});
    }
  }
  fio::close_unit(TABLE_UNIT);
}

void ANG3D7(const TubeResults& r) {
  bool rows = false;
  const Strips t = start_strips("ANG3D7", r, false, true, "ANG3D.TXT", rows);
  if (rows) {
    // The arguments are pi/6 and pi/3, that is 30 and 60 degrees.
    const double c30 = std::cos(0.5235987755982988), c60 = std::cos(1.0471975511965976);
    const std::int64_t NP = r.GNODE.n3;
    std::vector<char> mark(NP + 1);
    double A[3], P[3], DIAM = 0.0;
    for (std::int64_t q = 0; q <= 2 * t.K - 1; ++q) {
      patch_sums(r, t, q, A, P, DIAM, [&](std::int64_t el) { return 2.0 * std::fabs(r.XCRD(1, r.NEL(1, el))); });
      NNFACE = 8;
      // Marks are cleared for each row because the set of elements depends on q.
      std::fill(mark.begin(), mark.end(), 0);
      for (std::int64_t L = 0; L <= t.NLAYER - 2; ++L)
        for (std::int64_t local = 1; local <= t.NEPL; ++local) {
          if (t.later_row(local, q)) continue;
          const std::int64_t e = t.element(L, local);
          for (int i = 1; i <= 8; ++i) {
            const std::int64_t N = r.NEL(i, e);
            // Neighbouring elements share nodes; marking first and summing afterwards counts each
            // wall node once, however many elements name it.
            if (tube_wall_node(r.GNODE, r.ID, N, WallTest::SignedX)) mark[N] = 1;
          }
        }
      double WSUM = 0.0;
      for (std::int64_t N = 1; N <= NP; ++N)
        if (mark[N])
          WSUM += std::sqrt(r.VWALL(1, N) * r.VWALL(1, N) + r.VWALL(2, N) * r.VWALL(2, N) +
                            r.VWALL(3, N) * r.VWALL(3, N));
      // Equal patch pressures cancel in both components, up to rounding: with 10 on all three, 10
      // - 0.5 * 20 = 0 and 10 - 10 = 0.
      write_record("(10D13.5)", {DIAM, 2.0 * A[2] * (P[1] - c60 * (P[0] + P[2])),
                                 2.0 * A[2] * c30 * (P[2] - P[0]), 0.0, 0.0, WSUM});
    }
  }
  fio::close_unit(TABLE_UNIT);
}

void ANG3D8(const TubeResults& r) {
  bool rows = false;
  const Strips t = start_strips("ANG3D8", r, true, false, "ANG3D33.TXT", rows);
  const std::int64_t NP = r.GNODE.n3, NET = r.NEL.n2;
  // The start values are reversed so that the first node found on y = 0 replaces both, given
  // coordinates within 1.0e10 in magnitude.
  double XMAX = -1.0e10, XMIN = 1.0e10;
  for (std::int64_t N = 1; N <= NP; ++N)
    if (std::fabs(r.XCRD(2, N)) <= 1.0e-10) {
      XMAX = std::max(XMAX, r.XCRD(1, N));
      XMIN = std::min(XMIN, r.XCRD(1, N));
    }
  if (rows) {
    const double c30 = std::cos(0.5235987755982988);
    auto inside = [&](double Rad, const double* c) {
      // Rad is the distance from the origin to each corner: Rad = 2 gives (2, 0), (-1, 1.732) and
      // (-1, -1.732). The sides then lie Rad / 2 from the origin, the length that the first field
      // of the record holds for rq.
      const double v1[2] = {Rad, 0.0}, v2[2] = {-Rad / 2.0, Rad * c30}, v3[2] = {-Rad / 2.0, -Rad * c30};
      return inside_triangle(v1, v2, v3, c);
    };
    const std::vector<double> wf = element_wall_forces(r);
    // Element e keeps its centroid's x at 2e and y at 2e + 1, so the first two places are unused.
    std::vector<double> centre(2 * (NET + 1), 0.0);
    for (std::int64_t e = 1; e <= NET; ++e) {
      double x = 0.0, y = 0.0;
      for (int i = 1; i <= 8; ++i) {
        x += r.XCRD(1, r.NEL(i, e));
        y += r.XCRD(2, r.NEL(i, e));
      }
      centre[2 * e] = x / 8.0;
      centre[2 * e + 1] = y / 8.0;
    }
    double A[3], P[3], DIAM = 0.0, R3 = 0.0;
    for (std::int64_t q = 0; q <= 2 * t.K - 1; ++q) {
      patch_sums(r, t, q, A, P, DIAM, [&](std::int64_t el) { return std::fabs(r.XCRD(1, r.NEL(2, el))); });
      NNFACE = 8;
      // R3 is fixed from row 0 and kept for the later rows, so this must come before the wall sum
      // that tests against it.
      if (q == 0) R3 = 2.0 * DIAM;
      // With K = 2 and |XMIN| = 1 the radius grows from 0.2525 at q = 0 to 1.01 at q = 3, so the
      // last triangle reaches 1 percent past |XMIN|.
      const double rq = (q + 1) * 1.01 * std::fabs(XMIN) / (2.0 * t.K);
      double WTOT = 0.0, WREG = 0.0;
      // When XMAX exceeds rq the triangle for rq lies within the one for XMAX, so no centroid
      // could qualify and the scan is skipped.
      if (!(XMAX > rq))
        for (std::int64_t e = 1; e <= NET; ++e) {
          const double* c = &centre[2 * e];
          if (inside(XMAX, c) || !inside(rq, c)) continue;
          WTOT += wf[e];
          if (!inside(R3, c)) WREG += wf[e];
        }
      write_record("(8D13.5)", {0.5 * rq, 2.0 * (P[1] - P[0] - P[2]) * A[2], 2.0 * WTOT, 2.0 * WREG});
    }
  }
  fio::close_unit(TABLE_UNIT);
}

void ANG3D6(const TubeResults& r, double TAUREF) {
  constexpr std::string_view R = "ANG3D6";
  check_tube(R, r, true, false);
  // Elements beyond 100 * NEPL, left over by the whole division, are not read by the sums below.
  const std::int64_t NET = r.NEL.n2, NEPL = NET / 100;
  if (NEPL < 1) refuse(R, "NET = " + std::to_string(NET) + ": 100 ELEMENT LAYERS OF AT LEAST ONE ELEMENT NEEDED");
  open_table(R, "ANG3D.TXT");
  NNFACE = 8;
  // The first layer's area and mean pressure are the fixed reference that every record is compared
  // with.
  double A1 = 0.0, PS1 = 0.0;
  for (std::int64_t e = 1; e <= NEPL; ++e) {
    A1 += cross_section(r, e);
    PS1 += r.PRIT(1, e);
  }
  const double P1 = PS1 / static_cast<double>(NEPL);
  // The wall sums over elements 1 .. (u + 2) NEPL grow layer by layer.
  double WF = 0.0, WA = 0.0;
  // Counts the elements already in WF and WA, so none is added twice. With NEPL = 50 the first
  // record adds elements 1..100 and the second adds 101..150.
  std::int64_t walled = 0;
  for (std::int64_t u = 0; u <= 98; ++u) {
    double A2 = 0.0, PS2 = 0.0;
    for (std::int64_t e = (u + 1) * NEPL + 1; e <= (u + 2) * NEPL; ++e) {
      A2 += cross_section(r, e);
      PS2 += r.PRIT(1, e);
    }
    const double P2 = PS2 / static_cast<double>(NEPL);
    // The distance runs along z from node 8 of element 1 to node 1 of the first element in layer u
    // + 2.
    const double ZDIST = std::fabs(r.XCRD(3, r.NEL(8, 1)) - r.XCRD(3, r.NEL(1, (u + 1) * NEPL + 1)));
    for (; walled < (u + 2) * NEPL; ++walled) {
      const HexWallForce w = hex_wall_force(r.GNODE, r.ID, r.XCRD, r.SHEAR, r.NEL, walled + 1, WallTest::Z);
      WF += w.force;
      WA += w.area;
    }
    write_record("(8D13.5)", {ZDIST, 2.0 * (P1 * A1 - P2 * A2), 2.0 * WF,
                              TAUREF * 1.7592918860102843E-06 * ZDIST / 1.0E-06, 0.0, 0.0, WA});
  }
  fio::close_unit(TABLE_UNIT);
}

void RESIST(const TubeResults& r) {
  constexpr std::string_view R = "RESIST";
  constexpr std::int64_t NODES = 116, ELEMENTS = 100;
  check_tube(R, r, true, true);
  const std::int64_t NP = r.GNODE.n3, NET = r.NEL.n2;
  // The last record, u = 98, reads node 348 + 116 * 98 = 11716 = 101 * 116 and element 100 * 98 +
  // 200 = 10000, so these bounds are exactly what the fixed numbering below needs.
  if (NP < 101 * NODES || NET < 100 * ELEMENTS)
    refuse(R, "NP = " + std::to_string(NP) + ", NET = " + std::to_string(NET) +
                  ": 101 NODE LAYERS OF 116 AND 100 ELEMENT LAYERS OF 100 NEEDED");
  open_table(R, "RESISTANCE.TXT");
  auto distance = [&](std::int64_t a, std::int64_t b) {
    const double dx = r.XCRD(1, a) - r.XCRD(1, b), dy = r.XCRD(2, a) - r.XCRD(2, b),
                 dz = r.XCRD(3, a) - r.XCRD(3, b);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  double PIN = 0.0, AIN = 0.0;
  for (std::int64_t e = 1; e <= ELEMENTS; ++e) {
    PIN += r.PRIT(1, e);
    AIN += cross_section(r, e);
  }
  PIN /= 100.0;
  AIN *= 2.0;
  // Nodes 1 and 117 hold the same place in node layers 1 and 2, so the length starts with the
  // first layer's step.
  double LSEG = distance(117, 1);
  NNFACE = 8;
  double SX = 0.0, SZ = 0.0, WF = 0.0;
  // The two counters start differently: the nodal sums skip the first node layer, while the wall
  // force includes the first element layer.
  std::int64_t summed = NODES, walled = 0;
  for (std::int64_t u = 0; u <= 98; ++u) {
    // Adds the step between the last nodes of two neighbouring layers, for u = 0 nodes 232 and
    // 348. LSEG accumulates, so the records must be produced in order of u.
    LSEG += distance(348 + NODES * u, 232 + NODES * u);
    // The first pass takes nodes 117..232, and each later pass adds one layer of 116.
    for (; summed < NODES * (u + 2); ++summed) {
      const std::int64_t n = summed + 1;
      if (tube_wall_node(r.GNODE, r.ID, n, WallTest::SignedZ)) {
        SX += r.VWALL(1, n);
        SZ += r.VWALL(3, n);
      }
    }
    // Unlike the wall sums, the pressure is restarted for each record: u = 0 averages elements
    // 101..200 alone.
    double PU = 0.0;
    for (std::int64_t e = ELEMENTS * u + 101; e <= ELEMENTS * u + 200; ++e) PU += r.PRIT(1, e);
    PU /= 100.0;
    for (; walled < ELEMENTS * u + 200; ++walled)
      WF += hex_wall_force(r.GNODE, r.ID, r.XCRD, r.SHEAR, r.NEL, walled + 1, WallTest::Z).force;
    // The components are summed with their signs over the wall nodes before the magnitude is
    // taken, so opposite vectors cancel.
    write_record("(9D13.5)", {LSEG, LSEG, 2.0 * WF, (PIN - PU) * AIN,
                              std::sqrt((2.0 * SX) * (2.0 * SX) + (2.0 * SZ) * (2.0 * SZ)),
                              264.59999999999997 * LSEG / 1.0E-06 * 3.141592653589793E-06 /
                                  0.9940814917161465});
  }
  fio::close_unit(TABLE_UNIT);
}

}  // namespace golt
