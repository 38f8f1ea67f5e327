// MOVWAL: the built-in wall motions of plane problems (see wall_motion.hpp).
//
// Each model recomputes its positions from the input coordinates CORD and the
// time; the position held in CCORD on entry is the "previous" one of the
// mesh velocity (new - previous) / DT that the models write. On a moving
// mesh (IALE = 1 or 2) the iteration driver replaces it in every iteration
// by the motion of the whole step, (CCORD - CORDO) / DT. Only the in-plane
// coordinates and velocity components are ever written.
#include "motion/wall_motion.hpp"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/common_records.hpp"
#include "base/control_blocks.hpp"
#include "base/step_context.hpp"
#include "base/platform/cards.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/time_functions.hpp"
#include "motion/wall_velocity.hpp"

namespace golt {

namespace {

constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;
constexpr int CONST_UNIT = 47;
constexpr const char* CONST_FILE = "CONST.TXT";

// 1-based access to the column-major node arrays.
inline double& gn(double* G, int i, int k, std::int64_t n) { return G[(i - 1) + 2 * ((k - 1) + 6 * (n - 1))]; }
inline double& c3(double* X, int i, std::int64_t n) { return X[(i - 1) + 3 * (n - 1)]; }
inline double c3(const double* X, int i, std::int64_t n) { return X[(i - 1) + 3 * (n - 1)]; }
inline std::int32_t id6(const std::int32_t* ID, int k, std::int64_t n) { return ID[(k - 1) + 6 * (n - 1)]; }

// Stops the run for a wall-motion parameter that the model cannot use.
[[noreturn]] void reject(const char* fmt, long a = 0, long b = 0) {
  char text[240];
  std::snprintf(text, sizeof text, fmt, a, b);
  fatal(text, EXIT_INPUT);
}

double omega(int model) {
  const double T = WALMOT.TPERM;
  if (T == 0.0 || !std::isfinite(T))
    reject("WALL MOTION MODMOT=%ld: THE PERIOD TPERM OF THE MOTION MUST NOT BE ZERO", model);
  return TWO_PI / T;
}

// k = (a - 1)/(a + 1), a = cube root of (1 + VOLCHG): the scale factors 1 +- k
// stand in the ratio a.
double volume_factor(int model) {
  const double a = std::cbrt(1.0 + WALMOT.VOLCHG);
  if (a + 1.0 == 0.0)
    reject("WALL MOTION MODMOT=%ld: VOLCHG=-2 GIVES NO VOLUME CHANGE FACTOR (1+VOLCHG MUST NOT BE -1)", model);
  return (a - 1.0) / (a + 1.0);
}

void require_step(double DT, int model) {
  if (DT == 0.0 || !std::isfinite(DT))
    reject("WALL MOTION MODMOT=%ld: THE MESH VELOCITY NEEDS A NON-ZERO TIME STEP DT", model);
}

// The pulsating inflow row (model 1 with WMP30 = 1): the v velocity of
// nodes 1..NODLIN and of the NODLIN nodes before the last one is the first
// NODLIN prescribed values times sin(2 pi T / TPERM). The mesh stays.
void inflow_row(double* GNODE, double T, std::int64_t NP, const double* ZADVR, std::int32_t NUMZAD) {
  const double w = omega(1);
  const std::int64_t N = WALMOT.NODLIN;
  if (N <= 0) return;
  if (N > NUMZAD)
    reject("WALL MOTION: THE INFLOW ROW OF NODLIN=%ld NODES NEEDS NODLIN PRESCRIBED VALUES, NUMZAD=%ld", N, NUMZAD);
  if (N > NP - 1) reject("WALL MOTION: THE INFLOW ROW OF NODLIN=%ld NODES NEEDS MORE THAN %ld NODES", N, NP);
  const double sn = std::sin(w * T);
  for (std::int64_t i = 1; i <= N; ++i) {
    const double v = ZADVR[i - 1] * sn;
    gn(GNODE, 2, 2, i) = v;
    gn(GNODE, 2, 2, NP - N - 1 + i) = v;
  }
}

// Default case: uniform dilation, or the pulsating inflow row (WMP30 = 1).
// The walls (nodes whose velocities are all fixed and that no velocity
// record names) move with the dilation, at its exact rate.
void dilation(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
              std::int64_t NP, double* VMESH, double DT, const double* ZADVR, const std::int32_t* NZAD,
              std::int32_t NUMZAD) {
  const int model = WALMOT.MODMOT;
  if (WALMOT.WMP30 == 1) {
    inflow_row(GNODE, T, NP, ZADVR, NUMZAD);
    return;
  }
  require_step(DT, model);
  // A quarter period earlier than T: the smallest size, 1 - k, at T = 0.
  const double shift = WALMOT.TPERM / 4.0;
  const double s = dilation_size(T, shift, model);
  const bool dx = WALMOT.WMP31 == 0 || WALMOT.WMP31 == 1;
  const bool dy = WALMOT.WMP31 == 0 || WALMOT.WMP31 == 2;
  for (std::int64_t n = 1; n <= NP; ++n) {
    // x dilates about x = -0.0215, y about y = 0.
    if (dx) {
      const double x = (c3(CORD, 1, n) + 0.0215) * s - 0.0215;
      c3(VMESH, 1, n) = (x - c3(CCORD, 1, n)) / DT;
      c3(CCORD, 1, n) = x;
    } else {
      c3(VMESH, 1, n) = 0.0;
    }
    if (dy) {
      const double y = c3(CORD, 2, n) * s;
      c3(VMESH, 2, n) = (y - c3(CCORD, 2, n)) / DT;
      c3(CCORD, 2, n) = y;
    } else {
      c3(VMESH, 2, n) = 0.0;
    }
  }
  if (!dx && !dy) return;
  const double rate = dilation_rate(T, shift, model);
  give_wall_velocity(GNODE, ID, NP, 2, NZAD, NUMZAD, [&](std::int64_t n, double* v) {
    v[0] = dx ? (c3(CORD, 1, n) + 0.0215) * rate : 0.0;
    v[1] = dy ? c3(CORD, 2, n) * rate : 0.0;
  });
}

// Case 2: lines of NODLIN + 1 nodes whose outer node moves radially as the
// source of strength WMP21 * NU spreads: R = x0 sqrt(1 + 2 t WMP21 NU / x0^2),
// with the source velocity WMP21 NU / R at the outer node. Step 1 is solved
// steady with the source velocities; the motion starts at step 2 from t = 0.
void radial_expansion(double* GNODE, const double* CORD, double* CCORD, double& T, std::int64_t NP,
                      double* VMESH, double DT, std::int32_t& NSTAC, double NU, std::int32_t K) {
  const std::int64_t nodlin = WALMOT.NODLIN;
  if (nodlin < 0) reject("WALL MOTION MODMOT=2: NODLIN=%ld, THE NODES PER RADIAL LINE LESS ONE, IS NEGATIVE", nodlin);
  if (!std::isfinite(NU))
    reject("WALL MOTION MODMOT=2: THE SOURCE VELOCITY NEEDS THE KINEMATIC VISCOSITY AMI/DENS (DENS IS ZERO)");
  const double strength = WALMOT.WMP21 * NU;
  const std::int64_t L = nodlin + 1;
  const std::int64_t lines = NP / L;
  if (K == 1) {
    for (std::int64_t l = 1; l <= lines; ++l) {
      const std::int64_t e = l * L;
      const double x0 = c3(CORD, 1, e);
      if (std::fabs(x0) < 1e-10) continue;  // on the axis: no source velocity
      gn(GNODE, 1, 1, e) = gn(GNODE, 2, 1, e) = strength / x0;
    }
    NSTAC = 1;
    return;
  }
  if (K == 2) {
    NSTAC = 0;
    T = 0.0;
  }
  require_step(DT, 2);
  for (std::int64_t l = 1; l <= lines; ++l) {
    const std::int64_t e = l * L;
    const double x0 = c3(CORD, 1, e);
    if (std::fabs(x0) < 1e-10) continue;
    const double q = 1.0 + 2.0 * T * strength / (x0 * x0);
    if (q <= 0.0) continue;  // the line has collapsed onto the axis
    c3(VMESH, 2, e) = 0.0;
    const double R = x0 * std::sqrt(q);
    c3(VMESH, 1, e) = (R - c3(CCORD, 1, e)) / DT;
    c3(CCORD, 1, e) = R;
    gn(GNODE, 2, 1, e) = strength / R;
    // The inner nodes evenly from the line's first node, which stays, to
    // the moving end (from x = 0 when the line starts on the axis).
    const double first = c3(CORD, 1, (l - 1) * L + 1);
    if (nodlin >= 2)
      for (std::int64_t p = 2; p <= nodlin; ++p) {
        const std::int64_t node = (l - 1) * L + p;
        const double x = first + static_cast<double>(p - 1) * (R - first) / static_cast<double>(nodlin);
        c3(VMESH, 1, node) = (x - c3(CCORD, 1, node)) / DT;
        c3(CCORD, 1, node) = x;
      }
  }
}

// Case 3: two inflow sections of NODACR + 1 nodes at the end of the node
// list, parabolic profiles pulsating with phases WMP06 and WMP07, directed
// by the angle WMP02. The mesh stays where it is.
void inflow_sections(double* GNODE, const double* CORD, double T, std::int64_t NP) {
  const std::int64_t Na = WALMOT.NODACR;
  if (Na <= 1) return;  // no inner node in either section
  if (2 * Na + 2 > NP)
    reject("WALL MOTION MODMOT=3: TWO INFLOW SECTIONS OF NODACR+1=%ld NODES NEED MORE THAN NP=%ld NODES", Na + 1,
           NP);
  const double w = omega(3);
  const std::int64_t A = NP - 2 * Na - 1, B = NP - Na - 1;
  const double xA = c3(CORD, 1, A), yA = c3(CORD, 2, A), xB = c3(CORD, 1, B), yB = c3(CORD, 2, B);
  const double xc = (xA + xB) / 2.0, yc = (yA + yB) / 2.0;
  const double h = 0.5 * std::sqrt((xB - xA) * (xB - xA) + (yB - yA) * (yB - yA));
  if (h == 0.0) reject("WALL MOTION MODMOT=3: THE END NODES %ld AND %ld OF THE FIRST INFLOW SECTION COINCIDE", A, B);
  const double alpha = WALMOT.WMP02 * PI / 180.0;
  const double b1 = WALMOT.WMP06 * PI / 180.0, b2 = WALMOT.WMP07 * PI / 180.0;
  const double sa = std::sin(alpha), ca = std::cos(alpha);
  const double f1 = WALMOT.WMP04 * std::sin(w * T + b1);
  const double f2 = WALMOT.WMP05 * std::sin(w * T + b2);
  for (std::int64_t i = 0; i <= Na - 2; ++i) {
    const std::int64_t P = NP - 2 * Na + i, Q = NP - Na + 1 + i;
    const double dx = c3(CORD, 1, P) - xc, dy = c3(CORD, 2, P) - yc;
    const double r = std::sqrt(dx * dx + dy * dy) / h;
    const double sigma = 1.0 - r * r;
    const double A1 = sigma * f1, A2 = sigma * f2;
    gn(GNODE, 2, 1, P) = -A1 * sa;
    gn(GNODE, 2, 2, P) = -A1 * ca;
    gn(GNODE, 2, 1, Q) = A2 * sa;
    gn(GNODE, 2, 2, Q) = -A2 * ca;
  }
}

// Class of a node of case 5: 0 plain wall or interior, 1 and 2 the two kinds
// of bump node. For each bump the tests run in order and the last one that
// holds decides.
int bump_class(double x0, double y0, double H, double D) {
  int cls = 0;
  for (std::int32_t j = 0; j < WALMOT.WMP28; ++j) {
    const double yc = j * WALMOT.WMP19 + WALMOT.WMP20;
    const double xb = H - 0.0125 + D;
    if (std::fabs(std::fabs(y0 - yc) - D) < 1e-8 && x0 > xb - 1e-8) cls = x0 < H - 0.0125 + 2.0 * D + 1e-8 ? 1 : 2;
    {
      const double a = x0 - xb, b = y0 - yc;
      if (std::fabs(std::sqrt(a * a + b * b) - D) < 1e-5) cls = 1;
    }
    {
      const double a = x0 - (H - D), b = y0 - (yc - 2.0 * D);
      if (std::fabs(std::sqrt(a * a + b * b) - D) < 1e-5 && x0 > H - D - 1e-8 && y0 > yc - 2.0 * D - 1e-8)
        cls = 2;
    }
    {
      const double a = x0 - (H - D), b = y0 - (yc + 2.0 * D);
      if (std::fabs(std::sqrt(a * a + b * b) - D) < 1e-5 && x0 > H - D - 1e-8 && y0 < yc + 2.0 * D + 1e-8)
        cls = 2;
    }
  }
  return cls;
}

// Case 5: the channel dilates with s = 1 + k sin(w t); bump nodes follow
// x = x0 + k H f(x0) sin(w t) with f = C1 x0 + C2/x0 (class 1) or
// C3 x0 + C4/x0 (class 2). The walls (nodes whose velocities are all fixed
// and that no velocity record names) take the velocity of that motion.
void channel_with_bumps(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
                        std::int64_t NP, double* VMESH, double DT, const std::int32_t* NZAD,
                        std::int32_t NUMZAD) {
  const double w = omega(5);
  const double k = volume_factor(5);
  require_step(DT, 5);
  double C[4];
  read_const_txt(C);
  const double H = WALMOT.WMP14, D = WALMOT.DMOT;
  const double psi = w * T;
  const double sp = std::sin(psi), cp = std::cos(psi);
  const double s = dilation_size(T, 0.0, 5);
  static std::vector<double> rate;  // u, v of every node
  rate.resize(2 * static_cast<std::size_t>(NP));
  for (std::int64_t n = 1; n <= NP; ++n) {
    const double x0 = c3(CORD, 1, n), y0 = c3(CORD, 2, n);
    const int cls = bump_class(x0, y0, H, D);
    double x, u;
    if (cls == 0) {
      x = x0 * s;
      u = x0 * w * k * cp;
    } else {
      if (x0 == 0.0) reject("WALL MOTION MODMOT=5: BUMP NODE %ld LIES AT X=0, WHERE ITS DISPLACEMENT IS UNDEFINED", n);
      const double f = cls == 1 ? C[0] * x0 + C[1] / x0 : C[2] * x0 + C[3] / x0;
      x = x0 + k * H * f * sp;
      u = f * w * H * k * cp;
    }
    const double y = y0 * s;
    const double v = y0 * w * k * cp;
    c3(VMESH, 1, n) = (x - c3(CCORD, 1, n)) / DT;
    c3(VMESH, 2, n) = (y - c3(CCORD, 2, n)) / DT;
    c3(CCORD, 1, n) = x;
    c3(CCORD, 2, n) = y;
    rate[2 * (n - 1)] = u;
    rate[2 * (n - 1) + 1] = v;
  }
  give_wall_velocity(GNODE, ID, NP, 2, NZAD, NUMZAD, [&](std::int64_t n, double* v) {
    v[0] = rate[2 * (n - 1)];
    v[1] = rate[2 * (n - 1) + 1];
  });
}

// Case 11: a cycle of 100 steps. Steps 1-20 compress every x by 40 % in
// equal parts, steps 21-40 expand it back, the rest of the cycle holds the
// input mesh. The moving end of each line of m nodes (m the first node with
// both velocities fixed) takes the wall velocity.
void compression_cycle(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID,
                       std::int64_t NP, double DT, std::int32_t K) {
  std::int64_t m = 0;
  for (std::int64_t n = 1; n <= NP; ++n)
    if (id6(ID, 1, n) == 0 && id6(ID, 2, n) == 0) {
      m = n;
      break;
    }
  if (m == 0) return;
  require_step(DT, 11);
  // Phase counter 1..100, repeating every 100 steps.
  const std::int64_t KS = ((static_cast<std::int64_t>(K) - 1) % 100 + 100) % 100 + 1;
  const double size = compression_size(K);
  for (std::int64_t n = 1; n <= NP; ++n) {
    const double x0 = c3(CORD, 1, n);
    const bool end = n % m == 0;
    const double stroke = 0.4 * x0 / 20.0;  // displacement of one step
    c3(CCORD, 1, n) = x0 * size;
    if (KS <= 20) {
      if (end) gn(GNODE, 2, 1, n) = -stroke / DT;
    } else if (KS <= 40) {
      if (end) gn(GNODE, 2, 1, n) = stroke / DT;
    } else {
      if (end) gn(GNODE, 2, 1, n) = -(stroke * 0.10000000149011612) / DT;
    }
  }
}

// The first list-directed value of a record: the item before the first
// blank, comma or slash ("r*v" gives v). Empty when the record has no value
// (blank) ; sets *null when the first item is a null value or a slash.
std::string first_item(const std::string& line, bool* null) {
  *null = false;
  std::size_t p = 0;
  while (p < line.size() && (line[p] == ' ' || line[p] == '\t' || line[p] == '\r')) ++p;
  if (p == line.size()) return {};
  if (line[p] == ',' || line[p] == '/') {
    *null = true;
    return {};
  }
  std::size_t q = p;
  while (q < line.size() && line[q] != ' ' && line[q] != '\t' && line[q] != '\r' && line[q] != ',' &&
         line[q] != '/')
    ++q;
  std::string item = line.substr(p, q - p);
  const std::size_t star = item.find('*');
  if (star != std::string::npos) {
    std::int32_t r = 0;
    if (star > 0 && fio::parse_int_field(item.substr(0, star), r) && r > 0) {
      item = item.substr(star + 1);
      if (item.empty()) *null = true;
    }
  }
  return item;
}

}  // namespace

double dilation_size(double T, double shift, int model) {
  return 1.0 + volume_factor(model) * std::sin(omega(model) * (T - shift));
}

double dilation_rate(double T, double shift, int model) {
  const double w = omega(model);
  return volume_factor(model) * w * std::cos(w * (T - shift));
}

double compression_size(std::int32_t K) {
  const std::int64_t KS = ((static_cast<std::int64_t>(K) - 1) % 100 + 100) % 100 + 1;
  if (KS <= 20) return 1.0 - 0.4 * (static_cast<double>(KS) / 20.0);
  if (KS <= 40) return 1.0 + 0.4 * (static_cast<double>(KS - 20) / 20.0 - 1.0);
  return 1.0;
}

std::string wall_motion_layout_error(std::int32_t NETIP, std::int32_t NSTAC, std::int32_t NP,
                                     const std::int32_t* IDKOD, const double* CORD, std::int32_t* NODE,
                                     int* CODE) {
  *NODE = 0;
  *CODE = 0;
  if (NETIP != 2 || NP < 1) return {};
  auto fixed = [&](std::int64_t n, int k) { return IDKOD[6 * (n - 1) + (k - 1)] != 0; };
  const char* axis[2] = {"x", "y"};
  // The nodes the motion writes (component k of each), the first of them
  // whose component is free and how many are.
  std::int64_t first = 0, count = 0;
  int which = 0;
  auto writes = [&](std::int64_t n, int k) {
    if (n < 1 || n > NP || fixed(n, k)) return;
    if (first == 0) first = n, which = k;
    ++count;
  };
  auto node_text = [&] {
    return "node " + std::to_string(first) + "'s " + axis[which - 1] + " velocity is free (code " +
           std::to_string(which) + " = 0)";
  };
  auto more = [&] { return count > 1 ? " (" + std::to_string(count) + " such velocities in all)" : std::string(); };
  const char* overwrite =
      ": the motion would overwrite its solution in every iteration (the run would not converge, or converge "
      "to a wrong flow)";
  std::string text;
  const std::int32_t model = WALMOT.MODMOT;
  if (model == 11) {
    std::int64_t m = 0;
    for (std::int64_t n = 1; n <= NP && m == 0; ++n)
      if (fixed(n, 1) && fixed(n, 2)) m = n;
    if (m == 0) return {};
    for (std::int64_t n = m; n <= NP; n += m) writes(n, 1);
    if (first == 0) return {};
    text = "the compression cycle (MODMOT=11) takes lines of m = " + std::to_string(m) +
           " consecutive nodes (m: node " + std::to_string(m) +
           ", the first node whose two velocities are both fixed), moves the last node of each line (nodes " +
           std::to_string(m) + ", " + std::to_string(2 * m) + ", ...) as its piston and writes its x velocity, but " +
           node_text() + more() + overwrite +
           "; number the nodes in lines along x of m nodes, each ending at a piston node whose two velocities are "
           "fixed (no node before the first line's end with both fixed), or fix that velocity";
  } else if (model == 2) {
    const std::int64_t L = static_cast<std::int64_t>(WALMOT.NODLIN) + 1;
    if (L < 1) return {};
    for (std::int64_t e = L; e <= NP; e += L)
      if (std::fabs(c3(CORD, 1, e)) >= 1e-10) writes(e, 1);
    if (first == 0) return {};
    text = "the radial expansion (MODMOT=2) takes lines of NODLIN + 1 = " + std::to_string(L) +
           " consecutive nodes and writes the x velocity (the source velocity) of the last node of each line "
           "(nodes " + std::to_string(L) + ", " + std::to_string(2 * L) + ", ...), which it moves, but " +
           node_text() + more() + overwrite +
           "; number each radial line from its first node, which stays, to its moving outer node with that "
           "velocity fixed, or set NODLIN to the nodes of a line less one";
  } else if (model == 3) {
    const std::int64_t Na = WALMOT.NODACR;
    if (Na < 2 || 2 * Na + 2 > NP) return {};
    for (std::int64_t i = 0; i <= Na - 2; ++i)
      for (int k = 1; k <= 2; ++k) writes(NP - 2 * Na + i, k), writes(NP - Na + 1 + i, k);
    if (first == 0) return {};
    text = "the two pulsating inflow sections (MODMOT=3) are the last 2 (NODACR + 1) = " + std::to_string(2 * Na + 2) +
           " nodes (nodes " + std::to_string(NP - 2 * Na - 1) + "-" + std::to_string(NP - Na - 1) + " and " +
           std::to_string(NP - Na) + "-" + std::to_string(NP) +
           "), and the motion writes both velocities of every inner node of each section, but " + node_text() +
           more() + overwrite +
           "; place the two sections last in the node list, their velocities fixed, or fix that velocity";
  } else if (model == 1 && WALMOT.WMP30 == 1 && NSTAC == 0) {
    const std::int64_t N = WALMOT.NODLIN;
    if (N < 1 || N > NP - 1) return {};
    for (std::int64_t i = 1; i <= N; ++i) writes(i, 2), writes(NP - N - 1 + i, 2);
    if (first == 0) return {};
    auto range = [](std::int64_t a, std::int64_t b) {
      return a == b ? "node " + std::to_string(a) : "nodes " + std::to_string(a) + "-" + std::to_string(b);
    };
    text = "the pulsating inflow row (MODMOT=1, WMP30=1) writes the y velocity of " + range(1, N) + " and " +
           range(NP - N, NP - 1) + " (NODLIN = " + std::to_string(N) + "), but " + node_text() + more() + overwrite +
           "; number the two rows so, their y velocities fixed, or fix that velocity";
  } else {
    return {};
  }
  *NODE = static_cast<std::int32_t>(first);
  *CODE = which;
  return text;
}

void read_const_txt(double C[4]) {
  std::string error;
  fio::OpenSpec how;
  how.path = CONST_FILE;
  how.status = fio::Status::Old;
  if (!fio::open_unit(CONST_UNIT, how, &error))
    fatal(std::string("CANNOT READ THE WALL-MOTION CONSTANTS: FILE ") + CONST_FILE + " CANNOT BE OPENED (" +
              error + ")",
          EXIT_INPUT);
  std::string line;
  for (int i = 0; i < 4; ++i) {
    for (;;) {
      if (!fio::read_record(CONST_UNIT, line)) {
        const long got = fio::records_read(CONST_UNIT);
        fio::close_unit(CONST_UNIT);
        char text[200];
        std::snprintf(text, sizeof text, "FILE %s ENDS AFTER %ld RECORDS: VALUE C%d OF THE FOUR IS MISSING",
                      CONST_FILE, got, i + 1);
        fatal(text, EXIT_INPUT);
      }
      bool null = false;
      const std::string item = first_item(line, &null);
      const long record = fio::records_read(CONST_UNIT);
      char text[240];
      if (null) {
        fio::close_unit(CONST_UNIT);
        std::snprintf(text, sizeof text, "FILE %s, RECORD %ld: NO VALUE FOR C%d", CONST_FILE, record, i + 1);
        fatal(text, EXIT_INPUT);
      }
      if (item.empty()) continue;  // a blank record: the value is on a later one
      double v = 0.0;
      if (!fio::parse_real_field(item, 0, v) || !std::isfinite(v)) {
        fio::close_unit(CONST_UNIT);
        std::snprintf(text, sizeof text, "FILE %s, RECORD %ld: \"%.40s\" IS NOT A NUMBER (VALUE C%d)", CONST_FILE,
                      record, item.c_str(), i + 1);
        fatal(text, EXIT_INPUT);
      }
      C[i] = v;
      break;
    }
  }
  fio::close_unit(CONST_UNIT);
}

void MOVWAL(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double& T,
            std::int32_t NP, double* VMESH, double DT, std::int32_t& NSTAC, const double* ZADVR, double NU,
            std::int32_t K, std::int32_t NUMZAD, const std::int32_t* NZAD) {
  debug_name("MOVWAL");
  const std::int32_t model = WALMOT.MODMOT;
  if (model == 11) {
    compression_cycle(GNODE, CORD, CCORD, ID, NP, DT, K);
    return;
  }
  if (model == 0 || model == 4) return;
  if (model == 3) {
    inflow_sections(GNODE, CORD, T, NP);
    return;
  }
  if (model == 5) {
    channel_with_bumps(GNODE, CORD, CCORD, ID, T, NP, VMESH, DT, NZAD, NUMZAD);
    return;
  }
  if (model == 2) {
    radial_expansion(GNODE, CORD, CCORD, T, NP, VMESH, DT, NSTAC, NU, K);
    return;
  }
  if (NSTAC == 1) return;
  dilation(GNODE, CORD, CCORD, ID, T, NP, VMESH, DT, ZADVR, NZAD, NUMZAD);
}

void MOVC02(double* GNODE, const double* CORD, double* CCORD, const std::int32_t*, double& T,
            std::int32_t NP, double* VMESH, double DT, std::int32_t& NSTAC, const double*, double NU,
            std::int32_t K) {
  radial_expansion(GNODE, CORD, CCORD, T, NP, VMESH, DT, NSTAC, NU, K);
}

void MOVC03(double* GNODE, const double* CORD, double T, std::int32_t NP) {
  inflow_sections(GNODE, CORD, T, NP);
}

void MOVC05(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double T,
            std::int32_t NP, double* VMESH, double DT, const std::int32_t* NZAD, std::int32_t NUMZAD) {
  channel_with_bumps(GNODE, CORD, CCORD, ID, T, NP, VMESH, DT, NZAD, NUMZAD);
}

void MOVC11(double* GNODE, const double* CORD, double* CCORD, const std::int32_t* ID, double,
            std::int32_t NP, double*, double DT, std::int32_t, const double*, double, std::int32_t K) {
  compression_cycle(GNODE, CORD, CCORD, ID, NP, DT, K);
}

bool radial_expansion_restarts_clock(std::int32_t NETIP, std::int32_t K) {
  return NETIP == 2 && WALMOT.MODMOT == 2 && K == 2;
}

bool inflow_row_runs(std::int32_t NETIP, std::int32_t NSTAC) {
  return NETIP == 2 && WALMOT.MODMOT == 1 && WALMOT.WMP30 == 1 && NSTAC == 0;
}

namespace {

// Word offsets of the prescribed entries' current values in GNODE and the
// values they held before the step wrote its own.
std::vector<std::int64_t> prescribed_words;
std::vector<double> replaced_values;

void write_prescribed_values(StepContext& s, double T) {
  const ICONTR& ic = *s.ic;
  ZADVRE(s.GNODE, s.ZADVR, s.NZAD, s.TABF, T, s.ITFMAX, ic.NTABFT, ic.IIZLAZ, ic.NUMZAD, ic.NPT, s.CORD);
  if (inflow_row_runs(ic.NETIP, ic.NSTAC)) inflow_row(s.GNODE, T, ic.NPT, s.ZADVR, ic.NUMZAD);
}

}  // namespace

void prescribed_values_at_step(StepContext& s, double DT) {
  const ICONTR& ic = *s.ic;
  const std::int64_t NP = ic.NPT;
  prescribed_words.clear();
  auto word = [](std::int64_t node, std::int64_t dof) { return 1 + 2 * ((dof - 1) + 6 * (node - 1)); };
  for (std::int64_t i = 0; i < ic.NUMZAD; ++i) {
    const std::int64_t node = s.NZAD[3 * i], dof = s.NZAD[3 * i + 1];
    if (node >= 1 && node <= NP && dof >= 1 && dof <= 6) prescribed_words.push_back(word(node, dof));
  }
  const std::int64_t N = WALMOT.NODLIN;
  if (inflow_row_runs(ic.NETIP, ic.NSTAC) && N > 0 && N <= ic.NUMZAD && N <= NP - 1)
    for (std::int64_t i = 1; i <= N; ++i) {
      prescribed_words.push_back(word(i, 2));
      prescribed_words.push_back(word(NP - N - 1 + i, 2));
    }
  if (ic.KKORAK == 1 && ic.NSTAC == 0) write_prescribed_values(s, s.rc->VVREME - DT);
  replaced_values.resize(prescribed_words.size());
  for (std::size_t i = 0; i < prescribed_words.size(); ++i) replaced_values[i] = s.GNODE[prescribed_words[i]];
  write_prescribed_values(s, s.rc->VVREME);
}

void keep_previous_prescribed(StepContext& s) {
  if (s.ic->NSTAC != 0) return;
  for (std::size_t i = 0; i < prescribed_words.size(); ++i)
    s.GNODE[prescribed_words[i] - 1] = replaced_values[i];
}

void MOVWAL_step(StepContext& s, IterationState&) {
  ICONTR& ic = *s.ic;
  RCONTR& rc = *s.rc;
  const double NU = rc.AMI / rc.GUSM;
  MOVWAL(s.GNODE, s.CORD, s.CCORD, motion_numbering(s), rc.VVREME, ic.NPT, s.VMESH, s.step.DT, ic.NSTAC,
         s.ZADVR, NU, ic.KKORAK, ic.NUMZAD, s.NZAD);
}

}  // namespace golt
