// Shared pieces of the plane element routines (ELEM2D, FORC2D, PRES2D,
// WSS2D): the element layout of 3N + 4 unknowns, the gather of one element's
// values from the node records, and the checks of the element kind.
//
// Element layout (N = 4 or 9 nodes): rows 0..N-1 the x (radial) velocity u,
// N..2N-1 the y velocity v, 2N..2N+3 the corner pressures, 2N+4..3N+3 the
// temperature, 0-based here. Every array below is sized for the 9-node
// element (31 unknowns) and only its first 3N + 4 entries are used.
#pragma once
#include <cstdint>

#include "base/step_context.hpp"
#include "elements/loop/layout.hpp"
#include "elements/record_index.hpp"

namespace golt::plane {

inline constexpr int MAXN = 9;
inline constexpr int MAXND = 3 * MAXN + 4;

inline constexpr int row_u(int /*N*/, int j) { return j; }
inline constexpr int row_v(int N, int j) { return N + j; }
inline constexpr int row_p(int N, int k) { return 2 * N + k; }
inline constexpr int row_t(int N, int j) { return 2 * N + 4 + j; }

// GNODE(i,k,n), ID(k,n) (elements/loop/layout.hpp).
using loop::gnode;
using loop::id_of;
using loop::zero_blocks;

// The plane layout of the loop scaffolding: two velocity components and
// four corner pressures.
inline constexpr loop::Layout layout(int N) { return loop::Layout{N, 2, 4}; }

// One element's values in the element layout.
struct ElementValues {
  double UC[MAXND];          // current values
  double UO[MAXND];          // previous-step values
  double X[MAXN], Y[MAXN];   // current coordinates (X the radius when axisymmetric)
  double VM[2 * MAXN];       // mesh velocities, x block then y block
  std::int32_t LM[MAXND];    // equation numbers, 0 = none
  std::int32_t node[MAXN];   // node numbers
};

// Fills `v` for element e (1-based) from the node records of `s`: UC and UO
// from GNODE(2,.) and GNODE(1,.), X and Y from CCORD, LM from ID when
// `with_lm`, VM from VMESH when `with_vm`. Unused entries are zero.
void gather_element(const StepContext& s, std::int32_t e, int N, bool with_lm, bool with_vm,
                    ElementValues& v);

// Which kinds of rows of the element layout carry equations anywhere in the
// mesh: the flow rows (u, v, p) and the temperature rows (none in a flow-only
// problem, INDFL = 1; only they in a heat-only one, INDFL = 2). Assembly
// drops every row and column without an equation, so a loop need not form
// the rows, nor the blocks that feed only them, of a kind that has none.
struct LiveRows {
  bool flow = false;
  bool heat = false;
};
LiveRows live_rows(const StepContext& s);

// Stops the run with a message naming `who` when the element kind or the
// Gauss order cannot be integrated: N must be 4 or 9, NDES = 3N + 4 and the
// Gauss order 2 or 3.
void check_plane_element(const char* who, std::int32_t N, std::int32_t NDES, std::int32_t NGAUSS);

// Material m (1-based) of element e, checked against the material table.
std::int32_t element_material(const StepContext& s, std::int32_t e, int N, const char* who);

// The side of the parent square whose two corners are nodes a and b (either
// order) of an element row: 0 {1,4} r = +1, 1 {2,3} r = -1, 2 {1,2} s = +1,
// 3 {3,4} s = -1; -1 when a and b are not the two ends of one side.
int side_of(const std::int32_t* nel_row, std::int32_t a, std::int32_t b);


}  // namespace golt::plane
