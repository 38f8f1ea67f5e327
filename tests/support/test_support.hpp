// Shared helpers of the test suite: temporary working directories, running
// the golt executable on a deck with its console answers, reading files.
//
// Every test executable also checks, at its end, that no test left a file in
// the directory it was started in (test_support.cpp): whatever writes files
// works in a TempDir.
#pragma once
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace golt::test {

// A fresh temporary directory that becomes the working directory for the
// lifetime of the object; the previous working directory is restored and the
// directory removed afterwards. (Inline, so that the benchmarks' fixtures can
// use it without the test helpers.)
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "golt-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

struct RunResult {
  int status = -1;       // exit status (128 + signal when killed by one)
  std::string out;       // standard output
  std::string err;       // standard error
};

// Runs `golt` (the binary under test) in `dir` with `console_input` on its
// standard input. The run is killed after `timeout_seconds`.
RunResult run_golt(const std::filesystem::path& dir, const std::string& console_input,
                   int timeout_seconds = 120);

// Runs `golt ARGS...` in `dir` (each argument passed as it stands), with
// `console_input` on its standard input.
RunResult run_golt_with(const std::filesystem::path& dir, const std::vector<std::string>& args,
                        const std::string& console_input = "", int timeout_seconds = 120);

// A deck through the program as golt.dat in a temporary directory of its
// own (console answers: the deck, then the defaults): the exit status, the
// console (standard output and error) and the listing.
struct DeckOutcome {
  int status = -1;
  std::string console, listing;
};
DeckOutcome run_deck(const std::string& deck, int timeout_seconds = 120);
// Whether the console and the listing both hold TEXT (on_neither: neither).
bool on_both(const DeckOutcome& r, const std::string& text);
bool on_neither(const DeckOutcome& r, const std::string& text);

// A golt run in the background, for tests that signal it. The console
// answers go in through a pipe, which is closed after them unless
// `keep_input_open` (a prompt then waits); standard output and error go to
// files of `dir`. The destructor kills a run that still goes.
class GoltProcess {
 public:
  GoltProcess(const std::filesystem::path& dir, const std::string& console_input,
              bool keep_input_open = false);
  ~GoltProcess();
  GoltProcess(const GoltProcess&) = delete;
  GoltProcess& operator=(const GoltProcess&) = delete;
  // Waits until `ready()` holds (checked every 20 ms); false when the run
  // ended first or the time ran out.
  template <class Ready>
  bool wait_until(Ready ready, int timeout_seconds = 120) {
    for (int i = 0; i < 50 * timeout_seconds; ++i) {
      if (ready()) return true;
      if (!running()) return ready();
      pause_briefly();
    }
    return false;
  }
  void send(int signal_number);
  std::string console() const;   // standard output so far
  // Waits for the end (killing the run after the timeout); the status as
  // run_golt gives it.
  RunResult finish(int timeout_seconds = 120);

 private:
  bool running();
  static void pause_briefly();
  int pid_ = -1;
  int input_ = -1;
  int raw_status_ = -1;
  std::filesystem::path out_, err_;
};

// Runs a shell command line in `dir` (for external readers such as
// /usr/bin/python3 scripts) and returns its status and output.
RunResult run_command(const std::filesystem::path& dir, const std::string& command,
                      int timeout_seconds = 120);

// How often `what` occurs in `text` (overlapping occurrences counted).
inline int occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}
// The last `n` characters of `text` (all of it when shorter), for messages.
inline std::string tail(const std::string& text, std::size_t n = 2000) {
  return text.substr(text.size() > n ? text.size() - n : 0);
}

std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& text);

// The points of a legacy VTK result file and its "Velocities" vectors, in
// point order (a vector that does not read as three finite numbers comes
// back as infinite components).
struct VtkVelocities {
  std::vector<std::array<double, 3>> points, velocity;
};
VtkVelocities read_vtk_velocities(const std::filesystem::path& file);

// Path of a file in the source tree (GOLT_SOURCE_DIR/relative).
std::filesystem::path source_path(const std::string& relative);

// The 3-vectors of a legacy VTK result file, by node - 1: its POINTS (NAME
// "POINTS") or the POINT_DATA field "VECTORS NAME"; empty when the file has
// no such block.
std::vector<std::array<double, 3>> vtk_vectors(const std::filesystem::path& file, const std::string& name);
// The result file GOLTnnnn.vtk of the highest step number in DIR (empty
// when there is none).
std::filesystem::path last_vtk_file(const std::filesystem::path& dir);

}  // namespace golt::test
