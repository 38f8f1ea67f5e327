// The plane solid element loop SOLP2D (see the header).
#include "solid/coupling/plane_solid_loop.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver/control_cards.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/quad2d.hpp"
#include "solvers/assembly.hpp"
#include "solvers/skyline_symmetric.hpp"

namespace golt {

namespace {

constexpr int MAX_NODES = 9;
constexpr int MAX_ND = 2 * MAX_NODES;
constexpr double BIG = 1.0e35;
// A pivot at or below this fraction of the shear part of its assembled
// diagonal is a motion the stiffness does not resist.
constexpr double PIVOT_FLOOR = 1.0e-10;
// The rounding an elimination of NEQ equations leaves in a pivot, per
// equation and relative to its diagonal (with a margin of some 50 over what
// the rigid motions of unsupported strips show): a pivot below it has no
// digits left.
constexpr double ROUNDING_PER_EQUATION = 64.0 * 2.220446049250313e-16;
// The causes a pivot within that rounding is put down to, each from the
// material or the mesh alone (not from the equation count, on which the
// rounding depends): a nearly incompressible material where the shear
// share 2 G / c of the diagonal, (1 - 2 PNU) / (1 - PNU), is below this
// (PNU above about 0.49995); a slender solid where the share of its
// bending, (t / L)^3 of its extents across and along, is below it (L / t
// above about 21): a cantilever's end pivots at E t^3 / L^3 against the
// element diagonal of order E.
constexpr double SMALL_SHARE = 1.0e-4;

[[noreturn]] void refuse(const char* routine, const std::string& what) {
  fatal(std::string(" ") + routine + ": " + what, EXIT_INPUT);
}

[[noreturn]] void bad_determinant(const char* first_line, std::int32_t e) {
  fio::write_free(fio::CONSOLE_OUT, {first_line});
  fio::write_free(fio::CONSOLE_OUT, {"FOR ELEMENT NUMBER ", e});
  stop_run(EXIT_FATAL);
}

// Whether the supports of the solid (the fixed and the prescribed x and y
// components of the nodes of its elements) hold it against each rigid
// motion in the plane, u = (a - w y, b + w x): a support of u_x at (x, y)
// takes away (1, 0, -y) of (a, b, w), one of u_y (0, 1, x); the three
// motions are held when these rows have rank 3. Coordinates about the
// centre of the nodes and over their extent, so that the test does not
// depend on the units or the origin.
bool holds_rigid_motions(const SOLP2DArgs& a) {
  std::vector<char> used(static_cast<std::size_t>(a.NPS), 0), prescribed(static_cast<std::size_t>(a.NEQ), 0);
  for (std::int64_t q = 0; q < static_cast<std::int64_t>(a.NNOD + 1) * a.NETS; ++q)
    if (q % (a.NNOD + 1) < a.NNOD) used[static_cast<std::size_t>(a.NELSOL[q] - 1)] = 1;
  for (std::int32_t r = 0; r < a.NREC; ++r) {
    const std::int32_t n = a.NZSOL[3 * r], k = a.NZSOL[3 * r + 1];
    const std::int32_t eq = a.IDSOL[(k - 1) + 3 * static_cast<std::int64_t>(n - 1)];
    if (eq > 0 && eq <= a.NEQ) prescribed[static_cast<std::size_t>(eq - 1)] = 1;
  }
  double centre[2] = {0.0, 0.0}, lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
  std::int64_t count = 0;
  for (std::int64_t n = 0; n < a.NPS; ++n) {
    if (!used[static_cast<std::size_t>(n)]) continue;
    for (int k = 0; k < 2; ++k) {
      const double x = a.XSOL[3 * n + k];
      centre[k] += x;
      lo[k] = count == 0 ? x : std::min(lo[k], x);
      hi[k] = count == 0 ? x : std::max(hi[k], x);
    }
    ++count;
  }
  if (count == 0) return true;
  const double extent = std::max(hi[0] - lo[0], hi[1] - lo[1]);
  const double scale = extent > 0.0 ? extent : 1.0;
  for (double& x : centre) x /= static_cast<double>(count);
  double G[3][3] = {};  // the sum of row^T row over the supports
  for (std::int64_t n = 0; n < a.NPS; ++n) {
    if (!used[static_cast<std::size_t>(n)]) continue;
    const double x = (a.XSOL[3 * n] - centre[0]) / scale, y = (a.XSOL[3 * n + 1] - centre[1]) / scale;
    for (int k = 0; k < 2; ++k) {
      const std::int32_t eq = a.IDSOL[3 * n + k];
      if (eq > 0 && !prescribed[static_cast<std::size_t>(eq - 1)]) continue;
      const double row[3] = {k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 0 ? -y : x};
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) G[p][q] += row[p] * row[q];
    }
  }
  // Cholesky of G: rank 3 when no pivot falls to rounding of the largest
  // diagonal.
  const double tiny = 1.0e-12 * std::max({G[0][0], G[1][1], G[2][2]});
  if (!(tiny > 0.0)) return false;
  for (int p = 0; p < 3; ++p) {
    for (int q = 0; q < p; ++q) {
      for (int r = 0; r < q; ++r) G[p][q] -= G[p][r] * G[q][r];
      G[p][q] /= G[q][q];
    }
    for (int r = 0; r < p; ++r) G[p][p] -= G[p][r] * G[p][r];
    if (!(G[p][p] > tiny)) return false;
    G[p][p] = std::sqrt(G[p][p]);
  }
  return true;
}

}  // namespace

