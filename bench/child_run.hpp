// Runs one benchmark case in a forked child, so that its peak resident size
// and CPU time are its own, and hands its figures back through a pipe.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace golt::bench {

// `run(fd)` runs in the child: it writes one Fig to fd and ends the child
// (it must not return). True when the parent read a whole Fig; `ru` gets the
// child's resource use.
template <class Fig, class Run>
bool run_in_child(Fig& out, rusage& ru, Run&& run) {
  int p[2];
  if (pipe(p) != 0) return false;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    run(p[1]);
    _exit(1);
  }
  close(p[1]);
  const ssize_t got = read(p[0], &out, sizeof out);
  close(p[0]);
  int wstatus = 0;
  ru = rusage{};
  wait4(pid, &wstatus, 0, &ru);
  return got == static_cast<ssize_t>(sizeof out);
}

}  // namespace golt::bench
