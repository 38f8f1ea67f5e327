// Mesh and element-set generators for benchmarks and tests of the assembly
// and solver paths (header-only; no dependency on the rest of the program).
//
// Reuse them for any global structure: an ElementSet carries the node
// equation table ID(6, NP), the element table NEL(NNOD+1, NE) and, per element,
// the equation list LM(ND) in the element's own order, exactly what the
// profile builders, ADDSTF/ADDSTS and the Sparse Assembler take. Element
// matrices come from fill_element_matrix(), deterministic for a given seed, so
// two structures fed the same elements must hold the same global matrix; a
// dense reference is one call to dense_assembly(). Every element matrix is
// strictly diagonally dominant (diagonal = ND, off-diagonals in (-1, 1)), so
// the assembled systems are regular (and positive definite when symmetric).
// For the sparse path: feed the same ElementSet and seed to
// sparse_add_element, and compare with ADDSTF + UACTCL or dense_assembly();
// bench/skyline_bench.cpp shows the meshes at the benchmark sizes.
//
//   quad9_mesh(nx, ny)      structured plane mesh of 9-node quadrilaterals,
//                           31 equations per element (u, v at 9 nodes,
//                           p at the 4 corners, T at 9 nodes), u and v fixed
//                           on the walls y = 0 and y = 1 and the inlet x = 0
//   hex8_mesh(nx, ny, nz)   structured spatial mesh of 8-node hexahedra,
//                           32 equations per element (u, v, w, p at 8 nodes),
//                           velocity fixed on the face z = 0
//   random_set(...)         random connectivity, empty node slots and fixed
//                           degrees of freedom (zero LM entries)
//
// Equations are numbered node by node, x fastest, so the profile grows with
// the mesh width (nx) and the number of equations with the whole mesh.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

namespace golt::fixtures {

// splitmix64: small, fast and the same on every platform.
struct Rng {
  std::uint64_t state;
  explicit Rng(std::uint64_t seed) : state(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }  // [0,1)
  double symmetric() { return 2.0 * uniform() - 1.0; }                                        // (-1,1)
  std::int32_t below(std::int32_t n) { return static_cast<std::int32_t>(next() % static_cast<std::uint64_t>(n)); }
};

struct ElementSet {
  std::int32_t np = 0;     // nodes
  std::int32_t ne = 0;     // elements
  std::int32_t nnod = 0;   // node slots per element
  std::int32_t ldnel = 0;  // words per element row (nnod + 1)
  std::int32_t neq = 0;    // equations
  std::int32_t nd = 0;     // equations per element (length of LM)
  std::vector<std::int32_t> id;   // ID(6, np), 0 = no equation
  std::vector<std::int32_t> nel;  // NEL(ldnel, ne), last word the material 1
  std::vector<std::int32_t> lm;   // LM(nd, ne)

