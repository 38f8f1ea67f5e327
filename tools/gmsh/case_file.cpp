/*
 * Reads a TOML case file into a Case, refusing what it can't use with an InputError that mostly
 * names file and line. read_case_file parses the file, walks the top-level keys in file order and
 * passes group and material tables to read_group and read_material. These share a Reader, which
 * holds the file name and checks a value's type before converting it. Checks that tie several keys
 * together wait until the keys concerned have been read, because the file may give them in any
 * order. The first error ends the reading, so a returned Case has passed the checks here.
 */
#include "tools/gmsh/case_file.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <toml.hpp>

#include "tools/gmsh/input_error.hpp"

namespace golt::gmshdeck {

namespace {

using Value = toml::value;

// Six significant digits keep small values readable in messages: 1e-9 prints as 1e-09, where
// std::to_string would give 0.000000.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// The deck's control values a case file may give, by card.
const std::set<std::string> INT_KEYS = {
    "NSTAC", "NPRINT", "INDFL", "IPENAL", "IBOUND",                     // BASIC-DATA-1
    "IALFA", "IFORM", "MAXIT", "METOD", "MBAND", "INDFAC", "INDSYM", "INDSPA",  // BASIC-DATA-2
    "IREST", "INITUN",                                                   // RESTART-CARD
    "INDAX",                                                             // GROUP-CARD
    "NP2DMX"};                                                           // GROUP-MATERIAL-CARD
// These are stored by name in Case::reals, as the integer names are in Case::ints, so a name added
// here is accepted without a branch in read_case_file.
const std::set<std::string> REAL_KEYS = {"EPSTA", "EPSTR", "RELAXW", "PENALT"};
// read_material assigns these by a chain whose last else is TETA0. A name added here without its
// own branch there would overwrite TETA0.
const std::set<std::string> MATERIAL_REALS = {"DENS", "CONDUC", "SPECH", "GX", "GY", "GZ", "AMI", "BETA", "TETA0"};

// The as_... calls with std::nothrow don't check the stored type, so each conversion tests it
// first and fails on a mismatch.
struct Reader {
  std::string file;

  int line(const Value& v) const { return static_cast<int>(v.location().line()); }
  // [[noreturn]] matters to the callers: real() leaves r unset in its failing branch and relies on
  // control not coming back.
  [[noreturn]] void fail(const Value& v, const std::string& what) const {
    throw InputError(file + ", line " + std::to_string(line(v)) + ": " + what);
  }
  static std::string type_of(const Value& v) {
    if (v.is_integer()) return "an integer";
    if (v.is_floating()) return "a real";
    if (v.is_string()) return "a string";
    if (v.is_boolean()) return "a boolean";
    if (v.is_array()) return "an array";
    if (v.is_table()) return "a table";
    return "a date or time";
  }
  // No rounding takes place: 3.0 is a real in TOML and is refused where an integer is due.
  long integer(const Value& v, const std::string& key) const {
    if (!v.is_integer()) fail(v, "key " + key + " takes an integer, and is given " + type_of(v));
    return static_cast<long>(v.as_integer(std::nothrow));
  }
  // An integer is accepted as a real, so DENS = 1 and DENS = 1.0 read alike.
  double real(const Value& v, const std::string& key) const {
    double r;
    if (v.is_floating()) r = v.as_floating(std::nothrow);
    else if (v.is_integer()) r = static_cast<double>(v.as_integer(std::nothrow));
    else fail(v, "key " + key + " takes a number, and is given " + type_of(v));
    // TOML can write inf and nan. Refusing them here lets later range checks use plain
    // comparisons, which a nan would slip through.
    if (!std::isfinite(r)) fail(v, "key " + key + " is given " + std::to_string(r) + ", which is not a finite number");
    return r;
  }
  std::string text(const Value& v, const std::string& key) const {
    if (!v.is_string()) fail(v, "key " + key + " takes a string, and is given " + type_of(v));
    return v.as_string(std::nothrow).str;
  }
  bool boolean(const Value& v, const std::string& key) const {
    if (!v.is_boolean()) fail(v, "key " + key + " takes true or false, and is given " + type_of(v));
    return v.as_boolean(std::nothrow);
  }
  std::array<double, 3> vector3(const Value& v, const std::string& key) const {
    if (!v.is_array() || v.as_array(std::nothrow).size() != 3)
      fail(v, "key " + key + " takes an array of three numbers [x, y, z]");
    std::array<double, 3> a{};
    // Elements are converted one by one, so integers and reals may be mixed and an error points at
    // the bad element.
    for (int i = 0; i < 3; ++i) a[i] = real(v.as_array(std::nothrow)[i], key);
    return a;
  }
  // The result refers into the parsed document, so the root value must outlive its use.
  const toml::table& table(const Value& v, const std::string& key) const {
    if (!v.is_table()) fail(v, "key " + key + " takes a table, and is given " + type_of(v));
    return v.as_table(std::nothrow);
  }
  // The entries of a table in the order of the file.
  static std::vector<std::pair<std::string, const Value*>> in_order(const toml::table& t) {
    std::vector<std::pair<std::string, const Value*>> entries;
    for (const auto& [k, v] : t) entries.emplace_back(k, &v);
    // The table's own iteration order need not be that of the file, so the entries are sorted by
    // line. Entries on one line go by name: { R = 1, C = 2 } yields C before R. The pointers refer
    // into t, which must stay alive and unchanged.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      const auto la = a.second->location().line(), lb = b.second->location().line();
      return la != lb ? la < lb : a.first < b.first;
    });
    return entries;
  }
};

