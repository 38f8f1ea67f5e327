/*
 * Reads and sets single integer words and converts the title.
 */
#include "base/control_blocks.hpp"

namespace golt {

std::int32_t IGETW(const std::int32_t* IA, std::int64_t I) { return IA[I - 1]; }

void ISETW(std::int32_t& I, std::int32_t J) { I = J; }

void PAKTIT(std::int32_t* IA, const std::string& TEXT) {
  // Blanks pad a short title and text past 80 is dropped; the unsigned cast keeps codes 128-255
  // from going negative.
  for (std::size_t i = 0; i < 80; ++i)
    IA[i] = i < TEXT.size() ? static_cast<unsigned char>(TEXT[i]) : static_cast<unsigned char>(' ');
}

void UNPTIT(const std::int32_t* IA, std::string& TEXT) {
  TEXT.assign(80, ' ');
  for (std::size_t i = 0; i < 80; ++i) TEXT[i] = static_cast<char>(IA[i] & 0xFF);
}

}  // namespace golt