  std::int32_t& ID(std::int32_t d, std::int32_t node) { return id[(node - 1) * 6 + (d - 1)]; }
  std::int32_t& NEL(std::int32_t k, std::int32_t e) { return nel[(e - 1) * ldnel + (k - 1)]; }
  const std::int32_t* element_lm(std::int32_t e) const { return lm.data() + static_cast<std::int64_t>(e - 1) * nd; }
  // Entries an element contributes to the global matrix (rows with an equation, squared).
  std::int64_t element_entries() const {
    std::int64_t total = 0;
    for (std::int32_t e = 1; e <= ne; ++e) {
      std::int64_t live = 0;
      for (std::int32_t i = 0; i < nd; ++i) live += element_lm(e)[i] > 0;
      total += live * live;
    }
    return total;
  }
};

namespace detail {

// Numbers the active degrees of freedom node by node; active(d, node) says
// whether the node carries degree of freedom d at all, fixed(d, node) whether
// it is prescribed (no equation).
template <class Active, class Fixed>
void number_equations(ElementSet& s, Active active, Fixed fixed) {
  s.id.assign(static_cast<std::size_t>(s.np) * 6, 0);
  std::int32_t q = 0;
  for (std::int32_t n = 1; n <= s.np; ++n)
    for (std::int32_t d = 1; d <= 6; ++d)
      if (active(d, n) && !fixed(d, n)) s.ID(d, n) = ++q;
  s.neq = q;
}

}  // namespace detail

// Plane 9-node quadrilaterals on the unit-spaced grid [0, nx] x [0, ny].
inline ElementSet quad9_mesh(std::int32_t nx, std::int32_t ny) {
  ElementSet s;
  const std::int32_t gx = 2 * nx + 1, gy = 2 * ny + 1;
  s.np = gx * gy;
  s.ne = nx * ny;
  s.nnod = 9;
  s.ldnel = 10;
  s.nd = 31;
  auto node = [gx](std::int32_t i, std::int32_t j) { return j * gx + i + 1; };
  auto corner = [gx](std::int32_t n) {
    const std::int32_t i = (n - 1) % gx, j = (n - 1) / gx;
    return i % 2 == 0 && j % 2 == 0;
  };
  auto wall = [gx, gy](std::int32_t n) {
    const std::int32_t i = (n - 1) % gx, j = (n - 1) / gx;
    return i == 0 || j == 0 || j == gy - 1;
  };
  detail::number_equations(
      s, [&](std::int32_t d, std::int32_t n) { return d == 1 || d == 2 || d == 5 || (d == 4 && corner(n)); },
      [&](std::int32_t d, std::int32_t n) { return d <= 2 && wall(n); });
  s.nel.assign(static_cast<std::size_t>(s.ldnel) * s.ne, 0);
  s.lm.assign(static_cast<std::size_t>(s.nd) * s.ne, 0);
  std::int32_t e = 0;
  for (std::int32_t ey = 0; ey < ny; ++ey)
    for (std::int32_t ex = 0; ex < nx; ++ex) {
      ++e;
      const std::int32_t i0 = 2 * ex, j0 = 2 * ey;
      // Local order: corners (1,1), (-1,1), (-1,-1), (1,-1); mid-sides
      // (0,1), (-1,0), (0,-1), (1,0); centre.
      const std::int32_t nodes[9] = {node(i0 + 2, j0 + 2), node(i0, j0 + 2), node(i0, j0),
                                     node(i0 + 2, j0),     node(i0 + 1, j0 + 2), node(i0, j0 + 1),
                                     node(i0 + 1, j0),     node(i0 + 2, j0 + 1), node(i0 + 1, j0 + 1)};
      for (std::int32_t k = 0; k < 9; ++k) s.NEL(k + 1, e) = nodes[k];
      s.NEL(10, e) = 1;
      std::int32_t* lm = s.lm.data() + static_cast<std::int64_t>(e - 1) * s.nd;
      std::int32_t p = 0;
      for (std::int32_t k = 0; k < 9; ++k) lm[p++] = s.ID(1, nodes[k]);
      for (std::int32_t k = 0; k < 9; ++k) lm[p++] = s.ID(2, nodes[k]);
      for (std::int32_t k = 0; k < 4; ++k) lm[p++] = s.ID(4, nodes[k]);
      for (std::int32_t k = 0; k < 9; ++k) lm[p++] = s.ID(5, nodes[k]);
    }
  return s;
}

// Spatial 8-node hexahedra on the unit-spaced grid [0,nx] x [0,ny] x [0,nz].
inline ElementSet hex8_mesh(std::int32_t nx, std::int32_t ny, std::int32_t nz) {
  ElementSet s;
  const std::int32_t gx = nx + 1, gy = ny + 1, gz = nz + 1;
  s.np = gx * gy * gz;
  s.ne = nx * ny * nz;
  s.nnod = 8;
  s.ldnel = 9;
  s.nd = 32;
  auto node = [gx, gy](std::int32_t i, std::int32_t j, std::int32_t k) { return (k * gy + j) * gx + i + 1; };
  const std::int32_t layer = gx * gy;
  detail::number_equations(
      s, [](std::int32_t d, std::int32_t) { return d <= 4; },
      [layer](std::int32_t d, std::int32_t n) { return d <= 3 && n <= layer; });
  (void)gz;
  s.nel.assign(static_cast<std::size_t>(s.ldnel) * s.ne, 0);
  s.lm.assign(static_cast<std::size_t>(s.nd) * s.ne, 0);
  std::int32_t e = 0;
  for (std::int32_t ez = 0; ez < nz; ++ez)
    for (std::int32_t ey = 0; ey < ny; ++ey)
      for (std::int32_t ex = 0; ex < nx; ++ex) {
        ++e;
        // Corners 1-4 on the upper face at (1,1), (-1,1), (-1,-1), (1,-1), 5-8 below.
        const std::int32_t nodes[8] = {node(ex + 1, ey + 1, ez + 1), node(ex, ey + 1, ez + 1),
                                       node(ex, ey, ez + 1),         node(ex + 1, ey, ez + 1),
                                       node(ex + 1, ey + 1, ez),     node(ex, ey + 1, ez),
                                       node(ex, ey, ez),             node(ex + 1, ey, ez)};
        for (std::int32_t k = 0; k < 8; ++k) s.NEL(k + 1, e) = nodes[k];
        s.NEL(9, e) = 1;
        std::int32_t* lm = s.lm.data() + static_cast<std::int64_t>(e - 1) * s.nd;
        std::int32_t p = 0;
        for (std::int32_t d = 1; d <= 4; ++d)
          for (std::int32_t k = 0; k < 8; ++k) lm[p++] = s.ID(d, nodes[k]);
      }
  return s;
}

// Random elements of nnod slots over np nodes, ndof degrees of freedom per
// node (1..6); a slot is empty with probability empty_slot, a degree of
// freedom fixed with probability fixed_dof; nodes no element uses carry no
// equation. The element's equation list is
// taken slot-major (all degrees of freedom of slot 1, then slot 2 ...), with
// 0 for empty slots and fixed degrees of freedom, then shuffled, since the
// element's own order of its equations is free.
inline ElementSet random_set(std::uint64_t seed, std::int32_t np, std::int32_t ne, std::int32_t nnod,
                             std::int32_t ndof, double empty_slot = 0.1, double fixed_dof = 0.2) {
  Rng rng(seed);
  ElementSet s;
  s.np = np;
  s.ne = ne;
  s.nnod = nnod;
  s.ldnel = nnod + 1;
  s.nd = nnod * ndof;
  std::vector<char> fixed(static_cast<std::size_t>(np) * 6);
  for (auto& f : fixed) f = rng.uniform() < fixed_dof;
  s.nel.assign(static_cast<std::size_t>(s.ldnel) * ne, 0);
  std::vector<char> used(static_cast<std::size_t>(np) + 1, 0);
  for (std::int32_t e = 1; e <= ne; ++e)
    for (std::int32_t k = 1; k <= nnod; ++k) {
      const std::int32_t n = rng.uniform() < empty_slot ? 0 : 1 + rng.below(np);
      s.NEL(k, e) = n;
      used[n] = 1;
    }
  // Nodes that no element uses get no equations, so every equation has a
  // diagonal and the assembled system stays regular.
  detail::number_equations(
      s, [&](std::int32_t d, std::int32_t n) { return d <= ndof && used[n]; },
      [&](std::int32_t d, std::int32_t n) { return fixed[(n - 1) * 6 + (d - 1)] != 0; });
  s.lm.assign(static_cast<std::size_t>(s.nd) * ne, 0);
  for (std::int32_t e = 1; e <= ne; ++e) {
    std::int32_t* lm = s.lm.data() + static_cast<std::int64_t>(e - 1) * s.nd;
    for (std::int32_t k = 1; k <= nnod; ++k) {
      const std::int32_t n = s.NEL(k, e);
      for (std::int32_t d = 1; d <= ndof; ++d) lm[(k - 1) * ndof + (d - 1)] = n ? s.ID(d, n) : 0;
    }
    s.NEL(nnod + 1, e) = 1;
    for (std::int32_t i = s.nd - 1; i > 0; --i) {
      const std::int32_t j = rng.below(i + 1);
      std::swap(lm[i], lm[j]);
    }
  }
  return s;
}

// Element matrix S(nd, nd) column-major of element e: off-diagonals in
// (-1, 1), diagonal nd (+ a random part), symmetric when asked. The same
// (seed, e) always gives the same matrix.
inline void fill_element_matrix(std::uint64_t seed, std::int32_t e, std::int32_t nd, bool symmetric,
                                double* S) {
  Rng rng(seed * 0x100000001B3ull + static_cast<std::uint64_t>(e));
  for (std::int64_t j = 0; j < nd; ++j)
    for (std::int64_t i = 0; i < nd; ++i) S[i + j * nd] = rng.symmetric();
  if (symmetric)
    for (std::int64_t j = 0; j < nd; ++j)
      for (std::int64_t i = j + 1; i < nd; ++i) S[i + j * nd] = S[j + i * nd];
  for (std::int64_t i = 0; i < nd; ++i) S[i + i * nd] = nd + rng.uniform();
}

inline void fill_element_vector(std::uint64_t seed, std::int32_t e, std::int32_t nd, double* FE) {
  Rng rng(seed * 0x9E3779B1ull + 7u * static_cast<std::uint64_t>(e) + 1u);
  for (std::int32_t i = 0; i < nd; ++i) FE[i] = rng.symmetric();
}

// Dense neq x neq column-major reference of the same elements (rows and
// columns without an equation dropped), with its right-hand side.
inline void dense_assembly(const ElementSet& s, std::uint64_t seed, bool symmetric,
                           std::vector<double>& A, std::vector<double>& R) {
  const std::int64_t n = s.neq, nd = s.nd;
  A.assign(static_cast<std::size_t>(n * n), 0.0);
  R.assign(static_cast<std::size_t>(n), 0.0);
  std::vector<double> S(static_cast<std::size_t>(nd * nd)), FE(static_cast<std::size_t>(nd));
  for (std::int32_t e = 1; e <= s.ne; ++e) {
    fill_element_matrix(seed, e, s.nd, symmetric, S.data());
    fill_element_vector(seed, e, s.nd, FE.data());
    const std::int32_t* lm = s.element_lm(e);
    for (std::int64_t i = 0; i < nd; ++i) {
      if (lm[i] <= 0) continue;
      R[lm[i] - 1] += FE[i];
      for (std::int64_t j = 0; j < nd; ++j)
        if (lm[j] > 0) A[(lm[j] - 1) + (lm[i] - 1) * n] += S[j + i * nd];
    }
  }
}

}  // namespace golt::fixtures
