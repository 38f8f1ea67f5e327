// The console file dialogue and the listing banner.
//
// Run without names on the command line (driver/command_line.hpp opens names
// given there through the same routines), the deck reader asks before the
// first card on the console for the input deck (default "golt.dat"), the
// listing (default base + ".lst") and the graphics file (default base +
// ".unv"), where the base is the deck name up to its first point. An output file that exists already is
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
#include <initializer_list>
#include <string>
#include <string_view>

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

// The fixed names of the files the run itself writes or reads in the
// working directory, which the listing and the graphics file may not take
// (reserved_name): a file the run keeps under a fixed name of its own joins
// this list.
inline constexpr const char* RUN_OWN_FILE_NAMES[] = {"sparse.bin", "vFAI.txt", "INITIAL.UNV", "CONST.TXT",
                                                     "ZFLUID",     "EffectiveVelocity.pos",
                                                     // the restart file and its part written (restart_file.hpp)
                                                     "RESTART.BIN", ".RESTART.BIN.part"};

// Why PATH, as the name of an output file, would meet a file of the run's
// own in the working directory (RUN_OWN_FILE_NAMES, the unit files fort.N,
// the step files GOLTnnnn.UNV / .vtk, the view files "name nnnn.pos"); empty
// when it is free. A name in another directory is free.
std::string reserved_name(const std::string& path);
// True when both names denote the same file (the second may not exist yet).
bool same_file(const std::string& a, const std::string& b);
// Why PATH cannot be an output file of the run: blanks only, a name of the
// run's own, the file open on one of GUARDED_UNITS, an existing file that is
// not a regular file (a directory), a symbolic link to nothing, or a
// directory that is missing or cannot be written; empty when it can. Nothing
// is made: every name can be checked before the first file is.
std::string output_name_refusal(const std::string& path, std::initializer_list<std::int32_t> guarded_units);
// Opens the deck PATH on IULAZ; the reason it cannot be ("CANNOT OPEN INPUT
// FILE ..."), empty when open. A deck must be a regular file: a named pipe
// would wait, and a device (/dev/null) has no directory for the listing.
std::string open_deck_file(std::int32_t IULAZ, const std::string& path);
// Opens the output file PATH on UNIT: refused as output_name_refusal says,
// created when it does not exist, and, when it does, replaced (written under
// a temporary name until fio::commit_unit) if REPLACE_EXISTING(PATH) says so,
// else left alone with KEPT set. Returns the reason of a refusal or a
// failure to create or replace ("CANNOT CREATE FILE ..."), empty otherwise.
std::string open_output_file(std::int32_t unit, const std::string& path,
                             std::initializer_list<std::int32_t> guarded_units,
                             bool (*replace_existing)(const std::string& path), bool& kept);
// The default output names of a deck name of any length (DERNAM without the
// cut to the name buffer): base + ".lst", base + ".unv", LNAM = the base
// length + 4, the base ending at the first point of the file name itself.
void derive_default_names(std::string_view name, std::string& NAMLST, std::string& NAMUNV, std::int32_t& LNAM);
// The deck of the run as OTVORI or the command line opened it ("" before).
const std::string& deck_path_of_run();

// One console answer (a line of standard input without its line end). The end
// of standard input stops the run with a message naming the question, and
// WHY_AT_END after it.
std::string console_answer(const char* question, const std::string& why_at_end = {});

}  // namespace golt