void check_plane_solid(const char* ROUTINE, const std::int32_t* NELSOL, std::int32_t NETS,
                       std::int32_t NNOD, std::int32_t NPS, const std::int32_t* NZSOL,
                       const double* ZVSOL, std::int32_t NREC, double E, double PNU) {
  // D divides by 1 + NU and 1 - 2 NU: NU = 0.5 (incompressible) and NU = -1
  // (no shear stiffness) have no finite matrix, and outside (-1, 0.5) or
  // with E <= 0 the matrix is not positive definite.
  if (!(E > 0.0) || !std::isfinite(E))
    refuse(ROUTINE, "E = " + real_text(E) + ": Young's modulus must be positive and finite");
  if (!(PNU > -1.0 && PNU < 0.5))
    refuse(ROUTINE, "PNU = " + real_text(PNU) +
                        ": Poisson's ratio must lie in -1 < PNU < 0.5 (0.5 is an incompressible solid, -1 one "
                        "without shear stiffness)");
  if (NNOD != 4 && NNOD != 8 && NNOD != 9)
    refuse(ROUTINE, "NNOD = " + std::to_string(NNOD) + ": the plane solid has 4-, 8- or 9-node elements");
  if (NETS < 0) refuse(ROUTINE, "NETS = " + std::to_string(NETS) + " is negative");
  if (NREC < 0) refuse(ROUTINE, "NREC = " + std::to_string(NREC) + " is negative");
  for (std::int32_t e = 1; e <= NETS; ++e)
    for (std::int32_t k = 1; k <= NNOD; ++k) {
      const std::int32_t n = NELSOL[(k - 1) + static_cast<std::int64_t>(NNOD + 1) * (e - 1)];
      if (n < 1 || n > NPS)
        refuse(ROUTINE, "element " + std::to_string(e) + ", node " + std::to_string(k) + " is " +
                            std::to_string(n) + ", outside 1.." + std::to_string(NPS) +
                            " (every node of a plane solid element must be given)");
    }
  for (std::int32_t r = 1; r <= NREC; ++r) {
    const std::int32_t n = NZSOL[3 * (r - 1)], k = NZSOL[3 * (r - 1) + 1];
    if (n < 1 || n > NPS)
      refuse(ROUTINE, "prescribed record " + std::to_string(r) + " names node " + std::to_string(n) +
                          ", outside 1.." + std::to_string(NPS));
    if (k < 1 || k > 3)
      refuse(ROUTINE, "prescribed record " + std::to_string(r) + " names component " + std::to_string(k) +
                          ", outside 1..3");
    if (!std::isfinite(ZVSOL[r - 1]))
      refuse(ROUTINE, "prescribed record " + std::to_string(r) + " (node " + std::to_string(n) +
                          ", component " + std::to_string(k) + "): ZVSOL = " + real_text(ZVSOL[r - 1]) +
                          " is not a finite displacement");
  }
}