// The spellings are case-sensitive and must agree with kind_name, which turns the kind back into
// text for messages.
GroupKind kind_of(const Reader& r, const Value& v, const std::string& group) {
  const std::string k = r.text(v, "kind");
  if (k == "wall") return GroupKind::Wall;
  if (k == "moving_wall") return GroupKind::MovingWall;
  if (k == "inlet") return GroupKind::Inlet;
  if (k == "outlet") return GroupKind::Outlet;
  if (k == "symmetry") return GroupKind::Symmetry;
  if (k == "temperature") return GroupKind::Temperature;
  if (k == "insulated") return GroupKind::Insulated;
  r.fail(v, "group " + group + ": kind '" + k +
                "' is none of wall, moving_wall, inlet, outlet, symmetry, temperature, insulated");
}

// An outlet's condition takes the constants of its kind and no others
// (the OUTLET-CARD's fields, DECKS 4.19a): a pressure its VALUE; a
// resistance R (VALUE, the distal pressure, 0 unless given); an RCR R, C and
// RD. An outlet without a condition is the open boundary and takes none.
void check_outlet_condition(const Reader& r, const std::string& name, const Value& v, const toml::table& t, const GroupCase& g) {
  // These are tested by presence in the table, not by value, because a default in GroupCase can't
  // be told from the same value written out. An open outlet is therefore refused even
  // time_function = 1 or BETA = 0.
  static const char* const keys[] = {"VALUE", "R", "C", "RD", "BETA", "time_function"};
  const std::string what = "group " + name + ": ";
  if (g.condition == OutletCondition::None) {
    for (const char* k : keys)
      if (t.count(k))
        r.fail(t.at(k), what + "key " + k + " belongs to an outlet's condition, and the outlet has none (condition = \"pressure\", "
                        "\"resistance\" or \"rcr\"); an outlet without one is the open boundary");
    return;
  }
  // Builds the article with the name: "an rcr outlet", but "a pressure outlet".
  const std::string kind = "a" + std::string(g.condition == OutletCondition::RCR ? "n " : " ") + condition_name(g.condition) + " outlet";
  // VALUE is required for a pressure outlet alone; the other two conditions accept it through
  // reads, where it is the distal pressure. What stands in needs must also stand in reads, or a
  // key would be demanded and then refused.
  const std::set<std::string> needs = g.condition == OutletCondition::Pressure     ? std::set<std::string>{"VALUE"}
                                      : g.condition == OutletCondition::Resistance ? std::set<std::string>{"R"}
                                                                                   : std::set<std::string>{"R", "C", "RD"};
  const std::set<std::string> reads = g.condition == OutletCondition::Pressure     ? std::set<std::string>{"VALUE"}
                                      : g.condition == OutletCondition::Resistance ? std::set<std::string>{"VALUE", "R"}
                                                                                   : std::set<std::string>{"VALUE", "R", "C", "RD"};
  const std::string constants = g.condition == OutletCondition::Pressure ? "its pressure VALUE (P = VALUE x the time function)"
                                : g.condition == OutletCondition::Resistance
                                    ? "R (P = P_d + R Q), and VALUE, the distal pressure P_d (0 unless given)"
                                    : "R, C and RD (P = P_c + R Q, C dP_c/dt = Q - (P_c - P_d)/RD), and VALUE, the distal pressure P_d (0 unless given)";
  // The set is sorted, so an rcr outlet with R alone is told first that C is missing. The error
  // points at the group, as the missing key has no line.
  for (const std::string& k : needs)
    if (!t.count(k)) r.fail(v, what + kind + " needs " + k + ": it takes " + constants);
  // BETA and time_function are left out of this list because each of the three conditions accepts
  // them. A resistance outlet that gives C stops here.
  for (const char* k : {"C", "RD", "R", "VALUE"})
    if (t.count(k) && !reads.count(k)) r.fail(t.at(k), what + kind + " takes no " + k + ": it takes " + constants);
  // With positive set, 0 is refused as well. That holds for C and RD, since the RCR equation
  // divides by RD and needs C to give dP_c/dt; R = 0 is allowed and just leaves out the term R Q.
  // The lambda looks k up with t.at, so callers first make sure the key is present.
  auto at_least = [&](const char* k, double x, bool positive) {
    if (x < 0.0 || (positive && x == 0.0))
      r.fail(t.at(k), what + k + " = " + number(x) + (positive ? " is not above 0" : " is negative") +
                          (std::string(k) == "BETA" ? ": the backflow stabilisation's factor is 0 (none) or more"
                                                    : positive ? ": an outlet's compliance and distal resistance are above 0"
                                                               : ": an outlet's resistance is 0 or more"));
  };
  if (t.count("R")) at_least("R", g.R, false);
  if (t.count("C")) at_least("C", g.C, true);
  if (t.count("RD")) at_least("RD", g.RD, true);
  if (t.count("BETA")) at_least("BETA", g.BETA, false);
}

