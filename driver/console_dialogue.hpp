// The console file dialogue and the listing banner.
//
// The program takes no arguments: before the first card the deck reader asks
// on the console for the input deck (default "golt.dat"), the listing (default
// base + ".lst") and the graphics file (default base + ".unv"), where the base
// is the deck name up to its first point. An output file that exists already is
// either deleted and made anew or kept, and then another name is asked for.
// PRBANR writes the banner at the head of the listing; ZATVOF closes what input
// no longer needs.
//
// Answers are read from standard input line by line, so a pipe works
// (`printf 'deck.dat\n\n\n\n\n' | golt`: deck, listing, its existing-file
// question, graphics file, its question; a fresh directory reads only the first
// three). The end of standard input at a prompt is a fatal input error, never an
// empty answer: an empty answer to the existing-file question deletes the file.
// An existing output file is replaced only once every answer has been given.
// A name longer than 20 characters, an output name that is the open deck or the
// other output file, or one that cannot be created is refused with a message
// and asked for again.
#pragma once
#include <cstdint>
#include <string>

namespace golt {

inline constexpr int FILNAM_LENGTH = 20;   // the name buffer
inline constexpr int DEFNAM_LENGTH = 24;   // the default output names

// Asks for the deck name, derives the default output names and opens the deck
// on IULAZ (57) as an existing formatted sequential file.
void OTVORI(std::int32_t ISRPS, std::int32_t IULAZ, std::string& FILNAM, std::string& NAMLST,
            std::string& NAMUNV, std::int32_t& LNAM);
// Asks for the listing name (default NAMLST) and opens it on IIZLAZ (56): a
// new file, or, when the user lets an existing one go, its replacement under a
// temporary name until OTVGRA has its answer.
void OTVIZL(std::int32_t ISRPS, std::int32_t IIZLAZ, std::string& FILNAM, const std::string& NAMLST,
            std::int32_t LNAM);
// Asks for the graphics-file name (default NAMUNV) and opens it on IGRAF
// (59); the language comes from record LANGUG. The last answer of the
// dialogue: the new listing (unit 56) and graphics file now replace the old
// files the user let go.
void OTVGRA(std::string& FILNAM, const std::string& NAMUNV, std::int32_t LNAM, std::int32_t IGRAF);
// Writes the banner to the listing.
void PRBANR(std::int32_t ISRPS, std::int32_t IIZLAZ);
// Closes unit 1; with IFL1 = 1 also IUNIT, with IFL2 = 1 also unit 18 (all kept).
void ZATVOF(std::int32_t IDUM, std::int32_t IFL1, std::int32_t IFL2, std::int32_t IUNIT);
// The existing-file question for the file open on IUNIT: IFLAG = 1 when the
// answer deleted it, 2 when it was kept.
void BRIS(const std::string& FILNAM, std::int32_t IUNIT, std::int32_t& IFLAG);
// Default names from the deck name: base + ".lst", base + ".unv", LNAM = the
// base length + 4.
void DERNAM(const std::string& FILNAM, std::string& NAMLST, std::string& NAMUNV, std::int32_t& LNAM);

// One console answer (a line of standard input without its line end). The end
// of standard input stops the run with a message naming the question, and
// WHY_AT_END after it.
std::string console_answer(const char* question, const std::string& why_at_end = {});

}  // namespace golt
