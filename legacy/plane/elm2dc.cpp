// EL2DC1, EL2DC3, EL2DC2, ZERTAB, SUMTAB, BIGPEN, PRSKYL (elm2dc.hpp).
#include "legacy/plane/elm2dc.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/time_functions.hpp"
#include "base/utilities.hpp"
#include "elements/plane/casson.hpp"
#include "elements/loop/time_term.hpp"
#include "legacy/plane/older_loop.hpp"

namespace golt {

namespace {

constexpr int IDW = 6;  // width of the family's equation table

// Equation number of degree of freedom k at a node, both counted from 1, or 0 when it has none.
// For k = 4 and node 3 the entry read is 3 + 6 * 2 = 15.
std::int32_t eq(const std::int32_t* ID, int k, std::int64_t node) { return ID[(k - 1) + IDW * (node - 1)]; }

// The static workspace of the family, shared by EL2DC1, EL2DC2 and EL2DC3.
struct Workspace {
  // Gathered from UVIS rather than UCUR, so the velocities CASSON sees can belong to another state
  // than the one the matrix is formed at.
  double visc[36];  // the viscosity copy, layout of UEL2C
  older::Level L;
  older::Newton newton;
};
Workspace& work() {
  static Workspace w;
  return w;
}

// Copies the kernel point's outputs into the record's kernel fields.
void to_record(const Quad2dPoint& q, int N) {
  ELM2DC_t& r = ELM2DC;
  std::copy_n(q.H, N <= 4 ? 4 : 9, r.H2C);
  std::copy_n(q.HB, 4, r.HP2C);
  std::copy_n(q.HX, N, r.HX2C);
  std::copy_n(q.HY, N, r.HY2C);
  r.UGP2C = q.U1;
  r.VGP2C = q.V1;
  r.TXGP2C = q.DTDX;
  r.TYGP2C = q.DTDY;
  r.DET2C = q.DET;
  r.UX2C = q.DUDX;
  r.VY2C = q.DVDY;
  r.UY2C = q.DUDY;
  r.VX2C = q.DVDX;
}

// Leaves more than S behind: the gathered values, the coordinates and the last point's kernel
// outputs stay in the ELM2DC record, and the workspace is overwritten. Each call rebuilds all of
// this from the arrays, so no result of an earlier element is needed.
void element_matrix(Elm2dcArrays& a, double* S, std::int32_t E) {
  ELM2DC_t& r = ELM2DC;
  const int N = r.NNOD2D;
  if (N != 4 && N != 9)
    fatal(" EL2DC1: NNOD2D=" + std::to_string(N) + " NODES PER ELEMENT; THE ELEMENT HAS 4 OR 9",
          EXIT_INPUT);
  const std::int32_t ND = r.NDEL2C;
  if (ND < 3 * N + 4)
    fatal(" EL2DC1: NDEL2C=" + std::to_string(ND) + " IS BELOW 3*N+4=" + std::to_string(3 * N + 4),
          EXIT_INPUT);
  loop::refuse_zero_step("EL2DC1", r.ISTD2C, a.DT);
  Workspace& w = work();
  const int NG = N == 4 ? 2 : 3;
  const std::int32_t* nel = a.NEL + static_cast<std::int64_t>(N + 1) * (E - 1);

  // 2-4. Coordinates and the gather of both vectors.
  std::fill_n(r.UEL2C, 36, 0.0);
  std::fill_n(w.visc, 36, 0.0);
  for (int i = 0; i < N; ++i) {
    const std::int64_t n = nel[i];
    r.X2C[i] = a.CORD[3 * (n - 1)];
    r.Y2C[i] = a.CORD[3 * (n - 1) + 1];
    for (int k = 1; k <= 4; ++k) {
      const std::int32_t q = eq(a.ID, k, n);
      // A degree of freedom without an equation keeps the 0 set above, unless the list of
      // prescribed values fills it further on.
      if (q == 0) continue;
      r.UEL2C[(k - 1) * N + i] = a.UCUR[q - 1];
      w.visc[(k - 1) * N + i] = a.UVIS[q - 1];
    }
  }
  // The gather puts every block at stride N, so for nine nodes the temperatures land at 27 to 35,
  // while the element layout has four pressures only and wants them at 2N + 4 = 22 to 30. With
  // four nodes 3N equals 2N + 4 = 12 and nothing has to move. The copy runs downwards, so the
  // overlapping places are read before they are overwritten.
  if (N == 9) {
    std::copy_n(r.UEL2C + 27, 9, r.UEL2C + 22);
    std::copy_n(w.visc + 27, 9, w.visc + 22);
  }

  // 5. Prescribed values of the element's nodes.
  for (int i = 0; i < N; ++i)
    for (std::int32_t j = 0; j < r.NZAD2C; ++j) {
      const std::int32_t* rec = a.NZAD + 3 * j;
      if (rec[0] != nel[i]) continue;
      const std::int32_t kf = rec[2];
      if (kf < 1 || kf > r.NTAB2C)
        fatal(" EL2DC1: PRESCRIBED VALUE " + std::to_string(j + 1) + ": TIME FUNCTION " +
                  std::to_string(kf) + " IS NOT 1 TO " + std::to_string(r.NTAB2C),
              EXIT_INPUT);
      if (rec[1] < 1 || rec[1] > 4)
        fatal(" EL2DC1: PRESCRIBED VALUE " + std::to_string(j + 1) + ": DEGREE OF FREEDOM " +
                  std::to_string(rec[1]) + " IS NOT 1 TO 4",
              EXIT_INPUT);
      // The raised time is written back into the caller's arrays and stays there after the call.
      if (a.TIME < 1.0e-20) a.TIME = 1.0e-20;
      // Serves as a marker: if TIMFUN assigns nothing, F is still NaN and the test below sees it.
      double F = std::numeric_limits<double>::quiet_NaN();
      TIMFUN(a.TABF, F, a.TIME, a.ITFMAX[kf - 1], kf, r.NTAB2C, r.IOUT2D);
      if (std::isnan(F)) continue;  // no interval holds TIME: the gathered value stays
      // Uses the final layout, so this step must follow the move of the temperatures. For N = 9
      // and i = 2, temperature goes to 22 + 2 = 24 and the second velocity to 9 + 2 = 11.
      const int pos = rec[1] == 4 ? 2 * N + 4 + i : (rec[1] - 1) * N + i;
      r.UEL2C[pos] = F * a.ZADVR[j];
    }

  // 6-8. Blocks on the full and the penalty rule.
  const older::LevelFlags f = older::LevelFlags::of(r.PEN2C, false);
  w.L.clear(N);
  w.newton.clear(N);
  Quad2dPoint q;
  q.UE = r.UEL2C;
  q.X = r.X2C;
  q.Y = r.Y2C;
  q.NNOD = N;
  q.PENALT = r.PEN2C;
  q.INDAX = 0;
  q.AKT = r.AK2C;
  q.GUSM = r.RO2C;
  q.IUPW = 0;
  q.IEL = E;
  q.IIZLAZ = r.IOUT2D;
  const QuadRefPoint* full = quad_rule_points(N, NG);
  for (int k = 0; k < NG * NG; ++k) {
    q.AMI = r.AMIEL;
    FUNQ2D(q, full[k]);
    // Must come before CASSON, which takes its shape derivatives from the record and not from q.
    to_record(q, N);
    const double wt = q.DET * full[k].WR * full[k].WS;
    if (r.INDAMC == 1) CASSON(r.HX2C, r.HY2C, w.visc);
    // Formed at every point and after CASSON, so that the blocks take the viscosity the record
    // holds at this point.
    const older::Material m{r.RO2C, r.AMIEL, r.CP2C, r.AK2C};
    older::add_full_point(w.L, N, q, q.HB, q.U1, q.V1, wt, 1.0, m, f);
    w.newton.add(N, q, r.RO2C * wt);
  }
  older::end_full_rule(w.L, N);
  if (f.penalty) {
    const QuadRefPoint* reduced = quad_rule_points(N, NG - 1);
    for (int k = 0; k < (NG - 1) * (NG - 1); ++k) {
      FUNQ2D(q, reduced[k]);
      to_record(q, N);
      older::add_penalty_point(w.L, N, q, q.DET * reduced[k].WR * reduced[k].WS, 1.0, r.PEN2C,
                               f);
    }
  }

  // 9, 10. The matrix.
  std::fill_n(S, static_cast<std::size_t>(ND) * ND, 0.0);
  const double mdt = r.ISTD2C == 0 ? 1.0 / a.DT : 0.0;
  older::level_matrix(w.L, N, ND, S, 1.0, r.CP2C, mdt, r.BET2C * r.GX2C, r.BET2C * r.GY2C, f);
  w.newton.into(N, ND, S, 1.0);
}

}  // namespace

// Both entries run the same body, and its messages name EL2DC1 whichever entry, EL2DC2 included,
// led there.
void EL2DC1(Elm2dcArrays& a, double* S, std::int32_t IEL) { element_matrix(a, S, IEL); }
void EL2DC3(Elm2dcArrays& a, double* S, std::int32_t IEL) { element_matrix(a, S, IEL); }

void BIGPEN(std::int32_t IEQ, double* X, const std::int32_t* NZAD, const std::int32_t* ID, std::int32_t NP) {
  for (std::int32_t i = 0; i < ELM2DC.NZAD2C; ++i) {
    const std::int32_t* rec = NZAD + 3 * i;
    // The record must name a place of ID: a node of the table and a degree of
    // freedom of the family.
    if (rec[0] < 1 || rec[0] > NP)
      fatal(" BIGPEN: PRESCRIBED VALUE " + std::to_string(i + 1) + ": NODE " + std::to_string(rec[0]) +
                " IS NOT 1 TO " + std::to_string(NP),
            EXIT_INPUT);
    if (rec[1] < 1 || rec[1] > 4)
      fatal(" BIGPEN: PRESCRIBED VALUE " + std::to_string(i + 1) + ": DEGREE OF FREEDOM " +
                std::to_string(rec[1]) + " IS NOT 1 TO 4",
            EXIT_INPUT);
    // Replaces the diagonal term of the row instead of adding to it, so the row must be fully
    // summed before the call. With 1.0e35 there, the other terms of the row hardly count and the
    // unknown is held by its right-hand side. A record whose degree of freedom has no equation
    // gives 0 and matches no row.
    if (eq(ID, rec[1], rec[0]) == IEQ) X[IEQ - 1] = 1.0e35;
  }
}

// Builds the global matrix one row at a time in the dense work row AROW, then packs its nonzero
// terms. Elements are formed again for each row that lists them, which saves storing element
// matrices at the price of repeated work. IROWEL must already have been filled as ZERTAB does it.
void EL2DC2(const std::int32_t* IROWEL, double* S, double* AROW, Elm2dcArrays& a, std::int32_t& IEL,
            CoordinateList& list) {
  list.NNZ2C = 0;
  const std::int32_t NEQ = ELM2DC.NEQ2DC;
  if (NEQ < 1) return;
  const std::int32_t ND = ELM2DC.NDEL2C;
  std::int32_t LM[4 * older::MAXN];
  for (std::int32_t r = 1; r <= NEQ; ++r) {
    std::fill_n(AROW, NEQ, 0.0);
    const std::int32_t* col = IROWEL + 9 * static_cast<std::int64_t>(r - 1);
    for (std::int32_t m = 1; m <= col[0]; ++m) {
      IEL = col[m];
      element_matrix(a, S, IEL);
      const int N = ELM2DC.NNOD2D;
      const std::int32_t* nel = a.NEL + static_cast<std::int64_t>(N + 1) * (IEL - 1);
      // For nine nodes the layout uses 3N + 4 = 31 of these 36 places; the last five stay 0, so
      // the column loop does not read S beyond its ND columns.
      std::fill_n(LM, 4 * N, 0);
      for (int i = 0; i < N; ++i) {
        LM[plane::row_u(N, i)] = eq(a.ID, 1, nel[i]);
        LM[plane::row_v(N, i)] = eq(a.ID, 2, nel[i]);
        LM[plane::row_t(N, i)] = eq(a.ID, 4, nel[i]);
      }
      for (int k = 0; k < 4; ++k) LM[plane::row_p(N, k)] = eq(a.ID, 3, nel[k]);
      for (int k = 0; k < 4 * N; ++k) {
        if (LM[k] != r) continue;
        for (int l = 0; l < 4 * N; ++l)
          if (LM[l] != 0) AROW[LM[l] - 1] += S[k + static_cast<std::size_t>(l) * ND];
      }
    }
    BIGPEN(r, AROW, a.NZAD, a.ID, a.NP);
    for (std::int32_t c = 1; c <= NEQ; ++c) {
      const double v = AROW[c - 1];
      if (!(std::fabs(v) > 1.0e-12)) continue;
      if (list.NNZ2C >= list.ROOM)
        fatal(" EL2DC2: THE COORDINATE LIST IS FULL (" + std::to_string(list.ROOM) +
                  " ENTRIES) AT ROW " + std::to_string(r),
              EXIT_FATAL);
      // Entries come out by row and, within a row, by increasing column. The third entry has k =
      // 2: its row and column go to IJPOS[4] and IJPOS[5], and IDIAG2 would record it as 3,
      // counted from 1.
      const std::int32_t k = list.NNZ2C++;
      list.AVAL[k] = v;
      list.IJPOS[2 * k] = r;
      list.IJPOS[2 * k + 1] = c;
      if (c == r) list.IDIAG2[r - 1] = k + 1;
    }
  }
}

// Each equation owns nine words of IROWEL: a count, then up to eight element numbers. Elements are
// scanned in order, so the numbers in a row increase.
void ZERTAB(std::int32_t* IROWEL, std::int32_t NEQ, const std::int32_t* NEL, const std::int32_t* ID,
            std::int32_t NDIM, std::int32_t NP, std::int32_t NET) {
  std::fill_n(IROWEL, 9 * static_cast<std::int64_t>(std::max(NEQ, 0)), 0);
  for (std::int32_t n = 1; n <= NP; ++n)
    for (int k = 1; k <= 4; ++k) {
      const std::int32_t r = eq(ID, k, n);
      if (r == 0) continue;
      std::int32_t* row = IROWEL + 9 * static_cast<std::int64_t>(r - 1);
      for (std::int32_t e = 1; e <= NET; ++e) {
        const std::int32_t* nel = NEL + static_cast<std::int64_t>(NDIM + 1) * (e - 1);
        for (int j = 0; j < NDIM; ++j) {
          if (nel[j] != n) continue;
          if (row[0] == 8)
            fatal(" ZERTAB: EQUATION " + std::to_string(r) + " OF NODE " + std::to_string(n) +
                      " HAS MORE THAN 8 ELEMENT INCIDENCES",
                  EXIT_INPUT);
          // The count is raised first and then used as the index, so the first element goes to
          // word 1 and the eighth to word 8, the last of the row.
          row[++row[0]] = e;
        }
      }
    }
}

// Adds the element counts of the rows, each times NFAC: counts of 4 and 2 with NFAC = 12 give 72.
void SUMTAB(const std::int32_t* IROWEL, std::int32_t& NSUM, std::int32_t NEQ, std::int32_t NFAC) {
  NSUM = 0;
  for (std::int32_t r = 0; r < NEQ; ++r) NSUM += IROWEL[9 * static_cast<std::int64_t>(r)] * NFAC;
}

// MAXA holds the address of each column's diagonal, which is the column's last term. With MAXA =
// 1, 3 the second column covers addresses 2 and 3, and term (1, 2) lies at 3 - (2 - 1) = 2. AL
// uses the same addresses with row and column exchanged.
void PRSKYL(const double* AU, const double* AL, const std::int32_t* MAXA) {
  const std::int32_t NEQ = ELM2DC.NEQ2DC;
  // Column c (1-based) holds addresses first(c) .. MAXA(c).
  auto first = [MAXA](std::int32_t c) { return c == 1 ? 1 : MAXA[c - 2] + 1; };
  for (std::int32_t i = 1; i <= NEQ; ++i) {
    for (std::int32_t j = 1; j < i; ++j) {
      const std::int32_t ad = MAXA[i - 1] - (i - j);
      // An address below the start of the profile belongs to the preceding column, so the range
      // test must come before AL is read.
      if (ad >= first(i) && std::fabs(AL[ad - 1]) > 1.0e-12)
        fio::write_free(ELM2DC.IOUT2D, {i, j, AL[ad - 1]});
    }
    // Starts at the diagonal, which is therefore printed from AU alone.
    for (std::int32_t j = i; j <= NEQ; ++j) {
      const std::int32_t ad = MAXA[j - 1] - (j - i);
      if (ad >= first(j) && std::fabs(AU[ad - 1]) > 1.0e-12)
        fio::write_free(ELM2DC.IOUT2D, {i, j, AU[ad - 1]});
    }
  }
}

}  // namespace golt
