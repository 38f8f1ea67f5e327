// Tetrahedron and triangle integration rules, the face placement of the
// triangle rule and the face area (see tet_rules.hpp).
//
// The point and weight values are the program's fixed decimal constants,
// held exactly as given: the 4-point coordinates are seven-digit decimals
// (not computed from sqrt(5)), the 11-point values are single-precision
// numbers widened to double, and the triangle coordinates are sixteen-digit
// decimals.
#include "elements/kernels/tet_rules.hpp"

#include <cmath>

#include "base/utilities.hpp"

namespace golt {

namespace {

// Triangle rule coordinates and weight, shared by TRIG3 and TRITET.
constexpr double TRI_C = 0.1666666666666667;
constexpr double TRI_D = 0.6666666666666667;
constexpr double TRI_W = 0.3333333333333333;

// First and second triangle coordinate of point K; false for K outside 1..3.
bool triangle_point(std::int32_t K, double& A, double& B) {
  switch (K) {
    case 1: A = TRI_C; B = TRI_C; return true;
    case 2: A = TRI_D; B = TRI_C; return true;
    case 3: A = TRI_C; B = TRI_D; return true;
    default: return false;
  }
}

}  // namespace

void TETG4(double& R, double& S, double& T, double& W, std::int32_t K) {
  constexpr double a = 0.1381966;
  constexpr double b = 0.5854102;
  W = 0.25;
  switch (K) {
    case 1: R = a; S = a; T = a; break;
    case 2: R = b; S = a; T = a; break;
    case 3: R = a; S = b; T = a; break;
    case 4: R = a; S = a; T = b; break;
    default: break;
  }
}

void TETG5(double& R, double& S, double& T, double& W, std::int32_t K) {
  constexpr double sixth = 1.0 / 6.0;
  switch (K) {
    case 1: R = 0.25; S = 0.25; T = 0.25; W = -0.8; break;
    case 2: R = 0.5; S = sixth; T = sixth; W = 0.45; break;
    case 3: R = sixth; S = 0.5; T = sixth; W = 0.45; break;
    case 4: R = sixth; S = sixth; T = 0.5; W = 0.45; break;
    case 5: R = sixth; S = sixth; T = sixth; W = 0.45; break;
    default: break;
  }
}

void TETG11(double& R, double& S, double& T, double& W, std::int32_t K) {
  constexpr double p = 0.0714285746216774;
  constexpr double q = 0.7857142686843872;
  constexpr double a = 0.39940357208251953;
  constexpr double b = 0.10059642046689987;
  constexpr double w0 = -0.013155555352568626;
  constexpr double w1 = 0.007622222416102886;
  constexpr double w2 = 0.024888888001441956;
  switch (K) {
    case 1: R = 0.25; S = 0.25; T = 0.25; W = w0; break;
    case 2: R = p; S = p; T = q; W = w1; break;
    case 3: R = p; S = q; T = p; W = w1; break;
    case 4: R = q; S = p; T = p; W = w1; break;
    case 5: R = p; S = p; T = p; W = w1; break;
    case 6: R = a; S = a; T = b; W = w2; break;
    case 7: R = a; S = b; T = a; W = w2; break;
    case 8: R = b; S = a; T = a; W = w2; break;
    case 9: R = b; S = b; T = a; W = w2; break;
    case 10: R = b; S = a; T = b; W = w2; break;
    case 11: R = a; S = b; T = b; W = w2; break;
    default: break;
  }
}

void TETG4_EXACT(double& R, double& S, double& T, double& W, std::int32_t K) {
  if (K < 1 || K > 4) return;
  static const double a = (5.0 - std::sqrt(5.0)) / 20.0, b = (5.0 + 3.0 * std::sqrt(5.0)) / 20.0;
  R = K == 2 ? b : a;
  S = K == 3 ? b : a;
  T = K == 4 ? b : a;
  W = 0.25;
}

void TETG11_EXACT(double& R, double& S, double& T, double& W, std::int32_t K) {
  if (K < 1 || K > 11) return;
  static const double p = 1.0 / 14.0, q = 11.0 / 14.0;
  static const double a = (1.0 + std::sqrt(5.0 / 14.0)) / 4.0, b = (1.0 - std::sqrt(5.0 / 14.0)) / 4.0;
  static const double w0 = -74.0 / 5625.0 * 6.0, w1 = 343.0 / 45000.0 * 6.0, w2 = 56.0 / 2250.0 * 6.0;
  static const double pts[11][3] = {{0.25, 0.25, 0.25}, {p, p, q}, {p, q, p}, {q, p, p}, {p, p, p}, {a, a, b},
                                    {a, b, a},          {b, a, a}, {b, b, a}, {b, a, b}, {a, b, b}};
  R = pts[K - 1][0];
  S = pts[K - 1][1];
  T = pts[K - 1][2];
  W = K == 1 ? w0 : K <= 5 ? w1 : w2;
}

void TRIG3(double& A, double& B, double& W, std::int32_t K) {
  W = TRI_W;
  triangle_point(K, A, B);
}

void TRITET(const std::int32_t* NODF, const std::int32_t* NEL, std::int32_t NBREL, double& R,
            double& S, double& T, double& W, std::int32_t K, std::int32_t NDIM) {
  // Local vertex numbers of the four faces, in search order.
  static constexpr int FACES[4][3] = {{1, 3, 4}, {1, 2, 4}, {1, 2, 3}, {2, 3, 4}};
  const std::int32_t* nodes = NEL + static_cast<std::int64_t>(NBREL - 1) * (NDIM + 1);

  int face = 0;
  for (int f = 0; f < 4 && face == 0; ++f) {
    int equal = 0;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (NODF[i] == nodes[FACES[f][j] - 1]) ++equal;
    if (equal == 3) face = f + 1;
  }
  if (face == 0) return;

  // The rule's first coordinate goes to the earlier free volume coordinate,
  // its second to the later one; a K outside 1..3 keeps the free ones.
  switch (face) {
    case 1: R = 0.0; triangle_point(K, S, T); break;
    case 2: S = 0.0; triangle_point(K, R, T); break;
    case 3: T = 0.0; triangle_point(K, R, S); break;
    default: triangle_point(K, R, S); T = 1.0 - R - S; break;
  }
  W = TRI_W;
}

double TRIARE(const std::int32_t* NOD, const double* CORD) {
  const double* p1 = CORD + static_cast<std::int64_t>(NOD[0] - 1) * 3;
  const double* p2 = CORD + static_cast<std::int64_t>(NOD[1] - 1) * 3;
  const double* p3 = CORD + static_cast<std::int64_t>(NOD[2] - 1) * 3;
  auto dist = [](const double* x, const double* y) {
    const double dx = x[0] - y[0], dy = x[1] - y[1], dz = x[2] - y[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
  };
  const double a = dist(p1, p2);
  const double b = dist(p2, p3);
  const double c = dist(p1, p3);
  const double s = 0.5 * (a + b + c);
  return std::sqrt(std::fabs((s - a) * s * (s - b) * (s - c)));
}

void TRIPRS(double R, double S, const std::int32_t* NOD, double* H, const double* GNODE, double& TX,
            double& TY, double& TZ) {
  H[0] = 1.0 - R - S;
  H[1] = R;
  H[2] = S;
  double pressure[3];
  for (int i = 0; i < 3; ++i)
    pressure[i] = GNODE[static_cast<std::int64_t>(NOD[i] - 1) * 12 + (4 - 1) * 2 + 1];
  const double p = SKALPR(H, pressure, 3);
  TX = 0.0;
  TY = 0.0;
  TZ = -p;
}

}  // namespace golt