// The kind is read ahead of the other keys, wherever it stands in the table, because it decides
// which of them are accepted. The loop then fills the fields, and the rules that join several keys
// follow it.
GroupCase read_group(const Reader& r, const std::string& name, const Value& v) {
  GroupCase g;
  g.name = name;
  g.line = r.line(v);
  const toml::table& t = r.table(v, "group." + name);
  if (!t.count("kind")) r.fail(v, "group " + name + " has no kind (wall, moving_wall, inlet, outlet, symmetry, temperature, insulated)");
  g.kind = kind_of(r, t.at("kind"), name);
  // The keys each kind takes besides kind and the temperature.
  std::set<std::string> takes = {"kind", "temperature", "temperature_function"};
  // Wall, symmetry, temperature and insulated groups add nothing to the common keys.
  switch (g.kind) {
    case GroupKind::MovingWall: takes.insert({"velocity", "angular_velocity", "center", "time_function"}); break;
    case GroupKind::Inlet: takes.insert({"profile", "speed", "flow_rate", "direction", "time_function"}); break;
    case GroupKind::Outlet: takes.insert({"parallel", "condition", "VALUE", "R", "C", "RD", "BETA", "time_function"}); break;
    default: break;
  }
  for (const auto& [key, value] : Reader::in_order(t)) {
    const Value& x = *value;
    // A key outside takes ends in one of three messages: it belongs to an outlet's condition, it
    // belongs to another kind, or it is unknown. The two sets below only choose the message. A new
    // key needs an entry in takes, a branch in the chain further down and, for a fitting message,
    // a place in one of these sets.
    if (!takes.count(key)) {
      static const std::set<std::string> any = {"velocity", "angular_velocity", "center", "time_function", "profile",
                                                "speed", "flow_rate", "direction", "parallel"};
      static const std::set<std::string> outlet = {"condition", "VALUE", "R", "C", "RD", "BETA"};
      if (outlet.count(key))
        r.fail(x, "group " + name + ": key " + key + " belongs to an outlet's condition (kind = \"outlet\"), and the group is a " +
                      kind_name(g.kind));
      if (any.count(key)) r.fail(x, "group " + name + ": key " + key + " does not belong to a group of kind " + kind_name(g.kind));
      r.fail(x, "group " + name + ": unknown key " + key);
    }
    // Names not in takes have been refused above, so the chain needs no final else; "kind" matches
    // no branch and passes through, having been read already.
    if (key == "velocity") g.velocity = r.vector3(x, key);
    else if (key == "angular_velocity") g.angular_velocity = r.vector3(x, key);
    else if (key == "center") g.center = r.vector3(x, key);
    else if (key == "time_function") g.time_function = static_cast<int>(r.integer(x, key));
    else if (key == "profile") {
      const std::string p = r.text(x, key);
      if (p == "uniform") g.profile = InletProfile::Uniform;
      else if (p == "developed") g.profile = InletProfile::Developed;
      else r.fail(x, "group " + name + ": profile '" + p + "' is neither uniform nor developed");
    } else if (key == "speed") g.speed = r.real(x, key);
    else if (key == "flow_rate") g.flow_rate = r.real(x, key);
    else if (key == "direction") g.direction = r.vector3(x, key);
    else if (key == "parallel") g.parallel = r.boolean(x, key);
    else if (key == "condition") {
      const std::string k = r.text(x, key);
      if (k == "pressure") g.condition = OutletCondition::Pressure;
      else if (k == "resistance") g.condition = OutletCondition::Resistance;
      else if (k == "rcr") g.condition = OutletCondition::RCR;
      else r.fail(x, "group " + name + ": condition '" + k + "' is none of pressure, resistance, rcr");
    } else if (key == "VALUE") g.VALUE = r.real(x, key);
    else if (key == "R") g.R = r.real(x, key);
    else if (key == "C") g.C = r.real(x, key);
    else if (key == "RD") g.RD = r.real(x, key);
    else if (key == "BETA") g.BETA = r.real(x, key);
    else if (key == "temperature") g.temperature = r.real(x, key);
    else if (key == "temperature_function") g.temperature_function = static_cast<int>(r.integer(x, key));
  }
  // Either velocity will do, and both may be given together.
  if (g.kind == GroupKind::MovingWall && !t.count("velocity") && !t.count("angular_velocity"))
    r.fail(v, "group " + name + ": a moving_wall needs its velocity = [u, v, w] or its angular_velocity = [wx, wy, wz]");
  if (t.count("center") && !t.count("angular_velocity"))
    r.fail(t.at("center"), "group " + name + ": center without an angular_velocity");
  // Equal has_value() results mean that both or neither were given, and either case is refused.
  if (g.kind == GroupKind::Inlet && g.speed.has_value() == g.flow_rate.has_value())
    r.fail(v, "group " + name + ": an inlet takes one of speed (the mean speed) and flow_rate");
  if (g.kind == GroupKind::Temperature && !g.temperature)
    r.fail(v, "group " + name + ": a group of kind temperature needs its temperature");
  // Presence is asked of the table, since temperature_function is a plain number whose default
  // would look like a given value.
  if (t.count("temperature_function") && !g.temperature)
    r.fail(t.at("temperature_function"), "group " + name + ": temperature_function without a temperature");
  // This must wait for the end of the loop: VALUE or R may stand before condition in the file, and
  // g.condition is final only now.
  if (g.kind == GroupKind::Outlet) check_outlet_condition(r, name, v, t, g);
  if (g.direction) {
    const auto& d = *g.direction;
    // Only a length of exactly 0 is refused. The vector is stored as given, not scaled to unit
    // length.
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) == 0.0)
      r.fail(t.at("direction"), "group " + name + ": the direction [0, 0, 0] points nowhere");
  }
  return g;
}

