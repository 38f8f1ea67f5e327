// A Gmsh mesh as golt-gmsh needs it: the nodes, the elements of every
// dimension with the entity that holds them, and the physical groups with
// their names and entities. Read through the Gmsh C++ API (formats 2.2 and
// 4.1, ASCII and binary); this is the only file that includes gmsh.h.
#pragma once
#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace golt::gmshdeck {

// Element kinds by their Gmsh type numbers.
enum GmshType : int {
  LINE2 = 1, TRI3 = 2, QUAD4 = 3, TET4 = 4, HEX8 = 5, PRISM6 = 6, PYRAMID5 = 7, LINE3 = 8, TRI6 = 9,
  QUAD9 = 10, TET10 = 11, HEX27 = 12, PRISM18 = 13, PYRAMID14 = 14, POINT1 = 15, QUAD8 = 16, HEX20 = 17,
  PRISM15 = 18, PYRAMID13 = 19
};

struct ElementBlock {
  int type = 0;
  int dim = 0;
  int entity = 0;                    // the elementary entity (dim, entity) that holds the block
  int nodes_per_element = 0;
  std::vector<std::size_t> tags;     // element tags
  std::vector<std::size_t> nodes;    // node tags, nodes_per_element a row
};

struct PhysicalGroup {
  int dim = 0, tag = 0;
  std::string name;                  // "" when the group has none
  std::vector<int> entities;
  // How the case file and the messages name it: its name, or its number.
  std::string label() const { return name.empty() ? std::to_string(tag) : name; }
};

struct GmshMesh {
  std::string file;
  std::string version;               // "2.2" or "4.1"
  bool binary = false;
  std::map<std::size_t, std::array<double, 3>> nodes;
  std::vector<ElementBlock> blocks;
  std::vector<PhysicalGroup> groups;
};

// Gmsh's name of an element type ("Tetrahedron 10", ...).
std::string gmsh_type_name(int type);
// The same for COUNT of them ("10-node tetrahedra").
std::string gmsh_type_name(int type, std::size_t count);

// Reads FILE; a missing, unreadable or cut file, one of another format or
// another version, or one without physical groups is refused (InputError
// naming the file).
GmshMesh read_gmsh_mesh(const std::string& file);

}  // namespace golt::gmshdeck
