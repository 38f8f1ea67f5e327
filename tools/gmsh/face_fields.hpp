// Fields on the boundary faces (sides in 2-D) of a mesh: integrals of nodal
// values over faces by the faces' own shape functions, the inward normal of
// a face, and the developed-flow profile of an inlet section (the solution
// of -Lap w = 1 on the section's own faces, w = 0 where a wall holds its rim).
#pragma once
#include <array>
#include <functional>
#include <vector>

namespace golt::gmshdeck {

using Point = std::array<double, 3>;

// A face or side by its nodes in the local order of its kind: a line of 2
// (ends) or 3 (ends, middle), a triangle of 3 or 6 (corners, then the middles
// of 1-2, 2-3, 3-1), a quadrangle of 4 (corners in turn).
enum class FaceShape { Line2, Line3, Tri3, Tri6, Quad4 };
struct Face {
  FaceShape shape;
  std::vector<int> nodes;     // 1-based node numbers of the deck
  int element = 0;            // the element that holds it (0-based), the first one
  int holders = 0;            // how many elements hold it: 1 on the boundary
};
int corner_count(FaceShape shape);

// The integral of the interpolated nodal values F (by node number - 1) over
// the face; AXISYMMETRIC weights it by 2 pi x (x the radius).
double face_integral(const Face& f, const std::vector<Point>& X, const std::function<double(int)>& F,
                     bool axisymmetric);
// The unit normal at the face's centre, not oriented.
Point face_normal(const Face& f, const std::vector<Point>& X);
Point face_centre(const Face& f, const std::vector<Point>& X);

// The developed profile on a section made of FACES (triangles of 3 or 6
// nodes, quadrangles of 4, lying in one plane): w at each node of the
// faces, by node number, with w = 0 at the nodes HELD (a wall's) and the
// natural condition at the other rim nodes. Returns false when the system
// has no held node.
bool developed_profile(const std::vector<Face>& faces, const std::vector<Point>& X, const std::vector<char>& held,
                       std::vector<double>& w);

double dot(const Point& a, const Point& b);
Point cross(const Point& a, const Point& b);
Point minus(const Point& a, const Point& b);
double norm(const Point& a);

}  // namespace golt::gmshdeck
