// The mesh part of the graphics file, an I-DEAS universal file.
//
// Written once after the whole deck has been read (and at the start of every
// per-step universal file): TGRAFC rewinds the unit and writes the node
// dataset 15, TGRBFC the constraint dataset 757, TGRELE the element dataset
// 71 (plane elements through TGREL2). Nothing but datasets: the wall-motion
// parameters go to the listing's echo of their cards.
#pragma once
#include <cstdint>

namespace golt {

// CORD (3,NP): rewind IUNIT, dataset 15 (the file's first line is its
// delimiter, whatever wall motion the deck selects).
void TGRAFC(const double* CORD, std::int32_t NP, std::int32_t IUNIT);

// Dataset 757: per node six flags, 1 where ID(k,N) = 0. CORD is not read.
void TGRBFC(const double* CORD, std::int32_t NP, std::int32_t IUNIT, const std::int32_t* ID);

// Dataset 71 of the element table NEL (NDIM+1, NET): plane problems
// (NETIP 2) through TGREL2, spatial ones (NETIP 3) here, others nothing.
// ONE is not read.
void TGRELE(const std::int32_t* NEL, std::int32_t& NP2DMX, std::int32_t NET, std::int32_t ONE,
            std::int32_t IUNIT, std::int32_t NETIP, std::int32_t NDIM);

// Dataset 71 of plane elements NFIRST..NLAST with NNODE nodes each; the
// arguments UNUSED1, UNUSED2, UNUSED3 are not read. NNODE is unchanged on return.
void TGREL2(const std::int32_t* NEL, std::int32_t& NNODE, std::int32_t NFIRST, std::int32_t NLAST,
            std::int32_t UNUSED1, std::int32_t UNUSED2, std::int32_t IUNIT, std::int32_t UNUSED3,
            std::int32_t NDIM);

// The words of spatial element row `el` (NEL row of NDIM + 1 words) that
// dataset 71 lists for it, in its order, into words[0..19]; returns their
// count and sets *descriptor (when not null) to the element descriptor of
// the record. A 5-node cell is written as four records; this gives the first
// (corners 1, 2, 3 and the centre node 5).
int spatial_element_words(const std::int32_t* el, std::int32_t NP2DMX, std::int32_t NDIM, int* words,
                          int* descriptor = nullptr);

// The spatial part of TGRELE alone (no NETIP test).
void write_spatial_elements(const std::int32_t* NEL, std::int32_t NP2DMX, std::int32_t NET,
                            std::int32_t IUNIT, std::int32_t NDIM);

}  // namespace golt
