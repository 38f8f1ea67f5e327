// Initial state of a run (INISTA) and the reader of the initial-temperature
// file "INITIAL.UNV".
//
// INDEL, the per-node count, is what the wall quantities divide by: in plane
// problems the number of elements at each node (per occurrence), in spatial
// problems the number of element faces at each node that lie wholly on the
// wall (all of their nodes with no velocity equation).
#include "driver/initial_state.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/common_records.hpp"
#include "driver/deck_checks.hpp"
#include "base/platform/format.hpp"
#include "base/platform/stop.hpp"
#include "base/platform/units.hpp"
#include "base/utilities.hpp"

namespace golt {

namespace {

constexpr int INITIAL_UNIT = 88;
constexpr int LISTING_UNIT = 56;

// Faces of the 8-node hexahedron, by node slots of the element row.
constexpr int FACES[6][4] = {{1, 4, 5, 8}, {1, 2, 3, 4}, {1, 2, 5, 6},
                             {3, 4, 7, 8}, {5, 6, 7, 8}, {2, 3, 6, 7}};

bool is_wall_node(const std::int32_t* ID, std::int64_t N) {
  const std::int32_t* id = ID + 6 * (N - 1);
  return id[0] == 0 && id[1] == 0 && id[2] == 0;
}

[[noreturn]] void file_error(const std::string& path, long record, std::string_view problem) {
  fatal("*** " + path + ", RECORD " + std::to_string(record) + ": " + std::string(problem),
        EXIT_INPUT);
}

// The first value of a free-layout record as a real (E or D exponent).
bool parse_free_real(std::string_view line, double& value) {
  std::size_t b = line.find_first_not_of(" \t,");
  if (b == std::string_view::npos) return false;
  std::size_t e = line.find_first_of(" \t,/", b);
  std::string tok(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
  for (char& c : tok)
    if (c == 'd' || c == 'D') c = 'E';
  errno = 0;
  char* end = nullptr;
  value = std::strtod(tok.c_str(), &end);
  return end != tok.c_str() && *end == '\0' && errno != ERANGE;
}

// The first value of a record as written, for messages.
std::string line_value(std::string_view line) {
  const std::size_t b = line.find_first_not_of(" \t,");
  if (b == std::string_view::npos) return "";
  const std::size_t e = line.find_first_of(" \t,/", b);
  return std::string(line.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b).substr(0, 40));
}

// An I10 field: columns 1-10, blanks ignored, all blank reads as 0.
bool parse_i10(std::string_view line, std::int32_t& value) {
  std::string digits;
  for (char c : line.substr(0, 10))
    if (c != ' ') digits += c;
  if (digits.empty()) {
    value = 0;
    return true;
  }
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(digits.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

bool read_initial_temperatures(double* GNODE, std::int32_t NP, double& TIMINI,
                               const std::string& path) {
  const int listing = fio::is_open(LISTING_UNIT) ? LISTING_UNIT : 0;
  if (!fio::file_exists(path)) {
    // Asked for (INITUN = 1), so a missing file is a warning on both.
    warn_console_and_listing(listing, {" *** WARNING: NO FILE " + path + ": INITIAL TEMPERATURES ARE 0 (INITUN = 1 "
                                       "ON THE RESTART-CARD ASKS FOR THE FILE IN THE WORKING DIRECTORY)"});
    return false;
  }
  fio::OpenSpec how;
  how.path = path;
  how.status = fio::Status::Old;
  std::string error;
  if (!fio::open_unit(INITIAL_UNIT, how, &error))
    fatal("*** CANNOT OPEN " + path + ": " + error, EXIT_INPUT);

  long record = 0;
  std::string line;
  const std::string np = std::to_string(NP);
  // The first node-number record that holds a second value (the node
  // number and the temperature on one line, say): the file is then read
  // off its layout, which a stop names.
  long two_values_at = 0;
  auto stop = [&](long at, std::string problem) {
    if (two_values_at != 0)
      problem += "; RECORD " + std::to_string(two_values_at) +
                 " HOLDS A SECOND VALUE AFTER ITS NODE NUMBER, BUT EACH NODE TAKES TWO RECORDS: ITS NUMBER IN "
                 "COLUMNS 1-10 ALONE ON ITS RECORD, ITS TEMPERATURE ON THE NEXT RECORD";
    file_error(path, at, problem);
  };
  std::int32_t nodes_read = 0;   // node records read whole (number and temperature)
  auto next = [&](std::string_view what) {
    if (!fio::read_record(INITIAL_UNIT, line)) {
      std::string problem = "END OF FILE, " + std::string(what) + " EXPECTED";
      if (what != "START TIME")
        problem += ": THE FILE HOLDS " + std::to_string(nodes_read) + " NODE RECORDS (A NODE NUMBER AND ITS "
                   "TEMPERATURE) AFTER ITS START TIME" + (what == "TEMPERATURE" ? std::string(" AND A NODE NUMBER") : "") +
                   ", WHERE NP = " + np + " NEEDS " + np;
      stop(record + 1, problem);
    }
    ++record;
  };
  // A free-layout value may stand after blank records.
  auto next_free_real = [&](std::string_view what, double& value) {
    do next(what);
    while (line.find_first_not_of(" \t") == std::string::npos);
    if (!parse_free_real(line, value)) stop(record, std::string(what) + " UNREADABLE");
    // strtod takes INF and NAN, which no start time or temperature is.
    if (!std::isfinite(value)) stop(record, std::string(what) + " " + line_value(line) + " IS NOT A FINITE NUMBER");
  };
  // More than one value (blank-, tab- or comma-separated) on a record.
  auto two_values = [](std::string_view l) {
    const std::size_t b = l.find_first_not_of(" \t,");
    if (b == std::string_view::npos) return false;
    const std::size_t e = l.find_first_of(" \t,", b);
    return e != std::string_view::npos && l.find_first_not_of(" \t,", e) != std::string_view::npos;
  };

  double start = 0.0;
  next_free_real("START TIME", start);
  // The time functions take a negative time as 0, so a start below 0 would
  // hold every value at its t = 0 value until the run passes 0.
  if (start < 0.0)
    stop(record, "START TIME " + line_value(line) + " IS BELOW 0: THE RUN STARTS AT A TIME OF 0 OR LATER (THE TIME "
                 "FUNCTIONS BEGIN AT T = 0)");
  TIMINI = start;
  // The record of each node's number, to name a node listed twice and the
  // nodes not listed: the later value wins and a node not listed starts at
  // 0, as the file is read, but a file of another mesh then runs unseen.
  std::vector<long> listed_at(static_cast<std::size_t>(NP) + 1, 0);
  std::int32_t twice = 0, first_twice = 0;
  long twice_at[2] = {0, 0};
  for (std::int32_t i = 1; i <= NP; ++i) {
    std::int32_t N = 0;
    next("NODE NUMBER");
    if (two_values_at == 0 && two_values(line)) two_values_at = record;
    if (!parse_i10(line, N)) stop(record, "NODE NUMBER (COLUMNS 1-10) UNREADABLE");
    if (N < 1 || N > NP) stop(record, "NODE NUMBER " + std::to_string(N) + " OUTSIDE 1.." + np);
    long& at = listed_at[static_cast<std::size_t>(N)];
    if (at != 0 && twice++ == 0) first_twice = N, twice_at[0] = at, twice_at[1] = record;
    at = record;
    double temperature = 0.0;
    next_free_real("TEMPERATURE", temperature);
    double* g = GNODE + 12 * static_cast<std::int64_t>(N - 1);
    g[2 * 4] = temperature;      // GNODE(1,5,N)
    g[2 * 4 + 1] = temperature;  // GNODE(2,5,N)
    ++nodes_read;
  }
  // Records past the NP-th node's temperature are not read.
  long left = 0, first_left = 0;
  while (fio::read_record(INITIAL_UNIT, line)) {
    ++record;
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    if (left++ == 0) first_left = record;
  }
  fio::close_unit(INITIAL_UNIT);

  std::vector<std::string> lines;
  if (twice > 0)
    lines.push_back(" *** WARNING: " + path + " LISTS NODE " + std::to_string(first_twice) + " TWICE (RECORDS " +
                    std::to_string(twice_at[0]) + " AND " + std::to_string(twice_at[1]) +
                    "): THE LATER TEMPERATURE IS TAKEN" +
                    (twice > 1 ? "; " + std::to_string(twice) + " NODE RECORDS IN ALL REPEAT A NODE" : std::string()));
  std::int32_t missing = 0, first_missing = 0;
  for (std::int32_t N = 1; N <= NP; ++N)
    if (listed_at[static_cast<std::size_t>(N)] == 0 && missing++ == 0) first_missing = N;
  if (missing > 0)
    lines.push_back(" *** WARNING: " + path + " GIVES NO TEMPERATURE TO " + std::to_string(missing) + " OF THE " + np +
                    " NODES (THE FIRST NODE " + std::to_string(first_missing) + "): THEY START AT 0");
  if (left > 0)
    lines.push_back(" *** WARNING: " + path + " HOLDS " + std::to_string(left) + " MORE RECORDS" +
                    (left >= 2 ? " (" + std::to_string(left / 2) + " MORE NODES' NUMBER AND TEMPERATURE)"
                               : std::string()) +
                    " AFTER THE TEMPERATURE OF ITS " + np + "-TH NODE (FROM RECORD " +
                    std::to_string(first_left) + " ON): ONLY NP = " + np +
                    " NODES ARE READ, THE REST IS NOT (A FILE OF ANOTHER MESH?)");
  if (!lines.empty()) warn_console_and_listing(listing, lines);
  return true;
}

bool peek_initial_start_time(double& TIMINI, const std::string& path) {
  // Read without waiting: a named pipe of that name is refused by the read
  // in earnest (fio::open_unit), not waited on here.
  std::string bytes, why;
  if (!fio::read_regular_file(path, bytes, why)) return false;
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    double start = 0.0;
    if (!parse_free_real(line, start) || !std::isfinite(start) || start < 0.0) return false;
    TIMINI = start;
    return true;
  }
  return false;
}

void INISTA(const double* CORD, double* CCORD, const std::int32_t* NEL, double* TT1,
            std::int32_t* INDEL, double* SILE, std::int32_t NET, std::int32_t NP,
            std::int32_t NEQF, std::int32_t NP2DMX, std::int32_t& KKORAK, double& TIME,
            std::int32_t NETIP, double* GNODE, const std::int32_t* ID, double T) {
  KKORAK = 0;
  TIME = 0.0;
  const std::int64_t np = NP > 0 ? NP : 0;
  for (std::int64_t N = 0; N < np; ++N) {
    for (std::int64_t k = 0; k < NETIP; ++k) SILE[NETIP * N + k] = 0.0;
    INDEL[N] = 0;
    for (int k = 0; k < 12; ++k) GNODE[12 * N + k] = 0.0;
    // The start temperature of a spatial group. A deck that solves heat
    // (INDFL 0 or 2) seeds only the temperatures with an equation: a fixed
    // one keeps its prescribed value, or 0 with none, as everywhere else. A
    // flow-only deck has no temperature equations and takes it at every
    // node, the temperature its buoyancy sees.
    const bool heat = INDFLB.INDFL == 0 || INDFLB.INDFL == 2;
    if (NETIP == 3 && (!heat || ID[6 * N + 4] != 0)) GNODE[12 * N + 8] = GNODE[12 * N + 9] = T;
    for (int k = 0; k < 3; ++k) CCORD[3 * N + k] = CORD[3 * N + k];
  }

  const std::int64_t row = static_cast<std::int64_t>(NP2DMX) + 1;
  if (NETIP != 3) {
    // Elements per node. Slots that hold no node of the mesh are not counted.
    for (std::int64_t E = 0; E < NET; ++E)
      for (std::int64_t j = 0; j < NP2DMX; ++j) {
        const std::int32_t node = NEL[row * E + j];
        if (node >= 1 && node <= NP) ++INDEL[node - 1];
      }
  } else {
    // Wall faces per node: a face counts when all four of its slots hold
    // wall nodes. Rows whose fifth word is 0 are skipped.
    for (std::int64_t E = 0; E < NET; ++E) {
      const std::int32_t* el = NEL + row * E;
      if (row < 5 || el[4] == 0) continue;
      bool wall[9] = {};
      const int slots = NP2DMX < 8 ? NP2DMX : 8;
      for (int j = 1; j <= slots; ++j) {
        const std::int32_t node = el[j - 1];
        wall[j] = node >= 1 && node <= NP && is_wall_node(ID, node);
      }
      for (const auto& face : FACES) {
        if (!(wall[face[0]] && wall[face[1]] && wall[face[2]] && wall[face[3]])) continue;
        // The face 3-4-8-7 of a prism row (word 4 = word 3, word 8 = word 7)
        // is an edge, no face.
        int distinct = 0;
        for (int a = 0; a < 4; ++a) {
          bool seen = false;
          for (int b = 0; b < a; ++b) seen = seen || el[face[b] - 1] == el[face[a] - 1];
          distinct += seen ? 0 : 1;
        }
        if (distinct < 3) continue;
        for (int s : face) ++INDEL[el[s - 1] - 1];
      }
    }
  }

  CLEAR(TT1, NEQF);

  if (INIUNV.INITUN == 1) read_initial_temperatures(GNODE, NP, INIUNV.TIMINI);
}

void start_at_pressure_level(double* GNODE, const std::int32_t* IDKOD, const std::int32_t* NEL,
                             std::int32_t NETIP, std::int32_t NP2DMX, std::int32_t NET, std::int32_t NP,
                             double PENALT) {
  if (PENALT >= 1.0) return;
  auto pressure = [&](std::int32_t n) -> double& { return GNODE[12 * static_cast<std::int64_t>(n - 1) + 7]; };
  auto prescribed = [&](std::int32_t n) { return IDKOD[6 * static_cast<std::int64_t>(n - 1) + 3] != 0; };
  bool any = false;
  double level = 0.0;
  for_each_pressure_node(NETIP, NP2DMX, NET, NEL, NP, [&](std::int32_t n) {
    if (prescribed(n)) {
      level = any ? std::min(level, pressure(n)) : pressure(n);
      any = true;
    }
    return true;
  });
  if (!any || level == 0.0) return;
  for_each_pressure_node(NETIP, NP2DMX, NET, NEL, NP, [&](std::int32_t n) {
    if (!prescribed(n)) pressure(n) = level;
    return true;
  });
}

}  // namespace golt
