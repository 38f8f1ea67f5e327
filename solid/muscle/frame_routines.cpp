// The fibre-frame, rotation, copy and integration routines of the muscle
// element (see the header).
#include "solid/muscle/frame_routines.hpp"

#include <cmath>

#include "base/common_records.hpp"
#include "solid/material/material_records.hpp"

namespace golt {

namespace frame {

double length(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

void carry(const double* G, const double* d, double* e) {
  // G is stored by columns, so entry i sums down column i: with G[1] = 0.5, d = (0, 1, 0) yields
  // e[0] = 0.5.
  for (int i = 0; i < 3; ++i) e[i] = G[3 * i] * d[0] + G[3 * i + 1] * d[1] + G[3 * i + 2] * d[2];
}

bool unit_direction(const double* D, const double* H, int n, double* v) {
  for (int c = 0; c < 3; ++c) {
    double s = 0.0;
    // The stride stays 8 for a 4-node element too; component c of node k sits at k + 8 c.
    for (int k = 0; k < n; ++k) s += H[k] * D[k + 8 * c];
    v[c] = s;
  }
  const double l = length(v);
  if (l == 0.0) return false;
  for (int c = 0; c < 3; ++c) v[c] /= l;
  return true;
}

}  // namespace frame

namespace {

// Divides v by its length; false when it is zero.
bool make_unit(double* v) {
  const double l = frame::length(v);
  if (l == 0.0) return false;
  for (int c = 0; c < 3; ++c) v[c] /= l;
  return true;
}

// Mirrors a stretch below 1 by more than 1.0E-6 (64-bit), MODE != 1.
void mirror(double& L, std::int32_t& flag, std::int32_t MODE) {
  if (MODE == 1) return;
  if (1.0 - L > 1.0e-6) {
    // For example 0.9 becomes 1.1 with flag 1, while 0.9999995 stays and clears the flag.
    L = 2.0 - L;
    flag = 1;
  } else {
    flag = 0;
  }
}

// The reference directions of a point, the deformed fibre, the stretches
// and the orthonormal deformed frame. `sheet_frame` builds the frame from
// the deformed sheet (FIBFRM) instead of the deformed normal (FIBDIR).
int frame_of_point(const double* FIBN, const double* SHEN, const double* G, const double* H, int nnode,
                   bool sheet_frame, double* f0, double* n0, double* s0, double* f, double* n,
                   double* s, double& LF, double& LN, double& LS) {
  if (!frame::unit_direction(FIBN, H, nnode, f0)) return FRAME_ZERO_FIBRE;
  if (!frame::unit_direction(SHEN, H, nnode, s0)) return FRAME_ZERO_SHEET;
  // f0 and s0 need not be perpendicular; both have unit length, so their cross product vanishes
  // when they are parallel or opposite.
  frame::cross(s0, f0, n0);
  if (!make_unit(n0)) return FRAME_PARALLEL;
  double a[3], b[3], c[3];
  frame::carry(G, f0, a);
  frame::carry(G, n0, b);
  frame::carry(G, s0, c);
  LF = frame::length(a);
  LN = frame::length(b);
  LS = frame::length(c);
  // A singular gradient can flatten a nonzero direction to zero length; this stops the divisions
  // below and shares the code of parallel directions.
  if (LF == 0.0 || LN == 0.0 || LS == 0.0) return FRAME_PARALLEL;
  for (int i = 0; i < 3; ++i) {
    f[i] = a[i] / LF;
    b[i] /= LN;
    c[i] /= LS;
  }
  // Two cross products remove the shear between the carried directions: f keeps its direction and
  // the other axes adjust. With f = (1, 0, 0) and c = (0.6, 0.8, 0), n = (0, 0, -1) and s = (0, 1,
  // 0). LN and LS stay the lengths of the carried directions, not of the adjusted axes.
  if (sheet_frame) {
    frame::cross(c, f, n);
    if (!make_unit(n)) return FRAME_PARALLEL;
    frame::cross(f, n, s);
    if (!make_unit(s)) return FRAME_PARALLEL;
  } else {
    frame::cross(f, b, s);
    if (!make_unit(s)) return FRAME_PARALLEL;
    frame::cross(s, f, n);
    if (!make_unit(n)) return FRAME_PARALLEL;
  }
  return FRAME_OK;
}

// The frame and the stretches (mirrored unless MODE = 1) into the outputs.
int frame_outputs(const double* ff, const double* nn, const double* ss, double lf, double ln, double ls,
                  double* f, double* n, double* s, double& LF, double& LN, double& LS, std::int32_t& IFF,
                  std::int32_t& IFN, std::int32_t& IFS, std::int32_t MODE) {
  for (int c = 0; c < 3; ++c) {
    f[c] = ff[c];
    n[c] = nn[c];
    s[c] = ss[c];
  }
  mirror(lf, IFF, MODE);
  mirror(ln, IFN, MODE);
  mirror(ls, IFS, MODE);
  LF = lf, LN = ln, LS = ls;
  return FRAME_OK;
}

}  // namespace

const char* frame_fault_text(int code) {
  switch (code) {
    case FRAME_ZERO_FIBRE: return "THE FIBRE DIRECTION AT A POINT IS ZERO";
    case FRAME_ZERO_SHEET: return "THE SHEET DIRECTION AT A POINT IS ZERO";
    case FRAME_PARALLEL: return "FIBRE AND SHEET DIRECTIONS AT A POINT GIVE NO FRAME";
    case FRAME_FLAT_REFERENCE: return "THE REFERENCE ELEMENT IS FLAT AT A POINT (NO DEFORMATION GRADIENT)";
    case FRAME_COLLAPSED: return "THE CURRENT ELEMENT IS COLLAPSED AT A POINT (NO DERIVATIVES)";
    default: return "";
  }
}

int FIBDIR(const double* FIBN, const double* SHEN, const double* G, const double* H, double* f,
           double* n, double* s, double& LF, double& LN, double& LS, std::int32_t& IFF,
           std::int32_t& IFN, std::int32_t& IFS, std::int32_t MODE) {
  double f0[3], n0[3], s0[3], ff[3], nn[3], ss[3], lf = 0.0, ln = 0.0, ls = 0.0;
  // Results land in locals first; this is what leaves the caller's outputs and HOLZMT unchanged on
  // a fault.
  const int fault = frame_of_point(FIBN, SHEN, G, H, HOLZMT.NNOEL, false, f0, n0, s0, ff, nn, ss, lf, ln, ls);
  if (fault != FRAME_OK) return fault;
  for (int c = 0; c < 3; ++c) {
    HOLZMT.FIB0[c] = f0[c];
    HOLZMT.NOR0[c] = n0[c];
    HOLZMT.SHE0[c] = s0[c];
  }
  return frame_outputs(ff, nn, ss, lf, ln, ls, f, n, s, LF, LN, LS, IFF, IFN, IFS, MODE);
}

int FIBFRM(const double* FIBN, const double* SHEN, const double* G, const double* H, double* f,
           double* n, double* s, double& LF, double& LN, double& LS, std::int32_t& IFF,
           std::int32_t& IFN, std::int32_t& IFS, std::int32_t MODE) {
  double f0[3], n0[3], s0[3], ff[3], nn[3], ss[3], lf = 0.0, ln = 0.0, ls = 0.0;
  // The count is fixed here, so H needs eight values whatever HOLZMT.NNOEL holds.
  const int fault = frame_of_point(FIBN, SHEN, G, H, 8, true, f0, n0, s0, ff, nn, ss, lf, ln, ls);
  if (fault != FRAME_OK) return fault;
  return frame_outputs(ff, nn, ss, lf, ln, ls, f, n, s, LF, LN, LS, IFF, IFN, IFS, MODE);
}

namespace {

// S(i, j) += W sum_k B(k, i) WORK(k, j) over the masked upper triangle,
// mirrored.
void add_masked(double* S, const double* B, const double* WORK, const std::int32_t* LM, double W,
                std::int32_t NS, std::int32_t ND) {
  for (int i = 0; i < ND; ++i) {
    if (LM[i] <= 0) continue;
    const double* bi = B + static_cast<std::int64_t>(NS) * i;
    for (int j = i; j < ND; ++j) {
      if (LM[j] <= 0) continue;
      const double* wj = WORK + static_cast<std::int64_t>(NS) * j;
      double sum = 0.0;
      for (int k = 0; k < NS; ++k) sum += bi[k] * wj[k];
      // The sum is formed for j >= i and the copy below overwrites the lower entry, so S must be
      // symmetric on entry or its lower part is lost.
      S[i + ND * j] += W * sum;
      S[j + ND * i] = S[i + ND * j];
    }
  }
}

}  // namespace

void INTGKA(double* S, const double* B, const double* D, double* WORK, const std::int32_t* LM,
            double W, std::int32_t NS, std::int32_t ND) {
  debug_name("INTEGK");
  for (int j = 0; j < ND; ++j)
    for (int k = 0; k < NS; ++k) WORK[k + NS * j] = D[k] * B[k + NS * j];
  add_masked(S, B, WORK, LM, W, NS, ND);
}

void INTGKR(double* S, const double* B10, const double* B9, const double* D, const double* DDEV,
            double* WORK, const std::int32_t* LM, double W, std::int32_t NS, std::int32_t ND) {
  debug_name("INTEGK");
  for (int j = 0; j < ND; ++j) {
    // Three rows are written whatever NS is, so NS must be at least 3; D[0] to D[2] are not read,
    // DDEV taking their place.
    for (int i = 0; i < 3; ++i) {
      double sum = 0.0;
      for (int m = 0; m < 3; ++m) sum += DDEV[i + 3 * m] * B9[m + 9 * j];
      WORK[i + NS * j] = sum;
    }
    for (int r = 3; r < NS; ++r) WORK[r + NS * j] = D[r] * B10[r + NS * j];
  }
  add_masked(S, B10, WORK, LM, W, NS, ND);
}

void MAT3X3(double* M, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
            double a8, double a9) {
  // Arguments come row by row but storage runs by columns, which is why a2 goes to M[3] and a4 to
  // M[1].
  M[0] = a1, M[3] = a2, M[6] = a3;
  M[1] = a4, M[4] = a5, M[7] = a6;
  M[2] = a7, M[5] = a8, M[8] = a9;
}

void VOIGT6(double* T, double a1, double a2, double a3, double b1, double b2, double b3, double c1,
            double c2, double c3, std::int32_t /*IOUT*/) {
  const double u[3][3] = {{a1, a2, a3}, {b1, b2, b3}, {c1, c2, c3}};
  auto t = [T](int r, int c) -> double& { return T[r + 6 * c]; };
  for (int r = 0; r < 3; ++r) {
    const double* v = u[r];
    t(r, 0) = v[0] * v[0], t(r, 1) = v[1] * v[1], t(r, 2) = v[2] * v[2];
    t(r, 3) = v[0] * v[1], t(r, 4) = v[1] * v[2], t(r, 5) = v[0] * v[2];
  }
  const int pairs[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  // An engineering shear already holds both halves, so the factor 2 stands on the normal strains
  // and not in the shear columns. With a, b, c along the global axes T comes out as the identity.
  for (int r = 0; r < 3; ++r) {
    const double* v = u[pairs[r][0]];
    const double* w = u[pairs[r][1]];
    t(3 + r, 0) = 2.0 * v[0] * w[0], t(3 + r, 1) = 2.0 * v[1] * w[1], t(3 + r, 2) = 2.0 * v[2] * w[2];
    t(3 + r, 3) = v[0] * w[1] + v[1] * w[0];
    t(3 + r, 4) = v[1] * w[2] + v[2] * w[1];
    t(3 + r, 5) = v[0] * w[2] + v[2] * w[0];
  }
}

void COPY3C(const double* A1, const double* A2, const double* A3, double* DST, std::int32_t IDX,
            std::int32_t /*X*/, std::int32_t N) {
  const double* src[3] = {A1, A2, A3};
  // Slots count from 1: IDX = 2 with N = 6 copies entries 6 to 11. For N below 6 the rest of each
  // DST column keeps its old values.
  const std::int64_t base = static_cast<std::int64_t>(IDX - 1) * N;
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < N; ++i) DST[i + 6 * c] = src[c][base + i];
}

void COPY2C(const double* A1, const double* A2, double* DST, std::int32_t IDX, std::int32_t /*X*/,
            std::int32_t N) {
  const double* src[2] = {A1, A2};
  const std::int64_t base = static_cast<std::int64_t>(IDX - 1) * N;
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < N; ++i) DST[i + 6 * c] = src[c][base + i];
}

void COPY1C(const double* A, double* DST, std::int32_t IDX, std::int32_t STRIDE, std::int32_t M) {
  for (int j = 0; j < M; ++j) {
    // With IDX = 2 and STRIDE = 3 the pairs start at A[2], A[8], A[14].
    const std::int64_t p = 2 * (static_cast<std::int64_t>(IDX - 1) + static_cast<std::int64_t>(j) * STRIDE);
    DST[2 * j] = A[p];
    DST[2 * j + 1] = A[p + 1];
  }
}

void WSUMFL(const double* V, const double* C, const std::int32_t* NEL, double& OUT, std::int32_t /*X1*/,
            std::int32_t IEL, std::int32_t /*X2*/, std::int32_t N, double P) {
  const std::int32_t* row = NEL + static_cast<std::int64_t>(N + 1) * (IEL - 1);
  double sum = 0.0;
  for (int i = 0; i < N; ++i) sum += C[i] * V[row[i] - 1];
  // Reverses the fold of mirror: a stretch of 0.9 folded to 1.1 comes back as 0.9 when P is below
  // 1.
  if (P < 1.0 && sum > 1.0) sum = 2.0 - sum;
  OUT = sum;
}

namespace {

// The first j > idx with x < T(j), or NT; idx unchanged unless x > T(idx).
void advance(double x, std::int32_t& idx, const double* T, std::int32_t NT) {
  // The index never moves back, and idx must lie in 1 to NT. Both comparisons are strict: in the
  // table 1.0, 1.1, 1.2 from idx 1, x = 1.1 gives 3, and so does x = 1.3.
  if (!(x > T[idx - 1])) return;
  for (std::int32_t j = idx + 1; j <= NT; ++j)
    if (x < T[j - 1]) {
      idx = j;
      return;
    }
  idx = NT;
}

}  // namespace

void CURSRC(const double* X1, const double* X2, const double* X3, std::int32_t* IDX2,
            std::int32_t* IDX3, const double* T2, const double* T3, std::int32_t N, std::int32_t NT2,
            std::int32_t NT3, std::int32_t M) {
  for (int i = 0; i < N; ++i) advance(X3[i], IDX3[i], T3, NT3);
  for (int i = 0; i < N; ++i)
    for (int m = 0; m < M && m < 3; ++m) {
      // The second and third index both follow X2, each from its own starting position.
      const double v = m == 0 ? X1[i] : X2[i];
      advance(v, IDX2[m + M * i], T2, NT2);
    }
}

void TRIPRD(const double* D1, const double* D2, const double* R, double& OUT, std::int32_t /*X*/,
            std::int32_t IA, std::int32_t IB) {
  double sum = 0.0;
  for (int k = 0; k < 8; ++k) {
    double bd = 0.0, ad = 0.0;
    for (int c = 0; c < 3; ++c) {
      // Row IB goes with D1 and row IA with D2, so swapping the two can change the result when the
      // arrays differ.
      bd += R[(IB - 1) + 3 * c] * D1[c + 3 * k];
      ad += R[(IA - 1) + 3 * c] * D2[c + 3 * k];
    }
    sum += bd * ad;
  }
  // The absolute value follows the sum, so node terms can cancel: 0.3 and -0.5 leave 0.2.
  OUT = std::fabs(sum);
}

}  // namespace golt
