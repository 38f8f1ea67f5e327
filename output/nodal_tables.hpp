// PRNODE: the nodal result tables of a converged step on the listing.
#pragma once
#include <cstdint>

namespace golt {

// Six tables (velocities x1-x3, pressure, temperature, electric potential)
// of the current values, four nodes to a line; IFORM = 1 fixed-point
// values, otherwise exponent form. Headings by ISRPS (1 English, 0 the
// second language, otherwise none).
void PRNODE(const double* GNODE, std::int32_t IIZLAZ, std::int32_t IDPRIT, std::int32_t ISRPS,
            std::int32_t NP, const double* SHEAR, std::int32_t IFORM);

// The heading lines of table `kind` (1-6) in a language (1 English, 0 the
// second language).
const char* prnode_title(int kind, int isrps);
const char* prnode_columns(int kind, int isrps);

}  // namespace golt
