// One way to end a run: stop_run throws RunStop, run_program catches it,
// flushes and closes every unit and hands back the exit status.
//
// The stop messages are written as free-layout records (one leading blank)
// straight through the unit layer, so that a stop never depends on the
// format interpreter.
//
// SIGINT and SIGTERM: the handler stores the signal number in a
// sig_atomic_t and returns (SA_RESTART, so that no read or write of the run
// fails on it); the checks below turn it into a stop at the next iteration or
// step. On a second signal the handler does only what is async-signal-safe:
// unlink or ftruncate the guarded files, reset the default action and raise
// the signal again.
#include "base/platform/stop.hpp"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <pmmintrin.h>
#include <xmmintrin.h>
#endif

#include "base/platform/units.hpp"

namespace golt {

namespace {

constexpr int LISTING = 56;

// Writes one message record to the console and, when it is open, the
// listing. A failing unit reports its own failure (the unit layer marks it,
// so this cannot loop).
// A message of several lines (a stop's line, then its detail) is written a
// record a line, as it was given; within a line, control characters (of a file name, say) are
// shown escaped.
void report(std::string_view message) {
  std::vector<std::string> records;
  for (std::size_t from = 0;;) {
    const std::size_t end = message.find('\n', from);
    // The first line takes the one leading blank of a console line; the
    // detail lines carry their own indent.
    records.push_back((from == 0 ? " " : "") +
                      printable(message.substr(from, end == std::string_view::npos ? end : end - from)));
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  for (const std::string& record : records) fio::write_record(fio::CONSOLE_OUT, record);
  if (fio::is_open(LISTING)) {
    run_listing_epilogue();
    for (const std::string& record : records) fio::write_record(LISTING, record);
  }
}

void (*listing_epilogue)() = nullptr;

// --- signals ------------------------------------------------------------------

volatile std::sig_atomic_t caught_signal = 0;

struct FileGuard {
  volatile std::sig_atomic_t armed = 0;
  int fd = -1;
  off_t keep = 0;
  bool remove = false;
  char path[4096] = {};
};
FileGuard file_guards[4];

extern "C" void on_interrupt(int sig) {
  if (caught_signal == 0) {
    caught_signal = sig;
    return;
  }
  // The second signal: end at once, leaving no half-written result behind.
  for (FileGuard& g : file_guards) {
    if (!g.armed) continue;
    if (g.remove) unlink(g.path);
    else if (g.fd >= 0) (void)ftruncate(g.fd, g.keep);
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  raise(sig);   // delivered with its default action when the handler returns
}

struct Handlers {
  int depth = 0;   // nested run_program calls install once
  struct sigaction saved[2];
  bool caught[2] = {false, false};   // a signal ignored on entry stays ignored
};
Handlers handlers;

constexpr int CAUGHT[2] = {SIGINT, SIGTERM};

void set_handlers(int flags) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  for (int sig : CAUGHT) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = flags;
  for (int i = 0; i < 2; ++i)
    if (handlers.caught[i]) sigaction(CAUGHT[i], &sa, nullptr);
}

void install_handlers() {
  if (handlers.depth++ > 0) return;
  caught_signal = 0;
  for (int i = 0; i < 2; ++i) {
    sigaction(CAUGHT[i], nullptr, &handlers.saved[i]);
    handlers.caught[i] = handlers.saved[i].sa_handler != SIG_IGN;
  }
  set_handlers(SA_RESTART);
}

void restore_handlers() {
  if (--handlers.depth > 0) return;
  for (int i = 0; i < 2; ++i)
    if (handlers.caught[i]) sigaction(CAUGHT[i], &handlers.saved[i], nullptr);
  for (FileGuard& g : file_guards) g.armed = 0;
}

// Where the run last checked within a step, for the between-steps message.
struct Progress {
  std::int32_t K = 0, ITER = 0, IPASS = 0;
};
Progress progress;

std::string signal_name(int sig) {
  if (sig == SIGINT) return "SIGINT";
  if (sig == SIGTERM) return "SIGTERM";
  return "SIGNAL " + std::to_string(sig);
}

std::string last_complete(std::int32_t done) {
  return done > 0 ? "THE LAST COMPLETE STEP IS " + std::to_string(done) : "NO STEP IS COMPLETE";
}

}  // namespace

void stop_run(int status) { throw RunStop{status}; }

int interrupt_pending() { return caught_signal; }

void interrupted_stop(std::string_view where) {
  const int sig = caught_signal != 0 ? caught_signal : SIGINT;
  fatal("*** RUN INTERRUPTED BY " + signal_name(sig) + " " + std::string(where), 128 + sig);
}

void check_interrupt_in_step(std::int32_t K, std::int32_t ITER, std::int32_t IPASS) {
  progress = Progress{K, ITER, IPASS};
  if (caught_signal == 0) return;
  std::string where = "AT STEP " + std::to_string(K) + ", ITERATION " + std::to_string(ITER);
  if (IPASS > 0) where += ", PASS " + std::to_string(IPASS);
  where += ": STEP " + std::to_string(K) + " IS NOT COMPLETE, " + last_complete(K - 1);
  interrupted_stop(where);
}

void check_interrupt_between_steps(std::int32_t done) {
  if (caught_signal == 0) return;
  if (done <= 0) interrupted_stop("BEFORE THE FIRST STEP: " + last_complete(0));
  std::string where = "AFTER STEP " + std::to_string(done);
  if (progress.K == done) {
    where += ", ITERATION " + std::to_string(progress.ITER);
    if (progress.IPASS > 0) where += ", PASS " + std::to_string(progress.IPASS);
  }
  interrupted_stop(where + ": " + last_complete(done));
}

InterruptibleWait::InterruptibleWait() {
  if (handlers.depth > 0) set_handlers(0);
}

InterruptibleWait::~InterruptibleWait() {
  if (handlers.depth > 0) set_handlers(SA_RESTART);
}

int guard_file(const std::string& path, int fd, long long keep, bool remove) {
  for (int h = 0; h < static_cast<int>(std::size(file_guards)); ++h) {
    FileGuard& g = file_guards[h];
    if (g.armed) continue;
    if (path.size() >= sizeof g.path) return -1;
    std::memcpy(g.path, path.c_str(), path.size() + 1);
    g.fd = fd;
    g.keep = static_cast<off_t>(keep);
    g.remove = remove;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    g.armed = 1;
    return h;
  }
  return -1;
}

void release_file_guard(int handle) {
  if (handle >= 0 && handle < static_cast<int>(std::size(file_guards))) file_guards[handle].armed = 0;
}

void set_listing_epilogue(void (*epilogue)()) { listing_epilogue = epilogue; }

void run_listing_epilogue() {
  if (auto* e = listing_epilogue) {
    listing_epilogue = nullptr;
    e();
  }
}

std::string printable(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) {
      shown += ch;
    } else if (c == '\t') {
      shown += "\\t";
    } else if (c == '\n') {
      shown += "\\n";
    } else if (c == '\r') {
      shown += "\\r";
    } else {
      static const char HEX[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += HEX[c >> 4];
      shown += HEX[c & 15];
    }
  }
  return shown;
}

namespace {
std::string last_fatal;
}  // namespace

const std::string& last_fatal_message() { return last_fatal; }

void fatal(std::string_view message, int status) {
  last_fatal.assign(message);
  report(message);
  stop_run(status);
}

int run_program(void (*body)()) {
  install_handlers();
  progress = Progress{};
  int status = EXIT_NORMAL;
  // A message written while handling a foreign exception may itself stop
  // (a failing unit): its status then stands.
  auto report_error = [&status](const std::string& text) {
    status = EXIT_FATAL;
    try {
      report(text);
    } catch (const RunStop& stop) {
      status = stop.status != EXIT_NORMAL ? stop.status : EXIT_FATAL;
    } catch (...) {
    }
  };
  try {
    body();
  } catch (const RunStop& stop) {
    status = stop.status;
  } catch (const std::bad_alloc&) {
    report_error("*** FATAL ERROR: OUT OF MEMORY");
  } catch (const std::exception& e) {
    report_error(std::string("*** FATAL ERROR: ") + e.what());
  } catch (...) {
    report_error("*** FATAL ERROR: UNEXPECTED EXCEPTION");
  }
  try {
    fio::close_all();
  } catch (const RunStop& stop) {
    if (status == EXIT_NORMAL) status = stop.status != EXIT_NORMAL ? stop.status : EXIT_FATAL;
    try {
      fio::close_all();
    } catch (...) {
    }
  } catch (...) {
    if (status == EXIT_NORMAL) status = EXIT_FATAL;
  }
  if (status == EXIT_NORMAL && fio::output_failed()) status = EXIT_FATAL;
  std::fflush(stdout);
  restore_handlers();
  return status;
}

void set_flush_to_zero() {
#if defined(__x86_64__) || defined(__i386__)
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
#endif
}

}  // namespace golt
