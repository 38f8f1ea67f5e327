/*
 * Runs the program under test, collects its status and output, and reads back the files it writes.
 * A foreground run passes through run_command, which builds a shell line and keeps input and
 * output in hidden files of the working directory; GoltProcess forks and executes the binary
 * itself so that a test can signal it midway. Both paths end in collect_run, which decodes the
 * wait status, reads the output files and deletes them. Separately, a global gtest environment
 * compares the starting directory before and after the tests.
 */
#include "support/test_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace golt::test {

namespace fs = std::filesystem;

namespace {

// Every test executable checks that its tests leave the directory it was
// started in (the shared working directory of ctest, in the build tree) as it
// was: no new entry, none rewritten. A test that writes files works in a
// TempDir; one that does not shows up here by the names it left, whichever
// test it was, and fails the run.
class StartDirectoryUnchanged : public ::testing::Environment {
 public:
  // The path is stored because a TempDir changes the working directory while tests run; TearDown
  // must list this same directory again.
  void SetUp() override {
    std::error_code ec;
    dir_ = fs::current_path(ec);
    before_ = snapshot();
  }
  void TearDown() override {
    if (dir_.empty()) return;
    std::vector<std::string> left;
    // Only the later listing is walked, so an entry that was deleted during the tests is not
    // reported.
    for (const auto& [name, stamp] : snapshot()) {
      const auto it = before_.find(name);
      if (it == before_.end()) left.push_back(name + " (new)");
      else if (it->second != stamp) left.push_back(name + " (rewritten)");
    }
    if (left.empty()) return;
    std::string names;
    for (const auto& n : left) names += (names.empty() ? "" : ", ") + n;
    ADD_FAILURE() << "the tests left files in the directory they were started in, " << dir_
                  << ": " << names << ". A test that writes files works in a test::TempDir.";
  }

 private:
  // Lists direct entries only, without descending. The error_code overloads keep a file that
  // vanishes during the listing from throwing; a failing listing ends with the entries gathered so
  // far.
  std::map<std::string, fs::file_time_type> snapshot() const {
    std::map<std::string, fs::file_time_type> entries;
    std::error_code ec;
    for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code tec;
      entries[it->path().filename().string()] = fs::last_write_time(it->path(), tec);
    }
    return entries;
  }
  fs::path dir_;
  std::map<std::string, fs::file_time_type> before_;
};

// Registration happens during static initialization, before the tests start. gtest takes ownership
// of the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const start_directory_check =
    ::testing::AddGlobalTestEnvironment(new StartDirectoryUnchanged);

}  // namespace

VtkVelocities read_vtk_velocities(const fs::path& file) {
  VtkVelocities r;
  std::istringstream in(read_file(file));
  // Reads words and converts them itself, because extracting a double directly would put the
  // stream in a failed state at the first bad number and lose the rest. A word such as "nan" or
  // "1.0x", or a missing one at the end of the file, becomes HUGE_VAL.
  auto vectors = [&in](std::size_t n, std::vector<std::array<double, 3>>& into) {
    for (std::size_t i = 0; i < n; ++i) {
      std::array<double, 3> v{};
      for (double& x : v) {
        std::string word;
        in >> word;
        char* end = nullptr;
        x = std::strtod(word.c_str(), &end);
        if (word.empty() || *end != '\0' || !std::isfinite(x)) x = HUGE_VAL;
      }
      into.push_back(v);
    }
  };
  for (std::string l; std::getline(in, l);) {
    if (l.rfind("POINTS ", 0) == 0) {
      // For "POINTS 8 float", stoul reads 8 and ignores the type. The count also sizes the
      // velocity block, so POINTS has to come first in the file.
      vectors(std::stoul(l.substr(7)), r.points);
    } else if (l.rfind("VECTORS Velocities", 0) == 0) {
      vectors(r.points.size(), r.velocity);
      break;
    }
  }
  return r;
}

// A file that cannot be opened reads as an empty string, without an error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

fs::path source_path(const std::string& relative) { return fs::path(GOLT_SOURCE_DIR) / relative; }

std::vector<std::array<double, 3>> vtk_vectors(const fs::path& file, const std::string& name) {
  std::istringstream in(read_file(file));
  std::vector<std::array<double, 3>> out;
  std::size_t points = 0;
  for (std::string word; in >> word;) {
    if (word == "POINTS") {
      std::string type;
      in >> points >> type;
      if (name != "POINTS") continue;
    } else if (word == "VECTORS") {
      std::string field, type;
      in >> field >> type;
      if (field != name) continue;
    } else {
      continue;
    }
    // One unreadable component discards the whole result, unlike read_vtk_velocities, which marks
    // it and goes on.
    out.resize(points);
    for (auto& v : out)
      if (!(in >> v[0] >> v[1] >> v[2])) return {};
    return out;
  }
  return {};
}

fs::path last_vtk_file(const fs::path& dir) {
  fs::path last;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    // Twelve characters are "GOLT", four more and ".vtk". The fixed width lets string order stand
    // for step order: GOLT0009.vtk sorts before GOLT0010.vtk.
    const bool step_file = n.size() == 12 && n.rfind("GOLT", 0) == 0 && n.substr(8) == ".vtk";
    if (step_file && (last.empty() || n > last.filename().string())) last = e.path();
  }
  return last;
}

