// Shared steps of the elastic solid loops.
#include "solid/model/element_loop_parts.hpp"

#include <algorithm>
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "base/utilities.hpp"
#include "solvers/linear_system.hpp"

namespace golt::solidloop {

void check_element_rows(const char* who, const SolidLoopArgs& a) {
  // Belongs before gather, which reads the first NNOD slots of a row: more than NDIM would run
  // into the kind word and the next element.
  if (a.NNOD < 1 || a.NNOD > a.NDIM)
    fatal(std::string(who) + ": " + std::to_string(a.NNOD) + " NODES PER ELEMENT IN ROWS OF " +
              std::to_string(a.NDIM) + " NODE SLOTS",
          EXIT_INPUT);
}

namespace {
// The solid system of the loop, on the solid route (symmetric skyline or
// sparse): every element adds its matrix.
LinearSystem solid_system(const SolidLoopArgs& a) {
  // start_system and assemble each build their own object from these arguments, so the arrays and
  // sizes must stay the same through the loop.
  return LinearSystem(solid_route(), a.AU, nullptr, a.R, a.MAXA, a.NEQ, a.NWK);
}
}  // namespace

// Run once before the first assemble, since elements add to what is there. It also clears R, so
// loads put there earlier are lost.
void start_system(const SolidLoopArgs& a) {
  const LinearSystem sys = solid_system(a);
  if (sys.sparse) sys.begin();
  else sys.clear_matrix();
  CLEAR(a.R, a.NEQ);
}

// The two strides let one routine read coordinates stored by node or by direction. The result is
// the longest side of the bounding box: sides 2, 5 and 1 give 5, and no nodes give 0.
double box_extent(const double* X, std::int64_t NODE_STRIDE, std::int64_t COORD_STRIDE, std::int64_t N, int ndim) {
  double extent = 0.0;
  if (N < 1) return extent;
  for (int k = 0; k < ndim; ++k) {
    double lo = X[COORD_STRIDE * k], hi = lo;
    for (std::int64_t i = 1; i < N; ++i) {
      const double v = X[i * NODE_STRIDE + COORD_STRIDE * k];
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    extent = std::max(extent, hi - lo);
  }
  return extent;
}

// Dividing by extent^ndim removes the length unit: a cube of edge h has det J = h^3 / 8 and gives
// 0.125 for every h. A zero determinant over a zero extent gives NaN, which the negated
// comparisons of the callers refuse.
double relative_det(double det, double extent, int ndim) {
  double size = 1.0;
  for (int k = 0; k < ndim; ++k) size *= extent;
  return det / size;
}

void check_point_det(const char* who, std::int32_t e, double det, double extent) {
  if (!(relative_det(det, extent, 3) >= DET_REL))
    fatal(std::string(who) + ": ELEMENT " + std::to_string(e) + " IS DEGENERATE OR INVERTED - STOP");
}

std::int32_t element_kind(const SolidLoopArgs& a, std::int32_t e) {
  // The kind follows the NDIM node slots of each row. With NDIM = 8, element 2 has it at index 17.
  return a.NEL[static_cast<std::int64_t>(a.NDIM + 1) * (e - 1) + a.NDIM];
}

void gather(const SolidLoopArgs& a, std::int32_t e, Element& el) {
  const int nnod = a.NNOD;
  const int nd = 3 * nnod;
  const std::int32_t* row = a.NEL + static_cast<std::int64_t>(a.NDIM + 1) * (e - 1);
  for (int i = 0; i < nnod; ++i) {
    // Node numbers start at 1, so an empty slot would address storage before the arrays;
    // check_element_table refuses one among the first NNOD slots of region and solid elements.
    const std::int64_t n = row[i];
    const std::int32_t* id = a.IDSOL + 3 * (n - 1);
    const double* c = a.CORD + 3 * (n - 1);
    for (int k = 0; k < 3; ++k) {
      el.LM[3 * i + k] = id[k];
      el.X[XROWS * k + i] = c[k];
    }
  }
  // The point contributions are summed into FE and SP, so both start at zero for each element.
  // Eight nodes give nd = 24 and 300 packed values.
  for (int i = 0; i < nd; ++i) el.FE[i] = 0.0;
  const int np = nd * (nd + 1) / 2;
  for (int p = 0; p < np; ++p) el.SP[p] = 0.0;
}

void strain_displacement(const double* G, int nnod, double* B) {
  for (int i = 0; i < nnod; ++i) {
    const double gx = G[3 * i], gy = G[3 * i + 1], gz = G[3 * i + 2];
    double* bx = B + 6 * (3 * i);  // column of the node's x component
    double* by = bx + 6;
    double* bz = by + 6;
    // Zeros are written too, so B needs no clearing between points, unlike the matrix of
    // strain_matrix in the hexahedron kernel.
    bx[0] = gx, bx[1] = 0.0, bx[2] = 0.0, bx[3] = gy, bx[4] = 0.0, bx[5] = gz;
    by[0] = 0.0, by[1] = gy, by[2] = 0.0, by[3] = gx, by[4] = gz, by[5] = 0.0;
    bz[0] = 0.0, bz[1] = 0.0, bz[2] = gz, bz[3] = 0.0, bz[4] = gy, bz[5] = gx;
  }
}

void assemble(const SolidLoopArgs& a, Element& el, int nd) {
  // nd must be the 3 NNOD used by gather, because positions in the packed triangle depend on it.
  solid_system(a).add_packed(el.SP, el.SKE, el.FE, el.LM, nd);
}

}  // namespace golt::solidloop

namespace golt::solidloop {

void check_element_table(const char* who, const std::int32_t* NEL, std::int32_t NET,
                         std::int32_t NDIM, std::int32_t NNOD, std::int32_t NP) {
  const std::string w(who);
  if (NNOD < 1 || NNOD > NDIM)
    fatal(w + ": " + std::to_string(NNOD) + " NODES PER ELEMENT IN ROWS OF " + std::to_string(NDIM) +
              " NODE SLOTS",
          EXIT_INPUT);
  if (NP < 0 || NET < 0)
    fatal(w + ": NP = " + std::to_string(NP) + ", NET = " + std::to_string(NET), EXIT_INPUT);
  // With NET = 0 the table is not read at all.
  for (std::int32_t e = 1; e <= NET; ++e) {
    const std::int32_t* row = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
    const std::int32_t kind = row[NDIM];
    const bool gathered = kind == KIND_REGION || kind == KIND_SOLID;
    for (std::int32_t s = 1; s <= NDIM; ++s) {
      const std::int32_t n = row[s - 1];
      // With NDIM = 21 and NNOD = 8, a region or solid element must fill slots 1 to 8, while 9 to
      // 21 may hold 0. Other kinds may leave any slot empty, but a negative number or one above NP
      // is refused everywhere.
      const bool empty_allowed = !(gathered && s <= NNOD);
      if ((n == 0 && empty_allowed) || (n >= 1 && n <= NP)) continue;
      fatal(w + ": ELEMENT " + std::to_string(e) + " OF KIND " + std::to_string(kind) +
                ", NODE SLOT " + std::to_string(s) + " HOLDS " + std::to_string(n) +
                "; NODES ARE 1 TO " + std::to_string(NP),
            EXIT_INPUT);
    }
  }
}

}  // namespace golt::solidloop
