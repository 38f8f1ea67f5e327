// Runs a program body in a child process, as the executable would: through
// run_program, with the console captured in a file of the working directory.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/platform/stop.hpp"
#include "support/test_support.hpp"

namespace golt::test {

struct ChildResult {
  int status = -1;        // exit status, 128 + signal when killed
  std::string console;    // what the child wrote to standard output
};

inline ChildResult run_child(void (*body)(), const std::string& console_file = "console.txt") {
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(console_file.c_str(), "w", stdout)) _exit(99);
    _exit(run_program(body));
  }
  ChildResult r;
  int raw = 0;
  if (pid < 0 || waitpid(pid, &raw, 0) != pid) return r;
  if (WIFEXITED(raw)) r.status = WEXITSTATUS(raw);
  else if (WIFSIGNALED(raw)) r.status = 128 + WTERMSIG(raw);
  r.console = read_file(console_file);
  return r;
}

}  // namespace golt::test
