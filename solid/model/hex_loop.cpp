// INTGKH and SOLHEX: the elastic hexahedral loop of the solid model, for the
// solid (kind 2, the fixed matrix of E = 10, NU = 0.49) and for the region
// beside it (kind 1, ELAS6(1.0E8, 0.49)).
//
// K_e = sum over 2 x 2 x 2 Gauss-Legendre points (the single-precision
// abscissae and weights of the hexahedron table) of w_i w_j w_k DET B^T D B,
// with DET and the global derivatives from FUNHEX. Only 8-node elements are
// integrated: for 9 nodes the kernel would take the first nine of its
// 21-node functions, which do not sum to one.
#include <string>

#include "base/common_records.hpp"
#include "base/platform/stop.hpp"
#include "elements/kernels/gauss_tables.hpp"
#include "elements/kernels/hexahedron.hpp"
#include "solid/model/elastic_matrix.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/element_loops.hpp"

namespace golt {

namespace {

// The matrix of E = 10 and NU = 0.49 that INTGKH holds as constants.
constexpr double FIXED_D11 = 171.14093959731525;
constexpr double FIXED_D12 = 164.42953020134212;
constexpr double FIXED_D44 = 3.3557046979865763;

constexpr double REGION_E = 1.0e8;
constexpr double REGION_NU = 0.49;

void fixed_matrix(double* D) {
  for (int k = 0; k < 36; ++k) D[k] = 0.0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) D[i + 6 * j] = (i == j) ? FIXED_D11 : FIXED_D12;
  for (int i = 3; i < 6; ++i) D[i + 6 * i] = FIXED_D44;
}

void hex_loop(const SolidLoopArgs& a, std::int32_t kind, const double* D, const char* who) {
  check_hex_loop_nodes(who, a.NNOD);
  solidloop::check_element_rows(who, a);
  solidloop::start_system(a);
  static solidloop::Element el;
  static HexPoint h;
  // The kernel also forms velocity and temperature gradients; the solid has
  // none, so it reads zero nodal values.
  static const double zero_values[4 * MAX_HEX_NODES + 8] = {};
  const int nnod = a.NNOD;
  const int nd = 3 * nnod;
  const int ng = 2;
  h.X = el.X;
  h.U = zero_values;
  h.KFIX = 0;
  h.UPW = 0;
  h.NNOD = nnod;
  h.LANG = LANGUG.ISRPS;
  h.LISTING = a.IIZLAZ;
  // The kernel's report reads node numbers from rows of NNOD + 1 words.
  h.NEL = (a.NDIM == nnod) ? a.NEL : nullptr;
  for (std::int32_t e = 1; e <= a.NET; ++e) {
    if (solidloop::element_kind(a, e) != kind) continue;
    solidloop::gather(a, e, el);
    h.IEL = e;
    const double extent = solidloop::element_extent(el.X, solidloop::XROWS, nnod, 3);
    for (int i = 1; i <= ng; ++i)
      for (int j = 1; j <= ng; ++j)
        for (int k = 1; k <= ng; ++k) {
          h.R = hex_gauss_point(ng, i);
          h.S = hex_gauss_point(ng, j);
          h.T = hex_gauss_point(ng, k);
          FUNHEX(h);
          solidloop::check_point_det(who, e, h.DET, extent);
          const double w = hex_gauss_weight(ng, i) * hex_gauss_weight(ng, j) *
                           hex_gauss_weight(ng, k) * h.DET;
          solidloop::strain_displacement(h.GD, nnod, el.B);
          INTEGK(el.SP, el.B, D, el.LM, w, nd, 6, 6);
        }
    solidloop::assemble(a, el, nd);
  }
}

}  // namespace

void check_hex_loop_nodes(const char* who, std::int32_t NNOD) {
  if (NNOD == 8) return;
  if (NNOD == 9)
    fatal(std::string(who) + ": 9 NODES PER ELEMENT: ONLY 8-NODE HEXAHEDRA ARE INTEGRATED "
                             "(THE 21-NODE FUNCTIONS CUT TO 9 NODES DO NOT SUM TO ONE)",
          EXIT_INPUT);
  fatal(std::string(who) + ": " + std::to_string(NNOD) +
            " NODES PER ELEMENT: ONLY 8-NODE HEXAHEDRA ARE INTEGRATED",
        EXIT_INPUT);
}

void INTGKH(const SolidLoopArgs& a) {
  static double D[36];
  fixed_matrix(D);
  hex_loop(a, KIND_SOLID, D, "INTGKH");
}

void SOLHEX(const SolidLoopArgs& a) {
  static double D[36];
  ELAS6(D, REGION_E, REGION_NU);
  hex_loop(a, KIND_REGION, D, "SOLHEX");
}

}  // namespace golt
