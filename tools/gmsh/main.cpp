// golt-gmsh: writes a golt deck from a Gmsh mesh and a case file.
//
//   golt-gmsh CASE.toml [DECK]
//
// The case file names the mesh (mesh = "FILE.msh", relative to the case
// file's directory) and says what each physical group is (docs/DECKS.md,
// section 12). The deck (default: the case file's name with .dat) is written
// under a temporary name beside it and renamed once complete, so a refused
// input (status 2) leaves no deck, and an old deck of that name as it was.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "tools/gmsh/case_file.hpp"
#include "tools/gmsh/deck_builder.hpp"
#include "tools/gmsh/gmsh_mesh.hpp"
#include "tools/gmsh/input_error.hpp"

namespace fs = std::filesystem;
using namespace golt::gmshdeck;

#if defined(__SANITIZE_ADDRESS__)
// Gmsh's reader loses the elements it has made when a mesh file ends inside
// a section (its error path keeps no pointer to them). A sanitized build's
// leak check is told so, and still reports every leak of golt-gmsh's own.
extern "C" const char* __lsan_default_suppressions() { return "leak:libgmsh.so\n"; }
#endif

namespace {

const char* USAGE =
    "usage: golt-gmsh CASE.toml [DECK]\n"
    "  writes the golt deck of the mesh and the case file CASE.toml (DECK: default CASE.dat);\n"
    "  docs/DECKS.md, section 12, lists the case file's keys and group kinds.\n"
    "exit status: 0 written, 2 refused input, 1 an internal fault (no deck written on either)\n";

int refuse(const std::string& message) {
  std::cerr << "*** golt-gmsh: " << message << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::cout << USAGE;
      return 0;
    }
    if (!a.empty() && a[0] == '-' && a != "-") {
      std::cerr << "golt-gmsh: unknown option " << a << "\n" << USAGE;
      return 2;
    }
    names.push_back(a);
  }
  if (names.empty() || names.size() > 2) {
    std::cerr << USAGE;
    return 2;
  }
  const std::string case_path = names[0];
  const fs::path deck_path = names.size() == 2 ? fs::path(names[1]) : fs::path(case_path).replace_extension(".dat");
  try {
    const Case c = read_case_file(case_path);
    const fs::path mesh_path = fs::path(c.mesh).is_absolute() ? fs::path(c.mesh) : fs::path(case_path).parent_path() / c.mesh;
    std::error_code ec;
    for (const fs::path& p : {fs::path(case_path), mesh_path})
      if (fs::exists(deck_path, ec) && fs::equivalent(deck_path, p, ec))
        return refuse("the deck " + deck_path.string() + " would replace its own input " + p.string());
    const GmshMesh mesh = read_gmsh_mesh(mesh_path.string());
    const BuiltDeck deck = build_deck(mesh, c);

    const fs::path dir = deck_path.has_parent_path() ? deck_path.parent_path() : fs::path(".");
    const fs::path temporary = dir / ("." + deck_path.filename().string() + "." + std::to_string(getpid()) + ".tmp");
    {
      std::ofstream out(temporary);
      for (const std::string& line : deck.lines) out << line << '\n';
      out.flush();
      if (!out) {
        out.close();
        fs::remove(temporary, ec);
        return refuse("cannot write the deck " + deck_path.string());
      }
    }
    fs::rename(temporary, deck_path, ec);
    if (ec) {
      fs::remove(temporary, ec);
      return refuse("cannot write the deck " + deck_path.string());
    }
    for (const std::string& s : deck.summary) std::cout << s << "\n";
    std::cout << "deck written: " << deck_path.string() << " (" << deck.lines.size() << " lines)\n";
    return 0;
  } catch (const InputError& e) {
    return refuse(e.what());
  } catch (const std::exception& e) {
    // A fault of golt-gmsh itself: no deck, and a status apart from a
    // refused input's.
    std::cerr << "*** golt-gmsh: internal error: " << e.what() << " (no deck written)\n";
    return 1;
  }
}