// The result of a finished run: its wait status (-1 when it could not be
// run) and its output files, which are removed.
static RunResult collect_run(int raw, const fs::path& out, const fs::path& err) {
  RunResult r;
  if (raw == -1) r.status = -1;
  else if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
  r.out = read_file(out);
  r.err = read_file(err);
  std::error_code ec;
  fs::remove(out, ec);
  fs::remove(err, ec);
  return r;
}

// Within single quotes the shell leaves everything alone except the quote itself, which is closed,
// escaped and reopened: it's becomes 'it'\''s'.
static std::string shell_quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

RunResult run_command(const fs::path& dir, const std::string& command, int timeout_seconds) {
  // Input, output and error go through files in the directory, so that a
  // command that writes a lot cannot block on a pipe.
  const fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
  // The command goes in unquoted, so callers quote its arguments; the time limit and redirections
  // attach to it as one simple command. The redirections are resolved after the cd, so dir must be
  // absolute.
  std::string line = "cd " + shell_quote(dir.string()) + " && timeout -s KILL " +
                     std::to_string(timeout_seconds) + " " + command + " <" +
                     shell_quote(in.string()) + " >" + shell_quote(out.string()) + " 2>" +
                     shell_quote(err.string());
  // run_golt and run_golt_with have already written their answers here; other commands get an
  // empty input. Removing it after the run keeps old answers from reaching the next command.
  if (!fs::exists(in)) write_file(in, "");
  const int raw = std::system(line.c_str());
  std::error_code ec;
  fs::remove(in, ec);
  return collect_run(raw, out, err);
}

GoltProcess::GoltProcess(const fs::path& dir, const std::string& console_input,
                         bool keep_input_open)
    : out_(dir / ".stdout"), err_(dir / ".stderr") {
  int fds[2];
  if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // The run starts with the default actions, whatever the test process has.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // If the child kept its own copy of the write end, it would never see end of input.
    close(fds[1]);
    dup2(fds[0], 0);
    close(fds[0]);
    if (chdir(dir.c_str()) != 0) _exit(126);
    const int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    execl(GOLT_BINARY, GOLT_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  pid_ = pid;
  close(fds[0]);
  input_ = fds[1];
  // A run that ends before it has read its answers must not end the test.
  void (*saved_pipe)(int) = signal(SIGPIPE, SIG_IGN);
  // A write may take only part of the text, so the loop continues from what was accepted. With
  // SIGPIPE ignored, a closed reader makes write return -1 and ends the loop.
  for (std::size_t done = 0; done < console_input.size();) {
    const ssize_t n = write(input_, console_input.data() + done, console_input.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  signal(SIGPIPE, saved_pipe);
  if (!keep_input_open) {
    close(input_);
    input_ = -1;
  }
}

GoltProcess::~GoltProcess() {
  if (input_ >= 0) close(input_);
  if (pid_ > 0 && running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// Polls without blocking and stores the wait status once the child is reaped. From then on the pid
// is not used again, since the system may give it to another process.
bool GoltProcess::running() {
  if (pid_ <= 0 || raw_status_ != -1) return false;
  int raw = 0;
  if (waitpid(pid_, &raw, WNOHANG) == pid_) raw_status_ = raw;
  return raw_status_ == -1;
}

void GoltProcess::pause_briefly() { usleep(20000); }

void GoltProcess::send(int signal_number) {
  if (running()) kill(pid_, signal_number);
}

std::string GoltProcess::console() const { return read_file(out_); }

RunResult GoltProcess::finish(int timeout_seconds) {
  // The condition never holds, so this returns only when the run has ended or the time is up.
  wait_until([] { return false; }, timeout_seconds);
  if (running()) {
    kill(pid_, SIGKILL);
    // Storing the status makes running() false, so the destructor does not kill or wait again. A
    // run killed here reports 128 + 9 = 137.
    waitpid(pid_, &raw_status_, 0);
  }
  if (input_ >= 0) {
    close(input_);
    input_ = -1;
  }
  // The output files are deleted here, so console() returns an empty string afterwards.
  return collect_run(raw_status_, out_, err_);
}

RunResult run_golt(const fs::path& dir, const std::string& console_input, int timeout_seconds) {
  write_file(dir / ".stdin", console_input);
  return run_command(dir, shell_quote(GOLT_BINARY), timeout_seconds);
}

RunResult run_golt_with(const fs::path& dir, const std::vector<std::string>& args, const std::string& console_input,
                        int timeout_seconds) {
  write_file(dir / ".stdin", console_input);
  std::string command = shell_quote(GOLT_BINARY);
  for (const std::string& a : args) command.append(" ").append(shell_quote(a));
  return run_command(dir, command, timeout_seconds);
}

DeckOutcome run_deck(const std::string& deck, int timeout_seconds) {
  TempDir dir;
  write_file(dir / "golt.dat", deck);
  const RunResult r = run_golt(dir.path(), "\n\n\n", timeout_seconds);
  // The listing is read before dir is destroyed and its files removed. A run that wrote no listing
  // gives an empty one.
  return {r.status, r.out + r.err, read_file(dir / "golt.lst")};
}

bool on_both(const DeckOutcome& r, const std::string& text) {
  return r.console.find(text) != std::string::npos && r.listing.find(text) != std::string::npos;
}

// Not the negation of on_both: text found in only one of the two makes both functions false.
bool on_neither(const DeckOutcome& r, const std::string& text) {
  return r.console.find(text) == std::string::npos && r.listing.find(text) == std::string::npos;
}

}  // namespace golt::test