// No material key is required here: one that is absent leaves the field of MaterialCase at its
// initial value. INDAMI is the sole integer and so is handled apart from MATERIAL_REALS.
MaterialCase read_material(const Reader& r, const std::string& name, const Value& v) {
  MaterialCase m;
  m.name = name;
  m.line = r.line(v);
  for (const auto& [key, value] : Reader::in_order(r.table(v, "material." + name))) {
    const Value& x = *value;
    if (key == "INDAMI") m.INDAMI = static_cast<int>(r.integer(x, key));
    else if (!MATERIAL_REALS.count(key))
      r.fail(x, "material " + name + ": key " + key +
                    " is not a material value of the deck (DENS, INDAMI, CONDUC, SPECH, GX, GY, GZ, AMI, BETA, TETA0)");
    else {
      const double d = r.real(x, key);
      if (key == "DENS") m.DENS = d;
      else if (key == "CONDUC") m.CONDUC = d;
      else if (key == "SPECH") m.SPECH = d;
      else if (key == "GX") m.GX = d;
      else if (key == "GY") m.GY = d;
      else if (key == "GZ") m.GZ = d;
      else if (key == "AMI") m.AMI = d;
      else if (key == "BETA") m.BETA = d;
      else m.TETA0 = d;
    }
  }
  return m;
}

}  // namespace

