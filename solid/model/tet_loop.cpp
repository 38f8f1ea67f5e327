// SOLLPT and SOLTLP: the elastic tetrahedral loop of the solid model, for
// the solid (kind 2) and for the region beside it (kind 1).
//
// K_e = sum over the rule's points of W DET B^T D B, D = ELAS6(1.0E6, 0.49),
// B from the global derivatives of the kernel of the node count (FUNTE4,
// FUNTE5, FUNTE8, FUNT10, FUNT11); the 5-node element takes the 5-point rule
// TETG5 (its bubble is cubic), every other count the 4-point rule TETG4.
#include <string>

#include "base/platform/stop.hpp"
#include "elements/kernels/tet10.hpp"
#include "elements/kernels/tet4.hpp"
#include "elements/kernels/tet5.hpp"
#include "elements/kernels/tet8.hpp"
#include "elements/kernels/tet_rules.hpp"
#include "solid/model/elastic_matrix.hpp"
#include "solid/model/element_loop_parts.hpp"
#include "solid/model/element_loops.hpp"

namespace golt {

namespace {

using TetKernel = void (*)(const TetIn&, TetOut&);

TetKernel kernel_for(std::int32_t nnod) {
  switch (nnod) {
    case 4: return FUNTE4;
    case 5: return FUNTE5;
    case 8: return FUNTE8;
    case 10: return FUNT10;
    case 11: return FUNT11;
    default: return nullptr;
  }
}

constexpr double TET_E = 1.0e6;
constexpr double TET_NU = 0.49;

void tet_loop(const SolidLoopArgs& a, std::int32_t kind, const char* who) {
  check_tet_loop_nodes(who, a.NNOD);
  solidloop::check_element_rows(who, a);
  solidloop::start_system(a);
  static double D[36];
  ELAS6(D, TET_E, TET_NU);
  static solidloop::Element el;
  static TetIn in;
  static TetOut out;
  const int nnod = a.NNOD;
  const int nd = 3 * nnod;
  const TetKernel kernel = kernel_for(nnod);
  const bool five = nnod == 5;
  const int points = five ? 5 : 4;
  in.X = el.X;
  in.V = nullptr;
  in.NNOD = nnod;
  for (std::int32_t e = 1; e <= a.NET; ++e) {
    if (solidloop::element_kind(a, e) != kind) continue;
    solidloop::gather(a, e, el);
    in.NBREL = e;
    const double extent = solidloop::element_extent(el.X, solidloop::XROWS, nnod, 3);
    for (std::int32_t k = 1; k <= points; ++k) {
      double w = 0.0;
      if (five)
        TETG5(in.R, in.S, in.T, w, k);
      else
        TETG4(in.R, in.S, in.T, w, k);
      kernel(in, out);
      solidloop::check_point_det(who, e, out.DET, extent);
      solidloop::strain_displacement(&out.G[0][0], nnod, el.B);
      INTEGK(el.SP, el.B, D, el.LM, w * out.DET, nd, 6, 6);
    }
    solidloop::assemble(a, el, nd);
  }
}

}  // namespace

void check_tet_loop_nodes(const char* who, std::int32_t NNOD) {
  if (kernel_for(NNOD) == nullptr)
    fatal(std::string(who) + ": NO TETRAHEDRAL KERNEL FOR " + std::to_string(NNOD) +
              " NODES PER ELEMENT (4, 5, 8, 10 OR 11)",
          EXIT_INPUT);
}

void SOLLPT(const SolidLoopArgs& a) { tet_loop(a, KIND_SOLID, "SOLLPT"); }

void SOLTLP(const SolidLoopArgs& a) { tet_loop(a, KIND_REGION, "SOLTLP"); }

}  // namespace golt
