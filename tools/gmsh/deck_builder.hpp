// golt-gmsh's deck from a Gmsh mesh and a case file: the cards of a deck
// that golt runs as it stands (docs/DECKS.md, section 12 says what each key
// and group kind becomes), and the console summary of what each group became.
#pragma once
#include <string>
#include <vector>

#include "tools/gmsh/case_file.hpp"
#include "tools/gmsh/gmsh_mesh.hpp"

namespace golt::gmshdeck {

struct BuiltDeck {
  std::vector<std::string> lines;     // the deck, comment cards included
  std::vector<std::string> summary;   // one line a group, then the notes
};

// Refuses (InputError) what cannot make a sound deck: element kinds golt
// cannot run, groups the case names and the mesh lacks, boundary faces in
// no group (unless the case takes them open), values that do not fit.
BuiltDeck build_deck(const GmshMesh& mesh, const Case& c);

// A real in a fixed-column field of WIDTH columns, with its decimal point:
// the shortest form that reads back to the same double, else the closest
// that fits (EXACT false then).
std::string real_field(double v, int width, bool* exact = nullptr);
// A value of a free-layout card: the shortest form that reads back exactly.
std::string free_real(double v);

}  // namespace golt::gmshdeck
