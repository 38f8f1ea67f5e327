// The argument list of the spatial element loops as one struct: the shared
// problem arrays as views (with their extents) and the scalars, each field
// named as in the list, its place in the positional list in brackets. The
// routines that take this list read the fields they need and say which;
// fields not listed here are added when a routine first reads them.
#pragma once
#include <cstdint>
#include <span>

#include "base/work_array.hpp"

namespace golt {

struct SpatialLoopList {
  RView3 GNODE;                  // [1] (2, 6, NP) node records
  IView2 NEL;                    // [5] (NDIM + 1, NET) element rows
  IView2 IDKOD;                  // [6] (6, NP): the codes as read mark the wall nodes
                                 //     (in place of ID, which the passes renumber)
  IView2 NGPSIL;                 // [7] (8, MAXSIL) face-load records: element, the four
                                 //     nodes of the face, the time function of its pressure
  RView2 CCORD;                  // [9] (3, NP) current coordinates
  RView2 SKE;                    // [10] (ND, ND) element matrix, column by column
  RView2 SILE;                   // [12] (NETIP, NP) nodal fluid forces
  std::int32_t NGAUSS = 0;       // [13] Gauss points per direction, 1 to 5
  std::span<const std::int32_t> ITFMAX;  // [14] (NTABFT) points of the time functions
  std::span<const double> TABF;  // [15] (2, NTABFT, *) (t, f) points of the time functions
  double GUSM = 0.0;             // [16] density
  std::int32_t NETIP = 0;        // [19] 2 plane, 3 spatial
  std::int32_t IIZLAZ = 0;       // [20] listing unit
  double AMI = 0.0;              // [21] viscosity
  double BETA = 0.0;             // [23] expansion coefficient of the body force
  double TETAO = 0.0;            // [24] its reference temperature term
  double FB2 = 0.0;              // [25] body acceleration of the main loops' x rows (GX)
  double FB3 = 0.0;              // [26] ... of the y rows (GY)
  std::int32_t NUMZAD = 0;       // [27] prescribed-value records
  std::int32_t NP = 0;           // [28] nodes
  std::int32_t NDIM = 0;         // [29] nodes in an element row
  std::int32_t MAXSIL = 0;       // [30] face-load records
  std::int32_t NET = 0;          // [33] elements
  std::int32_t ND = 0;           // [34] order of the element matrix
  std::int32_t NTABFT = 0;       // [38] time functions
  double PENALT = 0.0;           // [39] penalty factor
  std::int32_t NSTAC = 0;        // [41] 0 transient, otherwise steady
  double TIME = 0.0;             // [42] current time
  double DT = 0.0;               // [43] time step
  std::span<std::int32_t> INDEL; // [44] (NP) wall-face count per node
  IView2 NZAD;                   // [46] (3, NUMZAD) prescribed values: node, code, function
  std::span<const double> ZADVR; // (NUMZAD) the values of those records (times their functions)
  std::int32_t IUPW = 0;         // [47] upwind switch of the kernel
  RView2 VMESH;                  // [48] (3, NP) mesh velocity
  std::int32_t IALE = 0;         // [49] 1: convection relative to the mesh
  RView2 FSHEAR;                 // (3, NP) nodal shear forces, an output of its own
  double GZ = 0.0;               // body acceleration of the z rows (the main loops' GZ)
  // The time scheme of a transient call (NSTAC = 0), as the step's loops
  // take it (elements/loop/time_term.hpp): A0 (U - U*) / DT, U* = GNODE(1) +
  // BETA (GNODE(1) - UPREV2). The default is backward Euler (A0 = 1, BETA =
  // 0, no UPREV2); a BDF2 step gives TIMSCH's A0 and BETA and its UPREV2.
  struct TimeScheme {
    double A0 = 1.0;
    double BETA = 0.0;
    const double* UPREV2 = nullptr;  // (6, NP) the state two steps back
  } SCHEME;
};

}  // namespace golt
