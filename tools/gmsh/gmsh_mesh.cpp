/*
 * Turns a mesh file into plain nodes, element blocks and groups in two stages. The header and the
 * tail of the file are first checked as raw bytes, which also records the version and the file
 * type; only then is the Gmsh library started and the model copied out entity by entity. The copy
 * is last checked for dangling node references and for missing groups. Failures the library throws
 * while reading become InputError, like the refusals made here.
 */
#include "tools/gmsh/gmsh_mesh.hpp"

#include <gmsh.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/gmsh/input_error.hpp"

namespace golt::gmshdeck {

namespace {

// The API keeps one model per process: it is opened and closed around one
// read, so that a refusal leaves nothing behind.
struct GmshSession {
  GmshSession() {
    // The last argument keeps Gmsh from reading the user's configuration files, so personal
    // settings cannot change how a mesh is read.
    gmsh::initialize(0, nullptr, false);
    gmsh::option::setNumber("General.Terminal", 0);
  }
  // Runs on a thrown refusal as well, so the library is closed on each way out of read_gmsh_mesh.
  ~GmshSession() { gmsh::finalize(); }
};

// The header: "$MeshFormat" then "version file-type data-size". The API
// reads any file it knows (a .geo script too, and older versions), so the
// format is checked here first.
void check_header(const std::string& file, GmshMesh& mesh) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) throw InputError(file + ": no such mesh file");
  if (!std::filesystem::is_regular_file(file, ec)) throw InputError(file + ": is not a regular file");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw InputError(file + ": cannot be opened");
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  // Binary mode keeps the carriage return of a CRLF file. The second line needs no such care,
  // since the stream extraction below takes it as white space.
  if (!first.empty() && first.back() == '\r') first.pop_back();
  if (first != "$MeshFormat")
    throw InputError(file + ", line 1: not a Gmsh mesh file (it does not begin with $MeshFormat); "
                            "write the mesh from gmsh as a .msh file (format 2.2 or 4.1)");
  std::istringstream fields(second);
  std::string version;
  int file_type = -1;
  fields >> version >> file_type;
  // Compared as text, so "4" or "4.10" is refused too.
  if (version != "2.2" && version != "4.1")
    throw InputError(file + ", line 2: mesh format version '" + version +
                     "': golt-gmsh reads versions 2.2 and 4.1 (gmsh: Mesh.MshFileVersion = 4.1 or 2.2, "
                     "or -format msh41 / msh22)");
  // A second line that stops after the version leaves file_type at -1 and is refused here.
  if (file_type != 0 && file_type != 1)
    throw InputError(file + ", line 2: file type '" + std::to_string(file_type) + "' is neither 0 (ASCII) nor 1 (binary)");
  mesh.version = version;
  mesh.binary = file_type == 1;
  // A complete file ends with the closing line of its last section.
  in.clear();
  // Reading the header of a very short file can set the end and fail bits; without the clear()
  // above, the seeks and the read would fail.
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The last line is short, so 256 bytes are enough; a file of 100 bytes is read whole.
  const std::streamoff back = std::min<std::streamoff>(size, 256);
  in.seekg(size - back);
  std::string tail(static_cast<std::size_t>(back), '\0');
  in.read(tail.data(), back);
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.pop_back();
  // With trailing line ends stripped, the text after the last newline is the last line; a tail
  // without a newline is taken whole.
  const std::size_t line_start = tail.find_last_of('\n');
  const std::string last = tail.substr(line_start == std::string::npos ? 0 : line_start + 1);
  if (last.rfind("$End", 0) != 0)
    throw InputError(file + ": the file is cut short (its last line is not the end of a section, $End...)");
}

}  // namespace

std::string gmsh_type_name(int type) {
  switch (type) {
    case LINE2: return "2-node line";
    case LINE3: return "3-node line";
    case TRI3: return "3-node triangle";
    case TRI6: return "6-node triangle";
    case QUAD4: return "4-node quadrangle";
    case QUAD8: return "8-node quadrangle";
    case QUAD9: return "9-node quadrangle";
    case TET4: return "4-node tetrahedron";
    case TET10: return "10-node tetrahedron";
    case HEX8: return "8-node hexahedron";
    case HEX20: return "20-node hexahedron";
    case HEX27: return "27-node hexahedron";
    case PRISM6: return "6-node prism";
    case PRISM15: return "15-node prism";
    case PRISM18: return "18-node prism";
    case PYRAMID5: return "5-node pyramid";
    case PYRAMID13: return "13-node pyramid";
    case PYRAMID14: return "14-node pyramid";
    case POINT1: return "point";
    default: return "element of gmsh type " + std::to_string(type);
  }
}

