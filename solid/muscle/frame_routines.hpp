// The small routines of the heart-muscle element (muscle_point.hpp): the
// fibre frame of a point, the turn of strains into it, the integration of
// the frame stiffness, the copies of hysteresis-factor slots, and a few
// siblings of the family that nothing in the program calls (FIBFRM, TRIPRD,
// CURSRC, COPY2C, WSUMFL).
//
// Conventions: 64-bit reals; a 3 x 3 matrix is stored column by column;
// nodal direction arrays such as FIBN(8, 3) hold node k's components in row
// k (8 rows whatever the element's node count). G is a transposed
// deformation gradient as KINPNT keeps it, G(j, i) = d x_i / d X_j. A
// reference direction d is carried into the current configuration as
// F d, component i = sum_j G(j, i) d(j) (frame::carry). Six-component
// strains are in the Voigt order 11, 22, 33, 12, 23, 13 with engineering
// shears.
//
// The frame routines return a fault code instead of dividing by a zero
// length: the caller, which knows the element, stops the run naming it.
// Nothing here allocates; FIBDIR writes FIB0, NOR0, SHE0 of HOLZMT.
#pragma once
#include <cstdint>

namespace golt {

// Faults of the reference frame at a point (return value of FIBDIR, FIBFRM).
inline constexpr int FRAME_OK = 0;
inline constexpr int FRAME_ZERO_FIBRE = 1;  // the interpolated fibre direction is zero
inline constexpr int FRAME_ZERO_SHEET = 2;  // the interpolated sheet direction is zero
inline constexpr int FRAME_PARALLEL = 3;    // fibre and sheet parallel: no normal axis
// Faults of the element at a point, which leave no frame either (the older
// elements report them with the frame's faults, older_point_check).
inline constexpr int FRAME_FLAT_REFERENCE = 4;  // the reference element is flat there
inline constexpr int FRAME_COLLAPSED = 5;       // the current element is collapsed there

// The text of a fault code, for the caller's message.
const char* frame_fault_text(int code);

// The fibre frame of a point. FIB0 and SHE0 = sum_k H(k) FIBN(k, .) (SHEN)
// over NNOEL nodes (HOLZMT), each made unit; NOR0 = SHE0 x FIB0 made unit;
// all three stored in HOLZMT. Deformed: a = F FIB0, LF = |a|, f = a / LF;
// b = F NOR0, LN = |b|; LS = |F SHE0|; s = f x b and n = s x f, made unit.
// MODE = 1 returns the stretches as they are and leaves the flags alone;
// any other MODE mirrors each stretch L with 1 - L > 1.0E-6 to 2 - L and
// sets its flag (IFF, IFN, IFS), else clears the flag. A fault (zero fibre
// or sheet, or the two parallel) returns its code with the outputs and
// HOLZMT untouched.
[[nodiscard]] int FIBDIR(const double* FIBN, const double* SHEN, const double* G, const double* H,
                         double* f, double* n, double* s, double& LF, double& LN, double& LS,
                         std::int32_t& IFF, std::int32_t& IFN, std::int32_t& IFS, std::int32_t MODE);

// FIBDIR over exactly 8 nodes without storing the reference directions, the
// frame built from the deformed sheet: s' = F SHE0 / LS, n = s' x f and
// s = f x n, made unit.
[[nodiscard]] int FIBFRM(const double* FIBN, const double* SHEN, const double* G, const double* H,
                         double* f, double* n, double* s, double& LF, double& LN, double& LS,
                         std::int32_t& IFF, std::int32_t& IFN, std::int32_t& IFS, std::int32_t MODE);

// S(ND, ND) += W B^T diag(D) B over the rows and columns with LM > 0, kept
// symmetric (the upper triangle is formed and mirrored). B(NS, ND); WORK
// (NS, ND) scratch. IDEBUG > 0 prints " INTEGK".
void INTGKA(double* S, const double* B, const double* D, double* WORK, const std::int32_t* LM,
            double W, std::int32_t NS, std::int32_t ND);

// S += W B10^T WORK with WORK rows 1-3 = DDEV(3, 3) B9 rows 1-3 and rows
// 4..NS = D(r) B10(r, .); B10(NS, ND), B9(9, ND); the same masking and
// symmetry as INTGKA. IDEBUG > 0 prints " INTEGK".
void INTGKR(double* S, const double* B10, const double* B9, const double* D, const double* DDEV,
            double* WORK, const std::int32_t* LM, double W, std::int32_t NS, std::int32_t ND);

// M(3, 3) with rows (a1, a2, a3), (a4, a5, a6), (a7, a8, a9).
void MAT3X3(double* M, double a1, double a2, double a3, double a4, double a5, double a6, double a7,
            double a8, double a9);

// T(6, 6) turning a Voigt strain into the orthonormal frame (a, b, c):
// rows 1-3 from u = a, b, c: (u1^2, u2^2, u3^2, u1 u2, u2 u3, u1 u3); rows
// 4-6 from (u, w) = (a, b), (b, c), (a, c): (2 u1 w1, 2 u2 w2, 2 u3 w3,
// u1 w2 + u2 w1, u2 w3 + u3 w2, u1 w3 + u3 w1). IOUT is not read.
void VOIGT6(double* T, double a1, double a2, double a3, double b1, double b2, double b3, double c1,
            double c2, double c3, std::int32_t IOUT);

// DST(i, c) = Ac((IDX - 1) N + i), i = 1..N (at most 6), DST(6, 3) / (6, 2):
// slot IDX of three (two) arrays of N values per slot. X is not read.
void COPY3C(const double* A1, const double* A2, const double* A3, double* DST, std::int32_t IDX,
            std::int32_t X, std::int32_t N);
void COPY2C(const double* A1, const double* A2, double* DST, std::int32_t IDX, std::int32_t X,
            std::int32_t N);

// DST(1..2, j) = A(1..2, IDX + (j - 1) STRIDE), j = 1..M: pair IDX of each
// of M blocks of STRIDE pairs.
void COPY1C(const double* A, double* DST, std::int32_t IDX, std::int32_t STRIDE, std::int32_t M);

// OUT = sum_i C(i) V(NEL(i, IEL)), i = 1..N, NEL in rows of N + 1 words;
// when P < 1 and OUT > 1, OUT = 2 - OUT. X1, X2 are not read.
void WSUMFL(const double* V, const double* C, const std::int32_t* NEL, double& OUT, std::int32_t X1,
            std::int32_t IEL, std::int32_t X2, std::int32_t N, double P);

// Moves interval indices forward in the ascending tables T3(NT3) and
// T2(NT2): for i = 1..N, when X3(i) > T3(IDX3(i)), IDX3(i) becomes the first
// j > IDX3(i) with X3(i) < T3(j), or NT3; then for m = 1..M (at most 3) the
// value (X1(i), X2(i), X2(i))(m) does the same on T2 with IDX2(m, i).
void CURSRC(const double* X1, const double* X2, const double* X3, std::int32_t* IDX2,
            std::int32_t* IDX3, const double* T2, const double* T3, std::int32_t N, std::int32_t NT2,
            std::int32_t NT3, std::int32_t M);

// OUT = |sum_k (b . D1_k)(a . D2_k)| over 8 nodes, a and b rows IA and IB
// of R(3, 3), D1_k and D2_k node k's three values of D1(3, 8), D2(3, 8).
void TRIPRD(const double* D1, const double* D2, const double* R, double& OUT, std::int32_t X,
            std::int32_t IA, std::int32_t IB);

namespace frame {

// v = sum_k H(k) D(k, .) over n nodes of D(8, 3), made unit; false (v
// unscaled) when its length is zero.
bool unit_direction(const double* D, const double* H, int n, double* v);

// e = F d with G(j, i) = d x_i / d X_j: e(i) = sum_j G(j, i) d(j).
void carry(const double* G, const double* d, double* e);

double length(const double* v);
void cross(const double* a, const double* b, double* c);

}  // namespace frame

}  // namespace golt