std::string kind_name(GroupKind kind) {
  switch (kind) {
    case GroupKind::Wall: return "wall";
    case GroupKind::MovingWall: return "moving_wall";
    case GroupKind::Inlet: return "inlet";
    case GroupKind::Outlet: return "outlet";
    case GroupKind::Symmetry: return "symmetry";
    case GroupKind::Temperature: return "temperature";
    case GroupKind::Insulated: return "insulated";
  }
  // Reached only by a value outside the named kinds. The switch has no default, which lets a
  // compiler warn when a new kind lacks its case.
  return "?";
}

std::string condition_name(OutletCondition condition) {
  switch (condition) {
    // "open" is a name for messages; the case file can't give it as a condition and gets this
    // state by leaving condition out.
    case OutletCondition::None: return "open";
    case OutletCondition::Pressure: return "pressure";
    case OutletCondition::Resistance: return "resistance";
    case OutletCondition::RCR: return "rcr";
  }
  return "?";
}

// Lines count from 1, so 0 means that the file does not give the key.
int Case::line_of(const std::string& key) const {
  const auto it = lines.find(key);
  return it == lines.end() ? 0 : it->second;
}
// The maps hold just the keys written in the file, so the default is the caller's choice, and
// asking for a key doesn't insert it.
long Case::get_int(const std::string& key, long fallback) const {
  const auto it = ints.find(key);
  return it == ints.end() ? fallback : it->second;
}
double Case::get_real(const std::string& key, double fallback) const {
  const auto it = reals.find(key);
  return it == reals.end() ? fallback : it->second;
}

