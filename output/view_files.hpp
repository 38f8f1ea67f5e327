// View files of spatial results (POSOUT): one file per quantity in the
// parsed view format of the Gmsh post-processor, each holding one view whose
// items are the mesh elements, drawn on the input coordinates with the
// quantity at their corners.
//
// Every element is written as the view element of its kind: a tetrahedron
// (SS, VS) through its four corners, a prism (an 8-node row whose fourth node
// repeats the third, SI) through words 1 2 3 5 6 7, a hexahedron (SH, VH)
// through its eight corners.
#pragma once
#include <cstdint>

namespace golt {

// Writes, by NDIM: 4, 5 VectorVelocity, Pressure, Temperature, ShearStress;
// 8, 11 EffectiveVelocity, Pressure, Temperature, ShearStress; 10
// EffectiveVelocity, Pressure; 21 "EffectiveVelocity.pos" (no step text,
// rewritten at every call), Pressure, Temperature, ShearStress. Any other
// NDIM writes nothing. PENALT, ID and SILE are not read.
void POSOUT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, double PENALT, const std::int32_t* ID,
            const double* SHEAR, const double* SILE, std::int32_t KKORAK);

// The writers, each one view file. GNODE(2,6,NP), NEL(NDIM+1,NET), CORD(3,NP).
void POSVVL(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* ID, std::int32_t KKORAK);
void POSEVT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* ID, std::int32_t KKORAK);
void POSPRT(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, std::int32_t KKORAK);
void POSTMP(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, std::int32_t KKORAK);
void POSSHR(const double* SHEAR, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD, const std::int32_t* ID, std::int32_t KKORAK);
void POSEFV(const double* GNODE, std::int32_t NP, const std::int32_t* NEL, std::int32_t NET,
            std::int32_t NDIM, const double* CORD);

}  // namespace golt
