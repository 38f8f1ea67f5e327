/*
 * Does finite-element arithmetic on single faces and on sections made of many faces. One
 * quadrature table and one set of shape functions feed both the face integral and the section
 * solver, so the two must agree on each shape's reference domain and node order. The integral maps
 * quadrature points into space through the face's own nodes; the solver flattens a section into
 * its plane, assembles a sparse system and solves it iteratively. Node numbers are 1-based, so
 * coordinates and per-node arrays are read at the number minus one.
 */
#include "tools/gmsh/face_fields.hpp"

#include <cmath>
#include <map>
#include <numbers>

namespace golt::gmshdeck {

double dot(const Point& a, const Point& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Point cross(const Point& a, const Point& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Point minus(const Point& a, const Point& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double norm(const Point& a) { return std::sqrt(dot(a, a)); }

// Middle nodes are left out, so Line3 gives 2 and Tri6 gives 3; face_centre relies on the corners
// coming first in the node list.
int corner_count(FaceShape shape) {
  switch (shape) {
    case FaceShape::Line2:
    case FaceShape::Line3: return 2;
    case FaceShape::Tri3:
    case FaceShape::Tri6: return 3;
    case FaceShape::Quad4: return 4;
  }
  return 0;
}

namespace {

// Quadrature points of a face: (xi, eta, weight) on its reference shape.
struct QPoint { double r, s, w; };

// The weights sum to the size of the reference shape: 2 for the line from -1 to 1, 1/2 for the
// triangle, 4 for the square. A change to a reference domain in shape() needs the same change
// here.
const std::vector<QPoint>& rule(FaceShape shape) {
  static const std::vector<QPoint> line = [] {
    const double g = std::sqrt(0.6);
    return std::vector<QPoint>{{-g, 0, 5.0 / 9.0}, {0, 0, 8.0 / 9.0}, {g, 0, 5.0 / 9.0}};
  }();
  // The six-point rule of degree 4 on the triangle of area 1/2.
  static const std::vector<QPoint> tri = [] {
    const double a = 0.445948490915965, wa = 0.223381589678011 / 2;
    const double b = 0.091576213509771, wb = 0.109951743655322 / 2;
    return std::vector<QPoint>{{a, a, wa}, {1 - 2 * a, a, wa}, {a, 1 - 2 * a, wa},
                               {b, b, wb}, {1 - 2 * b, b, wb}, {b, 1 - 2 * b, wb}};
  }();
  static const std::vector<QPoint> quad = [] {
    const double g = std::sqrt(0.6), w[3] = {5.0 / 9.0, 8.0 / 9.0, 5.0 / 9.0}, x[3] = {-g, 0.0, g};
    std::vector<QPoint> q;
    // Products of the three line points: a corner point weighs 5/9 * 5/9 = 25/81, the middle one
    // 64/81.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) q.push_back({x[i], x[j], w[i] * w[j]});
    return q;
  }();
  switch (shape) {
    case FaceShape::Line2:
    case FaceShape::Line3: return line;
    case FaceShape::Tri3:
    case FaceShape::Tri6: return tri;
    case FaceShape::Quad4: return quad;
  }
  return line;
}

// Shape functions N and their derivatives along r (dr) and s (ds).
void shape(FaceShape f, double r, double s, double* N, double* dr, double* ds) {
  switch (f) {
    case FaceShape::Line2:
      N[0] = (1 - r) / 2, N[1] = (1 + r) / 2;
      dr[0] = -0.5, dr[1] = 0.5;
      ds[0] = ds[1] = 0;
      return;
    case FaceShape::Line3:
      // The middle node comes last: r = 0 gives N = 0, 0, 1 and r = 1 gives 0, 1, 0.
      N[0] = r * (r - 1) / 2, N[1] = r * (r + 1) / 2, N[2] = 1 - r * r;
      dr[0] = r - 0.5, dr[1] = r + 0.5, dr[2] = -2 * r;
      ds[0] = ds[1] = ds[2] = 0;
      return;
    case FaceShape::Tri3:
      N[0] = 1 - r - s, N[1] = r, N[2] = s;
      dr[0] = -1, dr[1] = 1, dr[2] = 0;
      ds[0] = -1, ds[1] = 0, ds[2] = 1;
      return;
    case FaceShape::Tri6: {
      const double L0 = 1 - r - s, L1 = r, L2 = s;
      N[0] = L0 * (2 * L0 - 1), N[1] = L1 * (2 * L1 - 1), N[2] = L2 * (2 * L2 - 1);
      N[3] = 4 * L0 * L1, N[4] = 4 * L1 * L2, N[5] = 4 * L2 * L0;
      // L0 falls by one along both r and s, hence the minus sign in the first entry and the
      // differences L0 - L1 and L0 - L2 for the middles of the sides that touch corner 1.
      dr[0] = -(4 * L0 - 1), dr[1] = 4 * L1 - 1, dr[2] = 0, dr[3] = 4 * (L0 - L1), dr[4] = 4 * L2, dr[5] = -4 * L2;
      ds[0] = -(4 * L0 - 1), ds[1] = 0, ds[2] = 4 * L2 - 1, ds[3] = -4 * L1, ds[4] = 4 * L1, ds[5] = 4 * (L0 - L2);
      return;
    }
    case FaceShape::Quad4: {
      // The signs of the corners in turn, which make each N equal 1 at its own corner and 0 at the
      // other three.
      const double a[4] = {-1, 1, 1, -1}, b[4] = {-1, -1, 1, 1};
      for (int i = 0; i < 4; ++i) {
        N[i] = (1 + a[i] * r) * (1 + b[i] * s) / 4;
        dr[i] = a[i] * (1 + b[i] * s) / 4;
        ds[i] = b[i] * (1 + a[i] * r) / 4;
      }
      return;
    }
  }
}

bool is_line(FaceShape f) { return f == FaceShape::Line2 || f == FaceShape::Line3; }

}  // namespace

double face_integral(const Face& f, const std::vector<Point>& X, const std::function<double(int)>& F,
                     bool axisymmetric) {
  double N[6], dr[6], ds[6], sum = 0.0;
  const std::size_t n = f.nodes.size();
  for (const QPoint& q : rule(f.shape)) {
    shape(f.shape, q.r, q.s, N, dr, ds);
    Point xr{}, xs{}, x{};
    double value = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      const Point& p = X[static_cast<std::size_t>(f.nodes[i] - 1)];
      for (int d = 0; d < 3; ++d) {
        xr[d] += dr[i] * p[d];
        xs[d] += ds[i] * p[d];
        x[d] += N[i] * p[d];
      }
      // F gets the 1-based node number as the face stores it, unlike X, which is indexed with one
      // less.
      value += N[i] * F(f.nodes[i]);
    }
    // The stretch from reference to real size. A straight side from x = 0 to x = 3 has |xr| = 1.5,
    // so a unit value integrates to 2 * 1.5 = 3, or to 9 pi with the axisymmetric weight.
    const double measure = is_line(f.shape) ? norm(xr) : norm(cross(xr, xs));
    sum += q.w * measure * value * (axisymmetric ? 2 * std::numbers::pi * x[0] : 1.0);
  }
  return sum;
}

Point face_centre(const Face& f, const std::vector<Point>& X) {
  Point c{};
  const int corners = corner_count(f.shape);
  for (int i = 0; i < corners; ++i)
    for (int d = 0; d < 3; ++d) c[d] += X[static_cast<std::size_t>(f.nodes[i] - 1)][d] / corners;
  return c;
}

Point face_normal(const Face& f, const std::vector<Point>& X) {
  auto at = [&](int i) { return X[static_cast<std::size_t>(f.nodes[i] - 1)]; };
  Point n;
  if (is_line(f.shape)) {
    // The tangent turned a quarter clockwise in the x-y plane: a side from (0, 0) to (1, 0) gives
    // (0, -1).
    const Point t = minus(at(1), at(0));
    n = {t[1], -t[0], 0.0};
  } else if (f.shape == FaceShape::Quad4) {
    // The cross product of the diagonals takes in all four corners, so a slightly warped
    // quadrangle still gets a mean normal.
    n = cross(minus(at(2), at(0)), minus(at(3), at(1)));
  } else {
    n = cross(minus(at(1), at(0)), minus(at(2), at(0)));
  }
  const double l = norm(n);
  // The sign follows the node order. A face of zero length or area has no normal and would divide
  // by zero here.
  return {n[0] / l, n[1] / l, n[2] / l};
}

bool developed_profile(const std::vector<Face>& faces, const std::vector<Point>& X, const std::vector<char>& held,
                       std::vector<double>& w) {
  // The section's nodes, numbered locally, and its plane: the mean normal
  // and two axes in it.
  std::map<int, int> local;
  // The first face sets the origin, so the list must not be empty.
  Point normal{}, origin = face_centre(faces.front(), X);
  for (const Face& f : faces) {
    for (const int n : f.nodes) local.emplace(n, 0);
    Point m = face_normal(f, X);
    // Faces may be wound either way; turning each towards the running sum keeps them from
    // cancelling. The sum starts at zero, so the first face picks the side.
    if (dot(m, normal) < 0) m = {-m[0], -m[1], -m[2]};
    for (int d = 0; d < 3; ++d) normal[d] += m[d];
  }
  const double l = norm(normal);
  for (double& c : normal) c /= l;
  // The starting axis must not be parallel to the normal, or the cross product vanishes: a normal
  // of (1, 0, 0) takes the y axis and gives e1 = (0, 0, 1).
  Point e1 = std::fabs(normal[0]) < 0.9 ? Point{1, 0, 0} : Point{0, 1, 0};
  e1 = cross(normal, e1);
  const double l1 = norm(e1);
  for (double& c : e1) c /= l1;
  const Point e2 = cross(normal, e1);
  int count = 0;
  for (auto& [n, i] : local) i = count++;
  std::vector<std::array<double, 2>> P(static_cast<std::size_t>(count));
  for (const auto& [n, i] : local) {
    const Point d = minus(X[static_cast<std::size_t>(n - 1)], origin);
    P[static_cast<std::size_t>(i)] = {dot(d, e1), dot(d, e2)};
  }

  // Assembly of the stiffness and the load of the unit source.
  std::vector<std::map<int, double>> K(static_cast<std::size_t>(count));
  std::vector<double> b(static_cast<std::size_t>(count), 0.0);
  double N[6], dr[6], ds[6];
  for (const Face& f : faces) {
    const std::size_t n = f.nodes.size();
    int idx[6];
    for (std::size_t i = 0; i < n; ++i) idx[i] = local.at(f.nodes[i]);
    for (const QPoint& q : rule(f.shape)) {
      shape(f.shape, q.r, q.s, N, dr, ds);
      double J[2][2] = {{0, 0}, {0, 0}};
      for (std::size_t i = 0; i < n; ++i) {
        const auto& p = P[static_cast<std::size_t>(idx[i])];
        J[0][0] += dr[i] * p[0], J[0][1] += dr[i] * p[1];
        J[1][0] += ds[i] * p[0], J[1][1] += ds[i] * p[1];
      }
      const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
      double gx[6], gy[6];
      for (std::size_t i = 0; i < n; ++i) {
        // The inverse Jacobian turns reference derivatives into in-plane ones. The signed det
        // belongs here, while the area below takes its absolute value, so the winding of a face
        // does not matter.
        gx[i] = (J[1][1] * dr[i] - J[0][1] * ds[i]) / det;
        gy[i] = (-J[1][0] * dr[i] + J[0][0] * ds[i]) / det;
      }
      const double dA = q.w * std::fabs(det);
      for (std::size_t i = 0; i < n; ++i) {
        b[static_cast<std::size_t>(idx[i])] += dA * N[i];
        for (std::size_t j = 0; j < n; ++j)
          K[static_cast<std::size_t>(idx[i])][idx[j]] += dA * (gx[i] * gx[j] + gy[i] * gy[j]);
      }
    }
  }

  // w = 0 at the held nodes: their rows and columns leave the system.
  std::vector<char> fixed(static_cast<std::size_t>(count), 0);
  bool any = false;
  for (const auto& [n, i] : local)
    if (held[static_cast<std::size_t>(n - 1)]) fixed[static_cast<std::size_t>(i)] = 1, any = true;
  // With no held node a constant can be added to any solution and the matrix is singular; w is
  // left untouched.
  if (!any) return false;
  auto apply = [&](const std::vector<double>& x, std::vector<double>& y) {
    for (int i = 0; i < count; ++i) {
      double s = 0.0;
      // Skipping held nodes as rows and as columns keeps the reduced matrix symmetric, which
      // conjugate gradients need.
      if (!fixed[static_cast<std::size_t>(i)])
        for (const auto& [j, k] : K[static_cast<std::size_t>(i)])
          if (!fixed[static_cast<std::size_t>(j)]) s += k * x[static_cast<std::size_t>(j)];
      y[static_cast<std::size_t>(i)] = s;
    }
  };
  // Conjugate gradients, preconditioned by the diagonal.
  std::vector<double> x(static_cast<std::size_t>(count), 0.0), r = b, z(r.size()), p(r.size()), Ap(r.size()), D(r.size());
  for (int i = 0; i < count; ++i) {
    D[static_cast<std::size_t>(i)] = K[static_cast<std::size_t>(i)][i];
    if (fixed[static_cast<std::size_t>(i)]) r[static_cast<std::size_t>(i)] = 0.0;
  }
  auto precondition = [&] {
    for (std::size_t i = 0; i < r.size(); ++i) z[i] = fixed[i] ? 0.0 : r[i] / D[i];
  };
  precondition();
  p = z;
  double rz = 0.0, r0 = 0.0;
  for (std::size_t i = 0; i < r.size(); ++i) rz += r[i] * z[i], r0 += r[i] * r[i];
  // When every node is held the residual is zero, rz is 0 and the loop is skipped, leaving w zero.
  // The cap grows with the system: 50 nodes allow 600 steps.
  for (int it = 0; it < 10 * count + 100 && rz > 0.0; ++it) {
    apply(p, Ap);
    double pAp = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) pAp += p[i] * Ap[i];
    const double alpha = rz / pAp;
    double rr = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) {
      x[i] += alpha * p[i];
      r[i] -= alpha * Ap[i];
      rr += r[i] * r[i];
    }
    // Both sides are squared norms, so the residual itself must fall by a factor of 1e-15.
    if (rr <= 1e-30 * r0) break;
    precondition();
    double rz_new = 0.0;
    for (std::size_t i = 0; i < r.size(); ++i) rz_new += r[i] * z[i];
    const double beta = rz_new / rz;
    rz = rz_new;
    for (std::size_t i = 0; i < r.size(); ++i) p[i] = z[i] + beta * p[i];
  }
  // Sized for the whole mesh: nodes off the section get 0, as do the held ones, whose x never
  // moves from its start.
  w.assign(X.size(), 0.0);
  for (const auto& [n, i] : local) w[static_cast<std::size_t>(n - 1)] = x[static_cast<std::size_t>(i)];
  return true;
}

}  // namespace golt::gmshdeck
