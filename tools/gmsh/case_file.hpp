// The case file of golt-gmsh (TOML, read by toml11): the deck's control
// values under the deck's own names, the time functions, the material of
// each physical volume (surface in 2-D) and what each boundary group is.
// docs/DECKS.md (section 12) lists every key; an unknown key, a value of the
// wrong kind or a combination that says nothing clear is refused, naming
// the file and the line (InputError). This is the only file that includes
// toml.hpp.
#pragma once
#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace golt::gmshdeck {

enum class GroupKind { Wall, MovingWall, Inlet, Outlet, Symmetry, Temperature, Insulated };
enum class InletProfile { Uniform, Developed };
// What an outlet's pressure answers (the KIND of its OUTLET-CARD, DECKS
// 4.19a): none, the open boundary; a pressure VALUE x f(t); a resistance,
// P = P_d + R Q; an RCR (three-element Windkessel) of R, C and RD.
enum class OutletCondition { None, Pressure, Resistance, RCR };

std::string kind_name(GroupKind kind);
std::string condition_name(OutletCondition condition);

struct GroupCase {
  std::string name;
  int line = 0;                       // the line of its table in the case file
  GroupKind kind = GroupKind::Wall;
  std::array<double, 3> velocity{};   // a moving wall's
  // A moving wall that turns: the angular velocity about the centre, added
  // to the velocity as omega x (x - centre) at each node.
  std::array<double, 3> angular_velocity{}, center{};
  int time_function = 1;              // of the velocity (moving wall, inlet)
  InletProfile profile = InletProfile::Uniform;
  std::optional<double> speed, flow_rate;
  std::optional<std::array<double, 3>> direction;
  bool parallel = false;              // an outlet whose tangential velocity is held 0
  // An outlet's condition: VALUE the pressure (the distal pressure P_d) of
  // time function time_function, R, C and RD its constants, BETA the
  // backflow stabilisation (1 unless given).
  OutletCondition condition = OutletCondition::None;
  double VALUE = 0.0, R = 0.0, C = 0.0, RD = 0.0, BETA = 1.0;
  std::optional<double> temperature;
  int temperature_function = 1;
};

struct MaterialCase {
  std::string name;                   // the physical volume (surface) it belongs to
  int line = 0;
  double DENS = 1.0, CONDUC = 0.0, SPECH = 0.0, GX = 0.0, GY = 0.0, GZ = 0.0, AMI = 0.0, BETA = 0.0, TETA0 = 0.0;
  int INDAMI = 0;
};

struct Case {
  std::string file;
  std::string mesh;                   // as given, relative to the case file's directory
  std::string title;
  // Integer and real control values that the case file gives (the deck's
  // names: NSTAC, METOD, EPSTR, PENALT, ...); the others keep their defaults.
  std::map<std::string, long> ints;
  std::map<std::string, double> reals;
  std::vector<long> NKORP{1};
  std::vector<double> DT{1.0};
  std::vector<std::vector<std::pair<double, double>>> time_functions;
  std::vector<MaterialCase> materials;   // in case-file order
  std::vector<GroupCase> groups;         // in case-file order
  bool ungrouped_open = false;           // ungrouped_faces = "open"
  int line_of(const std::string& key) const;
  std::map<std::string, int> lines;      // the line of each top-level key
  long get_int(const std::string& key, long fallback) const;
  double get_real(const std::string& key, double fallback) const;
};

Case read_case_file(const std::string& file);

}  // namespace golt::gmshdeck