Case read_case_file(const std::string& file) {
  Case c;
  c.file = file;
  std::error_code ec;
  // With ec, a failing file system query returns false instead of throwing, so an unreadable path
  // gives the same InputError as an absent one.
  if (!std::filesystem::is_regular_file(file, ec)) throw InputError(file + ": no such case file");
  Value root;
  try {
    // Both handlers turn the library's exceptions into InputError, so callers need to catch one
    // type. syntax_error derives from std::exception and has to be caught first.
    root = toml::parse(file);
  } catch (const toml::syntax_error& e) {
    throw InputError(std::string(e.what()));
  } catch (const std::exception& e) {
    throw InputError(file + ": " + e.what());
  }
  const Reader r{file};
  // Tells a DT written in the file from the initial content of c.DT, which the size check after
  // the loop treats differently.
  bool has_dt = false;
  for (const auto& [key, value] : Reader::in_order(root.as_table(std::nothrow))) {
    const Value& v = *value;
    // Recorded before the value is converted, for the later checks that report a line through
    // line_of.
    c.lines[key] = r.line(v);
    if (INT_KEYS.count(key)) c.ints[key] = r.integer(v, key);
    else if (REAL_KEYS.count(key)) c.reals[key] = r.real(v, key);
    else if (key == "mesh") c.mesh = r.text(v, key);
    else if (key == "title") c.title = r.text(v, key);
    else if (key == "ungrouped_faces") {
      const std::string u = r.text(v, key);
      if (u == "open") c.ungrouped_open = true;
      else if (u != "refuse") r.fail(v, "ungrouped_faces takes \"refuse\" (the default) or \"open\", not '" + u + "'");
    } else if (key == "NKORP") {
      // Clearing makes the given periods replace the initial ones instead of adding to them. A
      // single number counts as a list of one; an empty array leaves the list empty and is refused
      // after the loop.
      c.NKORP.clear();
      if (v.is_array()) for (const Value& x : v.as_array(std::nothrow)) c.NKORP.push_back(r.integer(x, key));
      else c.NKORP.push_back(r.integer(v, key));
    } else if (key == "DT") {
      has_dt = true;
      c.DT.clear();
      if (v.is_array()) for (const Value& x : v.as_array(std::nothrow)) c.DT.push_back(r.real(x, key));
      else c.DT.push_back(r.real(v, key));
    } else if (key == "time_function") {
      if (!v.is_array()) r.fail(v, "time_function is an array of tables: [[time_function]] with points = [[t, f], ...]");
      for (const Value& f : v.as_array(std::nothrow)) {
        const toml::table& t = r.table(f, "time_function");
        std::vector<std::pair<double, double>> points;
        for (const auto& [k, p] : t) {
          if (k != "points") r.fail(p, "time_function: unknown key " + k + " (a function takes points = [[t, f], ...])");
          if (!p.is_array() || p.as_array(std::nothrow).empty())
            r.fail(p, "time_function: points takes an array of [t, f] pairs");
          for (const Value& q : p.as_array(std::nothrow)) {
            if (!q.is_array() || q.as_array(std::nothrow).size() != 2) r.fail(q, "time_function: each point is a pair [t, f]");
            const double tt = r.real(q.as_array(std::nothrow)[0], "points"), ff = r.real(q.as_array(std::nothrow)[1], "points");
            // Times must increase strictly: with [[0, 0], [1, 1], [1, 2]] the third point fails,
            // as 1 > 1 is false. A jump therefore needs two distinct times. The number in the
            // message is the stored count plus one, so the first function is 1, as groups name it.
            if (!points.empty() && !(tt > points.back().first))
              r.fail(q, "time_function " + std::to_string(c.time_functions.size() + 1) + ": the times of its points must increase");
            points.emplace_back(tt, ff);
          }
        }
        // Catches a table without the key points; an empty array has been refused above.
        if (points.empty()) r.fail(f, "time_function " + std::to_string(c.time_functions.size() + 1) + " has no points");
        c.time_functions.push_back(std::move(points));
      }
    } else if (key == "group") {
      // Groups and materials are appended in file order, so their position in the vectors follows
      // the case file and not the hash order of the table.
      for (const auto& [name, g] : Reader::in_order(r.table(v, key))) c.groups.push_back(read_group(r, name, *g));
    } else if (key == "material") {
      for (const auto& [name, m] : Reader::in_order(r.table(v, key))) c.materials.push_back(read_material(r, name, *m));
    } else {
      r.fail(v, "unknown key " + key + ": the case file takes the deck's own names (NSTAC, NPRINT, INDFL, IPENAL, "
                "IBOUND, IALFA, IFORM, MAXIT, EPSTA, EPSTR, METOD, MBAND, INDFAC, INDSYM, INDSPA, RELAXW, IREST, "
                "INITUN, NKORP, DT, INDAX, NP2DMX, PENALT), mesh, title, ungrouped_faces, [[time_function]], "
                "[material.NAME] and [group.NAME] (docs/DECKS.md, section 12)");
    }
  }
  // Brings DT to one step size a period. NKORP = [10, 20, 30] with DT = 0.1 gives three steps of
  // 0.1, and without DT three of 1.0. DT = [0.1, 0.2] is refused, as is an empty array, since
  // has_dt is then set.
  if (c.NKORP.size() != c.DT.size()) {
    if (c.DT.size() == 1 && has_dt) c.DT.assign(c.NKORP.size(), c.DT.front());
    else if (!has_dt) c.DT.assign(c.NKORP.size(), 1.0);
    else
      throw InputError(file + ", line " + std::to_string(c.line_of("DT")) + ": DT gives " + std::to_string(c.DT.size()) +
                       " step sizes and NKORP " + std::to_string(c.NKORP.size()) + " periods: give one DT a period, or one for all");
  }
  if (c.NKORP.empty() || c.NKORP.size() > 100)
    throw InputError(file + ", line " + std::to_string(c.line_of("NKORP")) + ": NKORP gives " +
                     std::to_string(c.NKORP.size()) + " periods; a deck takes 1 to 100");
  if (c.mesh.empty()) throw InputError(file + ": no mesh = \"FILE.msh\" names the mesh");
  if (c.materials.empty())
    throw InputError(file + ": no [material.NAME] table gives the fluid's values (NAME a physical volume, a surface in 2-D)");
  // The count is at least 1 because the constant function stands in when the file gives none, so
  // number 1 is valid in both cases.
  const std::size_t functions = std::max<std::size_t>(1, c.time_functions.size());
  // Runs after the loop because a group may come before the [[time_function]] tables it names.
  // Both numbers are checked for each group, even those the file leaves out, so their defaults in
  // GroupCase must be valid function numbers too. With two tables, 1 and 2 pass while 0 and 3 are
  // refused.
  for (const GroupCase& g : c.groups)
    for (const int f : {g.time_function, g.temperature_function})
      if (f < 1 || static_cast<std::size_t>(f) > functions)
        throw InputError(file + ", line " + std::to_string(g.line) + ": group " + g.name + " names time function " +
                         std::to_string(f) + ", and the case has " + std::to_string(functions) +
                         (c.time_functions.empty() ? " (the constant 1 that stands when no [[time_function]] is given)"
                                                    : " ([[time_function]] tables, numbered from 1)"));
  return c;
}

}  // namespace golt::gmshdeck
