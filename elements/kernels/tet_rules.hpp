// Integration points of the spatial tetrahedral elements.
//
// Each rule hands out one point per call, chosen by its point number K: the
// element loops run K = 1..n, evaluate a tetrahedron kernel (tet4.hpp ...
// tet10.hpp) at the returned volume coordinates (R, S, T) and multiply the
// integrand by the weight W and by the kernel's volume factor DET (Jacobian
// determinant times 1/6). On a loaded face they multiply by W and by the face
// area from TRIARE.
//
// Normalisations: the weights of TETG4 and TETG5 sum to 1, those of TETG11 to
// 1/6 (the reference volume), those of TRIG3 to 1. The tetrahedron rules are
// symmetric in the four volume coordinates, so they serve every kernel
// whichever vertex it puts at R = S = T = 0. TRITET assumes vertex 1 at the
// origin and vertices 2, 3, 4 at R = 1, S = 1, T = 1 (the 4- and 5-node
// kernels).
//
// No state, no allocation, no output.
#pragma once
#include <cstdint>

namespace golt {

// 4-point rule of degree 2. W = 0.25 on every call; a K outside 1..4 leaves
// R, S, T unchanged.
void TETG4(double& R, double& S, double& T, double& W, std::int32_t K);
// 5-point rule of degree 3 (centroid weight -0.8). K outside 1..5: nothing.
void TETG5(double& R, double& S, double& T, double& W, std::int32_t K);
// 11-point rule of degree 4, weights summing to 1/6. K outside 1..11: nothing.
void TETG11(double& R, double& S, double& T, double& W, std::int32_t K);
// The rules of TETG4 and TETG11 with exact abscissae and weights, both
// weights summing to 1 (the tabulated ones carry seven decimals and
// integrate a quadratic only to about 1e-9). K outside 1..4 (1..11): nothing.
void TETG4_EXACT(double& R, double& S, double& T, double& W, std::int32_t K);
void TETG11_EXACT(double& R, double& S, double& T, double& W, std::int32_t K);
// 3-point rule of degree 2 over the triangle; (A, B) are the first and second
// coordinates. W = 1/3 on every call; K outside 1..3 writes W only.
void TRIG3(double& A, double& B, double& W, std::int32_t K);
// 7-point rule of degree 5 over the triangle: the area coordinates of point
// q and its weight (the weights sum to 1).
inline constexpr double TRI7_L[7][3] = {{1.0 / 3, 1.0 / 3, 1.0 / 3},
                                        {0.059715871789770, 0.470142064105115, 0.470142064105115},
                                        {0.470142064105115, 0.059715871789770, 0.470142064105115},
                                        {0.470142064105115, 0.470142064105115, 0.059715871789770},
                                        {0.797426985353087, 0.101286507323456, 0.101286507323456},
                                        {0.101286507323456, 0.797426985353087, 0.101286507323456},
                                        {0.101286507323456, 0.101286507323456, 0.797426985353087}};
inline constexpr double TRI7_W[7] = {0.225,          0.132394152788506, 0.132394152788506, 0.132394152788506,
                                     0.125939180544827, 0.125939180544827, 0.125939180544827};

// Places point K of the triangle rule on the face of element NBREL that holds
// the three global nodes NODF(1..3), in any order. NEL is the element table
// (NDIM + 1, NET), column-major. Faces are searched as (1,3,4) R = 0,
// (1,2,4) S = 0, (1,2,3) T = 0, (2,3,4) R + S + T = 1. When no face holds the
// three nodes nothing is written.
void TRITET(const std::int32_t* NODF, const std::int32_t* NEL, std::int32_t NBREL, double& R,
            double& S, double& T, double& W, std::int32_t K, std::int32_t NDIM);

// Area of the triangle of the global nodes NOD(1..3), CORD(3, NP) the node
// coordinates, by Heron's formula on the absolute value of the product, so a
// degenerate triangle gives 0 or a tiny positive area.
double TRIARE(const std::int32_t* NOD, const double* CORD);

// Pressure load at the point (R, S) of the triangle NOD(1..3): H = (1 - R - S,
// R, S), p the interpolated current pressure GNODE(2, 4, node) of the three
// nodes; the load is (0, 0, -p). GNODE(2, 6, NP), column-major.
void TRIPRS(double R, double S, const std::int32_t* NOD, double* H, const double* GNODE, double& TX,
            double& TY, double& TZ);

}  // namespace golt
