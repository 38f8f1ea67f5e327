/*
 * Keeps the list of step files and their times in memory and writes the whole list out again after
 * each addition. The first call for a path may seed the list from the file on disk; later calls
 * for the same path work from memory alone. The file holds no step numbers, so they are recovered
 * from the file names when it is read back.
 */
#include "output/result_series.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

namespace golt {

namespace {

struct Entry {
  std::string name;
  double time = 0.0;
  std::int32_t step = 0;
};

struct Series {
  std::string path;
  std::vector<Entry> entries;
};
Series series;

// The step number of a step file's name "GOLTnnnn.ext" (0 when it has none).
std::int32_t step_of_name(const std::string& name) {
  // "GOLT0012.vtk" gives 12. A number too long for stol throws and yields 0, which
  // note_series_step does not carry over.
  static const std::regex digits(R"(^GOLT(-?[0-9]+)\.)");
  std::smatch m;
  if (!std::regex_search(name, m, digits)) return 0;
  try {
    return static_cast<std::int32_t>(std::stol(m[1].str()));
  } catch (...) {
    return 0;
  }
}

// The entries a series file written by this program lists (one a line).
std::vector<Entry> read_series(const std::string& path) {
  std::vector<Entry> out;
  std::ifstream in(path);
  if (!in) return out;
  // Matches one entry as write_series lays it out; the header and bracket lines do not match and
  // are skipped.
  static const std::regex line(R"re(\{\s*"name"\s*:\s*"([^"]*)"\s*,\s*"time"\s*:\s*([-+0-9.eE]+)\s*\})re");
  std::string text;
  while (std::getline(in, text)) {
    std::smatch m;
    if (!std::regex_search(text, m, line)) continue;
    Entry e;
    e.name = m[1].str();
    try {
      e.time = std::stod(m[2].str());
    } catch (...) {
      continue;
    }
    e.step = step_of_name(e.name);
    out.push_back(e);
  }
  return out;
}

std::string json_string(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool write_series(const Series& s) {
  const std::string tmp = s.path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::trunc);
    if (!out) return false;
    out << "{\n  \"file-series-version\" : \"1.0\",\n  \"files\" : [\n";
    char time[40];
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
      // 17 significant digits let read_series recover the same double, so kept times do not drift
      // over repeated restarts.
      std::snprintf(time, sizeof time, "%.17g", s.entries[i].time);
      out << "    { \"name\" : \"" << json_string(s.entries[i].name) << "\", \"time\" : " << time << " }"
          << (i + 1 < s.entries.size() ? "," : "") << "\n";
    }
    out << "  ]\n}\n";
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  // Reached only after the stream is flushed without error and closed; a failed rename removes the
  // temporary file.
  if (std::rename(tmp.c_str(), s.path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string result_series_path(const std::string& deck_path, const std::string& extension) {
  std::string stem = std::filesystem::path(deck_path).stem().string();
  if (stem.empty() || stem == "." || stem == "..") stem = "golt";
  return stem + "." + extension + ".series";
}

bool note_series_step(const std::string& path, const std::string& file, double time, std::int32_t K,
                      std::int32_t first_step) {
  // With first_step = 5, listed steps 1 to 4 stay and the rest are dropped.
  if (series.path != path) {
    series.path = path;
    series.entries.clear();
    // A continued run keeps what the series lists of the steps before it.
    if (first_step > 1)
      for (const Entry& e : read_series(path))
        if (e.step > 0 && e.step < first_step) series.entries.push_back(e);
  }
  bool replaced = false;
  // A file name noted again updates its entry in place, so it is not listed twice.
  for (Entry& e : series.entries)
    if (e.name == file) {
      e.time = time;
      e.step = K;
      replaced = true;
    }
  if (!replaced) series.entries.push_back({file, time, K});
  // After a failed write the entry stays in memory, and the next call tries it again.
  return write_series(series);
}

void reset_result_series() { series = {}; }

}  // namespace golt