std::string gmsh_type_name(int type, std::size_t count) {
  std::string name = gmsh_type_name(type);
  if (count == 1) return name;
  // Drops "on" and adds "a": "10-node tetrahedron" becomes "10-node tetrahedra".
  if (name.size() > 6 && name.substr(name.size() - 6) == "hedron") return name.substr(0, name.size() - 2) + "a";
  // Only the fallback name contains "type"; its leading "element" is replaced, so type 21 reads
  // "elements of gmsh type 21".
  if (name.find("type") != std::string::npos) return name.replace(0, 7, "elements");
  return name + "s";
}

GmshMesh read_gmsh_mesh(const std::string& file) {
  GmshMesh mesh;
  mesh.file = file;
  check_header(file, mesh);
  GmshSession session;
  try {
    gmsh::open(file);
    std::vector<std::size_t> tags;
    std::vector<double> coord, parametric;
    // Dimension and tag -1 ask for the nodes of the whole model, and coord comes back flat as x,
    // y, z for each tag. Tags may have gaps, so the nodes go into a map by tag, not an array.
    gmsh::model::mesh::getNodes(tags, coord, parametric, -1, -1, true, false);
    for (std::size_t i = 0; i < tags.size(); ++i)
      mesh.nodes[tags[i]] = {coord[3 * i], coord[3 * i + 1], coord[3 * i + 2]};

    gmsh::vectorpair entities;
    gmsh::model::getEntities(entities);
    for (const auto& [dim, tag] : entities) {
      std::vector<int> types;
      std::vector<std::vector<std::size_t>> etags, ntags;
      // Asked for one entity at a time, so that each block knows its entity; physical groups list
      // entities, not elements, and this is the link between them.
      gmsh::model::mesh::getElements(types, etags, ntags, dim, tag);
      for (std::size_t k = 0; k < types.size(); ++k) {
        // An empty list would make the division below divide by zero.
        if (etags[k].empty()) continue;
        ElementBlock b;
        b.type = types[k];
        b.dim = dim;
        b.entity = tag;
        // For example, 40 node tags over 10 elements give 4. The count must be taken before the
        // moves below empty both arrays.
        b.nodes_per_element = static_cast<int>(ntags[k].size() / etags[k].size());
        b.tags = std::move(etags[k]);
        b.nodes = std::move(ntags[k]);
        mesh.blocks.push_back(std::move(b));
      }
    }

    gmsh::vectorpair groups;
    gmsh::model::getPhysicalGroups(groups);
    for (const auto& [dim, tag] : groups) {
      PhysicalGroup g;
      g.dim = dim;
      g.tag = tag;
      // An unnamed group keeps an empty name, and label() then falls back on its number.
      gmsh::model::getPhysicalName(dim, tag, g.name);
      gmsh::model::getEntitiesForPhysicalGroup(dim, tag, g.entities);
      mesh.groups.push_back(std::move(g));
    }
  } catch (const std::string& message) {
    // Errors are caught both as bare strings and as standard exceptions, so either kind ends as a
    // refusal that names the file.
    throw InputError(file + ": gmsh cannot read it: " + message);
  } catch (const std::exception& e) {
    throw InputError(file + ": gmsh cannot read it: " + e.what());
  }

  // Past this check, each node tag in a block can be looked up in mesh.nodes. The message gives
  // the first element of the block, which need not be the one that uses the lost node.
  for (const ElementBlock& b : mesh.blocks)
    for (const std::size_t n : b.nodes)
      if (!mesh.nodes.count(n))
        throw InputError(file + ": element " + std::to_string(b.tags.front()) + "'s block names node " +
                         std::to_string(n) + ", which the file does not hold (a cut or damaged file)");
  if (mesh.groups.empty())
    throw InputError(file + ": the mesh has no physical groups: name the fluid volume (a surface in 2-D) and "
                            "each boundary by a physical group in gmsh (Physical Volume, Physical Surface, "
                            "Physical Curve), so that the case file can say what each is");
  return mesh;
}

}  // namespace golt::gmshdeck