void SOLP2D(SOLP2DArgs& a) {
  check_plane_solid("SOLP2D", a.NELSOL, a.NETS, a.NNOD, a.NPS, a.NZSOL, a.ZVSOL, a.NREC, a.E, a.PNU);
  if (a.ND != 2 * a.NNOD)
    refuse("SOLP2D", "ND = " + std::to_string(a.ND) + " is not 2 NNOD = " + std::to_string(2 * a.NNOD));

  static double X[MAX_NODES], Y[MAX_NODES], H[MAX_NODES], HR[MAX_NODES], HS[MAX_NODES];
  static double HX[MAX_NODES], HY[MAX_NODES], B[4 * MAX_ND], DB[4 * MAX_ND], FE[MAX_ND];
  static std::int32_t LM[MAX_ND];
  const std::int32_t nnod = a.NNOD, nd = a.ND;
  const int order = nnod == 4 ? 2 : 3;
  const double c = a.E * (1.0 - a.PNU) / ((1.0 + a.PNU) * (1.0 - 2.0 * a.PNU));
  const double cn = c * a.PNU / (1.0 - a.PNU);
  const double g = c * (1.0 - 2.0 * a.PNU) / (2.0 * (1.0 - a.PNU));
  // D(4, 4), column-major (symmetric).
  const double D[16] = {c, cn, 0.0, cn, cn, c, 0.0, cn, 0.0, 0.0, g, 0.0, cn, cn, 0.0, c};

  for (int i = 0; i < 4 * MAX_ND; ++i) B[i] = 0.0;  // rows 4 and the unused entries stay zero
  for (std::int32_t e = 1; e <= a.NETS; ++e) {
    const std::int32_t* nodes = a.NELSOL + static_cast<std::int64_t>(nnod + 1) * (e - 1);
    for (int k = 0; k < nnod; ++k) {
      const std::int64_t n = nodes[k] - 1;
      X[k] = a.XSOL[3 * n];
      Y[k] = a.XSOL[3 * n + 1];
      LM[2 * k] = a.IDSOL[3 * n];
      LM[2 * k + 1] = a.IDSOL[3 * n + 1];
    }
    for (int i = 0; i < nd * nd; ++i) a.S[i] = 0.0;
    for (int i = 0; i < nd; ++i) FE[i] = 0.0;
    for (int ir = 1; ir <= order; ++ir)
      for (int is = 1; is <= order; ++is) {
        quad_shape(plane_gauss_point(order, ir), plane_gauss_point(order, is), nnod, QuadSet::Serendip8, H,
                   HR, HS);
        const double j11 = SKALPR(HR, X, nnod), j12 = SKALPR(HR, Y, nnod);
        const double j21 = SKALPR(HS, X, nnod), j22 = SKALPR(HS, Y, nnod);
        const double det = j11 * j22 - j12 * j21;
        if (det < 0.0) bad_determinant("DETERMINANT LESS THEN ZERO!!!", e);
        if (!(det > 0.0)) bad_determinant("DETERMINANT EQUAL TO ZERO!!!", e);
        for (int k = 0; k < nnod; ++k) {
          HX[k] = (j22 * HR[k] - j12 * HS[k]) / det;
          HY[k] = (j11 * HS[k] - j21 * HR[k]) / det;
          double* bx = B + 4 * (2 * k);
          double* by = B + 4 * (2 * k + 1);
          bx[0] = HX[k];
          bx[2] = HY[k];
          by[1] = HY[k];
          by[2] = HX[k];
        }
        const double w = plane_gauss_weight(order, ir) * plane_gauss_weight(order, is) * det;
        // DB = D B (4 x ND), then S += w B^T (D B).
        for (int col = 0; col < nd; ++col)
          for (int row = 0; row < 4; ++row) {
            double sum = 0.0;
            for (int l = 0; l < 4; ++l) sum += D[row + 4 * l] * B[l + 4 * col];
            DB[row + 4 * col] = sum;
          }
        for (int col = 0; col < nd; ++col)
          for (int row = 0; row < nd; ++row) {
            double sum = 0.0;
            for (int l = 0; l < 4; ++l) sum += B[l + 4 * row] * DB[l + 4 * col];
            a.S[row + nd * col] += w * sum;
          }
      }
    PACKUT(a.S, a.SP, nd);
    ADDSTS(a.AU, a.MAXA, a.R, a.SP, FE, LM, nd, 1);
  }

  for (std::int32_t r = 0; r < a.NREC; ++r) {
    const std::int32_t n = a.NZSOL[3 * r], k = a.NZSOL[3 * r + 1];
    const std::int32_t eq = a.IDSOL[(k - 1) + 3 * static_cast<std::int64_t>(n - 1)];
    if (eq > 0) {
      a.R[eq - 1] = a.ZVSOL[r] * BIG;
      a.AU[a.MAXA[eq - 1] - 1] = BIG;
    }
  }
  if (a.NEQ < 1) return;
  // An equation that nothing reaches (the third component of a node, or a
  // free node of no element) has a zero diagonal and no load: a unit
  // diagonal leaves its displacement 0 without a pivot message. Every other
  // diagonal is kept to measure its pivot against.
  std::vector<double> diagonal(static_cast<std::size_t>(a.NEQ));
  for (std::int32_t i = 0; i < a.NEQ; ++i) {
    double& d = a.AU[a.MAXA[i] - 1];
    if (d == 0.0) d = 1.0;
    diagonal[static_cast<std::size_t>(i)] = d;
  }
  SACTCL(a.AU, a.R, a.MAXA, a.NEQ, a.NWK, 1);
  // A pivot that vanishes against its diagonal is a motion the stiffness
  // does not resist (a solid without enough supports): its displacement
  // would be rounding noise. The diagonal is mostly the normal stiffness c,
  // which grows without bound as PNU nears 0.5, while a motion that only
  // shear resists (a nearly incompressible solid held at its edges locks)
  // keeps a pivot of the shear modulus g: so the floor is taken against the
  // shear share 2 g / c of the diagonal (at most the whole). Below the
  // rounding of the elimination the pivot has no digits left, and a
  // positive definite system can come out with a negative one: whether the
  // solid moves rigidly is then taken from its supports, not from the pivot.
  const double shear_share = std::min(1.0, 2.0 * g / c);
  // The solid's extents: across (t) and along (L) its bounding box.
  double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
  bool first = true;
  for (std::int32_t e = 0; e < a.NETS; ++e)
    for (int k = 0; k < nnod; ++k) {
      const std::int64_t n = a.NELSOL[k + static_cast<std::int64_t>(nnod + 1) * e] - 1;
      for (int c2 = 0; c2 < 2; ++c2) {
        const double x = a.XSOL[3 * n + c2];
        lo[c2] = first ? x : std::min(lo[c2], x);
        hi[c2] = first ? x : std::max(hi[c2], x);
      }
      first = false;
    }
  const double along = std::max(hi[0] - lo[0], hi[1] - lo[1]), across = std::min(hi[0] - lo[0], hi[1] - lo[1]);
  const double bending_share = along > 0.0 && across > 0.0 ? std::pow(across / along, 3.0) : 1.0;
  const double rounding = ROUNDING_PER_EQUATION * a.NEQ;
  for (std::int32_t i = 0; i < a.NEQ; ++i) {
    const double pivot = a.AU[a.MAXA[i] - 1], d = diagonal[static_cast<std::size_t>(i)];
    // A slender solid's bending and a nearly incompressible one's shear
    // keep a pivot of their share of the diagonal: a rigid motion lies far
    // below both.
    const bool vanishes = pivot <= PIVOT_FLOOR * shear_share * std::min(1.0, bending_share) * d;
    const bool lost = pivot <= rounding * d;  // a negative pivot among them
    if (!vanishes && !lost) continue;
    std::string where;
    for (std::int64_t n = 0; n < a.NPS && where.empty(); ++n)
      for (int k = 0; k < 3; ++k)
        if (a.IDSOL[3 * n + k] == i + 1)
          where = " (node " + std::to_string(n + 1) + ", component " + std::to_string(k + 1) + ")";
    const std::string supports_how = "fixed codes in \"SOLID.DAT\" or prescribed displacements";
    const std::string supports = "the solid supports that hold it (" + supports_how + ")";
    if (!holds_rigid_motions(a))
      fatal(" SOLP2D: equation " + std::to_string(i + 1) + where +
            " has no stiffness to resist a rigid motion of the solid: its pivot is " + real_text(pivot) +
            " against its diagonal " + real_text(d) + "; give " + supports);
    const bool incompressible = shear_share < SMALL_SHARE, slender = bending_share < SMALL_SHARE;
    // Held as a whole, neither slender nor nearly incompressible, and still
    // without stiffness: a part moves on its own.
    if (vanishes && !slender && !incompressible)
      fatal(" SOLP2D: equation " + std::to_string(i + 1) + where +
            " has no stiffness to resist a motion of a part of the solid: its pivot is " + real_text(pivot) +
            " against its diagonal " + real_text(d) +
            "; the supports hold the solid as a whole against rigid motions, so a part of it moves alone "
            "(elements joined at one node only, or a group of elements that no other element joins); give "
            "each part supports (" + supports_how + ") or join it to the rest");
    const std::string head = " SOLP2D: equation " + std::to_string(i + 1) + where + ": its pivot " +
                             real_text(pivot) + " against its diagonal " + real_text(d) +
                             " lies within the rounding of the elimination (" + real_text(rounding) +
                             " of the diagonal for its " + std::to_string(a.NEQ) +
                             " equations); the supports hold the solid against every rigid motion, so the "
                             "elimination has lost the pivot to rounding: ";
    const std::string material =
        "with PNU = " + exact_real_text(a.PNU) + " the solid is nearly incompressible (its normal stiffness is " +
        real_text(c / g) + " times its shear modulus, and a motion that only shear resists keeps a pivot of " +
        real_text(shear_share) + " of the diagonal)";
    const std::string mesh =
        "the solid is slender (" + real_text(across) + " across and " + real_text(along) +
        " along: a motion that only its bending resists, held at one end, keeps a pivot of about (" +
        real_text(across) + " / " + real_text(along) + ")^3 = " + real_text(bending_share) + " of the diagonal)";
    // What solves it, per element kind: more supports along it always; on
    // 4-node cells fewer, longer elements too (they lock in bending, which
    // stiffens it, and lock the more as PNU nears 0.5), but not on 8- and
    // 9-node cells, which do not lock: their bending pivot is the strip's
    // own, at any element length.
    const std::string more_supports = "hold the solid at more places along its length (" + supports_how + ")";
    const std::string longer =
        nnod == 4 ? ", or mesh it with fewer, longer elements along its length (4-node cells lock in bending, "
                    "which stiffens it; they lock more as PNU nears 0.5)"
                  : " (on " + std::to_string(nnod) +
                        "-node cells longer elements do not help: they do not lock, and the bending pivot is the "
                        "solid's own at any element length)";
    if (slender && incompressible)
      fatal(head + mesh + ", and " + material + "; " + more_supports + longer + ", and give PNU further from 0.5");
    if (slender) fatal(head + mesh + ", not nearly incompressible (its shear share " + real_text(shear_share) +
                       " of the diagonal); " + more_supports + longer);
    if (incompressible)
      fatal(head + material + "; give PNU further from 0.5");
    fatal(head + "the solid is weakly held or ill-conditioned (neither slender nor nearly incompressible: its "
                 "bending share " + real_text(bending_share) + " and shear share " + real_text(shear_share) +
                 " of the diagonal); " + more_supports);
  }
  SACTCL(a.AU, a.R, a.MAXA, a.NEQ, a.NWK, 2);
  for (std::int32_t i = 0; i < a.NEQ; ++i)
    if (!std::isfinite(a.R[i]))
      fatal(" SOLP2D: the displacement of equation " + std::to_string(i + 1) + " is " + real_text(a.R[i]) +
            ", not a finite number; nothing is written");
  for (std::int32_t i = 0; i < a.NEQ; ++i) a.U[i] += a.R[i];
}

}  // namespace golt
